// All-or-nothing saves: a document save over four tables, interrupted at every step by an error
// or by the end of the process, or killed at random moments, leaves every table as it was before
// the save or as saved. (Commits and rollbacks by hand, and a full disk: TransactionCommitTest.cpp.)
#include "db/Journal.h"
#include "db/Table.h"

#include "Columns.h"
#include "FileBytes.h"
#include "SaveArchive.h"
#include "PassiFigli.h"
#include "Peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

using namespace db;
using namespace saves;

namespace {

// A copy of this process made by fork() that saves documents in the folder until it is killed:
// new documents and new versions of old ones, each finished save reported on the pipe it is read
// through ("SAVED <document> <variant>"). The parent holds no table of the folder open.
struct Saver {
    pid_t pid = -1;
    int out = -1;
};

Saver startSaver(const QString &folder, int seed)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        try {
            Database db(folder);
            std::mt19937 rng{unsigned(seed)};
            for (int i = 1;; ++i) {
                Table counters(&db, QStringLiteral("COUNTERS"));
                counters.open();
                const int last = counters["VENDITE"].asInteger();
                counters.close();
                const bool fresh = rng() % 3 == 0;
                const Doc doc{fresh ? last + 1 : int(1 + rng() % last), int(rng() % 9), seed * 10000 + i};
                saveDocument(db, doc);
                ::dprintf(fds[1], "SAVED %d %d\n", doc.numreg, doc.variant);
            }
        } catch (const DbError &e) {
            ::dprintf(fds[1], "FAILED %s\n", qPrintable(e.message()));
        }
        ::_exit(3);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Appends what the saver has written, waiting for at least one read; false at its end.
bool readSaver(const Saver &saver, QByteArray &out)
{
    char buffer[4096];
    const ssize_t n = ::read(saver.out, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    out.append(buffer, n);
    return true;
}

// The save of kResave in a copy of this process made by fork(), ended on the spot at write step k:
// its exit code, 77 when it was ended and 0 when the save finished.
int saveEndedAt(const QString &folder, long k)
{
    return finitoAlPasso(
        [&] {
            Database db(folder);
            db.open();
            saveDocument(db, kResave);
        },
        k);
}

class SaveTest : public ::testing::Test {
  protected:
    QTemporaryDir archive;
    Snapshot before;
    Snapshot saved;
    long steps = 0;

    void SetUp() override
    {
        makeArchive(archive.path());
        before = snapshot(archive.path());
        // The same save uninterrupted, counting the steps it passes.
        QTemporaryDir copy;
        copyFolder(archive.path(), copy.path());
        Database db(copy.path());
        faults::arm(LONG_MAX, faults::Mode::Throw);
        saveDocument(db, kResave);
        steps = faults::passed();
        faults::disarm();
        saved = snapshot(copy.path(), true);
        ASSERT_FALSE(same(snapshot(copy.path()), before));
        ASSERT_GT(steps, 10);
    }
    void TearDown() override { faults::disarm(); }
};

} // namespace

TEST_F(SaveTest, AnErrorAtAnyStepLeavesEveryTableAsBefore)
{
    for (long k = 1; k <= steps; ++k) {
        QTemporaryDir dir;
        copyFolder(archive.path(), dir.path());
        Database db(dir.path());
        // A browser open on the lines of the document being saved, sitting on one of them.
        Table watch(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
        watch.open();
        ASSERT_TRUE(watch.findKey(2));
        watch.next();
        const Bookmark at = watch.bookmark();
        const QStringList view = walk(watch);

        faults::arm(k, faults::Mode::Throw);
        EXPECT_THROW(saveDocument(db, kResave), DbError) << "step " << k;
        faults::disarm();
        EXPECT_TRUE(same(snapshot(dir.path()), before)) << "step " << k;
        EXPECT_FALSE(journalLeft(dir.path())) << "step " << k;
        EXPECT_EQ(walk(watch), view) << "step " << k;
        EXPECT_EQ(watch.bookmark(), at) << "step " << k;
        EXPECT_EQ(watch.recordCount(), 6);

        // What the engine holds in memory agrees with the files: the save done again now writes
        // exactly what an uninterrupted save writes.
        saveDocument(db, kResave);
        EXPECT_TRUE(same(snapshot(dir.path(), true), saved)) << "step " << k;
    }
}

TEST_F(SaveTest, AProcessEndedAtAnyStepLeavesTheSaveWholeOrAbsent)
{
    QTemporaryDir fullest; // the folder as the latest kill before the end of the save left it
    bool reachedSaved = false;
    for (long k = 1; k <= steps + 1; ++k) {
        QTemporaryDir dir;
        copyFolder(archive.path(), dir.path());
        const int code = saveEndedAt(dir.path(), k);
        ASSERT_EQ(code, k <= steps ? 77 : 0) << "step " << k;
        const Snapshot crashed = snapshot(dir.path());
        const bool hadJournal = journalLeft(dir.path());
        QTemporaryDir kept;
        copyFolder(dir.path(), kept.path());

        // The first table used rolls back what the ended save left, before it reads a row.
        Database db(dir.path());
        Table lines(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
        lines.open();
        lines.setRange(2, 2);
        EXPECT_FALSE(journalLeft(dir.path())) << "step " << k;
        const Snapshot now = snapshot(dir.path());
        if (crashed != now) { // undone: the opening says which save
            EXPECT_EQ(db.undoneSave(), QStringLiteral("salvataggio di prova")) << "step " << k;
        }
        EXPECT_EQ(lines.recordCount(), now == before ? 3 : kResave.lines) << "step " << k;
        if (now == before) {
            EXPECT_FALSE(reachedSaved) << "step " << k << ": back to before after a finished save";
            if (hadJournal && crashed != before)
                copyFolder(kept.path(), fullest.path());
        } else {
            EXPECT_TRUE(same(snapshot(dir.path(), true), saved)) << "step " << k;
            reachedSaved = true;
        }
    }
    EXPECT_TRUE(reachedSaved);

    // Opening is itself interrupted at each of its steps: the next opening still rolls back,
    // also with a damaged record after the last good one (a write the disk never finished).
    ASSERT_TRUE(journalLeft(fullest.path()));
    ASSERT_FALSE(same(snapshot(fullest.path()), before));
    {
        QFile jnl(QDir(fullest.path()).filePath(Journal::fileName()));
        ASSERT_TRUE(jnl.open(QIODevice::Append));
        // A before-image of the first row of the first table written, its checksum wrong.
        QByteArray payload("R\0\0\0\0\0\0\0\0", 9);
        payload += QByteArray("\x4D\0\0\0", 4) + QByteArray(77, 'X');
        QByteArray frame("\0\0\0\0\x12\x34\x56\x78", 8);
        frame[0] = char(payload.size());
        jnl.write(frame + payload);
    }
    for (long j = 1;; ++j) {
        QTemporaryDir dir;
        copyFolder(fullest.path(), dir.path());
        faults::arm(j, faults::Mode::Throw);
        bool finished = true;
        try {
            Database first(dir.path());
            first.open();
        } catch (const DbError &) {
            finished = false;
        }
        faults::disarm();
        Database db(dir.path());
        db.open();
        EXPECT_TRUE(same(snapshot(dir.path()), before)) << "opening interrupted at step " << j;
        EXPECT_FALSE(journalLeft(dir.path()));
        if (finished)
            break;
        ASSERT_LT(j, 1000);
    }
}

TEST(Transactions, KilledAtRandomMomentsEveryDocumentStaysWhole)
{
    QTemporaryDir dir;
    makeArchive(dir.path());
    std::mt19937 rng(20261214);
    std::map<int, int> reported; // document -> the last save the child reported done
    const QString check = QStringLiteral(R"PY(
import sys, dbfread
d = sys.argv[1]
def rows(n):
    return list(dbfread.DBF(d + '/' + n + '.DBF', char_decode_errors='strict'))
heads, lines, counters, deposits = rows('VENDITE'), rows('ARCART_V'), rows('COUNTERS'), rows('ACCONTI')
errors = []
last = int(counters[0]['VENDITE'])
numbers = sorted(int(h['NUMREG']) for h in heads)
if numbers != list(range(1, last + 1)):
    errors.append('documents %s, counter %d' % (numbers, last))
by_doc = {}
for l in lines:
    by_doc.setdefault(int(l['NUMREG']), []).append(l)
for h in heads:
    n, v = int(h['NUMREG']), int(h['VARIANTE'])
    mine = by_doc.pop(n, [])
    codes = sorted(l['CODICE'] for l in mine)
    if codes != sorted('R%d' % i for i in range(1, int(h['RIGHE']) + 1)):
        errors.append('document %d: lines %s for %d' % (n, codes, int(h['RIGHE'])))
    if any(int(l['QUANTITA']) != v for l in mine):
        errors.append('document %d: lines of another save' % n)
    if h['NOTE'] != ('Documento %d variante %d ' % (n, v)) * (1 + v % 40):
        errors.append('document %d: note of another save' % n)
    dep = [a for a in deposits if int(a['NUMREG']) == n]
    if len(dep) != 1 or int(dep[0]['ACCONTO']) != v:
        errors.append('document %d: deposits %s' % (n, [a['ACCONTO'] for a in dep]))
if by_doc:
    errors.append('lines without a document: %s' % sorted(by_doc))
print('\n'.join(errors) or 'OK')
if not errors:
    for h in heads:
        print(int(h['NUMREG']), int(h['VARIANTE']))
)PY");
    for (int round = 1; round <= 50; ++round) {
        const Saver saver = startSaver(dir.path(), round);
        ASSERT_GT(saver.pid, 0);
        // Once it has saved, let it run on a little and kill it wherever it is.
        QByteArray out;
        while (!out.contains("SAVED") && readSaver(saver, out)) {
        }
        ::usleep(useconds_t(rng() % 150000));
        ::kill(saver.pid, SIGKILL);
        ::waitpid(saver.pid, nullptr, 0);
        while (readSaver(saver, out)) {
        }
        ::close(saver.out);
        ASSERT_TRUE(out.contains("SAVED")) << out.toStdString();
        ASSERT_FALSE(out.contains("FAILED")) << out.toStdString();
        // A save reported done is on disk: its document holds that save or a later one.
        for (const QByteArray &l : out.split('\n')) {
            const QList<QByteArray> w = l.split(' ');
            if (w.size() == 3 && w[0] == "SAVED")
                reported[w[1].toInt()] = w[2].toInt();
        }

        {
            Database db(dir.path());
            db.open();
        }
        EXPECT_FALSE(journalLeft(dir.path()));
        const auto res = peers::python(check, {dir.path()});
        ASSERT_EQ(res.exitCode, 0) << res.err.toStdString();
        ASSERT_TRUE(res.out.startsWith("OK")) << "round " << round << ":\n" << res.out.toStdString();
        std::map<int, int> stored = peers::NumberPairs(res.out);
        for (const auto &[numreg, variant] : reported)
            EXPECT_GE(stored[numreg], variant) << "round " << round << ", document " << numreg;
    }
}

// A power cut keeps only what was flushed: a journal whose write never finished can miss any of
// its sectors (a fresh file reads zeros there). No table was touched on its account, so the next
// opening drops it and says nothing; a whole one is undone and named.
TEST_F(SaveTest, AJournalMissingASectorIsDroppedAndAWholeOneIsNamed)
{
    // The first kill that leaves a whole journal and the tables untouched: the moment between the
    // journal's flush and the first table write.
    QTemporaryDir whole;
    QByteArray log;
    for (long k = 1; k <= steps && log.isEmpty(); ++k) {
        QTemporaryDir dir;
        copyFolder(archive.path(), dir.path());
        ASSERT_GE(saveEndedAt(dir.path(), k), 0);
        if (!journalLeft(dir.path()) || !same(snapshot(dir.path()), before))
            continue;
        QTemporaryDir probe;
        copyFolder(dir.path(), probe.path());
        Database db(probe.path());
        db.open();
        if (db.undoneSave().isEmpty())
            continue; // cut inside the journal's own write
        EXPECT_EQ(db.undoneSave(), QStringLiteral("salvataggio di prova"));
        copyFolder(dir.path(), whole.path());
        log = readAll(QDir(dir.path()).filePath(Journal::fileName()));
    }
    ASSERT_FALSE(log.isEmpty());

    std::vector<std::pair<qsizetype, qsizetype>> lost; // from, bytes
    for (qsizetype at = 0; at < log.size(); at += 512)
        lost.emplace_back(at, 512);
    lost.emplace_back(0, 4096); // the whole first page
    for (const auto &[from, bytes] : lost) {
        QTemporaryDir dir;
        copyFolder(whole.path(), dir.path());
        QByteArray cut = log;
        const qsizetype n = std::min(bytes, cut.size() - from);
        cut.replace(from, n, QByteArray(n, '\0'));
        writeAll(QDir(dir.path()).filePath(Journal::fileName()), cut);
        Database db(dir.path());
        ASSERT_NO_THROW(db.open()) << "bytes from " << from;
        EXPECT_FALSE(journalLeft(dir.path())) << "bytes from " << from;
        EXPECT_TRUE(same(snapshot(dir.path()), before)) << "bytes from " << from;
        EXPECT_TRUE(db.undoneSave().isEmpty()) << "bytes from " << from;
    }
}
