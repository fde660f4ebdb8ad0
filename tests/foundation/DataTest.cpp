// The database module at start: tables repaired on opening are named to the user once.
#include "StartupFixture.h"
#include "db/Journal.h"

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

TEST_F(DataModule, TablesRepairedOnOpeningAreNamedAtStart)
{
    addRows(QStringLiteral("VETTORI"), {QStringLiteral("Bartolini"), QStringLiteral("Gls")});
    addRows(QStringLiteral("TIPMERCE"), {QStringLiteral("Viteria"), QStringLiteral("Colle")});
    delete FDB;
    // A copy cut inside the last row and left so long ago, and an append killed before its count.
    QFile vettori(dir.dati() + QStringLiteral("/VETTORI.DBF"));
    ASSERT_TRUE(vettori.resize(vettori.size() - 4));
    ASSERT_TRUE(vettori.open(QIODevice::ReadWrite));
    ASSERT_TRUE(vettori.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    vettori.close();
    setHeaderCount(QStringLiteral("TIPMERCE.DBF"), 1);

    dialogs.expectInformation(QStringLiteral("VETTORI"));
    FDB = new TFDB;
    FDB->FDBCreate();
    dialogs.checkAllUsed();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("TIPMERCE"))) << dialogs.texts()[0].toStdString();
    EXPECT_TRUE(QFile::exists(dir.dati() + QStringLiteral("/VETTORI.CUT")));
    EXPECT_EQ(FDB->Tvettori.recordCount(), 1);
    EXPECT_EQ(FDB->TMerce.recordCount(), 2);

    // Once repaired, the next start is silent.
    delete FDB;
    FDB = new TFDB;
    FDB->FDBCreate();
    EXPECT_EQ(dialogs.texts().size(), 1);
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
