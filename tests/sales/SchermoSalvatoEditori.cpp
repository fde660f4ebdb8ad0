// The document editors the saved-screen test runs: each opened as its menu or archive opens it,
// with the tables it stores into and the states its grid has.

#include "SchermoSalvatoFixture.h"

namespace schermo {

// An invoice for ROSSI MARIO of one VITE 10 MM and one DADO 5 MM, saved: what the credit note
// refers to.
void fatturaDaRendere(SchermoSalvatoTest &t)
{
    t.menu("b11");
    t.form = FVendPage;
    QApplication::setActiveWindow(FMain);
    t.scegliNome("DBCliente", QStringLiteral("ROSSI MARIO"));
    for (int i = 0; i < 2; ++i) {
        t.clic(i, t.cBarcode());
        QTest::keyClicks(t.fuoco(),
                         i == 0 ? QStringLiteral("8001234567890") : QStringLiteral("8009999999990"));
        t.invio();
    }
    t.premi(FVendPage, "BSalva");
    ASSERT_FALSE(FVendPage->isVisible());
}

// A supplier's delivery note of one VITE 10 MM, saved: what the deferred purchase invoice gathers.
void bollaDaFatturare(SchermoSalvatoTest &t)
{
    t.bolle = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("BOLLEACQ"));
    t.bolle->open();
    t.form = NuovoDdtAcquisto(FMain->pm, *t.bolle);
    QApplication::setActiveWindow(FMain);
    t.scegliNome("DBCliente", QStringLiteral("FERRAMENTA NORD"));
    type(t.figlio<QLineEdit>(t.form, "numfat"), QStringLiteral("B7"));
    t.rigaPerBarcode(0, QStringLiteral("8001234567890"), QStringLiteral("4"));
    t.premi(t.form, "BSalva");
    ASSERT_FALSE(t.form->isVisible());
}

// A sales editor from the sales menu's `bottone`, `aperto` the editor it opened.
QWidget *venditaDaMenu(SchermoSalvatoTest &t, const char *bottone, QWidget *(*aperto)())
{
    t.menu(bottone);
    t.form = aperto();
    if (t.form)
        t.scegliNome("DBCliente", QStringLiteral("ROSSI MARIO"));
    return t.form;
}

QWidget *acquisto(SchermoSalvatoTest &t, const char *testata, int modo)
{
    t.tabella = std::make_unique<db::Table>(&FDB->Database, QLatin1String(testata));
    t.tabella->open();
    QWidget *f = nullptr;
    if (modo == 0)
        f = NuovaFatturaAcquisto(FMain->pm, *t.tabella);
    else if (modo == 1)
        f = NuovoDdtAcquisto(FMain->pm, *t.tabella);
    else
        f = NuovoOrdineReso(FMain->pm, *t.tabella, modo == 2 ? 1 : 2);
    t.form = f;
    t.scegliNome("DBCliente", QStringLiteral("FERRAMENTA NORD"));
    if (modo <= 1)
        type(t.figlio<QLineEdit>(f, "numfat"), QStringLiteral("A15"));
    return f;
}

QWidget *vendPage()
{
    return FVendPage;
}
QWidget *semplice()
{
    return FSemplice;
}
QWidget *ricepage()
{
    return FRicepage;
}

// COLLA VINILICA's price on a line (its list 1, 7,30, VAT included on the till's: 8,91 at 22 %;
// its purchase price, 3,10): what a typed choice of it makes.
const Editore kEditori[] = {
    {"Fattura", Righe::Overlay, [](SchermoSalvatoTest &t) { return venditaDaMenu(t, "b11", vendPage); },
     "BSalva", "dbtotale", "VENDITE", "ARCART_V", "PREZZO", "IMPORTO", false, true, 7.3},
    {"Ddt", Righe::Overlay, [](SchermoSalvatoTest &t) { return venditaDaMenu(t, "b31", vendPage); }, "BSalva",
     "dbtotale", "BOLLE", "ARCART_B", "PREZZO", "IMPORTO", false, true, 7.3},
    {"Preventivo", Righe::Overlay, [](SchermoSalvatoTest &t) { return venditaDaMenu(t, "b32", vendPage); },
     "BSalva", "dbtotale", "PREVENTI", "ARCART_P", "PREZZO", "IMPORTO", false, true, 7.3},
    {"ConfermaOrdine", Righe::Overlay,
     [](SchermoSalvatoTest &t) { return venditaDaMenu(t, "b42", vendPage); }, "BSalva", "dbtotale",
     "ORDINICL", "ARCART_L", "PREZZO", "IMPORTO", false, true, 7.3},
    {"FatturaDifferita", Righe::Voci, [](SchermoSalvatoTest &t) { return venditaDaMenu(t, "b21", semplice); },
     "bsalva", "dbtotale", "VENDITE", "ARCART_S", "PREZZO", "IMPORTO", false, true, 0},
    // Modal over the main window: its "Uscita" cannot be reached while the note is open.
    {"NotaAccredito", Righe::Nota,
     [](SchermoSalvatoTest &t) -> QWidget * {
         fatturaDaRendere(t);
         t.nota = new TFNotaAccredito(FMain);
         FNotaAccredito = t.nota;
         t.nota->FormActivate(0);
         t.nota->show();
         QApplication::setActiveWindow(t.nota);
         t.form = t.nota;
         t.nota->enumfat->setFocus();
         QTest::keyClicks(t.nota->enumfat, QStringLiteral("1"));
         return t.nota;
     },
     "bsalva", "dbtotale", "VENDITE", "ARCART_V", "PREZZO", "IMPORTO", false, false, 0},
    {"Ricevuta", Righe::Cassa, [](SchermoSalvatoTest &t) { return venditaDaMenu(t, "b41", ricepage); },
     "BUscita", "dbtotale", "RICEVUTE", "ARCART_F", "PREZZOIVA", "IMPORTIVA", true, true, 8.91},
    {"Banco", Righe::Cassa,
     [](SchermoSalvatoTest &t) -> QWidget * {
         t.menu("b22");
         t.form = FBanco;
         return FBanco;
     },
     "BUscita", "dbtotale", "BANCO", "ARCART_D", "PREZZOIVA", "IMPORTIVA", true, true, 8.91},
    {"FatturaAcquisto", Righe::Overlay, [](SchermoSalvatoTest &t) { return acquisto(t, "ACQUISTI", 0); },
     "BSalva", "DBTotale", "ACQUISTI", "ARCART_A", "PREZZO", "IMPORTO", false, true, 3.1},
    {"DdtFornitore", Righe::Overlay, [](SchermoSalvatoTest &t) { return acquisto(t, "BOLLEACQ", 1); },
     "BSalva", "DBTotale", "BOLLEACQ", "ARCART_C", "PREZZO", "IMPORTO", false, true, 3.1},
    {"OrdineFornitore", Righe::Overlay, [](SchermoSalvatoTest &t) { return acquisto(t, "ORDINI", 2); },
     "BSalva", "DBTotale", "ORDINI", "ARCART_O", "PREZZO", "IMPORTO", false, true, 3.1},
    {"Reso", Righe::Overlay, [](SchermoSalvatoTest &t) { return acquisto(t, "ACQUISTI", 3); }, "BSalva",
     "DBTotale", "ACQUISTI", "ARCART_R", "PREZZO", "IMPORTO", false, true, 3.1},
    // Its own exit drops the document without a question: only "Salva" stores it.
    {"FatturaDifferitaAcquisto", Righe::Nessuna,
     [](SchermoSalvatoTest &t) -> QWidget * {
         bollaDaFatturare(t);
         t.tabella = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("ACQUISTI"));
         t.tabella->open();
         TFASemplice *f = NuovaFatturaDifferitaAcquisto(FMain->pm, *t.tabella);
         t.form = f;
         t.scegliNome("DBCliente", QStringLiteral("FERRAMENTA NORD"));
         type(f->numfat, QStringLiteral("F33"));
         f->DBGrid1->setCurrentCell(0, 0);
         QTest::mouseClick(f->b1, Qt::LeftButton);
         return f;
     },
     "bsalva", "DBTotale", "ACQUISTI", nullptr, nullptr, nullptr, false, false, 0},
};

const Editore &editore(int i)
{
    return kEditori[i];
}

int numeroEditori()
{
    return int(std::size(kEditori));
}

std::vector<Caso> casi()
{
    std::vector<Caso> out;
    for (int e = 0; e < int(std::size(kEditori)); ++e)
        for (int s = 0; s <= int(Stato::DescrizioneDigitata); ++s) {
            // A list left open is for Esc: a click elsewhere closes it before anything else.
            if (!esiste(kEditori[e].righe, Stato(s)) || Stato(s) == Stato::ElencoAperto)
                continue;
            out.push_back({e, Stato(s), Uscita::Salva});
            // "Uscita" → Sì runs the same save: tried with a price and a quantity left open.
            if (kEditori[e].esci && (Stato(s) == Stato::Prezzo || Stato(s) == Stato::QuantitaDigitata))
                out.push_back({e, Stato(s), Uscita::Esci});
        }
    return out;
}

std::string nomeCaso(const Caso &c)
{
    return std::string(kEditori[c.editore].nome) + "_" + kNomiStato[int(c.stato)] +
           (c.uscita == Uscita::Esci ? "_Uscita" : "_Salva");
}

std::string nomeCaso(const ::testing::TestParamInfo<Caso> &i)
{
    return nomeCaso(i.param);
}

void PrintTo(const Caso &c, std::ostream *out)
{
    *out << nomeCaso(c);
}

} // namespace schermo
