// "Verifica": packed tables, rows without a key and orphan lines removed, counters never lowered;
// the pack-and-reindex table on its own.
#include "foundation/maintenance/Verifica.h"
#include "FileBytes.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "app/Archivio.h"
#include "foundation/maintenance/BSPktbl.h"
#include "foundation/shared/Counters.h"

#include <QProgressBar>
#include "db/Catalogue.h"
#include <cstdio>
#include <unistd.h>
#include <sys/statvfs.h>
#include <QFileInfo>
#include <QProcess>
#include <optional>
#include <map>
#include <functional>
#include <QDir>

namespace {

// Each test fills the archive through the program's own tables, damages it where needed, runs the
// verification and then has Python read the files, so the result is judged by a reader that shares
// no code with the program. The database is closed before Python reads.
class VerificaTest : public StartupFixture {
  protected:
    // Appends one row with these cells (blank when the value is an empty text).
    void add(const QString &table, const std::vector<std::pair<QString, QString>> &cells)
    {
        db::Table t(&FDB->Database, table);
        t.open();
        t.append();
        // An empty value is skipped, so the cell stays as the append left it. That keeps "no key
        // at all" distinct from a key of "0"; the tests need both.
        for (const auto &[column, value] : cells)
            if (!value.isEmpty())
                t.fieldByName(column).setString(value);
        t.post();
    }
    // Marks the rows of `table` whose column holds `value` deleted.
    void remove(const QString &table, const QString &column, const QString &value)
    {
        db::Table t(&FDB->Database, table);
        t.open();
        t.first();
        // After a deletion the loop does not call next(): the cursor is expected to stand on the
        // following row already, and a further step would pass over it unchecked.
        while (!t.eof())
            if (t.fieldByName(column).asString() == value)
                t.deleteRecord();
            else
                t.next();
    }

    // A damaged archive: deleted rows, lines without their document, rows with no key.
    void damagedSet()
    {
        // The highest number here, 9, is the one the VENDITE counter must reach. Of the five sales
        // added these three stay; the number 0 and the blank one below go.
        for (const char *n : {"1", "2", "9"})
            add("VENDITE", {{"NUMREG", n}, {"CLIENTE", QString("C") + n}});
        add("VENDITE", {{"NUMREG", "0"}, {"CLIENTE", "SENZA NUMERO"}});
        add("VENDITE", {{"CLIENTE", "VUOTO"}});
        // Of these four lines only TIENE stays: ORFANA names sale 7, which does not exist, and the
        // other two belong to sale 1 but have an article code of 0 or none.
        add("ARCART_V", {{"NUMREG", "1"}, {"CODICE", "5"}, {"DESCRIZION", "TIENE"}});
        add("ARCART_V", {{"NUMREG", "7"}, {"CODICE", "5"}, {"DESCRIZION", "ORFANA"}});
        add("ARCART_V", {{"NUMREG", "1"}, {"CODICE", "0"}, {"DESCRIZION", "CODICE ZERO"}});
        add("ARCART_V", {{"NUMREG", "1"}, {"DESCRIZION", "CODICE VUOTO"}});
        add("ARCART_S", {{"NUMREG", "2"}, {"CODICE", "5"}, {"DESCRIZION", "SCADENZA"}});
        add("ARCART_S", {{"NUMREG", "0"}, {"CODICE", "5"}, {"DESCRIZION", "SENZA FATTURA"}});
        // Purchase 4 keeps its line CARICO, while the line of purchase 5 has no document. The
        // ARCART_R line names number 6, which no document added here has, so that table must end
        // with no rows.
        add("ACQUISTI", {{"NUMREG", "4"}});
        add("ARCART_A", {{"NUMREG", "4"}, {"CODICE", "5"}, {"DESCRIZION", "CARICO"}});
        add("ARCART_A", {{"NUMREG", "5"}, {"CODICE", "5"}, {"DESCRIZION", "ORFANA"}});
        add("ARCART_R", {{"NUMREG", "6"}, {"CODICE", "5"}, {"DESCRIZION", "ORFANA"}});
        // Only "5" and "12" are kept: a blank code and one that is not a number, "AB", are both
        // treated as having no key.
        for (const char *c : {"5", "12", "", "AB"})
            add("ARTICOLI", {{"NUMREG", "1"}, {"CODICE", c}, {"DESCRIZION", QString("ART ") + c}});
        add("CLIENTI", {{"CODICE", "3"}, {"NOME", "ROSSI"}});
        add("CLIENTI", {{"CODICE", "8"}, {"NOME", "VERDI"}});
        add("FORNITOR", {{"CODICE", "6"}, {"NOME", "FORNITORE"}});
        // The customer with the highest code is deleted, so the highest code left is 3. This is
        // what tells a counter that is kept from one recomputed from the rows.
        remove("CLIENTI", "NOME", "VERDI");
        add("CATEGOR", {{"NUMREG", "2"}, {"NOME", "VARIE"}});
        add("ACCONTI", {{"NUMREG", "3"}, {"CLIENTE", "ROSSI"}});
        // Counters already past some keys: a number given once is not given again.
        SetCounter(FDB->Database, "ARTICOLI", 40);
        // Customer 8 is gone but its number was given out, so the counter must stay at 8 and not
        // fall to 3.
        SetCounter(FDB->Database, "CLIENTI", 8);
        // This counter is behind its table, the opposite case: sale 9 exists, so it must rise from
        // 1 to 9.
        SetCounter(FDB->Database, "VENDITE", 1);
    }

    // Python's reading of the tables after the verification.
    QString dbfreadReport()
    {
        // Deleted rows are counted apart from live ones, since a packed table must have none. The
        // counting loop passes over an absent file because one test removes ARCART_R; the tables
        // read after the loop have no such check and must exist.
        const auto r = peers::python(R"(
import sys, dbfread
d = sys.argv[1]
def t(name): return dbfread.DBF(d + '/' + name + '.DBF', load=True)
out = []
import os
for name in ['VENDITE', 'ARCART_V', 'ARCART_S', 'ARCART_A', 'ARCART_R', 'ARTICOLI', 'CLIENTI', 'ACQUISTI']:
    if not os.path.exists(d + '/' + name + '.DBF'): continue
    out.append('%s deleted=%d rows=%d' % (name, len(t(name).deleted), len(t(name).records)))
heads = {r['NUMREG'] for r in t('VENDITE').records}
out.append('V orphans=%d' % sum(1 for r in t('ARCART_V').records if r['NUMREG'] not in heads))
out.append('V lines=' + ','.join(r['DESCRIZION'] for r in t('ARCART_V').records))
out.append('S lines=' + ','.join(r['DESCRIZION'] for r in t('ARCART_S').records))
out.append('articles=' + ','.join(r['CODICE'] for r in t('ARTICOLI').records))
c = t('COUNTERS').records[0]
out.append('counters ' + ' '.join('%s=%d' % (k, c[k]) for k in ['ARTICOLI', 'VENDITE', 'ACQUISTI', 'CLIENTI', 'ACCONTI', 'CATEGORIE']))
print('\n'.join(out))
)",
                                     {dir.dati()});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Trimming takes off the final newline, so a test that looks for a line with its "\n" can
        // do so for every line but the last, the counters.
        return QString::fromUtf8(r.out).trimmed();
    }
};

TEST_F(VerificaTest, CleansTheArchiveAndNeverLowersCounters)
{
    damagedSet();
    TFArchivio form;
    // This run goes through the menu button, so the question and the closing message are checked
    // along with the work itself.
    dialogs.expectConfirm("Verifica e Compatta tutti gli archivi in uso,\n\nContinuare?", true)
        .expectMessage("Operazione eseguita con Successo!");
    form.SpeedButton12Click();
    // Once the button's work is over the progress bar must be hidden and the shared tables open,
    // or the program could not go on after the verification.
    EXPECT_TRUE(form.PG->isHidden());
    EXPECT_TRUE(FDB->TCategorie.active());
    FDB->Database.close();
    // The counters show each case: ARTICOLI stays at 40 though the highest code is 12, CLIENTI
    // stays at 8 though 3 is the highest left, and VENDITE rises from 1 to 9. ACQUISTI, ACCONTI
    // and CATEGORIE take the highest number of their rows: 4, 3 and 2.
    EXPECT_EQ(dbfreadReport().toStdString(),
              "VENDITE deleted=0 rows=3\n"
              "ARCART_V deleted=0 rows=1\n"
              "ARCART_S deleted=0 rows=1\n"
              "ARCART_A deleted=0 rows=1\n"
              "ARCART_R deleted=0 rows=0\n"
              "ARTICOLI deleted=0 rows=2\n"
              "CLIENTI deleted=0 rows=1\n"
              "ACQUISTI deleted=0 rows=1\n"
              "V orphans=0\n"
              "V lines=TIENE\n"
              "S lines=SCADENZA\n"
              "articles=5,12\n"
              "counters ARTICOLI=40 VENDITE=9 ACQUISTI=4 CLIENTI=8 ACCONTI=3 CATEGORIE=2");
}

// Lines of several documents mixed together, a deleted one among them: each line is judged by
// its own document, and every key seen again gets the same answer.
TEST_F(VerificaTest, MixedLinesAreEachJudgedByTheirOwnDocument)
{
    for (const char *n : {"1", "2"})
        add("VENDITE", {{"NUMREG", n}});
    // A document without a number goes first, so line G of number 0 is left without its document.
    add("VENDITE", {{"NUMREG", "0"}});
    const std::vector<std::pair<const char *, const char *>> lines = {{"1", "A"}, {"7", "B"}, {"1", "C"},
                                                                      {"7", "D"}, {"2", "E"}, {"1", "F"},
                                                                      {"0", "G"}, {"2", "H"}, {"7", "I"}};
    for (const auto &[numreg, descr] : lines)
        add("ARCART_V", {{"NUMREG", numreg}, {"CODICE", "5"}, {"DESCRIZION", descr}});
    // J goes for its article code of 0 although document 2 exists. K follows with the same
    // document and must stay, so the refusal of J may not be remembered as an answer about
    // document 2.
    add("ARCART_V", {{"NUMREG", "2"}, {"CODICE", "0"}, {"DESCRIZION", "J"}});
    add("ARCART_V", {{"NUMREG", "2"}, {"CODICE", "5"}, {"DESCRIZION", "K"}});
    remove("ARCART_V", "DESCRIZION", "C");
    EXPECT_TRUE(VerificaArchivi(FDB->Database).isEmpty());
    FDB->Database.close();
    const QString report = dbfreadReport();
    EXPECT_TRUE(report.contains("ARCART_V deleted=0 rows=5\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("V lines=A,E,F,H,K\n")) << report.toStdString();
}

TEST_F(VerificaTest, FailuresAreReportedAndTheOtherStepsStillRun)
{
    damagedSet();
    FDB->Database.close();
    // The files are removed while the database is closed. BANK3 is a table the damaged set does
    // not touch, and ARCART_R is one of those whose orphan lines are removed, so both kinds of
    // step meet a missing file.
    QFile::remove(dir.dati() + "/BANK3.DBF");
    QFile::remove(dir.dati() + "/ARCART_R.DBF");
    FDB->Database.open();
    std::vector<int> steps;
    const QStringList failures = VerificaArchivi(FDB->Database, [&](int s) { steps.push_back(s); });
    ASSERT_FALSE(failures.isEmpty());
    const QString all = failures.join('\n');
    EXPECT_TRUE(all.contains("BANK3")) << all.toStdString();
    EXPECT_TRUE(all.contains("ARCART_R")) << all.toStdString();
    // The progress must run from 1 to 100 even when steps fail; the values between are not
    // checked.
    EXPECT_EQ(steps.back(), 100);
    EXPECT_EQ(steps.front(), 1);
    FDB->Database.close();
    const QString report = dbfreadReport();
    // The orphan lines of ARCART_V are gone, so the missing files did not stop the cleaning of the
    // tables that are there.
    EXPECT_TRUE(report.contains("V lines=TIENE\n")) << report.toStdString();

    // Through the menu the failures are shown, never the success.
    FDB->Database.open();
    FDB->OpenTables();
    TFArchivio form;
    // The texts given here are only part of what the dialogs say: the error shown also names the
    // file that failed, as checked below.
    dialogs.expectConfirm("Continuare?", true).expectError("Operazione non riuscita!,\nUscire dal programma");
    form.SpeedButton12Click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.contains("BANK3"));
    // The shared tables must be open after a failed run too, not only after a good one.
    EXPECT_TRUE(FDB->TCategorie.active());
}

namespace {

// Reads an unsigned number of up to four bytes, lowest byte first, as a DBF header stores it: the
// bytes 61 02 (hex) give 0x0261, or 609. The cast to uchar matters: a byte such as F0 taken as a
// signed char would fill the higher bits with ones.
quint32 le(const QByteArray &b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(uchar(b[at + i])) << (8 * i);
    return v;
}

// The reverse of le(): it writes the lowest byte first and drops what does not fit, so 0xFFF0 in
// two bytes becomes F0 FF. The bytes must already exist in the array.
void putLe(QByteArray &b, int at, int bytes, quint32 v)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The first cell of a memo or picture column holding a block number: offset and width.
std::optional<std::pair<int, int>> firstPointer(const QByteArray &dbf)
{
    // A DBF header holds the row count at byte 4, its own length at byte 8 and the length of a row
    // at byte 10.
    const int headerLength = int(le(dbf, 8, 2)), recordLength = int(le(dbf, 10, 2)), rows = int(le(dbf, 4, 4));
    // Each row begins with a one-byte deletion mark, so the first column starts at 1.
    int offset = 1;
    // Column descriptions are 32 bytes each, start at byte 32 and end at the 0D mark. In each,
    // byte 11 is the type and byte 16 the width.
    for (int at = 32; at + 32 <= headerLength && dbf[at] != '\x0D'; at += 32) {
        const int width = uchar(dbf[at + 16]);
        if (dbf[at + 11] == 'M' || dbf[at + 11] == 'B')
            for (int r = 0; r < rows; ++r) {
                // With a header of 97 bytes, rows of 20 and a column at offset 11, the cell of row
                // 2 (counted from 0) is at 97 + 40 + 11 = 148.
                const int cell = headerLength + r * recordLength + offset;
                // A blank cell means that the row has no memo, so the search goes on to the next
                // row.
                if (!dbf.mid(cell, width).trimmed().isEmpty())
                    return std::make_pair(cell, width);
            }
        offset += width;
    }
    return std::nullopt;
}

} // namespace

// Every table of the archive, not only those it packs, each kind of damage: "Verifica" mends what
// it can and names the file of what it cannot; it answers success only when every table then reads
// whole, as Python's dbfread reads it (every row the header counts, every memo).
TEST_F(VerificaTest, EveryTableEachDamageSuccessOnlyWhenEveryTableReadsWhole)
{
    for (const char *s : {"/A", "/B", "SEDE"})
        add("SUFFISSI", {{"SUFFISSO", s}});
    for (const char *d : {"PRIMA RIGA", "SECONDA RIGA", "TERZA RIGA"})
        add("ELEMENTI", {{"NUMREG", "1"}, {"CODICE", "5"}, {"DESCRIZION", d}});
    // The notes give CLIENTI a memo file and filled memo cells; without them the memo damages
    // below would have nothing to act on.
    for (const char *n : {"ROSSI", "BIANCHI", "VERDI"})
        add("CLIENTI", {{"CODICE", "3"}, {"NOME", n}, {"NOTE", QString("nota di ") + n}});
    {
        // CONFIG already has its row, so it is edited, not appended to. The picture gives it a
        // filled pointer cell as well.
        db::Table config(&FDB->Database, "CONFIG");
        config.open();
        config.first();
        config.edit();
        config.fieldByName("LOGO").setBytes(QByteArray(700, 'L'));
        config.post();
    }
    FDB->Database.close();
    // The archive as it was, put back before each case.
    std::map<QString, QByteArray> pristine;
    // The copy is taken with the database closed, so it holds what is really on disk. Hidden files
    // are included here and in putBack, so that no leftover of one case reaches the next.
    for (const QString &f : QDir(dir.dati()).entryList(QDir::Files | QDir::Hidden))
        pristine[f] = readAll(dir.dati() + "/" + f);
    // Both steps are needed: a verification may create files, which are removed, and may change or
    // lose old ones, which are written again. The database must be closed when this runs.
    auto putBack = [&] {
        for (const QString &f : QDir(dir.dati()).entryList(QDir::Files | QDir::Hidden))
            if (!pristine.count(f))
                QFile::remove(dir.dati() + "/" + f);
        for (const auto &[f, bytes] : pristine)
            writeAll(dir.dati() + "/" + f, bytes);
    };

    using Damage = std::function<void(const QString &dbf)>;
    auto header = [](const QString &p, const std::function<void(QByteArray &)> &change) {
        QByteArray b = readAll(p);
        change(b);
        writeAll(p, b);
    };
    auto memoOf = [](const QString &dbf) { return dbf.left(dbf.size() - 3) + "DBT"; };
    // A mendable damage must end with no failure reported; for the others the failures must name
    // the damaged table's file. The damage functions get the path of the DBF and work out the memo
    // file's path themselves.
    const struct {
        const char *kind;
        bool mendable;
        bool memo; // damages the memo file: only for tables that have one
        Damage damage;
    } damages[] = {
        {"emptied", false, false, [](const QString &p) { QFile(p).resize(0); }},
        {"cut inside its header", false, false, [](const QString &p) { QFile(p).resize(20); }},
        {"missing", false, false, [](const QString &p) { QFile::remove(p); }},
        {"header longer than the file", false, false,
         [&](const QString &p) { header(p, [](QByteArray &b) { putLe(b, 8, 2, 0xFFF0); }); }},
        {"cut inside its last row", true, false,
         [](const QString &p) {
             // The new length is counted from the header, not from the file's size, so the cut
             // always falls three bytes inside the last row: a header of 97 and three rows of 20
             // give 157 - 3 = 154.
             const QByteArray b = readAll(p);
             QFile(p).resize(le(b, 8, 2) + le(b, 4, 4) * le(b, 10, 2) - 3);
         }},
        {"header counting rows it has not", true, false,
         [&](const QString &p) { header(p, [](QByteArray &b) { putLe(b, 4, 4, le(b, 4, 4) + 7); }); }},
        {"header counting fewer rows", true, false,
         [&](const QString &p) { header(p, [](QByteArray &b) { putLe(b, 4, 4, le(b, 4, 4) - 1); }); }},
        {"a row marked deleted", true, false,
         [&](const QString &p) { header(p, [](QByteArray &b) { b[int(le(b, 8, 2))] = '*'; }); }},
        {"memo file missing", true, true, [&](const QString &p) { QFile::remove(memoOf(p)); }},
        {"memo file emptied", true, true, [&](const QString &p) { QFile(memoOf(p)).resize(0); }},
        {"memo pointer past the end", true, true,
         [&](const QString &p) {
             // The number is right-justified to the width of the cell, so the bytes after it do
             // not move. If no cell were found, the assertion would leave only this inner function
             // and the test would go on with the file unchanged.
             header(p, [](QByteArray &b) {
                 const auto cell = firstPointer(b);
                 ASSERT_TRUE(cell.has_value());
                 b.replace(cell->first, cell->second, QByteArray("99999999").rightJustified(cell->second, ' '));
             });
         }},
        {"memo header claiming 4294967295 blocks", true, true,
         [&](const QString &p) { header(memoOf(p), [](QByteArray &b) { putLe(b, 0, 4, 0xFFFFFFFFu); }); }},
    };
    // Two tables it never packed, two it packs; two of them with memo files.
    const char *const tables[] = {"SUFFISSI", "ELEMENTI", "CONFIG", "CLIENTI"};
    // Matched to the table names above by position, so the two lists must be changed together.
    const bool withMemo[] = {false, false, true, true};

    int cases = 0;
    for (size_t t = 0; t < std::size(tables); ++t) {
        for (const auto &d : damages) {
            if (d.memo && !withMemo[t])
                continue;
            const QString table = QLatin1String(tables[t]);
            SCOPED_TRACE(table.toStdString() + ": " + d.kind);
            ++cases;
            putBack();
            // The damage is done while the database is closed; the verification then meets it on
            // opening the files, as after a crash.
            d.damage(dir.dati() + "/" + table + ".DBF");
            FDB->Database.open();
            QStringList mended;
            const QStringList failures = VerificaArchivi(FDB->Database, {}, &mended);
            FDB->Database.close();
            // The tables dbfread cannot read whole.
            const auto r = peers::python(R"(
import sys, os, dbfread
d = sys.argv[1]
bad = []
for f in sorted(os.listdir(d)):
    if not f.upper().endswith('.DBF'):
        continue
    name = f[:-4].upper()
    try:
        t = dbfread.DBF(os.path.join(d, f), load=True, char_decode_errors='replace')
        size = os.path.getsize(os.path.join(d, f))
        if len(t.records) + len(t.deleted) != t.header.numrecords or \
           size < t.header.headerlen + t.header.numrecords * t.header.recordlen:
            bad.append(name)
    except Exception as e:
        bad.append(name)
print(' '.join(bad))
)",
                                         {dir.dati()});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            // A table is whole for the script when the rows read, live and deleted, equal the
            // header's count and the file is long enough to hold them. The length is checked too,
            // since a last row cut short might still be read as a row.
            const QStringList notWhole = QString::fromUtf8(r.out).simplified().split(' ', Qt::SkipEmptyParts);
            const QString all = failures.join('\n');
            // Success only when true: every table whole.
            if (failures.isEmpty()) {
                EXPECT_EQ(notWhole, QStringList()) << mended.join('\n').toStdString();
            }
            // What it cannot mend it names, by its file.
            for (const QString &n : notWhole)
                EXPECT_TRUE(all.contains(n + ".DBF", Qt::CaseInsensitive))
                    << n.toStdString() << " not whole, unnamed in: " << all.toStdString();
            if (d.mendable) {
                EXPECT_EQ(failures, QStringList());
            } else {
                EXPECT_TRUE(all.contains(table + ".DBF", Qt::CaseInsensitive)) << all.toStdString();
            }
        }
    }
    // Eight damages apply to every table and four more only to those with a memo file: 2 * 8 + 2 *
    // 12 = 40. A case skipped by mistake would show here.
    EXPECT_EQ(cases, 2 * 8 + 2 * 12);
}

// "Verifica" on a full disk, at each amount of room left: a memo file it had to make anew for a
// table whose rewrite then found no room is not left behind; nothing else new is either; and
// success is said only when every table reads whole. The disk is a small memory file system of a
// child process's own.
TEST_F(VerificaTest, AFullDiskLeavesNoNewFileBehind)
{
    // Forty rows with notes of over a hundred characters each give the rewrite enough to write for
    // the amount of free room to matter.
    for (int i = 1; i <= 40; ++i)
        add("ARTICOLI", {{"NUMREG", "1"}, {"CODICE", QString::number(i)}, {"DESCRIZION", "ARTICOLO"},
                         {"NOTE", QString("nota %1 ").arg(i).repeated(20)}});
    FDB->Database.close();
    // The child works out this same folder from the data folder's path, so the name must agree
    // with the one it uses.
    const QString mount = dir.path() + "pieno";
    ASSERT_TRUE(QDir().mkpath(mount));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable carries the source folder and is also the switch: without it the child test
    // skips itself in an ordinary run.
    env.insert(QStringLiteral("ZEST_VERIFICA_PIENO"), dir.dati());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // unshare gives the child its own user and mount spaces, so it can mount without being root
    // and the mount ends with it. In the shell line $0 is the folder and $1 this test program,
    // whose path is resolved here because /proc/self/exe would mean another program in the child.
    // With exec the exit code is the test's own.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=4m zest \"$0\" && exec \"$1\" "
                                "--gtest_filter=VerificaDiscoPienoChild.Run"),
                 mount, QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()});
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // Some room left made it fail, more let it through.
    EXPECT_TRUE(out.contains("non riuscita")) << out.toStdString();
    EXPECT_TRUE(out.contains("riuscita\n")) << out.toStdString();
}

TEST(VerificaDiscoPienoChild, Run)
{
    const QString source = QString::fromLocal8Bit(qgetenv("ZEST_VERIFICA_PIENO"));
    if (source.isEmpty())
        GTEST_SKIP() << "runs only as the child of the full disk test";
    const QString disk = QFileInfo(source).absolutePath() + "/pieno";
    const QString dati = disk + "/DATI";
    int failures = 0;
    auto check = [&](bool ok, const QString &what) {
        if (!ok) {
            ++failures;
            std::printf("FAILED %s\n", qPrintable(what));
        }
    };
    // Thirteen amounts of room, from 0 to 96 KiB, each starting from a fresh copy of the data, so
    // that no level sees what the one before it left.
    for (int level = 0; level <= 96; level += 8) {
        QDir(dati).removeRecursively();
        QFile::remove(disk + "/riempitivo");
        QDir().mkpath(dati);
        // The articles' memo file is left out on purpose: the verification has to make it anew and
        // then rewrite the table, and the room may run out between the two.
        for (const QString &f : QDir(source).entryList(QDir::Files))
            if (f != "ARTICOLI.DBT")
                QFile::copy(source + "/" + f, dati + "/" + f);
        const QStringList before = QDir(dati).entryList(QDir::Files | QDir::Hidden);
        {
            // Room for `level` KiB only.
            struct statvfs fs {};
            ::statvfs(QFile::encodeName(disk).constData(), &fs);
            const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
            QFile filler(disk + "/riempitivo");
            filler.open(QIODevice::WriteOnly);
            // With 3,000,000 bytes free and a level of 16 the filler takes 3,000,000 - 16,384 =
            // 2,983,616. The file closes at the end of this block, so the disk is full before the
            // verification starts.
            filler.write(QByteArray(int(std::max<qint64>(0, free - level * 1024)), 'x'));
        }
        QStringList failed;
        {
            // The inner block closes the database before the folder is listed, and an exception
            // counts as a failed run, like a list of failures.
            db::Database database(dati);
            try {
                database.open();
                failed = VerificaArchivi(database);
            } catch (const std::exception &e) {
                failed << QString::fromUtf8(e.what());
            }
        }
        // The filler goes before the checks, so that reopening the archive does not itself run out
        // of room.
        QFile::remove(disk + "/riempitivo");
        const QStringList after = QDir(dati).entryList(QDir::Files | QDir::Hidden);
        db::Database database(dati);
        database.open();
        // A new memo file is accepted only when the articles table reads whole with it; otherwise
        // it counts as left behind.
        const bool memoMade = TabellaIntegra(database, "ARTICOLI").isEmpty() && after.contains("ARTICOLI.DBT");
        for (const QString &f : after)
            check(before.contains(f) || (f == "ARTICOLI.DBT" && memoMade),
                  QString("%1 KiB: %2 left behind").arg(level).arg(f));
        if (failed.isEmpty())
            for (const db::TableDef &t : db::catalogue())
                check(TabellaIntegra(database, t.name).isEmpty(),
                      QString("%1 KiB: success, but %2 is not whole").arg(level).arg(t.name));
        std::printf("%d KiB: %s\n", level, failed.isEmpty() ? "riuscita" : "non riuscita");
    }
    // _exit ends the process without writing out buffered text, so the lines the parent reads must
    // be flushed first. The exit code carries the result because check() only counts failures and
    // does not tell the test framework.
    std::fflush(stdout);
    ::_exit(failures == 0 ? 0 : 1);
}

TEST_F(VerificaTest, PackTableLeavesItAsItFoundIt)
{
    add("AGENTI", {{"AGENTE", "UNO"}});
    add("AGENTI", {{"AGENTE", "DUE"}});
    remove("AGENTI", "AGENTE", "UNO");
    FDB->Database.close();
    FDB->Database.open();

    TBSPktbl p(&FDB->Database);
    p.setTableName("AGENTI");
    p.setExclusive(false);
    // Without exclusive use both operations must refuse with false, and the deleted row is still
    // there for the later Pack.
    EXPECT_FALSE(p.Pack());
    EXPECT_FALSE(p.RegenIndexes());

    p.setExclusive(true);
    p.open();
    EXPECT_TRUE(p.RegenIndexes());
    // Pack is tried on an open table and then on a closed one, and each must be left in the state
    // it was in.
    EXPECT_TRUE(p.Pack());
    EXPECT_TRUE(p.active());
    p.close();
    EXPECT_TRUE(p.Pack());
    EXPECT_FALSE(p.active());
    // Nothing deleted: the file stays as it is.
    const QByteArray packed = readAll(dir.dati() + "/AGENTI.DBF");
    EXPECT_TRUE(p.Pack());
    EXPECT_EQ(readAll(dir.dati() + "/AGENTI.DBF"), packed);

    // Another cursor holds the table: the engine refuses and the answer is false, not a throw.
    db::Table other(&FDB->Database, "AGENTI");
    other.open();
    EXPECT_FALSE(p.Pack());
    EXPECT_FALSE(p.lastError().isEmpty());
    other.close();

    // A table that does not exist also gets the answer false, not an exception.
    p.setTableName("MANCANTE");
    EXPECT_FALSE(p.RegenIndexes());

    const auto r = peers::python(R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1] + '/AGENTI.DBF', load=True)
print(len(t.deleted), [r['AGENTE'] for r in t.records])
)",
                                 {dir.dati()});
    // Only DUE is left and no deleted row: the pack took UNO out, and the refused one after it did
    // no harm to the file.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "0 ['DUE']");
}

} // namespace
