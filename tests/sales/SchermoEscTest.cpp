// Esc on every document editor, left as an owner leaves it: Esc closes the innermost open thing
// first (a list, a cell being typed, an overlay), the cells keeping what they held before the
// typing; only with nothing open does it leave, and then it asks with a way back. Nothing the
// screen holds is lost unless the owner answered to drop it, a line changed included.

#include "Raffica.h"
#include "SchermoSalvatoFixture.h"

#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"
#include "sales/editor/EditorDocumento.h"

#include <QCheckBox>
#include <QMessageBox>

namespace {

using schermo::Caso;
using schermo::RigaMostrata;
using schermo::Stato;

class SchermoEscTest : public schermo::SchermoSalvatoTest {
  protected:
    // Esc where the owner's keyboard sends it: an open list, else the focused control.
    void esc()
    {
        QWidget *dove = QApplication::activePopupWidget();
        if (!dove)
            dove = fuoco();
        QTest::keyClick(dove, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // How many things stand open, one inside the other: a drop-down list, and an overlay or a
    // cell editor over the grid.
    int aperti()
    {
        int n = QApplication::activePopupWidget() ? 1 : 0;
        if (plat::DBGrid *g = griglia()) {
            bool sopra = false; // an overlay or a cell editor: children of the grid's viewport
            for (const QWidget *w : g->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                sopra = sopra || w->isVisible();
            n += sopra ? 1 : 0;
        }
        return n;
    }
    void domanda(plat::Answer risposta)
    {
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"), risposta);
    }
    QString totale(const schermo::Editore &e) { return figlio<QLineEdit>(form, e.totale)->text(); }
};

std::string testoDelleRighe(const QList<RigaMostrata> &righe)
{
    std::string out;
    for (const RigaMostrata &r : righe)
        out += QStringLiteral("%1 %2 x %3 -%4%; ")
                   .arg(r.descrizione)
                   .arg(r.quantita)
                   .arg(r.prezzo)
                   .arg(r.sconto)
                   .toStdString();
    return out;
}

class EscEditori : public SchermoEscTest {};

// The states an owner leaves a grid in: nothing open, an overlay open (the price combo, as the
// owner's report has it), a cell being typed, a list open, an overlay half typed.
std::vector<Caso> casiEsc()
{
    const Stato stati[] = {
        Stato::Chiusa,       Stato::Prezzo,          Stato::QuantitaDigitata,   Stato::PrezzoDigitato,
        Stato::ElencoAperto, Stato::BarcodeDigitato, Stato::DescrizioneDigitata};
    std::vector<Caso> out;
    for (int e = 0; e < schermo::numeroEditori(); ++e)
        for (const Stato s : stati)
            if (schermo::esiste(schermo::editore(e).righe, s))
                out.push_back({e, s, schermo::Uscita::Esci});
    return out;
}

std::string nomeEsc(const ::testing::TestParamInfo<Caso> &i)
{
    return std::string(schermo::editore(i.param.editore).nome) + "_" +
           schermo::kNomiStato[int(i.param.stato)];
}

// A line of every editor whose lines are typed, stored, then opened again and changed in a way
// that keeps the totals: its description typed anew.
class RigaCambiata : public SchermoEscTest {};

std::vector<Caso> casiRigaCambiata()
{
    std::vector<Caso> out;
    for (int e = 0; e < schermo::numeroEditori(); ++e) {
        const schermo::Editore &ed = schermo::editore(e);
        if (ed.righe == schermo::Righe::Nota || ed.righe == schermo::Righe::Nessuna)
            continue;
        out.push_back({e, Stato::Chiusa, schermo::Uscita::Esci});
        if (ed.esci)
            out.push_back({e, Stato::Chiusa, schermo::Uscita::Salva}); // "Uscita" of the main window
    }
    return out;
}

std::string nomeRigaCambiata(const ::testing::TestParamInfo<Caso> &i)
{
    return std::string(schermo::editore(i.param.editore).nome) +
           (i.param.uscita == schermo::Uscita::Esci ? "_Esc" : "_ChiudiIlProgramma");
}

// The editors whose lines are scanned.
class RafficaSullaDomanda : public SchermoEscTest {};

std::vector<Caso> casiRaffica()
{
    std::vector<Caso> out;
    for (int e = 0; e < schermo::numeroEditori(); ++e)
        if (schermo::editore(e).righe == schermo::Righe::Overlay ||
            schermo::editore(e).righe == schermo::Righe::Cassa)
            out.push_back({e, Stato::Barcode, schermo::Uscita::Esci});
    return out;
}

std::string nomeRaffica(const ::testing::TestParamInfo<Caso> &i)
{
    return schermo::editore(i.param.editore).nome;
}

} // namespace

// The owner's report: one article scanned, the focus waiting in the empty barcode entry of row 2;
// Esc closes the entry, Esc again asks "Salvare i cambiamenti?" (the program's own message box);
// the next article scanned while the question is open (its digits and Enter 4 ms apart), a
// supplier's code that begins with the letter of "&No" or "&Yes" (5 ms a key) and those letters
// pressed by hand answer nothing: the question stays, with "Cancel" the default, and Esc on it
// keeps the document on screen and nothing stored.
TEST_P(RafficaSullaDomanda, TheNextScanAnswersNothing)
{
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    clic(0, cBarcode());
    QTest::keyClicks(fuoco(), QStringLiteral("8001234567890"));
    invio();
    auto *barcode = figlio<QLineEdit>(form, "LookUpCodice");
    ASSERT_TRUE(barcode->isVisible());
    ASSERT_EQ(fuoco(), barcode);
    ASSERT_EQ(righeNelleCelle().size(), 1);
    esc();
    ASSERT_FALSE(barcode->isVisible());
    ASSERT_TRUE(dialogs.shown().empty());

    plat::QtDialogs veri;
    plat::Dialogs *prima = plat::setDialogs(&veri);
    QString predefinito, rispostaDa;
    bool apertaDopoLaScansione = false;
    const auto sulla = [&](QMessageBox *box) {
        predefinito = box->defaultButton() ? box->defaultButton()->text() : QString();
        ulong ora = RafficaNelRiquadro(box, QStringLiteral("8009999999990"), 5000000);
        QCoreApplication::processEvents();
        apertaDopoLaScansione = box->isVisible();
        for (const QString &codice : {QStringLiteral("N8000000100"), QStringLiteral("Y8000000100")}) {
            if (box->isVisible())
                ora = RafficaNelRiquadro(box, codice, ora + 3000, 5);
            QCoreApplication::processEvents();
            if (!box->isVisible())
                rispostaDa = codice;
        }
        for (const QString &lettera : {QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("n")}) {
            ora += 3000;
            if (box->isVisible())
                TastoAlle(TastiDelRiquadro(box), TastoDi(lettera[0]), lettera, ora);
            QCoreApplication::processEvents();
            if (!box->isVisible() && rispostaDa.isEmpty())
                rispostaDa = lettera;
        }
        if (box->isVisible())
            TastoAlle(TastiDelRiquadro(box), Qt::Key_Escape, QString(), ora + 3000);
    };
    const bool vista = SullaDomanda(sulla, [&] { esc(); });
    plat::setDialogs(prima);

    EXPECT_TRUE(vista) << "no question";
    EXPECT_EQ(predefinito.toStdString(), "Cancel");
    EXPECT_TRUE(apertaDopoLaScansione) << "the scanner's Enter answered the question";
    EXPECT_TRUE(rispostaDa.isEmpty()) << "answered by " << rispostaDa.toStdString();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(righeNelleCelle().size(), 1);
    EXPECT_TRUE(leggi(QLatin1String(e.testata)).isEmpty()) << "a half-made document stored";
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, RafficaSullaDomanda, ::testing::ValuesIn(casiRaffica()), nomeRaffica);

// The owner's own words: FATTURA IMMEDIATA, a line by barcode, double click on "Quantità", 3,
// Enter: the price combo is open. Esc closes it and nothing else; the invoice stays with its
// customer and line.
TEST_F(SchermoEscTest, EscInTheOpenPriceComboClosesItAndKeepsTheInvoice)
{
    form = schermo::editore(0).apri(*this);
    ASSERT_NE(form, nullptr);
    rigaPerBarcode(0, QStringLiteral("8001234567890"), QStringLiteral("3"));
    auto *prezzo = figlio<QComboBox>(form, "dbprezzo");
    ASSERT_TRUE(prezzo->isVisible());
    const QString totaleMostrato = figlio<QLineEdit>(form, "dbtotale")->text();

    esc();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(prezzo->isVisible());
    ASSERT_EQ(righeMostrate().size(), 1);
    EXPECT_EQ(righeMostrate()[0].quantita, 3);
    EXPECT_EQ(figlio<QLineEdit>(form, "dbtotale")->text(), totaleMostrato);

    // Nothing open now: Esc is the exit, which asks with a way back; Esc on the question is Cancel.
    domanda(plat::Answer::Cancel);
    esc();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(righeMostrate().size(), 1);
    EXPECT_TRUE(leggi(QStringLiteral("VENDITE")).isEmpty());
}

// Every editor in every state an owner leaves its grid in: each Esc closes one thing, the
// innermost, with no question and the cells as they were before the typing; with nothing open
// Esc asks, Cancel keeps everything, and Yes stores what the screen shows.
TEST_P(EscEditori, EscClosesTheInnermostFirstAndAsksBeforeDroppingAnything)
{
    const Caso caso = GetParam();
    const schermo::Editore &e = schermo::editore(caso.editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    dueRighe(e.righe);
    if (HasFatalFailure())
        return;
    lascia(caso.stato);
    if (HasFatalFailure())
        return;
    // What the cells hold under whatever stands open: what Esc must keep.
    const QList<RigaMostrata> salde = righeNelleCelle();
    const QString totaleSaldo = totale(e);
    // The window the picker was over comes back active when it closes.
    QApplication::setActiveWindow(form->window());
    QCoreApplication::processEvents();
    if (caso.stato != Stato::Chiusa) {
        ASSERT_GT(aperti(), 0);
    }
    if (caso.stato == Stato::ElencoAperto) {
        ASSERT_EQ(aperti(), 2);
    }

    while (aperti() > 0) {
        const int prima = aperti();
        esc();
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(form->isVisible());
        ASSERT_EQ(aperti(), prima - 1);
    }
    EXPECT_EQ(testoDelleRighe(righeNelleCelle()), testoDelleRighe(salde));
    EXPECT_EQ(totale(e), totaleSaldo);

    domanda(plat::Answer::Cancel);
    esc();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(testoDelleRighe(righeNelleCelle()), testoDelleRighe(salde));
    EXPECT_TRUE(leggi(QLatin1String(e.testata)).size() <= (e.righe == schermo::Righe::Nota ? 1 : 0));

    domanda(plat::Answer::Yes);
    esc();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(form->isVisible());
    const double salvato = controllaSalvato(e, salde);
    EXPECT_NEAR(salvato, schermo::numero(totaleSaldo), 0.005);
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, EscEditori, ::testing::ValuesIn(casiEsc()), nomeEsc);

// A stored document opened again, a line's description typed anew (the totals stay): leaving by
// Esc or through "Uscita" → "Chiudi il programma" asks; Cancel keeps the change on screen, No
// leaves the stored line as it was.
TEST_P(RigaCambiata, ALineChangedThatKeepsTheTotalsIsAskedAbout)
{
    const Caso caso = GetParam();
    const schermo::Editore &e = schermo::editore(caso.editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    dueRighe(e.righe);
    if (HasFatalFailure())
        return;
    lascia(Stato::Chiusa);
    const QList<RigaMostrata> salvate = righeNelleCelle();
    premi(form, e.salva);
    ASSERT_FALSE(form->isVisible());

    // Opened again on the document just stored, as its archive opens it.
    auto *editor = qobject_cast<TEditorDocumento *>(form);
    ASSERT_NE(editor, nullptr);
    editor->Apri({editor->testata(), false, editor->modo()});
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->isVisible());
    ASSERT_EQ(righeNelleCelle().size(), 2);
    const QString totalePrima = totale(e);
    for (QCheckBox *c : form->findChildren<QCheckBox *>())
        // Its text carries the letter the screen gave it.
        if (QString(c->text()).remove(QLatin1Char('&')) == QStringLiteral("Inserimento manuale") && c->isVisible())
            c->click();
    doppioClic(0, cDescrizione());
    sovrascrivi(QStringLiteral("VITE 12 MM"));
    invio();
    clic(1, cImporto() >= 0 ? cImporto() : cQuantita());
    ASSERT_EQ(righeNelleCelle()[0].descrizione, QStringLiteral("VITE 12 MM"));
    ASSERT_EQ(totale(e), totalePrima);
    ASSERT_EQ(aperti(), 0);

    const auto lascia = [&] {
        if (caso.uscita == schermo::Uscita::Esci) {
            esc();
            return;
        }
        QTimer::singleShot(0, FQuit, [this] {
            if (FQuit->isVisible())
                premi(FQuit, "btninfo");
        });
        premi(FMain, "RxSpeedButton4");
    };
    domanda(plat::Answer::Cancel);
    lascia();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(righeNelleCelle()[0].descrizione, QStringLiteral("VITE 12 MM"));

    domanda(plat::Answer::No);
    lascia();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(form->isVisible());
    controllaSalvato(e, salvate);
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, RigaCambiata, ::testing::ValuesIn(casiRigaCambiata()),
                         nomeRigaCambiata);
