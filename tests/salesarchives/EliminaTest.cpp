// Deleting a document from its archive: header and lines in one save, the deferred invoice's
// delivery notes set free, and a failure at any step leaving every file as it was.
#include "ArchiviFixture.h"
#include "db/Journal.h"
#include "foundation/shared/Routines.h"

#include <QLabel>

#include <QFile>
#include <QSet>

namespace {

class Elimina : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        const QString data = QStringLiteral("05/03/2026");
        documento(QStringLiteral("VENDITE"), {1, 1, {}, "F", 1, "ALFA SRL", data, 122, 22, 10});
        documento(QStringLiteral("VENDITE"), {2, 2, {}, "F", 2, "BETA SNC", data, 61, 11, 5});
        documento(QStringLiteral("VENDITE"), {3, 3, {}, "S", 1, "ALFA SRL", data, 244, 44, 20});
        documento(QStringLiteral("VENDITE"), {4, 4, {}, "S", 2, "BETA SNC", data, 50, 9, 3});
        documento(QStringLiteral("VENDITE"), {5, 1, {}, "N", 1, "ALFA SRL", data, 12.2, 2.2, 0});
        righe(QStringLiteral("ARCART_V"), 1, 3);
        righe(QStringLiteral("ARCART_V"), 2, 2);
        righe(QStringLiteral("ARCART_S"), 3, 2);
        righe(QStringLiteral("ARCART_S"), 4, 1);
        righe(QStringLiteral("ARCART_V"), 5, 1);
        righe(QStringLiteral("ARCART_S"), 5, 1);
        documento(QStringLiteral("BOLLE"), {10, 1, {}, {}, 1, "ALFA SRL", data, 100, 18, 0, 3, "3"});
        documento(QStringLiteral("BOLLE"), {11, 2, {}, {}, 1, "ALFA SRL", data, 144, 26, 0, 3, "3"});
        documento(QStringLiteral("BOLLE"), {12, 3, {}, {}, 2, "BETA SNC", data, 50, 9, 0, 4, "4"});
        documento(QStringLiteral("BOLLE"), {13, 4, {}, {}, 2, "BETA SNC", data, 20, 3, 0});
        righe(QStringLiteral("ARCART_B"), 10, 2);
        righe(QStringLiteral("ARCART_B"), 13, 2);
    }

    void scegli(int numReg) { ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), numReg)); }

    static QSet<int> numeri(const QJsonArray &righe)
    {
        QSet<int> n;
        for (const auto &r : righe)
            n << r.toObject()[QStringLiteral("NUMREG")].toInt();
        return n;
    }

    static QJsonObject riga(const QJsonArray &righe, int numReg)
    {
        for (const auto &r : righe) {
            if (r.toObject()[QStringLiteral("NUMREG")].toInt() == numReg)
                return r.toObject();
        }
        return {};
    }

    bool giornaleRimasto() const
    {
        return QFile::exists(dir.dati() + QLatin1Char('/') + db::Journal::fileName());
    }

    // Every step of the delete made to fail in turn: each time the files stay byte for byte.
    void ogniPassoFallito(int numReg)
    {
        const auto prima = fotografia();
        const int righe = archivio->TTable.recordCount();
        long passi = 0, falliti = 0;
        for (long k = 1;; ++k) {
            SCOPED_TRACE(k);
            scegli(numReg);
            dialogs.expectConfirm(QString(), true);
            db::faults::arm(k, db::faults::Mode::Throw);
            dialogs.expectError(QStringLiteral("Eliminazione non eseguita"));
            archivio->SpeedButton4Click();
            passi = db::faults::passed();
            db::faults::disarm();
            if (passi < k) { // no step left to fail: this delete went through
                dialogs.clear();
                break;
            }
            ++falliti;
            EXPECT_EQ(dialogs.pending(), 0);
            EXPECT_TRUE(fotografia() == prima);
            EXPECT_FALSE(giornaleRimasto());
            EXPECT_EQ(archivio->TTable.recordCount(), righe);
            ASSERT_LT(k, 500);
        }
        EXPECT_GE(falliti, 4); // the journal, the tables and their flushes each had their turn
        EXPECT_FALSE(fotografia() == prima);
        EXPECT_EQ(archivio->TTable.recordCount(), righe - 1);
    }
};

TEST_F(Elimina, AnInvoiceGoesWithItsLinesAndNothingElse)
{
    apri(MembroFatture());
    scegli(1);
    dialogs.expectConfirm(QStringLiteral("Eliminare la fattura selezionata?"), true);
    archivio->SpeedButton4Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(numeri(leggi(QStringLiteral("VENDITE"))), (QSet<int>{2, 3, 4, 5}));
    const QJsonArray v = leggi(QStringLiteral("ARCART_V"));
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(numeri(v), (QSet<int>{2, 5}));
    EXPECT_EQ(leggi(QStringLiteral("ARCART_S")).size(), 4);
    EXPECT_EQ(riga(leggi(QStringLiteral("BOLLE")), 10)[QStringLiteral("NRIFPERBOL")].toInt(), 3);
    EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 61 + 244 + 50));
}

TEST_F(Elimina, ADeferredInvoiceFreesItsDeliveryNotes)
{
    apri(MembroFatture());
    scegli(3);
    dialogs.expectConfirm(QStringLiteral("Eliminare la fattura selezionata?"), true);
    archivio->SpeedButton4Click();
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_S"))), (QSet<int>{4, 5}));
    EXPECT_EQ(leggi(QStringLiteral("ARCART_V")).size(), 6);
    const QJsonArray bolle = leggi(QStringLiteral("BOLLE"));
    for (int n : {10, 11}) {
        EXPECT_EQ(riga(bolle, n)[QStringLiteral("NRIFPERBOL")].toInt(), 0) << n;
        EXPECT_EQ(riga(bolle, n)[QStringLiteral("NUMDOC")].toString(), QString()) << n;
    }
    EXPECT_EQ(riga(bolle, 12)[QStringLiteral("NRIFPERBOL")].toInt(), 4);
    EXPECT_EQ(riga(bolle, 12)[QStringLiteral("NUMDOC")].toString(), QStringLiteral("4"));
}

TEST_F(Elimina, ACreditNoteGoesWithItsLinesInBothTables)
{
    apri(MembroNote());
    ASSERT_EQ(archivio->TTable.recordCount(), 1);
    dialogs.expectConfirm(QStringLiteral("Eliminare la Nota d'accredito selezionata?"), true);
    archivio->SpeedButton4Click();
    EXPECT_EQ(archivio->TTable.recordCount(), 0);
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_V"))), (QSet<int>{1, 2}));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_S"))), (QSet<int>{3, 4}));
    EXPECT_EQ(numeri(leggi(QStringLiteral("VENDITE"))), (QSet<int>{1, 2, 3, 4}));
    EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 0));
    // An empty archive: nothing to delete, nothing asked.
    archivio->SpeedButton4Click();
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(Elimina, AnsweringNoKeepsTheDocument)
{
    apri(MembroFatture());
    scegli(1);
    const auto prima = fotografia();
    dialogs.expectConfirm(QStringLiteral("Eliminare la fattura selezionata?"), false);
    archivio->SpeedButton4Click();
    EXPECT_TRUE(fotografia() == prima);
}

TEST_F(Elimina, ADeliveryNoteInsideAnInvoiceIsRefusedAndAFreeOneGoes)
{
    apri(MembroBolle());
    scegli(10);
    const auto prima = fotografia();
    dialogs.expectConfirm(QStringLiteral("Eliminare il DDT selezionato?"), true);
    dialogs.expectError(
        QStringLiteral("Il DDT è legato alla fattura N° 3\rper eliminarla devi prima escluderla "
                       "dalla suddetta fattura."));
    archivio->SpeedButton4Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(fotografia() == prima);

    scegli(13);
    dialogs.expectConfirm(QStringLiteral("Eliminare il DDT selezionato?"), true);
    archivio->SpeedButton4Click();
    EXPECT_EQ(numeri(leggi(QStringLiteral("BOLLE"))), (QSet<int>{10, 11, 12}));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_B"))), (QSet<int>{10}));
}

TEST_F(Elimina, AFailureAtAnyStepOfAnInvoiceDeleteLeavesTheFilesAsTheyWere)
{
    apri(MembroFatture());
    ogniPassoFallito(1);
}

TEST_F(Elimina, AFailureAtAnyStepOfADeferredInvoiceDeleteLeavesTheFilesAsTheyWere)
{
    apri(MembroFatture());
    ogniPassoFallito(3);
    const QJsonArray bolle = leggi(QStringLiteral("BOLLE"));
    EXPECT_EQ(riga(bolle, 11)[QStringLiteral("NRIFPERBOL")].toInt(), 0);
}

TEST_F(Elimina, AFailureAtAnyStepOfACreditNoteDeleteLeavesTheFilesAsTheyWere)
{
    apri(MembroNote());
    ogniPassoFallito(5);
}

} // namespace
