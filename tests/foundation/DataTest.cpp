// The database module at start: tables repaired on opening are named to the user once.
#include "StartupFixture.h"
#include "db/Journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

namespace {

class DataModule : public StartupFixture {
  protected:
    void addRows(const QString &table, const QStringList &names)
    {
        db::Table t(&FDB->Database, table);
        t.open();
        for (const QString &n : names) {
            t.append();
            t.fieldByName("DESCRIZION").setString(n);
            t.post();
        }
    }

    void setHeaderCount(const QString &file, uint32_t n)
    {
        QFile f(dir.dati() + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(4);
        const char count[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
        f.write(count, 4);
    }
};

} // namespace

// An append killed before its count is put right at start and named; a copy cut inside its last row
// and left so long ago is another program's file still being written, as far as the program can
// tell: left byte for byte, read as far as its rows go, and the owner told how to have it mended.
TEST_F(DataModule, TablesRepairedOnOpeningAreNamedAtStart)
{
    addRows(QStringLiteral("VETTORI"), {QStringLiteral("Bartolini"), QStringLiteral("Gls")});
    addRows(QStringLiteral("TIPMERCE"), {QStringLiteral("Viteria"), QStringLiteral("Colle")});
    delete FDB;
    QFile vettori(dir.dati() + QStringLiteral("/VETTORI.DBF"));
    ASSERT_TRUE(vettori.resize(vettori.size() - 4));
    ASSERT_TRUE(vettori.open(QIODevice::ReadWrite));
    ASSERT_TRUE(vettori.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    const QByteArray tagliato = vettori.readAll();
    vettori.close();
    setHeaderCount(QStringLiteral("TIPMERCE.DBF"), 1);

    dialogs.expectInformation(QStringLiteral("TIPMERCE"));
    dialogs.expectError(QStringLiteral("VETTORI.DBF è ancora in scrittura"));
    FDB = new TFDB;
    FDB->FDBCreate();
    EXPECT_EQ(FDB->Tvettori.recordCount(), 1);
    EXPECT_EQ(FDB->TMerce.recordCount(), 2);
    QCoreApplication::processEvents();
    dialogs.checkAllUsed();
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_FALSE(dialogs.texts()[0].contains(QStringLiteral("VETTORI"))) << dialogs.texts()[0].toStdString();
    EXPECT_TRUE(dialogs.texts()[1].contains(QStringLiteral("\"Verifica\" lo ripara"))) << dialogs.texts()[1].toStdString();
    EXPECT_FALSE(QFile::exists(dir.dati() + QStringLiteral("/VETTORI.CUT")));
    ASSERT_TRUE(vettori.open(QIODevice::ReadOnly));
    EXPECT_EQ(vettori.readAll(), tagliato);
    vettori.close();

    // Once repaired, TIPMERCE is named no more; the file left halfway is told again.
    delete FDB;
    dialogs.expectError(QStringLiteral("VETTORI.DBF è ancora in scrittura"));
    FDB = new TFDB;
    FDB->FDBCreate();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts().size(), 3);
}

TEST_F(DataModule, ASaveUndoneAtStartIsNamedOnce)
{
    delete FDB;
    FDB = nullptr;
    {
        // A save whose journal reached the disk, then the process ended.
        auto vettori = db::DbfFile::open(dir.dati() + QStringLiteral("/VETTORI.DBF"));
        db::Journal journal(dir.dati(), QStringLiteral("scheda articolo 7"));
        journal.beforeDiskWrite(*vettori);
    }
    ASSERT_TRUE(QFile::exists(dir.dati() + QLatin1Char('/') + db::Journal::fileName()));

    dialogs.expectInformation(QStringLiteral("scheda articolo 7"));
    FDB = new TFDB;
    FDB->FDBCreate();
    dialogs.checkAllUsed();
    EXPECT_FALSE(QFile::exists(dir.dati() + QLatin1Char('/') + db::Journal::fileName()));

    delete FDB;
    FDB = new TFDB;
    FDB->FDBCreate();
    EXPECT_EQ(dialogs.texts().size(), 1);
}
