// Taking back a committed save: every file byte for byte as before it, refused when a table it
// wrote has been written since, and, interrupted at every step by an error or by the end of the
// process, leaving the save in place or undone.
#include "db/Journal.h"
#include "db/Table.h"
#include "db/UndoSave.h"

#include "Columns.h"
#include "FileBytes.h"
#include "Peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

void makeTables(const QString &folder)
{
    DbfFile::create(folder + QStringLiteral("/VENDITE.DBF"),
                    {col("NUMREG", FieldType::Numeric, 10), col("CLIENTE", FieldType::Character, 30),
                     col("RIGHE", FieldType::Numeric, 4), col("NOTE", FieldType::Memo)});
    DbfFile::create(folder + QStringLiteral("/ARCART_V.DBF"),
                    {col("NUMREG", FieldType::Numeric, 10), col("CODICE", FieldType::Character, 12),
                     col("QUANTITA", FieldType::Numeric, 10, 3)});
    DbfFile::create(folder + QStringLiteral("/COUNTERS.DBF"), {col("VENDITE", FieldType::Numeric, 10)});
    DbfFile::create(folder + QStringLiteral("/CLIENTI.DBF"), {col("NOME", FieldType::Character, 20)});
}

// A document save: header (with its note), old lines marked deleted, new lines, the counter.
// `note` empty leaves the memo file alone.
std::shared_ptr<const CommittedSave> save(Database &db, int numreg, int lines, const QString &note)
{
    Transaction tx(db, QStringLiteral("salvataggio di prova"));
    Table head(&db, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
    head.open();
    if (head.findKey(numreg)) {
        head.edit();
    } else {
        head.append();
        head["NUMREG"].setInteger(numreg);
    }
    head["CLIENTE"].setString(QStringLiteral("Cliente %1 di %2 righe").arg(numreg).arg(lines));
    head["RIGHE"].setInteger(lines);
    if (!note.isEmpty())
        head["NOTE"].setString(note);
    head.post();
    Table rows(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    rows.open();
    rows.setRange(numreg, numreg);
    while (!rows.isEmpty()) {
        rows.first();
        rows.deleteRecord();
    }
    rows.cancelRange();
    for (int i = 1; i <= lines; ++i) {
        rows.append();
        rows["NUMREG"].setInteger(numreg);
        rows["CODICE"].setString(QStringLiteral("R%1").arg(i));
        rows["QUANTITA"].setFloat(i * 1.5);
        rows.post();
    }
    Table counters(&db, QStringLiteral("COUNTERS"));
    counters.open();
    counters.first();
    counters.edit();
    counters["VENDITE"].setInteger(std::max(counters["VENDITE"].asInteger(), numreg));
    counters.post();
    auto saved = commitUndoable(db);
    tx.commit();
    return saved;
}

void makeArchive(const QString &folder)
{
    makeTables(folder);
    Database db(folder);
    Table counters(&db, QStringLiteral("COUNTERS"));
    counters.open();
    counters.append();
    counters["VENDITE"].setInteger(0);
    counters.post();
    save(db, 1, 3, QStringLiteral("prima nota"));
    save(db, 2, 2, QStringLiteral("seconda nota"));
}

Snapshot snapshot(const QString &folder, bool maskDates = false)
{
    Snapshot s;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QByteArray bytes = readAll(dir.filePath(name));
        if (maskDates && name.endsWith(QLatin1String(".DBF")) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[name] = bytes;
    }
    return s;
}

void copyFolder(const QString &from, const QString &to)
{
    const QDir src(from);
    for (const QString &name : src.entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(to + QLatin1Char('/') + name);
        ASSERT_TRUE(QFile::copy(src.filePath(name), to + QLatin1Char('/') + name));
    }
}

bool journalLeft(const QString &folder)
{
    return QFileInfo::exists(QDir(folder).filePath(Journal::fileName()));
}

// The live rows of the folder as python3-dbfread reads them: "VENDITE n righe nota|ARCART_V n codice ...".
QString readByPeer(const QString &folder)
{
    const auto r = peers::python(QStringLiteral(R"PY(
import sys, dbfread
d = sys.argv[1]
out = []
for h in dbfread.DBF(d + '/VENDITE.DBF', encoding='cp1252', char_decode_errors='strict'):
    out.append('V %d %d %s' % (h['NUMREG'], h['RIGHE'], h['NOTE']))
for l in dbfread.DBF(d + '/ARCART_V.DBF', encoding='cp1252', char_decode_errors='strict'):
    out.append('L %d %s %s' % (l['NUMREG'], l['CODICE'], l['QUANTITA']))
for c in dbfread.DBF(d + '/COUNTERS.DBF'):
    out.append('C %d' % c['VENDITE'])
print('|'.join(out))
)PY"),
                                 {folder});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

// What the cursors of a database see, as the peer prints it.
QString readByEngine(Database &db)
{
    QStringList out;
    Table h(&db, QStringLiteral("VENDITE"));
    h.open();
    for (h.first(); !h.eof(); h.next())
        out << QStringLiteral("V %1 %2 %3").arg(h["NUMREG"].asInteger()).arg(h["RIGHE"].asInteger()).arg(
                   h["NOTE"].asString());
    Table l(&db, QStringLiteral("ARCART_V"));
    l.open();
    for (l.first(); !l.eof(); l.next())
        out << QStringLiteral("L %1 %2 %3")
                   .arg(l["NUMREG"].asInteger())
                   .arg(l["CODICE"].asString())
                   .arg(QString::number(l["QUANTITA"].asFloat(), 'f', 1));
    Table c(&db, QStringLiteral("COUNTERS"));
    c.open();
    c.first();
    out << QStringLiteral("C %1").arg(c["VENDITE"].asInteger());
    return out.join(QLatin1Char('|'));
}

// The saves a test takes back: a new document with a note, and an old one saved again without
// touching its note (no memo block written).
struct Case {
    const char *name;
    int numreg;
    int lines;
    const char *note;
};
const Case kCases[] = {{"new document with a note", 3, 4, "una nota è lunga € 100"},
                       {"old document saved again", 1, 5, ""}};

class UndoSave : public ::testing::Test {
  protected:
    QTemporaryDir archive;
    Snapshot before;
    void SetUp() override
    {
        makeArchive(archive.path());
        before = snapshot(archive.path());
    }
    void TearDown() override { faults::disarm(); }
};

} // namespace

TEST_F(UndoSave, PutsEveryFileBackByteForByte)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        copyFolder(archive.path(), dir.path());
        Database db(dir.path());
        const QString seenBefore = readByEngine(db);
        // A browser on the lines, sitting on a row the save does not touch.
        Table watch(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
        watch.open();
        ASSERT_TRUE(watch.findKey(2));

        const auto saved = save(db, c.numreg, c.lines, QString::fromUtf8(c.note));
        ASSERT_TRUE(saved);
        ASSERT_FALSE(same(snapshot(dir.path()), before));
        EXPECT_TRUE(undoSave(db, *saved));
        EXPECT_TRUE(same(snapshot(dir.path()), before));
        EXPECT_FALSE(journalLeft(dir.path()));
        EXPECT_EQ(readByEngine(db), seenBefore);
        EXPECT_EQ(readByPeer(dir.path()), seenBefore);
        EXPECT_EQ(watch["NUMREG"].asInteger(), 2);
        // Once undone, the same token undoes nothing more.
        EXPECT_FALSE(undoSave(db, *saved));
        EXPECT_TRUE(same(snapshot(dir.path()), before));

        // What is in memory agrees with the files: the save done again writes what it wrote first.
        QTemporaryDir other;
        copyFolder(archive.path(), other.path());
        {
            Database fresh(other.path());
            save(fresh, c.numreg, c.lines, QString::fromUtf8(c.note));
        }
        save(db, c.numreg, c.lines, QString::fromUtf8(c.note));
        EXPECT_TRUE(same(snapshot(dir.path(), true), snapshot(other.path(), true)));
    }
}

// A write after the save makes an exact undo impossible: it is refused and nothing changes.
TEST_F(UndoSave, AWriteSinceTheSaveIsRefused)
{
    const struct {
        const char *name;
        std::function<void(Database &, const QString &)> since;
    } cases[] = {
        {"a line edited by another cursor",
         [](Database &db, const QString &) {
             Table t(&db, QStringLiteral("ARCART_V"));
             t.open();
             t.first();
             t.edit();
             t["QUANTITA"].setFloat(77);
             t.post();
         }},
        {"another save of the counter",
         [](Database &db, const QString &) {
             Transaction tx(db);
             Table t(&db, QStringLiteral("COUNTERS"));
             t.open();
             t.first();
             t.edit();
             t["VENDITE"].setInteger(50);
             t.post();
             tx.commit();
         }},
        {"the database closed and opened again", [](Database &db, const QString &) { db.close(); }},
        {"a table written by another program",
         [](Database &, const QString &folder) {
             Database other(folder);
             Table t(&other, QStringLiteral("ARCART_V"));
             t.open();
             t.append();
             t["CODICE"].setString(QStringLiteral("ALTRO"));
             t.post();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        copyFolder(archive.path(), dir.path());
        Database db(dir.path());
        const auto saved = save(db, 3, 2, QStringLiteral("nota"));
        c.since(db, dir.path());
        const Snapshot now = snapshot(dir.path());
        EXPECT_FALSE(undoSave(db, *saved));
        EXPECT_TRUE(same(snapshot(dir.path()), now));
        EXPECT_FALSE(journalLeft(dir.path()));
    }
    // A write to a table the save did not touch leaves the undo exact.
    QTemporaryDir dir;
    copyFolder(archive.path(), dir.path());
    Database db(dir.path());
    const auto saved = save(db, 3, 2, QStringLiteral("nota"));
    Table t(&db, QStringLiteral("CLIENTI"));
    t.open();
    t.append();
    t["NOME"].setString(QStringLiteral("ROSSI"));
    t.post();
    const Snapshot clienti = snapshot(dir.path());
    EXPECT_TRUE(undoSave(db, *saved));
    Snapshot expected = before;
    expected[QStringLiteral("CLIENTI.DBF")] = clienti.at(QStringLiteral("CLIENTI.DBF"));
    EXPECT_TRUE(same(snapshot(dir.path()), expected));
}

// The undo failing at each of its steps in turn: the files stay as saved, or are as before.
TEST_F(UndoSave, AnErrorAtAnyStepLeavesTheSaveInPlace)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        for (long k = 1;; ++k) {
            QTemporaryDir dir;
            copyFolder(archive.path(), dir.path());
            Database db(dir.path());
            const auto saved = save(db, c.numreg, c.lines, QString::fromUtf8(c.note));
            const Snapshot after = snapshot(dir.path());
            const QString seenAfter = readByEngine(db);
            faults::arm(k, faults::Mode::Throw);
            bool done = false;
            try {
                done = undoSave(db, *saved);
            } catch (const DbError &) {
            }
            const long passed = faults::passed();
            faults::disarm();
            EXPECT_FALSE(journalLeft(dir.path())) << "step " << k;
            if (done) {
                EXPECT_LT(passed, k);
                EXPECT_TRUE(same(snapshot(dir.path()), before));
                EXPECT_GT(k, 5);
                break;
            }
            EXPECT_TRUE(same(snapshot(dir.path()), after)) << "step " << k;
            EXPECT_EQ(readByEngine(db), seenAfter) << "step " << k;
            ASSERT_LT(k, 200);
        }
    }
}

// The undo in a copy of this process made by fork(), ended on the spot at step k of the undo; the
// next opening leaves the files as saved or as before, and never back to saved once undone.
TEST_F(UndoSave, AProcessEndedAtAnyStepLeavesTheSaveOrUndoesIt)
{
    {
        const Case &c = kCases[0]; // rows changed and appended, memo blocks written
        SCOPED_TRACE(c.name);
        QTemporaryDir savedDir;
        copyFolder(archive.path(), savedDir.path());
        QString seenAfter;
        {
            Database db(savedDir.path());
            save(db, c.numreg, c.lines, QString::fromUtf8(c.note));
            seenAfter = readByEngine(db);
        }
        const Snapshot after = snapshot(savedDir.path(), true);
        const QString seenBefore = readByPeer(archive.path());
        bool undone = false;
        for (long k = 1;; ++k) {
            QTemporaryDir dir;
            copyFolder(archive.path(), dir.path());
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                try {
                    Database db(dir.path());
                    const auto saved = save(db, c.numreg, c.lines, QString::fromUtf8(c.note));
                    faults::arm(k, faults::Mode::Exit);
                    ::_exit(undoSave(db, *saved) ? 0 : 4);
                } catch (...) {
                    ::_exit(3);
                }
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == 77 || code == 0) << "step " << k << " code " << code;
            {
                Database db(dir.path());
                db.open(); // rolls back what the ended undo left
                const QString seen = readByEngine(db);
                EXPECT_TRUE(seen == seenBefore || seen == seenAfter) << "step " << k;
            }
            EXPECT_FALSE(journalLeft(dir.path())) << "step " << k;
            const QString peer = readByPeer(dir.path());
            if (same(snapshot(dir.path()), before)) {
                EXPECT_EQ(peer, seenBefore) << "step " << k;
                undone = true;
            } else {
                EXPECT_FALSE(undone) << "step " << k << ": back to saved after an undo";
                EXPECT_TRUE(same(snapshot(dir.path(), true), after)) << "step " << k;
                EXPECT_EQ(peer, seenAfter) << "step " << k;
            }
            if (code == 0)
                break;
            ASSERT_LT(k, 200);
        }
        EXPECT_TRUE(undone);
    }
}
