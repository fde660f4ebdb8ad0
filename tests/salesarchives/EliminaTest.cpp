// Deleting a document from its archive: header and lines in one save, the deferred invoice's
// delivery notes set free, and a failure at any step leaving every file as it was.
#include "ArchiviFixture.h"
#include "Children.h"
#include "db/Journal.h"
#include "foundation/shared/Routines.h"

#include <QLabel>

#include <QFile>
#include <QSet>
#include <QToolButton>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    QToolButton *pulsanteElimina()
    {
        return archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton4"));
    }

    // "Elimina" on the selected document, answered Yes, that cannot be done: the files stay as
    // they were, no save journal is left, and the document is still listed and selected.
    void eliminaNonRiesce(const QString &domanda, const std::map<QString, QByteArray> &prima)
    {
        const int numReg = archivio->TTable["NUMREG"].asInteger();
        const int righe = archivio->TTable.recordCount();
        dialogs.expectConfirm(domanda, true);
        dialogs.expectError(QStringLiteral("Eliminazione non eseguita: il documento è rimasto com'era."));
        pulsanteElimina()->click();
        EXPECT_EQ(dialogs.pending(), 0);
        // The cause follows as a paragraph of its own, never run into the first sentence.
        const QString detto = dialogs.shown().empty() ? QString() : dialogs.shown().back().text;
        const QString testa = QStringLiteral("Eliminazione non eseguita: il documento è rimasto com'era.\r\r");
        EXPECT_TRUE(detto.startsWith(testa) && detto.size() > testa.size() && !detto.at(testa.size()).isSpace())
            << detto.toStdString();
        EXPECT_TRUE(fotografia() == prima);
        EXPECT_FALSE(giornaleRimasto());
        EXPECT_EQ(archivio->TTable.recordCount(), righe);
        EXPECT_EQ(archivio->TTable["NUMREG"].asInteger(), numReg);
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
    dialogs.expectConfirm(QStringLiteral("Eliminare la fattura N° 1 del 05/03/2026 di ALFA SRL?"), true);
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
    dialogs.expectConfirm(QStringLiteral("Eliminare la fattura N° 3 del 05/03/2026 di ALFA SRL?"), true);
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
    dialogs.expectConfirm(QStringLiteral("Eliminare la Nota d'accredito N° 1 del 05/03/2026 di ALFA SRL?"),
                          true);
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

// The question that drops a document has No, the way back, as its default button.
TEST_F(Elimina, AnsweringNoKeepsTheDocument)
{
    apri(MembroFatture());
    scegli(1);
    const auto prima = fotografia();
    dialogs.expectConfirm(QStringLiteral("Eliminare la fattura N° 1 del 05/03/2026 di ALFA SRL?"), false);
    archivio->SpeedButton4Click();
    EXPECT_TRUE(fotografia() == prima);
    ASSERT_EQ(dialogs.shown().size(), 1U);
    EXPECT_EQ(dialogs.shown()[0].predefinita, plat::Answer::No);
}

TEST_F(Elimina, ADeliveryNoteInsideAnInvoiceIsRefusedAndAFreeOneGoes)
{
    apri(MembroBolle());
    scegli(10);
    const auto prima = fotografia();
    dialogs.expectConfirm(QStringLiteral("Eliminare il DDT N° 1 del 05/03/2026 di ALFA SRL?"), true);
    dialogs.expectError(
        QStringLiteral("Il DDT è legato alla fattura N° 3\rper eliminarla devi prima escluderla "
                       "dalla suddetta fattura."));
    archivio->SpeedButton4Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(fotografia() == prima);

    scegli(13);
    dialogs.expectConfirm(QStringLiteral("Eliminare il DDT N° 4 del 05/03/2026 di BETA SNC?"), true);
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

// Sets or clears the immutable flag of a file: no one, the superuser included, may write it, even
// through a descriptor opened before. False when the file system or the user cannot.
bool immutabile(const QString &file, bool acceso)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = acceso ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// The invoice lines' table can no longer be written while the program has it open: the delete
// fails part way and the files stay as they were; no save journal is left behind, so the next
// save goes through at once; the failed invoice stays selected, and "Elimina" asks about it again.
TEST_F(Elimina, ADeleteFailingOnATableThatCannotBeWrittenLeavesNoJournalBehind)
{
    pannello.resize(800, 600);
    apri(MembroFatture());
    scegli(2);
    const auto prima = fotografia();
    const QString righe = dir.dati() + QStringLiteral("/ARCART_V.DBF");
    if (!immutabile(righe, true)) {
        // Only the superuser may; the set-up runs the tests as such.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "cannot make " << righe.toStdString() << " immutable";
        GTEST_SKIP() << "making a table immutable needs the superuser and a file system that allows it";
    }
    const std::unique_ptr<void, std::function<void(void *)>> scrivibile(
        this, [righe](void *) { immutabile(righe, false); });
    QToolButton *elimina = pulsanteElimina();
    ASSERT_TRUE(elimina);
    const QString domanda = QStringLiteral("Eliminare la fattura N° 2 del 05/03/2026 di BETA SNC?");
    eliminaNonRiesce(domanda, prima);

    // At once, another save: the deferred invoice, whose lines are elsewhere.
    scegli(3);
    dialogs.expectConfirm(QStringLiteral("Eliminare la fattura N° 3 del 05/03/2026 di ALFA SRL?"), true);
    elimina->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(numeri(leggi(QStringLiteral("VENDITE"))), (QSet<int>{1, 2, 4, 5}));

    // The table writable again, the failed invoice goes too.
    ASSERT_TRUE(immutabile(righe, false));
    scegli(2);
    dialogs.expectConfirm(domanda, true);
    elimina->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(numeri(leggi(QStringLiteral("VENDITE"))), (QSet<int>{1, 4, 5}));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_V"))), (QSet<int>{1, 5}));
    EXPECT_FALSE(giornaleRimasto());
}

class EliminaSolaLetturaChild : public Elimina {};

// Run only as the child of the test below, as an ordinary user on an archive whose invoice lines
// it may not write from the start.
TEST_F(EliminaSolaLetturaChild, Run)
{
    if (qEnvironmentVariableIsEmpty("ZEST_ELIMINA_CHILD"))
        GTEST_SKIP() << "runs only as the child of the delete on a table that cannot be written";
    // The lines' table read-only before the program reads it, as a shop finds it at the start.
    FDB->Database.close();
    const QByteArray righe = QFile::encodeName(dir.dati() + QStringLiteral("/ARCART_V.DBF"));
    ASSERT_EQ(::chmod(righe.constData(), 0444), 0);
    pannello.resize(800, 600);
    apri(MembroFatture());
    scegli(2);
    const auto prima = fotografia();
    QToolButton *elimina = pulsanteElimina();
    ASSERT_TRUE(elimina);
    const QString domanda = QStringLiteral("Eliminare la fattura N° 2 del 05/03/2026 di BETA SNC?");
    eliminaNonRiesce(domanda, prima);

    // The table writable again: the same "Elimina" asks about the same invoice and saves at once.
    ASSERT_EQ(::chmod(righe.constData(), 0644), 0);
    dialogs.expectConfirm(domanda, true);
    elimina->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(numeri(leggi(QStringLiteral("VENDITE"))), (QSet<int>{1, 3, 4, 5}));
    EXPECT_EQ(numeri(leggi(QStringLiteral("ARCART_V"))), (QSet<int>{1, 5}));
    EXPECT_FALSE(giornaleRimasto());
}

// A delete refused on a table the user may not write leaves the files as they were and no save
// journal, and keeps the refused document selected: a second "Elimina" asks about the same one.
TEST(EliminaSolaLettura, ARefusedDeleteKeepsTheDocumentSelected)
{
    const ChildResult r = runChildAsUser(QStringLiteral("EliminaSolaLetturaChild.*"),
                                         {{QStringLiteral("ZEST_ELIMINA_CHILD"), QStringLiteral("1")}});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.toStdString();
}

} // namespace
