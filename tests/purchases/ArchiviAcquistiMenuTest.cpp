// The archives menu opens the four purchase archives; their editor buttons reach the purchase
// editors' entry points, and "Fattura" of the delivery notes lends its header table to a new
// deferred purchase invoice.
#include "ArchiviAcquistiFixture.h"
#include "app/Archivio.h"
#include "platform/DBGrid.h"
#include "purchases/archives/AperturaEditori.h"
#include "purchases/deferred/ASemplice.h"
#include "purchases/editor/AAcqPage.h"
#include "purchases/ordini/AcqPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace {

// Works on the program's global archive and editor pointers, so whatever a test creates must be
// gone before the next one starts.
class Menu : public AcquistiFixture {
  protected:
    void TearDown() override
    {
        // The list holds copies of the global pointers, and deleting a null one does nothing, so
        // tests that never create the archives pass through here too. The globals found null
        // afterwards were therefore reset by the archives' own destruction, not by this loop.
        for (TFArchivioBrowser *a : {FArcFatAcq, FDDTAcq, FArcOrdFo, FArcResi})
            delete a;
        EXPECT_EQ(FArcFatAcq, nullptr);
        EXPECT_EQ(FArcResi, nullptr);
        delete FArchivio;
        AcquistiFixture::TearDown();
    }
};

TEST_F(Menu, EachButtonShowsItsArchiveInTheWorkPanel)
{
    // The archives must exist before the table below is built, since it copies their pointers.
    CreaArchiviAcquisto(&pannello);
    FArchivio = new TFArchivio(&pannello);
    pannello.show();
    FArchivio->show();
    const struct {
        QToolButton *pulsante;
        TFArchivioBrowser *archivio;
        const char *titolo, *intestazione, *combo;
        int modo;        // of the purchase editor "Nuovo" opens
        bool ordiniResi; // that editor is the supplier-order and return editor
    } voci[] = {{FArchivio->b31, FArcFatAcq, "Archivio Fatture Acquisto", "ARCHIVIO FATTURE ACQUISTO",
                 "CCliente", 0, false},
                {FArchivio->b32, FDDTAcq, "Archivio Documenti di Trasporto", "ARCHIVIO DDT ACQUISTO",
                 "CCliente", 1, false},
                {FArchivio->b33, FArcOrdFo, "Archivio Ordini a Fornitore", "ARCHIVIO ORDINI FORNITORI",
                 "CCliFor", 1, true},
                {FArchivio->b34, FArcResi, "Archivio Resi a Fornitore", "ARCHIVIO RESI A FORNITORE",
                 "CCliFor", 2, true}};
    // Every archive goes through the same round: hidden, opened by its button, used while empty,
    // its editor opened and closed, then left.
    for (const auto &v : voci) {
        SCOPED_TRACE(v.titolo);
        ASSERT_NE(v.archivio, nullptr);
        EXPECT_TRUE(v.archivio->isHidden());
        v.pulsante->click();
        EXPECT_TRUE(v.archivio->isVisible());
        EXPECT_EQ(v.archivio->parentWidget(), &pannello);
        // The archive fills the whole work panel, from its top left corner.
        EXPECT_EQ(v.archivio->geometry(), QRect(QPoint(0, 0), pannello.size()));
        EXPECT_EQ(v.archivio->windowTitle(), QString::fromUtf8(v.titolo));
        EXPECT_EQ(v.archivio->lname->text(), QString::fromUtf8(v.intestazione));
        EXPECT_TRUE(v.archivio->TTable.active());
        // The supplier combo lists the suppliers.
        ASSERT_EQ(v.archivio->CCliente->objectName(), QLatin1String(v.combo));
        // The fixture's four suppliers plus one entry ahead of them at index 0, which is why ACME
        // SRL is at index 1.
        EXPECT_EQ(v.archivio->CCliente->count(), 5);
        EXPECT_EQ(v.archivio->CCliente->itemText(1), QStringLiteral("ACME SRL"));
        EXPECT_EQ(v.archivio->bclear->toolTip(),
                  QStringLiteral("Rimuove il filtro sul fornitore selezionato"));
        // Empty archive: "Modifica" and "Elimina" do nothing; "Nuovo" reaches the editor.
        v.archivio->BModificaClick();
        // With no row to act on, neither call may ask anything; a question here would have no
        // scripted answer, and the pending count below confirms that none is left over.
        v.archivio->SpeedButton4Click();
        v.archivio->BNuovo->click();
        EXPECT_EQ(dialogs.pending(), 0);
        {
            // Reads the global again on every call, so the same lambda sees the editor after
            // "Nuovo" and null once it is closed. A pointer saved once would dangle.
            const auto editor = [&v]() -> TFAAcqPage * { return v.ordiniResi ? FAcqPage : FAAcqPage; };
            ASSERT_NE(editor(), nullptr);
            EXPECT_TRUE(editor()->isVisible());
            EXPECT_EQ(editor()->modo(), v.modo);
            EXPECT_EQ(editor()->nuovo(), true);
            // Invoices and delivery notes share one editor global, and orders and returns the
            // other; closing it here keeps the next round from finding the previous archive's
            // editor.
            chiudiEditoriAcquisto(*v.archivio);
            EXPECT_EQ(editor(), nullptr);
        }
        EXPECT_EQ(v.archivio->pt->text(), QStringLiteral("0,00"));
        // Leaving hides the archive and closes its table but does not destroy it: the object is
        // still used after the loop.
        v.archivio->BUscitaClick();
        EXPECT_TRUE(v.archivio->isHidden());
        EXPECT_FALSE(v.archivio->TTable.active());
    }
    // Without the handheld exchange there is no "Inventario".
    EXPECT_EQ(FArcOrdFo->findChild<QToolButton *>(QStringLiteral("binventario")), nullptr);
    // The ampersand marks the keyboard mnemonic and is not part of the visible word.
    EXPECT_EQ(FArcFatAcq->BNuovo->text().remove(QLatin1Char('&')), QStringLiteral("Nuova"));
    EXPECT_EQ(FArcResi->BEsporta->toolTip(), QStringLiteral("Esporta i documenti in un file Excel"));
    EXPECT_EQ(FDDTAcq->BEsporta, nullptr);
}

// The three rows share the ACQUISTI table and differ in TIPO, which decides both the archive that
// lists them and the editor that opens them.
TEST_F(Menu, ModifyReachesTheEditorOfTheDocumentsKind)
{
    const QString data = QStringLiteral("05/03/2026");
    acquisto(QStringLiteral("ACQUISTI"), {1, 40, "A/1", "F", 1, "ACME SRL", data, 122, 22});
    acquisto(QStringLiteral("ACQUISTI"), {2, 41, "D/1", "S", 1, "ACME SRL", data, 61, 11});
    acquisto(QStringLiteral("ACQUISTI"), {3, 5, "5", "R", 1, "ACME SRL", data, 12.2, 2.2});
    apri(MembroFattureAcquisto());
    // The first column is derived from TIPO: "F" shows as "I" and "S" as "D".
    EXPECT_EQ(archivio->g1->cellText(0, 0), QStringLiteral("I"));
    EXPECT_EQ(archivio->g1->cellText(1, 0), QStringLiteral("D"));
    // An invoice opens in the purchase editor, a deferred one in its own editor, each on its row.
    scegli(1);
    archivio->BModificaClick();
    ASSERT_NE(FAAcqPage, nullptr);
    EXPECT_TRUE(FAAcqPage->isVisible());
    EXPECT_EQ(FAAcqPage->modo(), 0);
    EXPECT_EQ(FAAcqPage->nuovo(), false);
    // Opening the editor must leave the archive on the chosen row, or a later action would hit
    // another document.
    EXPECT_EQ(archivio->TTable.fieldByName("NUMREG").asInteger(), 1);
    chiudiEditoriAcquisto(*archivio);
    scegli(2);
    archivio->BModificaClick();
    ASSERT_NE(FASemplice, nullptr);
    EXPECT_TRUE(FASemplice->isVisible());
    EXPECT_EQ(FASemplice->nuovo(), false);
    EXPECT_EQ(archivio->TTable.fieldByName("NUMREG").asInteger(), 2);
    // Closed before another archive is opened, because the editor was started from this one.
    chiudiEditoriAcquisto(*archivio);
    // A return opens in the supplier-order and return editor.
    apri(MembroResi());
    scegli(3);
    archivio->BModificaClick();
    ASSERT_NE(FAcqPage, nullptr);
    EXPECT_TRUE(FAcqPage->isVisible());
    EXPECT_EQ(FAcqPage->modo(), 2);
    EXPECT_EQ(FAcqPage->nuovo(), false);
    // The editor has a header table of its own, so its position is checked there and not on the
    // archive's table.
    EXPECT_EQ(FAcqPage->testata()->fieldByName("NUMREG").asInteger(), 3);
    chiudiEditoriAcquisto(*archivio);
    EXPECT_EQ(FAcqPage, nullptr);
    EXPECT_EQ(dialogs.pending(), 0);
}

// The archive's TVendita is the header table lent to the editor. It stays open after the editor
// closes, so the test can post through it as a save would and watch the notes' grid follow.
TEST_F(Menu, ADeferredInvoiceStartedFromTheNotesShowsItsNumberOnTheNotesItIncludes)
{
    const QString data = QStringLiteral("05/03/2026");
    acquisto(QStringLiteral("BOLLEACQ"), {10, 40, "N-1", "B", 1, "ACME SRL", data, 100, 18});
    acquisto(QStringLiteral("BOLLEACQ"), {11, 41, "N-2", "B", 1, "ACME SRL", data, 50, 9});
    apri(MembroDdtAcquisto());
    archivio->CCliente->setCurrentIndex(1); // a supplier chosen plays no part
    // Column 3 shows the number of the invoice that includes the note, empty while NRIFPERBOL is
    // 0.
    EXPECT_EQ(archivio->g1->cellText(0, 3), QString());
    archivio->findChild<QToolButton *>(QStringLiteral("BF"))->click();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_NE(FASemplice, nullptr);
    EXPECT_TRUE(FASemplice->isVisible());
    EXPECT_EQ(FASemplice->nuovo(), true);
    chiudiEditoriAcquisto(*archivio); // left unsaved: nothing of it stays
    // A reference, not a copy: what is posted below goes through the very table object that the
    // archive opened.
    db::Table &testata = archivio->TVendita;
    ASSERT_TRUE(testata.active());
    EXPECT_EQ(testata.tableName().toUpper(), QStringLiteral("ACQUISTI"));

    // What the editor's save does: the notes linked, then the header posted.
    {
        db::Table bolle(&FDB->Database, QStringLiteral("BOLLEACQ"), QStringLiteral("NUMREG"));
        bolle.open();
        // Both notes are linked to NUMREG 77 before a header with that key exists, in the order a
        // save uses.
        for (int n : {10, 11}) {
            ASSERT_TRUE(bolle.findKey(n));
            bolle.edit();
            bolle["NRIFPERBOL"].setInteger(77);
            bolle["NUMDOC"].setString(QStringLiteral("FD-5"));
            bolle.post();
        }
    }
    testata.append();
    // Must equal the NRIFPERBOL written to the notes, the key that joins them to this invoice.
    testata["NUMREG"].setInteger(77);
    testata["TIPO"].setString(QStringLiteral("S"));
    testata["NUMERO"].setString(QStringLiteral("FD-5"));
    testata.post();
    // Lets queued events run before the grid is read, as the refresh need not happen inside post.
    QCoreApplication::processEvents();
    EXPECT_EQ(archivio->g1->cellText(0, 3), QStringLiteral("FD-5"));
    EXPECT_EQ(archivio->g1->cellText(1, 3), QStringLiteral("FD-5"));
    // With the box checked only notes not yet in an invoice are listed; both are linked now, so
    // none remains.
    archivio->cnp->setChecked(true);
    EXPECT_EQ(archivio->TTable.recordCount(), 0);
    archivio->BUscitaClick();
    // The lent table is closed together with the archive.
    EXPECT_FALSE(testata.active());
}

// "Ordina per" of the returns reorders at once and keeps the selected return; that of the
// invoices goes to the first row.
TEST_F(Menu, ChangingTheOrderKeepsOrMovesTheSelectionAsEachArchiveDoes)
{
    const QString data = QStringLiteral("05/03/2026");
    // Return numbers and supplier names give different first rows: by number BRAVO SPA (1) leads,
    // by supplier ACME SRL (2) does, so a change of order shows in row 0.
    acquisto(QStringLiteral("ACQUISTI"), {1, 1, "X", "R", 2, "BRAVO SPA", data, 10, 1});
    acquisto(QStringLiteral("ACQUISTI"), {2, 2, "Y", "R", 1, "ACME SRL", data, 20, 2});
    acquisto(QStringLiteral("ACQUISTI"), {3, 3, "Z", "R", 3, "CORTI & FIGLI", data, 30, 3});
    acquisto(QStringLiteral("ACQUISTI"), {4, 9, "A/1", "F", 3, "CORTI & FIGLI", data, 30, 3});
    apri(MembroResi());
    EXPECT_EQ(archivio->g1->cellText(0, 2), QStringLiteral("1")); // lowest return number first
    // CORTI & FIGLI is last in either order, so staying on it cannot be confused with a jump to
    // the first row.
    scegli(3);
    archivio->cordine->setCurrentIndex(0); // "Fornitore"
    QCoreApplication::processEvents();
    EXPECT_EQ(archivio->g1->cellText(0, 0), QStringLiteral("ACME SRL"));
    EXPECT_EQ(archivio->TTable.fieldByName("NUMREG").asInteger(), 3);

    apri(MembroFattureAcquisto());
    acquisto(QStringLiteral("ACQUISTI"), {5, 10, "B/2", "F", 1, "ACME SRL", data, 40, 4});
    // The new invoice was written through another table object after the archive opened, so the
    // archive has to be refreshed to list it.
    archivio->aggiorna();
    scegli(4);
    archivio->cordine->setCurrentIndex(0);
    // The selection left row 4 (CORTI & FIGLI) for row 5 (ACME SRL), the first one by supplier.
    EXPECT_EQ(archivio->TTable.fieldByName("NUMREG").asInteger(), 5);
    EXPECT_EQ(archivio->TTable.recordCount(), 2); // no return among the invoices
}

} // namespace
