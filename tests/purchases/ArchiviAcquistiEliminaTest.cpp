// Deleting from the purchase archives: header and lines in one save, a deferred purchase invoice
// setting its delivery notes free, an invoiced note refused, and a failure at any step leaving
// every file as it was.
#include "ArchiviAcquistiFixture.h"
#include "db/Journal.h"

#include <QCheckBox>
#include <QSet>

namespace {

// The rows are chosen so that a delete that goes too far shows up as well as one that does too
// little: different line tables share the same NUMREG, delivery notes point to different invoices,
// and each archive has a neighbour that must survive.
class Elimina : public AcquistiFixture {
  protected:
    void SetUp() override
    {
        AcquistiFixture::SetUp();
        const QString data = QStringLiteral("05/03/2026");
        acquisto(QStringLiteral("ACQUISTI"), {1, 40, "A/1", "F", 1, "ACME SRL", data, 122, 22});
        acquisto(QStringLiteral("ACQUISTI"), {2, 41, "B-7", "F", 2, "BRAVO SPA", data, 61, 11});
        // A deferred invoice (S) has no lines of its own in ARCART_A. Its content is delivery
        // notes 10 and 11, which carry its NUMREG in NRIFPERBOL and its number in NUMDOC.
        acquisto(QStringLiteral("ACQUISTI"), {3, 42, "D-1", "S", 1, "ACME SRL", data, 244, 44});
        acquisto(QStringLiteral("ACQUISTI"), {4, 1, {}, "R", 1, "ACME SRL", data, 12.2, 2.2});
        righe(QStringLiteral("ARCART_A"), 1, 3);
        righe(QStringLiteral("ARCART_A"), 2, 2);
        righe(QStringLiteral("ARCART_R"), 4, 2);
        righe(QStringLiteral("ARCART_R"), 1, 1); // a return line under another document's number
        // Two notes inside deferred invoice 3, one inside another invoice, one free.
        acquisto(QStringLiteral("BOLLEACQ"),
                 {10, 40, "N-1", "B", 1, "ACME SRL", data, 100, 18, false, 3, "D-1"});
        acquisto(QStringLiteral("BOLLEACQ"),
                 {11, 40, "N-2", "B", 1, "ACME SRL", data, 144, 26, false, 3, "D-1"});
        acquisto(QStringLiteral("BOLLEACQ"),
                 {12, 40, "N-3", "B", 2, "BRAVO SPA", data, 50, 9, false, 9, "X"});
        acquisto(QStringLiteral("BOLLEACQ"), {13, 40, "N-4", "B", 2, "BRAVO SPA", data, 20, 3});
        righe(QStringLiteral("ARCART_C"), 10, 2);
        righe(QStringLiteral("ARCART_C"), 13, 2);
        acquisto(QStringLiteral("ORDINI"), {20, 7, {}, "O", 1, "ACME SRL", data, 30, 5});
        acquisto(QStringLiteral("ORDINI"), {21, 8, {}, "O", 2, "BRAVO SPA", data, 40, 6});
        righe(QStringLiteral("ARCART_O"), 20, 2);
        righe(QStringLiteral("ARCART_O"), 21, 1);
    }

    // Works on headers and lines alike, since both carry NUMREG. Several lines of one document
    // collapse into one element, so quante() is used where their number matters.
    static QSet<int> numeri(const QJsonArray &righe)
    {
        QSet<int> n;
        for (const auto &r : righe)
            n << r.toObject()[QStringLiteral("NUMREG")].toInt();
        return n;
    }
    static int quante(const QJsonArray &righe, int numReg)
    {
        int n = 0;
        for (const auto &r : righe)
            n += r.toObject()[QStringLiteral("NUMREG")].toInt() == numReg;
        return n;
    }

    // The answer has to be queued before the click, because the handler asks its question while it
    // runs. The exact text also proves that the right row was selected.
    void elimina(int numReg, const QString &domanda)
    {
        scegli(numReg);
        dialogs.expectConfirm(domanda, true);
        archivio->SpeedButton4Click();
        EXPECT_EQ(dialogs.pending(), 0);
    }

    bool giornaleRimasto() const
    {
        return QFile::exists(dir.dati() + QLatin1Char('/') + db::Journal::fileName());
    }

    // Every step of the delete made to fail in turn: each time the files stay byte for byte.
    void ogniPassoFallito(int numReg, const QString &domanda)
    {
        const auto prima = fotografia();
        const int righe = archivio->TTable.recordCount();
        long falliti = 0;
        // k is the step that throws. As long as the delete gets that far, it fails and everything
        // must be as before. When it ends with fewer than k steps passed, the fault was never
        // reached and the delete went through. With six steps, k = 1 to 6 fail and k = 7 ends the
        // loop, so the number of steps need not be known here.
        for (long k = 1;; ++k) {
            SCOPED_TRACE(k);
            scegli(numReg);
            dialogs.expectConfirm(domanda, true);
            db::faults::arm(k, db::faults::Mode::Throw);
            dialogs.expectError(QStringLiteral("Eliminazione non eseguita"));
            archivio->SpeedButton4Click();
            const long passi = db::faults::passed();
            db::faults::disarm();
            if (passi < k) {
                // The delete succeeded, so the error message queued for this pass was not used and
                // is dropped.
                dialogs.clear();
                break;
            }
            ++falliti;
            EXPECT_EQ(dialogs.pending(), 0);
            EXPECT_TRUE(fotografia() == prima);
            EXPECT_FALSE(giornaleRimasto());
            EXPECT_EQ(archivio->TTable.recordCount(), righe);
            // Keeps the loop from running on without end if the steps passed were never to fall
            // below k.
            ASSERT_LT(k, 500);
        }
        // Without a minimum the test would also pass if the fault were hardly ever reached. The
        // last pass, which was not stopped, must have changed the files and taken one row off the
        // list.
        EXPECT_GE(falliti, 4);
        EXPECT_FALSE(fotografia() == prima);
        EXPECT_EQ(archivio->TTable.recordCount(), righe - 1);
    }
};

TEST_F(Elimina, APurchaseInvoiceGoesWithItsLinesOnly)
{
    apri(MembroFattureAcquisto());
    EXPECT_EQ(archivio->TTable.recordCount(), 3); // the return is not listed
    elimina(1, QStringLiteral("Eliminare la fattura N° A/1 del 05/03/2026 di ACME SRL?"));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ACQUISTI"))), (QSet<int>{2, 3, 4}));
    // The three lines of invoice 1 go by NUMREG, but only in the table of this archive: the line
    // with the same number in ARCART_R stays.
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_A"))), (QSet<int>{2}));
    EXPECT_EQ(quante(leggi(QStringLiteral("ARCART_R")), 1), 1);
    EXPECT_EQ(leggi(QStringLiteral("BOLLEACQ")).size(), 4);
    EXPECT_EQ(archivio->TTable.recordCount(), 2);
}

TEST_F(Elimina, ADeferredPurchaseInvoiceSetsItsDeliveryNotesFree)
{
    apri(MembroFattureAcquisto());
    elimina(3, QStringLiteral("Eliminare la fattura N° D-1 del 05/03/2026 di ACME SRL?"));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ACQUISTI"))), (QSet<int>{1, 2, 4}));
    const QJsonArray bolle = leggi(QStringLiteral("BOLLEACQ"));
    // Both notes pointed to invoice 3. The reference and the number shown with it are cleared
    // together, while note 12, tied to invoice 9, keeps its own.
    for (int n : {10, 11}) {
        EXPECT_EQ(riga(bolle, n)[QStringLiteral("NRIFPERBOL")].toInt(), 0);
        EXPECT_EQ(riga(bolle, n)[QStringLiteral("NUMDOC")].toString(), QString());
    }
    EXPECT_EQ(riga(bolle, 12)[QStringLiteral("NRIFPERBOL")].toInt(), 9);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_A")).size(), 5); // no line table is touched

    // The notes set free can now go, and show again under "Solo non fatturati".
    apri(MembroDdtAcquisto());
    archivio->cdata->setCurrentIndex(0);
    archivio->cnp->setChecked(true);
    // Notes 10, 11 and 13 now have NRIFPERBOL at 0; before the invoice was deleted only 13 did.
    EXPECT_EQ(archivio->TTable.recordCount(), 3);
    elimina(10, QStringLiteral("Eliminare il DDT N° N-1 del 05/03/2026 di ACME SRL?"));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_C"))), (QSet<int>{13}));
}

TEST_F(Elimina, AnInvoicedDeliveryNoteIsRefusedAndAFreeOneGoes)
{
    apri(MembroDdtAcquisto());
    const auto prima = fotografia();
    scegli(12);
    // The question comes first and the refusal only after a yes. Invoice 9 is not among the rows
    // of ACQUISTI, so the note's own reference is enough to refuse.
    dialogs.expectConfirm(QStringLiteral("Eliminare il DDT N° N-3 del 05/03/2026 di BRAVO SPA?"), true)
        .expectError(QStringLiteral("Il DDT è legato alla fattura N° X\rper eliminarla devi prima escluderla "
                                    "dalla suddetta fattura."));
    archivio->SpeedButton4Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(fotografia() == prima);
    scegli(13);
    dialogs.expectConfirm(QStringLiteral("Eliminare il DDT N° N-4 del 05/03/2026 di BRAVO SPA?"), false);
    archivio->SpeedButton4Click();
    EXPECT_TRUE(fotografia() == prima);
    elimina(13, QStringLiteral("Eliminare il DDT N° N-4 del 05/03/2026 di BRAVO SPA?"));
    EXPECT_EQ(numeri(leggi(QStringLiteral("BOLLEACQ"))), (QSet<int>{10, 11, 12}));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_C"))), (QSet<int>{10}));
}

TEST_F(Elimina, AReturnAndAnOrderGoWithTheirLines)
{
    apri(MembroResi());
    EXPECT_EQ(archivio->TTable.recordCount(), 1);
    // A return and an order have no NUMERO here, so the question names them by NUMFAT: 1 for this
    // return, 7 for the order below.
    elimina(4, QStringLiteral("Eliminare il documento N° 1 del 05/03/2026 di ACME SRL?"));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ACQUISTI"))), (QSet<int>{1, 2, 3}));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_R"))), (QSet<int>{1}));
    EXPECT_EQ(leggi(QStringLiteral("ARCART_A")).size(), 5);

    apri(MembroOrdiniFornitore(true));
    elimina(20, QStringLiteral("Eliminare il documento N° 7 del 05/03/2026 di ACME SRL?"));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ORDINI"))), (QSet<int>{21}));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_O"))), (QSet<int>{21}));
}

// Each call ends with a delete that succeeds, so each needs a document of its own and takes a
// fresh picture of the files. Invoice 3 covers the step that frees the notes, invoice 1 the lines,
// and the other two the remaining archives.
TEST_F(Elimina, AFailureAtAnyStepLeavesTheFilesAsTheyWere)
{
    apri(MembroFattureAcquisto());
    ogniPassoFallito(3, QStringLiteral("Eliminare la fattura N° D-1 del 05/03/2026 di ACME SRL?"));
    ogniPassoFallito(1, QStringLiteral("Eliminare la fattura N° A/1 del 05/03/2026 di ACME SRL?"));
    apri(MembroResi());
    ogniPassoFallito(4, QStringLiteral("Eliminare il documento N° 1 del 05/03/2026 di ACME SRL?"));
    apri(MembroOrdiniFornitore(true));
    ogniPassoFallito(21, QStringLiteral("Eliminare il documento N° 8 del 05/03/2026 di BRAVO SPA?"));
}

} // namespace
