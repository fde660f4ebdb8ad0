// What the archives open: the right editor on the right table, and the grid and totals that
// follow what an editor posts.
#include "ArchiviFixture.h"
#include "foundation/shared/Routines.h"
#include "sales/creditnote/Notaccr.h"
#include "sales/deferred/Semplice.h"
#include "sales/editor/Vendpage.h"
#include "sales/receipt/Ricepage.h"
#include "sales/till/Banco.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace {

// Drives an archive through its new, edit and deferred-invoice actions and checks which editor
// opens, on which table and in which mode. The fixture seeds one document for each kind the tests
// need; each test then opens one archive, triggers a button and inspects the editor's global
// pointer. A new document is edited through MTable and an existing one through TTable. The last
// test posts to those tables directly and follows the displayed total.
class Editori : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        const QString data = QStringLiteral("05/03/2026");
        documento(QStringLiteral("VENDITE"), {1, 1, {}, "F", 1, "ALFA SRL", data, 122, 22, 10});
        documento(QStringLiteral("VENDITE"), {2, 2, {}, "S", 2, "BETA SNC", data, 61, 11, 5});
        // Number 1 again, as on the first invoice: the two rows differ by registration number, 3
        // against 1, and by type.
        documento(QStringLiteral("VENDITE"), {3, 1, {}, "N", 1, "ALFA SRL", data, 12.2, 2.2, 0});
        documento(QStringLiteral("BOLLE"), {10, 1, {}, {}, 1, "ALFA SRL", data, 100, 18, 0});
    }
    void TearDown() override
    {
        // Must come before the checks below: an editor still open at the end of a test is
        // destroyed with the archive, and its global pointer has to be null afterwards.
        ArchiviFixture::TearDown(); // the archive takes its editors with it
        EXPECT_EQ(FVendPage, nullptr);
        EXPECT_EQ(FSemplice, nullptr);
        EXPECT_EQ(FBanco, nullptr);
        EXPECT_EQ(FRicepage, nullptr);
    }
    QToolButton *pulsante(const char *nome)
    {
        return archivio->findChild<QToolButton *>(QLatin1String(nome));
    }
};

TEST_F(Editori, InvoicesOpenTheInvoiceEditorOrTheDeferredInvoiceEditor)
{
    apri(MembroFatture());
    archivio->BNuovo->click();
    ASSERT_NE(FVendPage, nullptr);
    EXPECT_EQ(FVendPage->testata(), &archivio->MTable);
    EXPECT_EQ(FVendPage->modo(), 0);
    EXPECT_EQ(FVendPage->nuovo(), true);
    EXPECT_EQ(FVendPage->parentWidget(), &pannello);
    EXPECT_TRUE(FVendPage->isVisible());
    // Deleting the editor also resets FVendPage to null, so the next ASSERT_NE proves that a fresh
    // editor was opened.
    delete FVendPage;

    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 1));
    archivio->BModificaClick();
    ASSERT_NE(FVendPage, nullptr);
    EXPECT_EQ(FVendPage->testata(), &archivio->TTable);
    EXPECT_EQ(FVendPage->nuovo(), false);
    EXPECT_EQ(FVendPage->modo(), 0);
    delete FVendPage;

    // Registration 2 has type "S", so the same edit action now opens FSemplice instead of
    // FVendPage.
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 2));
    archivio->BModificaClick();
    ASSERT_NE(FSemplice, nullptr);
    EXPECT_EQ(FSemplice->testata(), &archivio->TTable);
    EXPECT_EQ(FSemplice->nuovo(), false);
}

TEST_F(Editori, DeliveryNotesOpenTheirEditorAndStartADeferredInvoice)
{
    apri(MembroBolle());
    archivio->BNuovo->click();
    ASSERT_NE(FVendPage, nullptr);
    EXPECT_EQ(FVendPage->modo(), 1);
    EXPECT_EQ(FVendPage->nuovo(), true);
    EXPECT_EQ(FVendPage->testata(), &archivio->MTable);
    delete FVendPage;
    // No locate is needed: the only delivery note seeded is the current row.
    archivio->BModificaClick();
    ASSERT_NE(FVendPage, nullptr);
    EXPECT_EQ(FVendPage->modo(), 1);
    EXPECT_EQ(FVendPage->testata(), &archivio->TTable);
    delete FVendPage;

    // The deferred invoice is a new sale started from the delivery notes, so its header is
    // TVendita, which must be open by then, and not the archive's own tables.
    pulsante("BF")->click();
    ASSERT_NE(FSemplice, nullptr);
    EXPECT_EQ(FSemplice->testata(), &archivio->TVendita);
    EXPECT_EQ(FSemplice->nuovo(), true);
    EXPECT_TRUE(archivio->TVendita.active());
}

TEST_F(Editori, ReceiptsAndCounterSalesOpenTheirScreens)
{
    apri(MembroRicevute());
    archivio->BNuovo->click();
    ASSERT_NE(FRicepage, nullptr);
    EXPECT_EQ(FRicepage->testata(), &archivio->MTable);
    EXPECT_EQ(FRicepage->nuovo(), true);
    delete FRicepage;

    apri(MembroBanco());
    archivio->BNuovo->click();
    ASSERT_NE(FBanco, nullptr);
    EXPECT_EQ(FBanco->testata(), &archivio->MTable);
    EXPECT_EQ(FBanco->nuovo(), true);
}

TEST_F(Editori, CreditNotesOpenTheModalEditorOnTheirRegistrationNumber)
{
    apri(MembroNote());
    std::vector<int> visti;
    const auto chiudi = [&] {
        // Queued before the click because the editor is modal: the click does not return until
        // done() is called, so the timer has to fire inside the editor's own event loop.
        QTimer::singleShot(0, [&] {
            visti.push_back(FNotaAccredito->NumReg);
            FNotaAccredito->done(0);
        });
    };
    chiudi();
    archivio->BNuovo->click();
    chiudi();
    archivio->BModificaClick();
    // 0 for the new note, then 3, the registration number of the seeded note and not its document
    // number, 1.
    EXPECT_EQ(visti, (std::vector<int>{0, 3}));
    delete FNotaAccredito;
    FNotaAccredito = nullptr;
}

TEST_F(Editori, APostOnTheArchiveTablesRefreshesGridAndTotalsOnceTheSaveIsOver)
{
    apri(MembroFatture());
    // 122 + 61 = 183: the credit note of 12.20 is in the same table but stays out of the invoice
    // total.
    EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 183));
    {
        db::Transaction tx(FDB->Database);
        archivio->MTable.append();
        archivio->MTable["NUMREG"].setInteger(9);
        archivio->MTable["TIPO"].setString(QStringLiteral("F"));
        archivio->MTable["MYDATA"].setString(QStringLiteral("20260309"));
        archivio->MTable["TOTALE"].setFloat(17);
        archivio->MTable.post();
        // Still inside the save: nothing moves under the editor yet.
        EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 183));
        tx.commit();
    }
    // The refresh is delivered through the event loop, so it needs this call before the total can
    // read 183 + 17 = 200.
    QCoreApplication::processEvents();
    EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 200));
    EXPECT_EQ(archivio->TTable.recordCount(), 3);

    // While the archive sets itself up nothing is recomputed.
    archivio->Caricamento = true;
    archivio->TTable.locate(QStringLiteral("NUMREG"), 9);
    archivio->TTable.edit();
    archivio->TTable["TOTALE"].setFloat(20);
    archivio->TTable.post();
    QCoreApplication::processEvents();
    // Raising the row from 17 to 20 would give 203; the label stays at 200 because Caricamento was
    // set during the post.
    EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 200));
    archivio->Caricamento = false;
}

} // namespace
