// The deferred purchase invoice: supplier delivery notes gathered, totals from their lines, the
// links written on save and set free on a change, all in one save.

#include "AcquistoFixture.h"
#include "FileBytes.h"
#include "GridFit.h"
#include "PassiFigli.h"
#include "TotaliSchermo.h"
#include "db/Journal.h"
#include "foundation/startup/EditorRegistry.h"
#include "platform/DBEdit.h"
#include "purchases/deferred/ASemplice.h"
#include "purchases/editor/AprireAcquisto.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QJsonObject>
#include <QTableWidget>
#include <QTest>

#include <climits>

namespace {

// Drives the deferred purchase invoice editor against real tables in a test folder and reads the
// tables back to judge each save. The fixture stores supplier notes with their lines, then the
// helpers pick a supplier, gather notes by NUMREG and save or leave. A note and its invoice are
// joined by one field: the note's NRIFPERBOL holds the invoice's NUMREG, and 0 means free. Later
// tests break the save at successive steps, by a thrown error or by ending a child process, and
// expect the state before or after it, nothing in between. The editor works on the table held by
// the fixture, so it has to be destroyed before that table.
struct RigaBolla {
    double importo, iva;
};

// Supplier 11, FERRAMENTA NORD, owns notes 101 to 103 and supplier 12, COLORIFICIO SUD, owns 104.
// The tests rely on these counts: three free notes for the first, one for the second.
class DifferitaAcquisto : public AcquistoFixture {
  protected:
    void SetUp() override
    {
        AcquistoFixture::SetUp();
        // The stored number is the last one used: a new invoice shows 41 + 1 = 42, and the file
        // moves to 42 only when that invoice is saved.
        writeIni("[ACQUISTI]\r\nNUMERO=41\r\n");
        bolla(101, QStringLiteral("B100"), 11, {{100, 20}});
        bolla(102, QStringLiteral("B200"), 11, {{30, 10}, {20, 10}});
        bolla(103, QStringLiteral("B100"), 11, {{7, 22}}); // the same supplier number as 101
        bolla(104, QStringLiteral("C1"), 12, {{5, 22}});
        fatture = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("ACQUISTI"));
        fatture->open();
    }
    void TearDown() override
    {
        // The editor was given the table by reference, so it goes before fatture is reset, and
        // both go before the base fixture is torn down. Clearing the pointer keeps the next test
        // from meeting a deleted editor.
        delete FASemplice;
        FASemplice = nullptr;
        fatture.reset();
        AcquistoFixture::TearDown();
    }

    // Stores one note as a header in BOLLEACQ and one ARCART_C line for each entry of righe. Call
    // it before the supplier is chosen in the editor, since that choice is what fills the list of
    // free notes.
    void bolla(int numReg, const QString &numero, int numFor, const std::vector<RigaBolla> &righe)
    {
        db::Table h(&FDB->Database, QStringLiteral("BOLLEACQ"));
        h.open();
        h.append();
        h["NUMREG"].setInteger(numReg);
        h["NUMERO"].setString(numero);
        h["NUMFOR"].setString(QString::number(numFor));
        // The day has room for one digit after the 0, so numReg must lie between 101 and 109: 101
        // gives 01/03/2026.
        h["DATAFAT"].setString(QStringLiteral("0%1/03/2026").arg(numReg - 100));
        // Zero marks the note as not invoiced, which is what puts it in the editor's free list.
        h["NRIFPERBOL"].setInteger(0);
        double totale = 0;
        // The header total includes VAT. For note 102 it is 30 x 1.10 + 20 x 1.10 = 55.
        for (const RigaBolla &r : righe)
            totale += r.importo * (1 + r.iva / 100);
        h["TOTALE"].setFloat(totale);
        h.post();
        db::Table l(&FDB->Database, QStringLiteral("ARCART_C"));
        l.open();
        for (const RigaBolla &r : righe) {
            l.append();
            // Lines belong to their note by NUMREG. NUMERO would not do, because 101 and 103 are
            // both called B100.
            l["NUMREG"].setInteger(numReg);
            l["CODICE"].setInteger(30000);
            l["DESCRIZION"].setString(QStringLiteral("MERCE"));
            l["QUANTITA"].setFloat(1);
            l["PREZZO"].setFloat(r.importo);
            l["IMPORTO"].setFloat(r.importo);
            l["IVA"].setFloat(r.iva);
            l.post();
        }
    }

    // The panel is shown as well, since a child widget counts as visible only when its parents
    // are, and the layout test skips labels that are not visible.
    TFASemplice *nuova()
    {
        TFASemplice *f = NuovaFatturaDifferitaAcquisto(&pannello, *fatture);
        pannello.show();
        return f;
    }
    // A new invoice of FERRAMENTA NORD gathering notes 101 and 102, numbered Z9, not saved yet.
    TFASemplice *nuovaZ9()
    {
        TFASemplice *f = nuova();
        fornitore(f, QStringLiteral("FERRAMENTA NORD"));
        aggiungi(f, 101);
        aggiungi(f, 102);
        type(f->numfat, QStringLiteral("Z9"));
        return f;
    }
    // The ASSERT leaves only this helper, not the calling test, which goes on with the supplier
    // unchanged but is already marked as failed.
    void fornitore(TFASemplice *f, const QString &nome)
    {
        const int i = f->DBCliente->findText(nome);
        ASSERT_GE(i, 0);
        f->DBCliente->setCurrentIndex(i);
        // Setting the index from code does not make a combo box emit activated, which Qt keeps for
        // a user's choice, so the signal is sent by hand.
        emit f->DBCliente->activated(i);
    }
    // Adds the not-invoiced note with that NUMREG.
    void aggiungi(TFASemplice *f, int numReg)
    {
        // The position in Libere is used as the grid row, so both must keep the same order. A note
        // that is not listed fails the test instead of being passed over.
        for (int r = 0; r < f->Libere.size(); ++r)
            if (f->Libere[r].numReg == numReg) {
                f->DBGrid1->setCurrentCell(r, 0);
                f->BAddClick();
                return;
            }
        ADD_FAILURE() << "note " << numReg << " not listed";
    }
    // Reads the note back from the stored table, not from the editor. An unknown number gives an
    // empty object, whose fields read as 0 or an empty string.
    QJsonObject bollaLetta(int numReg)
    {
        for (const QJsonValue &v : leggi(QStringLiteral("BOLLEACQ")))
            if (v.toObject()[QStringLiteral("NUMREG")].toInt() == numReg)
                return v.toObject();
        return {};
    }

    // The ACQUISTI table lent to the editors; it stays open for the whole test.
    std::unique_ptr<db::Table> fatture;
};

} // namespace

// Follows one invoice through gathering, totals, a refused save, a good save and a reopening with
// changed notes. Identity is the point of the note data: two notes with the same NUMERO must stay
// two, while one note added twice must stay one.
TEST_F(DifferitaAcquisto, NotesGatheredTotalledAndLinked)
{
    TFASemplice *f = nuova();
    EXPECT_EQ(f->lname->text(), QStringLiteral("FATTURA ACQUISTO DIFFERITA"));
    EXPECT_EQ(f->DBEdit1->text(), QStringLiteral("42"));
    EXPECT_TRUE(f->Libere.isEmpty());
    fornitore(f, QStringLiteral("FERRAMENTA NORD"));
    ASSERT_EQ(f->Libere.size(), 3);
    aggiungi(f, 101);
    // The second call still finds 101 in Libere, so a gathered note stays listed there and the
    // editor itself has to drop the repeat.
    aggiungi(f, 101); // the same note twice: once
    aggiungi(f, 102);
    aggiungi(f, 103); // another note with the supplier number of 101
    EXPECT_EQ(f->Bolle.size(), 3);
    f->DBGrid2->setCurrentCell(0, 0);
    f->BDelClick(); // 101 goes
    // With 101 gone the rows have moved up: 102 is row 0 and 103 is row 1.
    f->DBGrid2->setCurrentCell(1, 0);
    f->BDelClick(); // 103 goes
    aggiungi(f, 101);
    ASSERT_EQ(f->Bolle.size(), 2);
    // Worked example: 100 at 20 % and 50 at 10 %, discount 10 %, costs 10 at 20 %.
    type(f->dbsconto, QStringLiteral("10"));
    type(f->dbspesei, QStringLiteral("10"));
    // Net of goods after the discount: 100 - 10 % = 90 and 50 - 10 % = 45, so 135. The costs are
    // not in this figure.
    EXPECT_EQ(f->LNetto->text(), QStringLiteral("135,00"));
    // The costs join the taxable amount undiscounted: 135 + 10 = 145. VAT is 18 on the 90, 4.50 on
    // the 45 and 2 on the costs, 24.50 in all, and 145 + 24.50 = 169.50.
    EXPECT_DOUBLE_EQ(f->testata()->fieldByName("IMPONIBILE").asFloat(), 145);
    EXPECT_DOUBLE_EQ(f->testata()->fieldByName("IMPOSTA").asFloat(), 24.5);
    EXPECT_DOUBLE_EQ(f->Totale, 169.5);

    dialogs.expectError(QStringLiteral("Devi inserire il numero della Fattura!"));
    f->BSalvaClick();
    // Nothing pending means the expected message did appear. The editor stays usable, and the same
    // one is saved below once it has a number.
    EXPECT_EQ(dialogs.pending(), 0);
    type(f->numfat, QStringLiteral("fd-1"));
    EXPECT_EQ(f->numfat->text(), QStringLiteral("FD-1"));
    f->BSalvaClick();
    ASSERT_TRUE(f->isHidden());

    const QJsonArray teste = leggi(QStringLiteral("ACQUISTI"));
    ASSERT_EQ(teste.size(), 1);
    const QJsonObject h = teste[0].toObject();
    const int numReg = h[QStringLiteral("NUMREG")].toInt();
    EXPECT_EQ(numReg, 1);
    EXPECT_EQ(h[QStringLiteral("TIPO")].toString(), QStringLiteral("S"));
    EXPECT_EQ(h[QStringLiteral("TIPODOC")].toString(), QStringLiteral("FATTURA DIFFERITA"));
    EXPECT_EQ(h[QStringLiteral("NUMERO")].toString(), QStringLiteral("FD-1"));
    EXPECT_EQ(h[QStringLiteral("FORNITORE")].toString(), QStringLiteral("FERRAMENTA NORD"));
    EXPECT_DOUBLE_EQ(h[QStringLiteral("TOTALE")].toDouble(), 169.5);
    EXPECT_EQ(h[QStringLiteral("TP")].toString(), QStringLiteral("RB"));
    // The invoice stores no article lines of its own; its goods remain on the lines of the notes.
    EXPECT_TRUE(leggi(QStringLiteral("ARCART_A")).isEmpty());
    EXPECT_EQ(bollaLetta(101)[QStringLiteral("NRIFPERBOL")].toInt(), numReg);
    EXPECT_EQ(bollaLetta(101)[QStringLiteral("NUMDOC")].toString(), QStringLiteral("FD-1"));
    EXPECT_EQ(bollaLetta(102)[QStringLiteral("NRIFPERBOL")].toInt(), numReg);
    // 103 shares its NUMERO with 101 but was taken out before the save. A link written by NUMERO
    // would have caught it too.
    EXPECT_EQ(bollaLetta(103)[QStringLiteral("NRIFPERBOL")].toInt(), 0);
    EXPECT_EQ(iniNumero(), QStringLiteral("42"));

    // Reopened: 103 with the same number as 101 can be added too; 102 is removed.
    f = ApriFatturaDifferitaPerNumReg(&pannello, *fatture, numReg);
    ASSERT_NE(f, nullptr);
    // The supplier is locked on a stored invoice, whose linked notes all belong to that supplier.
    EXPECT_FALSE(f->DBCliente->isEnabled());
    ASSERT_EQ(f->Bolle.size(), 2);
    // Only 103 is still free for this supplier, as 101 and 102 now carry the invoice's NUMREG.
    ASSERT_EQ(f->Libere.size(), 1);
    aggiungi(f, 103);
    for (int r = 0; r < f->Bolle.size(); ++r)
        if (f->Bolle[r].numReg == 102) {
            f->DBGrid2->setCurrentCell(r, 0);
            f->BDelClick();
        }
    f->BSalvaClick();
    ASSERT_TRUE(f->isHidden());
    EXPECT_EQ(bollaLetta(101)[QStringLiteral("NRIFPERBOL")].toInt(), numReg);
    EXPECT_EQ(bollaLetta(103)[QStringLiteral("NRIFPERBOL")].toInt(), numReg);
    EXPECT_EQ(bollaLetta(103)[QStringLiteral("NUMDOC")].toString(), QStringLiteral("FD-1"));
    // A note taken out gets both fields cleared, the link and the invoice number, so it can be
    // gathered again.
    EXPECT_EQ(bollaLetta(102)[QStringLiteral("NRIFPERBOL")].toInt(), 0);
    EXPECT_EQ(bollaLetta(102)[QStringLiteral("NUMDOC")].toString(), QString());
    EXPECT_EQ(leggi(QStringLiteral("ACQUISTI")).size(), 1);
    // Saving a reopened invoice uses up no load number: it stays at 42.
    EXPECT_EQ(iniNumero(), QStringLiteral("42"));
}

// At 800 x 600 the notes' detail shows every caption whole, "Descrizione" taking what the others
// leave; quantities and amounts stand right; every caption of the totals is whole and in view.
TEST_F(DifferitaAcquisto, AtEightHundredPixelsTheDetailAndTheTotalsAreWhole)
{
    TFASemplice *f = nuova();
    pannello.resize(800, 560);
    f->setGeometry(0, 0, 800, 560);
    // Lets Qt deliver the pending resize and layout events, so that the widths measured below are
    // the final ones.
    QCoreApplication::processEvents();
    fornitore(f, QStringLiteral("FERRAMENTA NORD"));
    f->DBGrid1->setCurrentCell(1, 0); // B200: two lines
    QCoreApplication::processEvents();
    QTableWidget *d = f->gdettaglio;
    ASSERT_EQ(d->rowCount(), 2);
    TitoliInteri(d);
    EXPECT_LE(FineColonne(d), d->viewport()->width());
    // The description column gets exactly what is left after the three other columns and 22
    // pixels.
    EXPECT_EQ(d->columnWidth(1), d->width() - d->columnWidth(0) - d->columnWidth(2) - d->columnWidth(3) - 22);
    for (int c : {2, 3})
        EXPECT_TRUE(d->item(0, c)->textAlignment() & Qt::AlignRight) << c;
    EXPECT_TRUE(f->DBGrid1->item(0, 2)->textAlignment() & Qt::AlignRight);
    // Each box's right edge is mapped into the form's coordinates, because the box may sit inside
    // another widget and its own x would mean little here.
    for (plat::DBEdit *e : {f->dbspesei, f->dbsconto, f->DBText2, f->DBText3, f->DBTotale})
        EXPECT_LE(e->mapTo(f, QPoint(e->width(), 0)).x(), f->width()) << e->objectName().toStdString();
    for (QLabel *l : f->findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        // A label narrower than its size hint would cut its text.
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        EXPECT_LE(l->mapTo(f, QPoint(l->width(), 0)).x(), f->width()) << l->text().toStdString();
    }
    f->BUscitaClick();
}

TEST_F(DifferitaAcquisto, SupplierChangeEmptiesTheListAndAnnullaStoresNothing)
{
    TFASemplice *f = nuova();
    fornitore(f, QStringLiteral("FERRAMENTA NORD"));
    aggiungi(f, 101);
    fornitore(f, QStringLiteral("COLORIFICIO SUD"));
    // Gathered notes belong to the former supplier, so none may survive the change; the free list
    // is refilled with note 104 alone.
    EXPECT_TRUE(f->Bolle.isEmpty());
    ASSERT_EQ(f->Libere.size(), 1);
    EXPECT_EQ(f->Libere[0].numReg, 104);
    f->BUscitaClick();
    EXPECT_TRUE(f->isHidden());
    EXPECT_TRUE(leggi(QStringLiteral("ACQUISTI")).isEmpty());
    EXPECT_EQ(iniNumero(), QStringLiteral("41"));
    // No record may be left behind in the editor's own table either.
    EXPECT_EQ(fatture->recordCount(), 0);
}

// Leaving the program with notes gathered asks first, as every other editor does (its own
// "Annulla" asks nothing): "No" drops the invoice with no note linked, "Sì" stores it once.
TEST_F(DifferitaAcquisto, LeavingTheProgramAsksBeforeTheGatheredNotesAreDropped)
{
    // "No" has to come first: it leaves 101 and 102 free for the second round, whereas "Yes" links
    // them and they could not be gathered again.
    for (const bool salva : {false, true}) {
        SCOPED_TRACE(salva ? "Si" : "No");
        TFASemplice *f = nuovaZ9();
        EXPECT_TRUE(EditorRegistry::anyUnsaved());
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                       salva ? plat::Answer::Yes : plat::Answer::No);
        // Leaving succeeds with either answer, since "No" refuses the save and not the departure.
        EXPECT_TRUE(EditorRegistry::leaveAll());
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_TRUE(f->isHidden());
        EXPECT_FALSE(EditorRegistry::anyUnsaved());
        EXPECT_EQ(leggi(QStringLiteral("ACQUISTI")).size(), salva ? 1 : 0);
        // Here the 1 is the NUMREG of the first stored invoice; in the line above it is the number
        // of invoices.
        for (const int bolla : {101, 102})
            EXPECT_EQ(bollaLetta(bolla)[QStringLiteral("NRIFPERBOL")].toInt(), salva ? 1 : 0) << bolla;
    }
}

// First counts the steps of a good save, then repeats that save once for each step with an error
// thrown there. The tables must come out byte for byte as they were, and a second click in the
// same editor must succeed.
TEST_F(DifferitaAcquisto, AnErrorAtAnyStepOfTheSaveLeavesEverythingAsBefore)
{
    // A stored invoice with 101 and 102, changed to 101 and 103: unlink, links and header.
    TFASemplice *f = nuovaZ9();
    f->BSalvaClick();
    ASSERT_TRUE(f->isHidden());
    // Reopens invoice 1 and swaps 102 for 103 without saving, so the next save has one note to
    // free and others to link.
    const auto prepara = [&] {
        f = ApriFatturaDifferitaPerNumReg(&pannello, *fatture, 1);
        aggiungi(f, 103);
        for (int r = 0; r < f->Bolle.size(); ++r)
            if (f->Bolle[r].numReg == 102) {
                f->DBGrid2->setCurrentCell(r, 0);
                f->BDelClick();
            }
    };
    const auto tabelle = [&] {
        Snapshot s;
        for (const char *t : {"ACQUISTI", "BOLLEACQ", "COUNTERS", "ACCONTI"})
            s[QLatin1String(t)] = readAll(dir.file(QStringLiteral("DATI/%1.DBF").arg(QLatin1String(t))));
        return s;
    };
    prepara();
    const Snapshot prima = tabelle();
    // A limit that is never reached lets the save run to its end while its steps are counted.
    db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
    f->BSalvaClick();
    const long steps = db::faults::passed();
    db::faults::disarm();
    ASSERT_TRUE(f->isHidden());
    const Snapshot dopo = tabelle();
    // Proves that the save changes these files; otherwise the comparisons below would hold even if
    // nothing were written.
    ASSERT_FALSE(same(prima, dopo));
    // Each step from the stored invoice with 101 and 102 again: 103 out, 102 back in, saved.
    const auto ripristina = [&] {
        f = ApriFatturaDifferitaPerNumReg(&pannello, *fatture, 1);
        aggiungi(f, 102);
        for (int r = 0; r < f->Bolle.size(); ++r)
            if (f->Bolle[r].numReg == 103) {
                f->DBGrid2->setCurrentCell(r, 0);
                f->BDelClick();
            }
        f->BSalvaClick();
        ASSERT_TRUE(f->isHidden());
    };
    for (long k = 1; k <= steps; ++k) {
        ripristina();
        prepara();
        // Taken anew in each round, because ripristina has itself saved and the bytes need not
        // match those of prima.
        const Snapshot ora = tabelle();
        dialogs.expectError();
        db::faults::arm(k, db::faults::Mode::Throw);
        f->BSalvaClick();
        db::faults::disarm();
        EXPECT_EQ(dialogs.pending(), 0) << "step " << k;
        // Drops an expectation that was not met, so that one failed step does not disturb the next
        // round.
        dialogs.clear();
        EXPECT_FALSE(f->isHidden()) << "step " << k;
        EXPECT_TRUE(same(tabelle(), ora)) << "step " << k;
        // The journal must be gone once the failed save has been undone, with no restart needed.
        EXPECT_FALSE(QFile::exists(QDir(dir.dati()).filePath(db::Journal::fileName()))) << "step " << k;
        // The same editor is saved again without reopening: the failure must have kept its
        // gathered notes, so the swap now goes through.
        f->BSalvaClick();
        EXPECT_TRUE(f->isHidden()) << "step " << k;
        EXPECT_EQ(bollaLetta(103)[QStringLiteral("NRIFPERBOL")].toInt(), 1) << "step " << k;
        EXPECT_EQ(bollaLetta(102)[QStringLiteral("NRIFPERBOL")].toInt(), 0) << "step " << k;
    }
}

// Two notes of 600.000.000.000,00 at 22 %: one alone fits the header and its boxes show the whole
// figures; both together do not fit to the cent, and the save stops with one message, nothing
// stored and no note linked.
TEST_F(DifferitaAcquisto, NotesWhoseSumTheHeaderCannotHoldStopTheSave)
{
    // VAT on each note is 600,000,000,000 x 0.22 = 132,000,000,000, which makes 732,000,000,000
    // with the net amount.
    bolla(105, QStringLiteral("G1"), 12, {{600000000000.0, 22}});
    bolla(106, QStringLiteral("G2"), 12, {{600000000000.0, 22}});
    TFASemplice *f = nuova();
    fornitore(f, QStringLiteral("COLORIFICIO SUD"));
    type(f->numfat, QStringLiteral("FD-9"));
    aggiungi(f, 105);
    EXPECT_EQ(f->DBText2->text(), QStringLiteral("600.000.000.000,00"));
    EXPECT_EQ(f->DBText3->text(), QStringLiteral("132.000.000.000,00"));
    EXPECT_EQ(f->DBTotale->text(), QStringLiteral("732.000.000.000,00"));
    EXPECT_EQ(TotaliNonInteri(&pannello, f, {f->DBText2, f->DBText3, f->DBTotale}), "");

    aggiungi(f, 106);
    // 1.200.000.000.000,00 at 22 %: the boxes show it whole though the header cannot hold it.
    EXPECT_EQ(f->DBText2->text(), QStringLiteral("1.200.000.000.000,00"));
    EXPECT_EQ(f->DBText3->text(), QStringLiteral("264.000.000.000,00"));
    EXPECT_EQ(f->DBTotale->text(), QStringLiteral("1.464.000.000.000,00"));
    EXPECT_EQ(TotaliNonInteri(&pannello, f, {f->DBText2, f->DBText3, f->DBTotale}), "");
    SalvataggioRifiutato(dialogs, [&] { f->bsalva->click(); });
    EXPECT_FALSE(f->isHidden());
    EXPECT_TRUE(leggi(QStringLiteral("ACQUISTI")).isEmpty());
    EXPECT_EQ(bollaLetta(105)[QStringLiteral("NRIFPERBOL")].toInt(), 0);
    EXPECT_EQ(bollaLetta(106)[QStringLiteral("NRIFPERBOL")].toInt(), 0);

    // Taking 106 out brings the total back to what the header can hold, and the same editor then
    // saves, so the refusal has not blocked it.
    for (int r = 0; r < f->Bolle.size(); ++r)
        if (f->Bolle[r].numReg == 106) {
            f->DBGrid2->setCurrentCell(r, 0);
            f->BDelClick();
        }
    f->bsalva->click();
    ASSERT_TRUE(f->isHidden());
    const QJsonArray teste = leggi(QStringLiteral("ACQUISTI"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_DOUBLE_EQ(teste[0].toObject()[QStringLiteral("TOTALE")].toDouble(), 732000000000.0);
    EXPECT_EQ(bollaLetta(105)[QStringLiteral("NRIFPERBOL")].toInt(), 1);
}
namespace {

// A new deferred invoice ended at every step of its save by the end of the program: the next
// start finds the invoice, the notes' links and the load number of "Dati.ini" all as before or
// all as saved.
TEST_F(DifferitaAcquisto, ANewInvoiceEndedAtAnyStepTakesItsLoadNumberWithIt)
{
    // The parent lets go of the table and then of the database before child processes work from
    // the same folder.
    fatture.reset();
    FDB->Database.close();
    const std::vector<FiglioFinito> figli =
        eseguiAdOgniPasso(dir.path(), QStringLiteral("DifferitaAcquistoChild.*"));
    // A floor on the number of runs, so that the test cannot pass with hardly any step tried.
    ASSERT_GE(figli.size(), 6u);
    // The number must be seen to move from 41 to 42, or comparing the file before and after would
    // show nothing.
    ASSERT_TRUE(snapshotProgramma(figli[0].path()).at(QStringLiteral("Dati.ini")).contains("NUMERO=42"));
    ogniPassoPrimaODopo(figli);
}

// Runs in the child process. Its SetUp does not call the one of DifferitaAcquisto, so no notes are
// created here: those gathered by Run must already be in the folder it is given.
class DifferitaAcquistoChild : public DifferitaAcquisto {
  protected:
    void SetUp() override
    {
        const QString folder = cartellaFiglio();
        // In an ordinary run there is no folder, and the skip keeps the body from running.
        // TearDown still follows, with fatture empty.
        if (folder.isEmpty())
            GTEST_SKIP() << "runs only as the child of the test that ends it";
        avviaComeFiglio(folder);
        fatture = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("ACQUISTI"));
        fatture->open();
    }
};

TEST_F(DifferitaAcquistoChild, Run)
{
    TFASemplice *f = nuovaZ9();
    // The invoice is filled in beforehand and only the save is handed over, so the run is ended
    // within the save and not while notes are being gathered.
    eseguiComeFiglio([&] { f->BSalvaClick(); });
}

} // namespace

// "Sconto %" outside 0-100 typed into a deferred purchase invoice stops the save with one message;
// nothing is stored and no note is linked. Typed as 10, notes of 100 at 20 % and 50 at 10 % give
// 90 + 45 = 135,00 with VAT 18,00 + 4,50 = 22,50: 157,50.
TEST_F(DifferitaAcquisto, DiscountOutsideZeroToHundredIsRefused)
{
    TFASemplice *f = nuovaZ9();
    // A widget receives keyboard focus only in the active window, and the discount is typed here
    // by key presses.
    QApplication::setActiveWindow(&pannello);
    const auto sconto = [&](const QString &testo) {
        f->dbsconto->setFocus();
        // The new text has to replace the old; without the selection, "-20" would be typed into
        // the "150" left by the round before.
        f->dbsconto->selectAll();
        QTest::keyClicks(f->dbsconto, testo);
    };
    for (const char *s : {"150", "-20"}) {
        SCOPED_TRACE(s);
        sconto(QLatin1String(s));
        SalvataggioRifiutato(dialogs, [&] { f->bsalva->click(); });
        // The message must quote the refused value as typed, so each round checks its own figure
        // and not a message left from the other.
        EXPECT_TRUE(UltimoDetto(dialogs).contains(
            QStringLiteral("lo \"Sconto %\" del documento è %1 %").arg(QLatin1String(s))))
            << UltimoDetto(dialogs).toStdString();
        EXPECT_FALSE(f->isHidden());
        EXPECT_TRUE(leggi(QStringLiteral("ACQUISTI")).isEmpty());
        EXPECT_EQ(bollaLetta(101)[QStringLiteral("NRIFPERBOL")].toInt(), 0);
    }
    sconto(QStringLiteral("10"));
    f->bsalva->click();
    ASSERT_TRUE(f->isHidden());
    const QJsonArray teste = leggi(QStringLiteral("ACQUISTI"));
    // One header in all: neither refused save left one behind, and the same editor could still
    // store the invoice once the discount was valid.
    ASSERT_EQ(teste.size(), 1);
    const QJsonObject h = teste[0].toObject();
    EXPECT_DOUBLE_EQ(h[QStringLiteral("SCONTO")].toDouble(), 10);
    EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPONIBILE")].toDouble(), 135);
    EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPOSTA")].toDouble(), 22.5);
    EXPECT_DOUBLE_EQ(h[QStringLiteral("TOTALE")].toDouble(), 157.5);
    EXPECT_EQ(bollaLetta(101)[QStringLiteral("NRIFPERBOL")].toInt(), h[QStringLiteral("NUMREG")].toInt());
}
