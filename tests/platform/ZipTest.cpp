// Backup archives: written for `unzip`, read back, and hostile entry names refused.
#include "platform/Zip.h"

#include "FileBytes.h"
#include "Peers.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Numbered rows, the same at each call, so a test can write them and later compare against a
// second call.
QByteArray tableBytes()
{
    QByteArray b;
    for (int i = 0; i < 5000; ++i)
        b += "riga " + QByteArray::number(i) + " \x80\xe0\x00\xff\r\n";
    return b;
}

} // namespace

TEST(Zip, WrittenArchivePassesUnzipAndHoldsBareNamesDeflated)
{
    TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("DATI")));
    writeAll(dir.file(QStringLiteral("DATI/Acconti.dbf")), tableBytes());
    writeAll(dir.file(QStringLiteral("DATI/CONFIG.DBT")), QByteArray(1024, '\0'));
    writeAll(dir.file(QStringLiteral("Dati.ini")), "[GENERALI]\r\nAUTOSAVE=1\r\n");
    const QString archive = dir.file(QStringLiteral("AR141226.QVK"));
    // Something already stands at the target path, so the write also has to replace a file that is
    // not an archive.
    writeAll(archive, "an older archive of the same name");

    // Each entry pairs a source path with the name stored in the archive. The two are independent:
    // DATI/Acconti.dbf is stored as ACCONTI.DBF, without its folder and in capitals.
    const plat::Zip::Result r =
        plat::Zip::write(archive, {{dir.file(QStringLiteral("DATI/Acconti.dbf")), QStringLiteral("ACCONTI.DBF")},
                                   {dir.file(QStringLiteral("DATI/CONFIG.DBT")), QStringLiteral("CONFIG.DBT")},
                                   {dir.file(QStringLiteral("Dati.ini")), QStringLiteral("DATI.INI")}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.files, 3);

    // With -t unzip unpacks each entry in memory and compares its checksum, so this covers the
    // contents and not just the directory.
    const peers::Result test = peers::run(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString() << test.err.toStdString();
    // -Z1 prints bare names, one to a line, in archive order, which is the order of the entries
    // given to write.
    const peers::Result names = peers::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    EXPECT_EQ(names.out, QByteArray("ACCONTI.DBF\nCONFIG.DBT\nDATI.INI\n"));

    // A second independent reader: z.read unpacks the entry and checks its CRC, and the printed
    // length must match the source.
    const peers::Result py = peers::python(QStringLiteral(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    print(i.filename, i.compress_type == zipfile.ZIP_DEFLATED, len(z.read(i)))
)"),
                                           {archive});
    // The settings text is 24 bytes: two lines of 10 characters, each with CR LF.
    EXPECT_EQ(py.out, QByteArray("ACCONTI.DBF True " + QByteArray::number(tableBytes().size()) +
                                 "\nCONFIG.DBT True 1024\nDATI.INI True 24\n"))
        << py.err.toStdString();

    QStringList listed;
    ASSERT_TRUE(plat::Zip::list(archive, listed));
    EXPECT_EQ(listed, (QStringList{"ACCONTI.DBF", "CONFIG.DBT", "DATI.INI"}));
}

// The percentage told while the archive is compressed rises to 100 and the archive is whole.
TEST(Zip, WriteTellsItsProgress)
{
    TempFolder dir;
    std::vector<plat::Zip::Entry> entries;
    for (int i = 0; i < 4; ++i) {
        const QString f = dir.file(QStringLiteral("T%1.DBF").arg(i));
        // The tables are made larger so that there is enough work to report on between the start
        // and 100.
        writeAll(f, tableBytes().repeated(20));
        entries.push_back({f, QStringLiteral("T%1.DBF").arg(i)});
    }
    std::vector<int> told;
    const QString archive = dir.file(QStringLiteral("AR.QVK"));
    ASSERT_TRUE(plat::Zip::write(archive, entries, [&told](int p) { told.push_back(p); }).ok);
    // A single call with 100 at the end would not do; at least one earlier value is required.
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.front(), 0);
    EXPECT_EQ(told.back(), 100);
    // Together with the sorted check this means the values rise strictly.
    EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end()); // each value once
    EXPECT_EQ(peers::run(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}).exitCode, 0);
}

TEST(Zip, ExtractionOverwritesAndCanSendEntriesToTheirOwnPlaces)
{
    TempFolder dir;
    writeAll(dir.file(QStringLiteral("a.bin")), tableBytes());
    writeAll(dir.file(QStringLiteral("ini")), "[A]\r\nK=1\r\n");
    const QString archive = dir.file(QStringLiteral("x.zip"));
    ASSERT_TRUE(plat::Zip::write(archive, {{dir.file(QStringLiteral("a.bin")), QStringLiteral("VENDITE.DBF")},
                                           {dir.file(QStringLiteral("ini")), QStringLiteral("DATI.INI")}}));

    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("prog/DATI")));
    // Both destinations hold older contents, so the comparisons below fail if extraction skips
    // files that exist.
    writeAll(dir.file(QStringLiteral("prog/DATI/VENDITE.DBF")), "old table");
    writeAll(dir.file(QStringLiteral("prog/Dati.ini")), "old settings");
    const QString prog = dir.file(QStringLiteral("prog/"));
    // The callback turns an entry name into its full destination path: DATI.INI goes to
    // prog/Dati.ini and VENDITE.DBF to prog/DATI/VENDITE.DBF. The parts are simply concatenated,
    // which is why prog is built with a final slash.
    const plat::Zip::Result r = plat::Zip::extractAll(archive, [&prog](const QString &name) {
        return name == QLatin1String("DATI.INI") ? prog + QStringLiteral("Dati.ini") : prog + QStringLiteral("DATI/") + name;
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(readAll(prog + QStringLiteral("DATI/VENDITE.DBF")), tableBytes());
    EXPECT_EQ(readAll(prog + QStringLiteral("Dati.ini")), QByteArray("[A]\r\nK=1\r\n"));
    // Hidden files are listed too, so a temporary file left beside the table would be noticed.
    EXPECT_EQ(QDir(prog + QStringLiteral("DATI")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("VENDITE.DBF")});

    const QString plain = dir.file(QStringLiteral("plain"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plain")));
    // This form takes a folder instead of a callback and puts each entry there under its stored
    // name.
    const plat::Zip::Result r2 = plat::Zip::extractAll(archive, plain);
    ASSERT_TRUE(r2.ok) << r2.error.toStdString();
    // entryList sorts by name, so DATI.INI comes first although it was stored second.
    EXPECT_EQ(QDir(plain).entryList(QDir::Files | QDir::Hidden), (QStringList{"DATI.INI", "VENDITE.DBF"}));
}

TEST(Zip, ArchiveWithAnEntryOutsideTheFolderIsRefusedWhole)
{
    // Steps to a parent, subfolders, an absolute path, a backslash, a folder entry and a drive
    // letter. Even "a/b", which would stay inside the target, is refused: only bare file names are
    // accepted.
    const char *const hostile[] = {"../x", "a/b", "/etc/x", "a\\b", "..", "sub/", "C:x"};
    for (const char *name : hostile) {
        SCOPED_TRACE(name);
        TempFolder dir;
        const QString archive = dir.file(QStringLiteral("evil.zip"));
        // Python writes the archive because Zip::write itself refuses names with a folder.
        // GOOD.DBF comes first on purpose: an extraction that checked names one at a time would
        // have overwritten it before reaching the bad one.
        const peers::Result made = peers::python(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('GOOD.DBF'), b'good')
    z.writestr(zipfile.ZipInfo(sys.argv[2]), b'evil')
)"),
                                                 {archive, QString::fromUtf8(name)});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        // The subfolder "a" exists beforehand, so "a/b" would have a place to land and its refusal
        // cannot come from a missing folder.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("target/a")));
        const QString target = dir.file(QStringLiteral("target"));
        writeAll(target + QStringLiteral("/GOOD.DBF"), "kept");

        const plat::Zip::Result r = plat::Zip::extractAll(archive, target);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.files, 0);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(name))) << r.error.toStdString();
        EXPECT_EQ(readAll(target + QStringLiteral("/GOOD.DBF")), QByteArray("kept"));
        QStringList left = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // QDir sorts without regard to case and would put "a" first; this sort goes by character
        // code, with capitals ahead, as the expected list has it.
        left.sort();
        EXPECT_EQ(left, (QStringList{"GOOD.DBF", "a"}));
        EXPECT_TRUE(QDir(target + QStringLiteral("/a")).isEmpty());
        // This is where "../x" would end up, one level above the target.
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x"))));
    }
}

TEST(Zip, FailuresComeBackAsMessages)
{
    TempFolder dir;
    const QString notZip = dir.file(QStringLiteral("AR010126.QVK"));
    writeAll(notZip, "this is not an archive at all");
    const plat::Zip::Result bad = plat::Zip::extractAll(notZip, dir.path());
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.error.isEmpty());
    QStringList names;
    QString error;
    EXPECT_FALSE(plat::Zip::list(dir.file(QStringLiteral("missing.zip")), names, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString archive = dir.file(QStringLiteral("new.zip"));
    // A missing source fails the whole write: the message names it and no archive is left at the
    // target path.
    const plat::Zip::Result missing =
        plat::Zip::write(archive, {{dir.file(QStringLiteral("NOPE.DBF")), QStringLiteral("NOPE.DBF")}});
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("NOPE.DBF")));
    EXPECT_FALSE(QFile::exists(archive));

    writeAll(dir.file(QStringLiteral("f")), "x");
    // Stored names must be bare when writing as well, and an archive without entries counts as a
    // failure.
    EXPECT_FALSE(plat::Zip::write(archive, {{dir.file(QStringLiteral("f")), QStringLiteral("DATI/F")}}).ok);
    EXPECT_FALSE(plat::Zip::write(archive, {}).ok);
}

TEST(Zip, FailuresAreToldInItalian)
{
    TempFolder dir;
    const QString good = dir.file(QStringLiteral("good.zip"));
    writeAll(dir.file(QStringLiteral("T.DBF")), tableBytes());
    ASSERT_TRUE(plat::Zip::write(good, {{dir.file(QStringLiteral("T.DBF")), QStringLiteral("T.DBF")}}).ok);
    const QByteArray bytes = readAll(good);
    QByteArray damaged = bytes;
    // A local header takes 30 bytes plus the 5 of the name, so this range lies in the compressed
    // data. The directory at the end stays intact: the archive still opens, and the fault appears
    // only while T.DBF is read. XOR with a nonzero value changes each byte for certain.
    for (int i = 60; i < 200; ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    writeAll(dir.file(QStringLiteral("damaged.zip")), damaged);
    // The closing directory record is 22 bytes long, so losing the last 10 makes it incomplete and
    // the file is no longer recognised as an archive.
    writeAll(dir.file(QStringLiteral("cut.zip")), bytes.left(bytes.size() - 10));
    writeAll(dir.file(QStringLiteral("text.zip")), "this is not an archive at all");
    // A folder already holds this name, so the finished archive cannot be put there.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.zip")));

    struct Case {
        const char *what;
        plat::Zip::Result result;
        const char *expected;
    };
    // The operations run while this table is being built; the loop below only examines their
    // results. The expected text is a fragment of the message, not the whole of it.
    const Case cases[] = {
        {"not an archive", plat::Zip::extractAll(dir.file(QStringLiteral("text.zip")), dir.path()),
         "non è un archivio ZIP"},
        {"missing", plat::Zip::extractAll(dir.file(QStringLiteral("missing.zip")), dir.path()), "file inesistente"},
        {"cut", plat::Zip::extractAll(dir.file(QStringLiteral("cut.zip")), dir.path()), "non è un archivio ZIP"},
        {"damaged", plat::Zip::extractAll(dir.file(QStringLiteral("damaged.zip")), dir.path()), "T.DBF"},
        {"archive over a folder",
         plat::Zip::write(dir.file(QStringLiteral("folder.zip")),
                          {{dir.file(QStringLiteral("T.DBF")), QStringLiteral("T.DBF")}}),
         "folder.zip"},
    };
    // The library's own English texts never reach the user.
    const char *const english[] = {"already exists", "No such file", "Not a zip archive", "Premature end",
                                   "inconsistent", "Read error", "CRC error", "Can't open", "Invalid argument",
                                   "Is a directory", "Renaming temporary", "Zlib error", "Compressed data"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.result.ok);
        EXPECT_TRUE(c.result.error.contains(QString::fromUtf8(c.expected))) << c.result.error.toStdString();
        for (const char *e : english)
            EXPECT_FALSE(c.result.error.contains(QLatin1String(e), Qt::CaseInsensitive))
                << c.result.error.toStdString();
    }
}

TEST(Zip, EntriesThatAreNotFilesAreRefusedWhole)
{
    struct Case {
        const char *what;
        int mode; // the entry's Unix mode
        const char *expected;
    };
    // The high octal digits give the file type and the last three the permissions: 0120000 is a
    // symbolic link, 040000 a folder, 060000 a block device.
    const Case cases[] = {
        {"symbolic link", 0120777, "un collegamento simbolico"},
        {"folder", 040755, "una cartella"},
        {"device", 060644, "un file speciale"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const QString archive = dir.file(QStringLiteral("link.zip"));
        // System 3 means Unix, and the mode sits in the upper 16 bits of the external attributes.
        // The name CLIENTI.DBF is itself acceptable, so only the mode can cause the refusal. The
        // mode travels as a decimal number, 040755 as 16877, because int() reads decimal.
        const peers::Result made = peers::python(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('GOOD.DBF'), b'good')
    info = zipfile.ZipInfo('CLIENTI.DBF')
    info.create_system = 3
    info.external_attr = int(sys.argv[2]) << 16
    z.writestr(info, b'/etc/passwd')
)"),
                                                 {archive, QString::number(c.mode)});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("target")));
        const QString target = dir.file(QStringLiteral("target"));
        const plat::Zip::Result r = plat::Zip::extractAll(archive, target);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("CLIENTI.DBF"))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.expected))) << r.error.toStdString();
        // GOOD.DBF is stored first and is an ordinary file, yet it must not be written either.
        EXPECT_TRUE(QDir(target).isEmpty());
    }
}
