/*
 * Edits a purchase invoice or a supplier delivery note, with Modo choosing between the two.
 * Opening sets the line table and the visible parts, binds the header fields, then starts a new
 * header or loads a stored one with its lines. Edits lead to RecalcTable, which totals the rows in
 * progress and writes the results into the header. Saving and printing both check the header, take
 * in the cell being typed, recompute and pass a SalvataggioAcquisto to SalvaAcquisto; the page
 * closes only if that succeeds. While Caricamento is set, the change handlers and the
 * recalculation return at once.
 */
#include "purchases/editor/AAcqPage.h"

#include "foundation/startup/Opzione.h"
#include "sales/editor/AperturaDocumento.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/IntestazioneEditor.h"

#include "articles/Etichette.h"
#include "articles/Storico.h"
#include "articles/articoli.h"
#include "foundation/cards/Fornitor.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Tasti.h"
#include "purchases/prints/StampaAcquisto.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataAperta.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/UscitaEditor.h"
#include "sales/payment/PagamentoPanel.h"
#include "sales/prints/StampaDocumento.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

TFAAcqPage *FAAcqPage = nullptr;

namespace {

// The two kinds, by Modo: purchase invoice and supplier delivery note.
const GenereDocumento generiAcquisto[] = {
    {"FATTURA ACQUISTO", "ARCART_A", "F", true, false, true, false},
    {"DDT ACQUISTO", "ARCART_C", "B", false, false, false, false},
};

double valore(db::Table &t, const char *colonna)
{
    return t.fieldByName(colonna).asFloat();
}

} // namespace

// Creates and connects the widgets only. Header fields are bound in apriDocumento, so the handlers
// must cope with a null Testata.
TFAAcqPage::TFAAcqPage(QWidget *parent)
    : TEditorDocumento(parent, QStringLiteral("FAAcqPage"), QStringLiteral("FORNITOR"))
{
    ColonnaInvio = 2;
    QVBoxLayout *col = m_corpo;
    auto *testa = new QHBoxLayout;
    RxSpeedButton1 = toolButton(this, "RxSpeedButton1", QStringLiteral("Stampa"));
    lname = IntestazioneEditor(testa, this, QStringLiteral("FATTURA ACQUISTO"),
                               {BUscita, BSalva, RxSpeedButton1});
    col->addLayout(testa);

    auto *striscia = new QHBoxLayout;
    striscia->addWidget(new QLabel(QStringLiteral("Fornitore"), this));
    DBCliente = new plat::DBLookupCombo(QStringLiteral("DBCliente"), this);
    DBCliente->setMinimumWidth(200);
    striscia->addWidget(DBCliente, 1);
    bc1 = toolButton(this, "bc1", QStringLiteral("&Nuovo"));
    bc1->setToolTip(QStringLiteral("Nuovo Fornitore"));
    striscia->addWidget(bc1);
    striscia->addWidget(new QLabel(QStringLiteral("Numero"), this));
    numfat = new plat::DBEdit(QStringLiteral("numfat"), this);
    numfat->setMaxLength(20);
    numfat->setFixedWidth(110);
    striscia->addWidget(numfat);
    striscia->addWidget(new QLabel(QStringLiteral("Data"), this));
    datafat = new plat::DBEdit(QStringLiteral("datafat"), this);
    plat::FormaData(datafat);
    striscia->addWidget(datafat);
    // Label and field share a container, so one setVisible hides both on a delivery note.
    pnc = new QWidget(this);
    pnc->setObjectName(QStringLiteral("pnc"));
    auto *lc = new QHBoxLayout(pnc);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(new QLabel(QStringLiteral("N° Carico"), pnc));
    DBEdit1 = new plat::DBEdit(QStringLiteral("DBEdit1"), pnc);
    DBEdit1->setFixedWidth(70);
    lc->addWidget(DBEdit1);
    striscia->addWidget(pnc);
    col->addLayout(striscia);

    // PD and PP are created as children of the tab widget, but the tabs themselves are set by
    // MostraSchede at each opening, according to the kind of document.
    ts = new QTabWidget(this);
    ts->setObjectName(QStringLiteral("ts"));
    PD = new QWidget(ts);
    PD->setObjectName(QStringLiteral("PD"));
    PP = new TPagamentoPanel(ts);
    PP->setObjectName(QStringLiteral("PP"));
    PP->SoloVociPiene = true;
    PP->cbancaacconto->setText(QStringLiteral("Pagamento con prelievo dalla banca"));
    creaRighe(PD);
    col->addWidget(ts, 1);

    auto *piede = new QHBoxLayout;
    LNetto = NettoRighe(this, piede);
    PSpese = new QWidget(this);
    PSpese->setObjectName(QStringLiteral("PSpese"));
    auto *ls = new QHBoxLayout(PSpese);
    ls->setContentsMargins(0, 0, 0, 0);
    dbspesei = CampoTotale(PSpese, ls, "dbspesei", QStringLiteral("Spese Varie"));
    piede->addWidget(PSpese);
    dbsconto = CampoTotale(this, piede, "dbsconto", QStringLiteral("Sconto %"));
    DBText2 = CampoTotale(this, piede, "DBText2", QStringLiteral("Imponibile"));
    DBText3 = CampoTotale(this, piede, "DBText3", QStringLiteral("IVA"));
    DBTotale = CampoTotale(this, piede, "DBTotale", QStringLiteral("Totale "));
    TotaliCalcolati({DBText2, DBText3, DBTotale});
    CaselleTotali({dbspesei, dbsconto, DBText2, DBText3, DBTotale});
    col->addLayout(piede);

    connect(RxSpeedButton1, &QToolButton::clicked, this, [this] { RxSpeedButton1Click(); });
    connect(bc1, &QToolButton::clicked, this, &TFAAcqPage::bc1Click);
    // QComboBox emits activated for the user's choice only, not when code changes the selection.
    // Positioning on a stored supplier therefore does not copy the supplier's data over the
    // header, and bc1Click has to call the handler itself.
    connect(DBCliente, &QComboBox::activated, this, &TFAAcqPage::DBClienteChange);
    connect(ts, &QTabWidget::currentChanged, this, &TFAAcqPage::tsChange);
    totaliSeguono({dbsconto, dbspesei});

    collegaPagamento(PP);
}

TFAAcqPage::~TFAAcqPage()
{
    // Cleared only if it still points here, so destroying one page cannot drop the pointer to
    // another.
    if (FAAcqPage == this)
        FAAcqPage = nullptr;
}

// The steps depend on each other: the kind gives TabellaRighe and Lettera, which appendiTestata
// and LoadMatrix take further down, and the fields are bound before the header is filled or put in
// edit.
void TFAAcqPage::apriDocumento()
{
    const GenereDocumento &g = GenereDi(generiAcquisto, Modo);
    // The invoice's load number and its costs go with its payment.
    pnc->setVisible(g.pagamento);
    dbsconto->setEnabled(g.sconto);
    PSpese->setVisible(g.pagamento);
    // The tab strip shows and hides its pages; a note has no payment page at all.
    MostraSchede(ts, {{PD, "Dettaglio Acquisto"}, {PP, "Pagamento", g.pagamento}});
    lname->setText(QString::fromUtf8(g.titolo));
    TabellaRighe = QLatin1String(g.tabellaRighe);
    Lettera = QLatin1String(g.tipo);

    StampaPrezzi = opzione(&TFConfig::PrezzoDDT);
    PrezzoMedio = opzione(&TFConfig::CalcPrzMed);
    AggPrezzi = opzione(&TFConfig::AGGPRZACQ);
    PrezziVendita = opzione(&TFConfig::CalcPrzVnd);

    // Reset at every opening, so a new document cannot be saved under the number of one edited
    // earlier on this page.
    TestataScritta = false;
    NumReg = 0;
    preparaRighe();
    preparaPagamento();

    legaFornitore();
    LegaCampiAcquisto(Testata, numfat, datafat, DBEdit1, dbsconto, dbspesei, DBText2, DBText3, DBTotale);

    int righe = 1;
    if (Nuovo) {
        NumFat = NumeroCaricoProposto();
        appendiTestata(Lettera);
        Testata->fieldByName("PAGATO").setBoolean(false);
        // 0 means not yet gathered by a deferred invoice; it is the value BolleAcquistoDaFatturare
        // looks for.
        Testata->fieldByName("NRIFPERBOL").setInteger(0);
        Testata->fieldByName("ISCONTAB").setBoolean(Modo == 0);
        pagamentoNuovo();
    } else {
        NumReg = Testata->fieldByName("NUMREG").asInteger();
        if (g.pagamento)
            CaricaAccontoTestata(FDB->Database, *Testata, *PP);
        editTestata();
        // Puts TClienti on the stored supplier without going through DBClienteChange, so the name
        // and address saved in the header stay as they are.
        posizionaFornitore();
        righe = LoadMatrix(FDB->Database, TabellaRighe, NumReg, TElementi, lettura());
    }
    (void)righe;
    righePronte();
    // The articles window may not exist. Its box is ticked when Dati.ini has no VIEWCONIVA key.
    if (FArticoli) {
        const plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
        FArticoli->chkconiva->setChecked(
            ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("VIEWCONIVA"), true));
    }
}

void TFAAcqPage::documentoCaricato()
{
    PP->mostraAcconto(Testata->fieldByName("ISACCONTI").asBoolean());
}

void TFAAcqPage::documentoPronto()
{
    // Sets the article filter for the supplier just loaded, or clears the one left by the previous
    // document.
    cforClick();
    if (PrezzoMedio) {
        // Lets pending paint events through first, because the stock calculation then holds the
        // event loop until it ends. If it fails, the error is shown and the document stays open.
        QCoreApplication::processEvents();
        try {
            CalcolaGiacenze(FDB->Database, false, false, plat::Clock::today().year());
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
    }
}

void TFAAcqPage::legaFornitore()
{
    // The combo stores the supplier's code in NUMFOR and shows the name found for it in TClienti.
    DBCliente->setDataSource(Testata, QStringLiteral("NUMFOR"));
    DBCliente->setLookup(&TClienti, QStringLiteral("CODICE"), QStringLiteral("NOME"));
    DBCliente->setEnabled(true);
}

bool TFAAcqPage::posizionaFornitore()
{
    return posizionaAnagrafica("NUMFOR");
}

// A blank code fails without a search. On success TClienti is also left on the supplier's row,
// which salvataggio relies on for the name.
bool TFAAcqPage::fornitoreScelto()
{
    return !Testata->fieldByName("NUMFOR").asString().trimmed().isEmpty() && posizionaFornitore();
}

// Copies the chosen supplier into the header, then brings the article filter into line. If the
// header cannot be edited, the handler stops after the message and neither the filter nor the
// payment plan is touched.
void TFAAcqPage::DBClienteChange()
{
    if (Caricamento || !Testata || !posizionaFornitore())
        return;
    try {
        editTestata();
        CopiaFornitore(*Testata, TClienti, Nuovo != 0);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    cforClick();
    // On a stored document the plan is not rebuilt here when the supplier changes.
    if (Nuovo)
        PP->DBPagamentoChange(); // the plan of the supplier's term
}

void TFAAcqPage::bc1Click()
{
    if (!FFornitore)
        return;
    FFornitore->Apri(ContoDaAprire::Nuovo());
    // The table and the combo's list are reread before the code goes into the header, so that the
    // new supplier can be found by it.
    TClienti.refresh();
    DBCliente->reloadList();
    // With no name on the card, NUMFOR keeps the supplier it had.
    if (!FFornitore->nome().isEmpty()) {
        try {
            editTestata();
            Testata->fieldByName("NUMFOR").setString(QString::number(FFornitore->codice()));
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
            return;
        }
        DBCliente->refresh();
    }
    // Setting the field from code does not emit activated, so the copy of the supplier's data is
    // asked for here. DBClienteChange returns by itself if no supplier is found.
    DBClienteChange();
}

void TFAAcqPage::cforClick()
{
    // Both conditions are needed: with the box ticked but no supplier chosen, a filter on a blank
    // code would hide the articles of every supplier.
    const bool filtro = cfor->isChecked() && !Testata->fieldByName("NUMFOR").asString().trimmed().isEmpty();
    articoliAperti();
    // Both article tables get the same filter, so a search by either one covers the same articles.
    for (db::Table *t : {&TArticoli, &TCodice}) {
        if (filtro)
            t->setFilter(db::Filter::eq(QStringLiteral("NUMFOR"),
                                        Testata->fieldByName("NUMFOR").asString().trimmed()));
        else
            t->clearFilter();
    }
    // The filter has just changed, so lists prepared under the old one no longer count as ready.
    m_listePronte = false;
}

void TFAAcqPage::tsChange(int)
{
    // currentChanged also fires when code adds or removes tabs, as can happen while a document
    // opens; those calls must not recompute half-loaded data.
    if (Caricamento || !Testata || !TElementi.active())
        return;
    // Takes in the cell still being typed. If its content is refused, totals and instalments stay
    // as they were.
    if (!ConsegnaCelle(righeMostrate()))
        return;
    // Totals come first, so that the instalments are worked out from current amounts.
    RecalcTable();
    PP->RecalcRate();
}

std::vector<RigaTotali> TFAAcqPage::righeTotali()
{
    std::vector<RigaTotali> out;
    perOgniRigaInCorso([&out](db::Table &e) {
        RigaTotali r;
        // The amount is computed afresh from quantity, price and discount rather than read from
        // the row, so it cannot lag behind an edit. rigaStampa uses the same function and DecDet,
        // which keeps printed lines and totals in step.
        r.importo = ImportoRiga(valore(e, "QUANTITA"), valore(e, "PREZZO"), valore(e, "SCONTO"), DecDet);
        r.iva = valore(e, "IVA");
        out.push_back(r);
    });
    return out;
}

// Does nothing while a document is loading or when the rows or the header are not open, so it can
// be called from any handler.
void TFAAcqPage::RecalcTable()
{
    if (Caricamento || !TElementi.active() || !Testata || !Testata->active())
        return;
    try {
        // A discount or costs text that does not read is blank in the field, and counts 0.
        const TotaliAcquisto r = CalcolaTotaliAcquisto(valore(*Testata, "SCONTO"), valore(*Testata, "SPESEI"),
                                                       FConfig ? FConfig->ImpoSpe : 0, righeTotali(), DecTot);
        // The net of the lines is only displayed; taxable amount, tax and total go into the
        // header.
        MostraTotale(LNetto, FormatImporto(false, r.netto));
        Totale = r.totale;
        scriviTotali({{"IMPONIBILE", r.imponibile}, {"IMPOSTA", r.imposta}, {"TOTALE", Totale}});
    } catch (const db::DbError &e) {
        // Said once, when the document is stored; typing goes on meanwhile.
        m_totali.nonScritti(e, Testata, {"IMPONIBILE", "IMPOSTA", "TOTALE"});
    }
}

// Checks supplier, date and number, stopping at the first failure so the user gets one problem at
// a time. Saving passes false and looks at the date first; printing passes true and looks at the
// supplier first. The number comes last in both cases.
bool TFAAcqPage::controlli(bool fornitorePrima)
{
    const auto data = [this] {
        QDate d;
        if (!ParseDataDoc(d, Testata->fieldByName("DATAFAT").asString())) {
            datafat->setFocus();
            return false;
        }
        return true;
    };
    const auto fornitore = [this, fornitorePrima] {
        if (fornitoreScelto())
            return true;
        plat::dialogs().error(fornitorePrima ? QStringLiteral("Devi scegliere un Fornitore!")
                                             : QStringLiteral("Devi scegliere un fornitore!"));
        return false;
    };
    // With fornitorePrima true this reads !fornitore() || !data(): a missing supplier ends the
    // test and the date is not looked at. With false the two swap places.
    if (fornitorePrima ? !fornitore() || !data() : !data() || !fornitore())
        return false;
    // Trimmed, so a number made only of spaces counts as missing.
    if (Testata->fieldByName("NUMERO").asString().trimmed().isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire il numero del documento!"));
        numfat->setFocus();
        return false;
    }
    return true;
}

// Expects controlli to have passed. Returns false with the page still open if a cell is refused,
// the totals could not be written or the database reports an error.
bool TFAAcqPage::salva()
{
    // Moving the focus makes the field being typed in lose it, so an edit handed over on leaving
    // the field is in before the header is read.
    numfat->setFocus();
    try {
        if (!ConsegnaCelle(righeMostrate()))
            return false;
        RecalcTable();
        PP->RecalcRate();
        // Built after the recalculation, because it copies the rows as they are at this moment.
        SalvataggioAcquisto s = salvataggio(Lettera);
        s.Acconto = PP->importoAcconto();
        s.NotaAcconto = PP->enoteacconto->text();
        s.AccontoInBanca = PP->cbancaacconto->isChecked();
        s.AggPrezzi = AggPrezzi;
        s.Prezzi = {PrezzoMedio, PrezziVendita, DecDet};
        // A new invoice's load number moves in its own save.
        if (Modo == 0) {
            s.SezioneNumero = QStringLiteral("ACQUISTI");
            // This is the number proposed at opening, not the one the user may have typed over it.
            // For a delivery note SezioneNumero is left unset.
            s.NumeroProposto = NumFat;
        }
        return registra(s);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
}

// Collects what the save needs apart from the payment and price options, which salva adds. Type,
// date and supplier code go into DatiRiga, to be passed along with the rows.
SalvataggioAcquisto TFAAcqPage::salvataggio(const QString &tipo)
{
    DatiRiga dati;
    dati.tipo = tipo;
    dati.dataReg = Testata->fieldByName("DATAFAT").asString();
    dati.numCli = Testata->fieldByName("NUMFOR").asString().trimmed();
    SalvataggioAcquisto s;
    s.Modo = Modo;
    s.Nuovo = Nuovo != 0;
    s.NumReg = NumReg;
    // Read from the row TClienti stands on; fornitoreScelto, called by controlli, has put it on
    // the header's supplier.
    s.Fornitore = TClienti.fieldByName("NOME").asString();
    s.Righe = RigheMostrateDaSalvare(righeMostrate(), dati, DecDet);
    s.Letti = letti();
    return s;
}

bool TFAAcqPage::registra(SalvataggioAcquisto &s)
{
    // Stops here if the last totals did not reach the header, which would otherwise be stored with
    // old amounts.
    if (!m_totali.controlla())
        return false;
    // Declared outside the try so the catch can reach it. It stays empty if its own construction
    // throws, and then there is nothing to restore.
    std::optional<TestataAperta> aperta;
    try {
        aperta.emplace(*Testata);
        SalvaAcquisto(FDB->Database, *Testata, s);
        // Keeps the number the save assigned, so the page knows the document as a stored one from
        // here on.
        NumReg = s.NumReg;
        TestataScritta = true;
    } catch (const db::DbError &e) {
        // The header is restored before any message appears. The save error is shown first, and a
        // second message follows only if restoring failed as well.
        const QString errore = aperta ? aperta->ripristina() : QString();
        plat::dialogs().error(e.message());
        if (!errore.isEmpty())
            plat::dialogs().error(errore);
        rileggiSeCambiato(e);
        return false;
    }
    return true;
}

void TFAAcqPage::BSalvaClick()
{
    if (!Testata || !TElementi.active() || !controlli(false))
        return;
    if (!salva())
        return;
    // Set before closing, so that signals raised while the page shuts down find the handlers
    // switched off and change nothing in the saved document.
    Caricamento = 1;
    CloseEditor();
}

// Prints, then saves and closes. The checks and the recalculation come before the drawing, because
// the printed document is built from the header's totals.
void TFAAcqPage::RxSpeedButton1Click()
{
    if (!Testata || !TElementi.active() || !controlli(true))
        return;
    // Asked before anything is changed: cancelling the choice leaves the document as it was.
    const std::optional<plat::PrintDestination> destinazione = SceltaStampante();
    if (!destinazione)
        return;
    if (!ConsegnaCelle(righeMostrate()))
        return;
    RecalcTable();
    // registra makes the same test, but only after printing; here it keeps old totals off the
    // paper.
    if (!m_totali.controlla())
        return;
    PP->RecalcRate();
    // A drawing that fails is reported by the print itself; the save runs all the same.
    const DocumentoAcquistoStampa doc = DocumentoDaStampare();
    EseguiStampa(*destinazione, 1, lname->text() + QLatin1Char(' ') + numfat->text(),
                 [&](plat::Canvas &canvas) { DisegnaAcquisto(canvas, doc); });
    // Goes through the same steps as the save button, including another recalculation. If it
    // fails, the page stays open.
    if (!salva())
        return;
    Caricamento = 1;
    CloseEditor();
}

// Gathers everything into plain values, so the drawing needs no table. Number and date come from
// the boxes as displayed; address, payment term and totals come from the header, which must be up
// to date by now.
DocumentoAcquistoStampa TFAAcqPage::DocumentoDaStampare()
{
    DocumentoAcquistoStampa d;
    d.fornitore = DBCliente->currentText();
    d.indirizzo = Testata->fieldByName("INDIRIZZO").asString();
    d.cap = Testata->fieldByName("CAP").asString();
    d.citta = Testata->fieldByName("CITTA").asString();
    d.prov = Testata->fieldByName("PROV").asString();
    d.pagamento = Testata->fieldByName("PAGAMENTO").asString();
    d.numero = numfat->text();
    d.data = datafat->text();
    d.tipo = lname->text();
    d.prezzi = StampaPrezzi;
    d.spesei = valore(*Testata, "SPESEI");
    d.sconto = valore(*Testata, "SCONTO");
    d.imponibile = valore(*Testata, "IMPONIBILE");
    d.imposta = valore(*Testata, "IMPOSTA");
    d.totale = valore(*Testata, "TOTALE");
    PerOgniRigaMostrata(righeMostrate(), [&](db::Table &e) { d.righe.push_back(rigaStampa(e)); });
    d.intestazione = companyHeader(FConfig, PageStyle::printer());
    return d;
}

RigaAcquistoStampa TFAAcqPage::rigaStampa(db::Table &e)
{
    RigaAcquistoStampa r;
    r.codice = e.fieldByName("CODEDUE").asString();
    r.descrizione = e.fieldByName("DESCRIZION").asString();
    r.misura = e.fieldByName("MISURA").asString();
    r.quantita = valore(e, "QUANTITA");
    r.prezzo = valore(e, "PREZZO");
    r.importo = ImportoRiga(r.quantita, r.prezzo, valore(e, "SCONTO"), DecDet);
    // A discount never entered prints as blank, while a stored 0 is passed on as a number. The
    // rate below follows the same rule.
    r.sconto = e.fieldByName("SCONTO").isNull() ? QString() : TestoSemplice(valore(e, "SCONTO"));
    r.iva = e.fieldByName("IVA").isNull() ? QString() : TestoSemplice(valore(e, "IVA"));
    return r;
}
