/*
 * Backs up a filled data folder with BackupArchivi and reads the result with the external unzip,
 * so the archive is judged by a program other than the one that wrote it. A second case takes one
 * table away and requires an exception with no archive left behind.
 */
#include "Peers.h"
#include "StartupFixture.h"
#include "app/Archivio.h"

using BackupTest = StartupFixture;

TEST_F(BackupTest, ArchiveHoldsEveryDataFileAndTheSettings)
{
    writeIni("[GENERALI]\r\nAUTOSAVE=1\r\n");
    makeConfig();
    // A mixed-case name on disk makes the upper-case checks below mean something: the entry must
    // still be stored as VENDITE.DBF.
    QDir(dir.dati()).rename("VENDITE.DBF", "Vendite.dbf");
    const QString archive = dir.path() + "archivio/AR141226.QVK";
    dialogs.expectInformation("Sono stati archiviati 60 files in:");
    EXPECT_EQ(BackupArchivi(archive, true), 60);

    const auto test = peers::run("unzip", {"-tq", archive});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    const auto list = peers::run("unzip", {"-Z1", archive});
    const QStringList names = QString::fromLatin1(list.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(names.size(), 60);
    EXPECT_EQ(names.first(), "ACCONTI.DBF");
    EXPECT_EQ(names.last(), "DATI.INI");
    EXPECT_TRUE(names.contains("VENDITE.DBF"));
    EXPECT_TRUE(names.contains("ARTICOLI.DBT"));
    EXPECT_FALSE(names.contains("LOCALITA.DBF"));
    for (const QString &n : names)
        EXPECT_EQ(n, n.toUpper());
    // The lookup tables are open again for the forms.
    EXPECT_TRUE(FDB->TCategorie.active());
    EXPECT_TRUE(FDB->TFornitori.active());
}

TEST_F(BackupTest, MissingTableIsAnErrorAndNoArchive)
{
    QFile::remove(dir.dati() + "/TNOTA.DBF");
    const QString archive = dir.path() + "archivio/AR.QVK";
    // The file check after the throw matters as much as the throw: a partial archive could pass
    // for a good backup.
    EXPECT_THROW(BackupArchivi(archive, false), std::runtime_error);
    EXPECT_FALSE(QFile::exists(archive));
}
