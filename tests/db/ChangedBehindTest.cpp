// A table changed behind the program's back while the program holds it open: an older file copied
// over it (cut short), a newer one half copied over it (still being written), rows added, a row
// changed in place (with its size and time of last write kept, too), a new file put under its
// name. A child
// process holds the table (its first block mapped from the file) and is stopped while the test
// changes the file, then reads or saves: a read goes on over the file as it is now and the owner is
// told; a write or a save from what the child held before fails with the message and leaves the
// file as the test wrote it; the child never ends with SIGBUS.
#include "db/Table.h"

#include "Columns.h"
#include "FileBytes.h"
#include "PassiFigli.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace db;

namespace cambiato {

constexpr int kRows = 17000;  // the first 16,384 mapped from the file
constexpr int kOlder = 1000;  // the older copy
constexpr int kNewer = 20000; // the newer copy
constexpr int kHalf = 10000;  // the complete rows of the newer copy written so far
constexpr int kAdded = 30;    // rows another program adds
constexpr int kChangedRow = 500;

QString code(int n)
{
    return QStringLiteral("A%1").arg(n, 7, 10, QLatin1Char('0'));
}

void makeTable(const QString &path, int rows, const QString &description)
{
    DbfFile::create(path, {col("NUMREG", FieldType::Numeric, 8), col("CODICE", FieldType::Character, 13),
                           col("DESCRIZION", FieldType::Character, 40)});
    Database db(QFileInfo(path).absolutePath());
    Transaction tx(db);
    Table t(&db, QFileInfo(path).completeBaseName());
    t.open();
    for (int i = 1; i <= rows; ++i) {
        t.append();
        t["NUMREG"].setInteger(i);
        t["CODICE"].setString(code(i));
        t["DESCRIZION"].setString(description.arg(i));
        t.post();
    }
    tx.commit();
}

// The table file opened as another program writing it in place would, and where its rows begin.
int openInPlace(const QString &dati, int &headerLength)
{
    const int fd = ::open(QFile::encodeName(dati + QStringLiteral("/ARTICOLI.DBF")).constData(), O_RDWR);
    unsigned char head[12] = {};
    headerLength = fd >= 0 && ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) ? head[8] | head[9] << 8 : 0;
    return fd;
}

// The row bytes a program writing the file itself would write.
QByteArray rowBytes(int n, const QString &description)
{
    QByteArray r(1 + 8 + 13 + 40, ' ');
    const QByteArray num = QByteArray::number(n).rightJustified(8, ' ');
    r.replace(1, 8, num);
    r.replace(9, code(n).size(), code(n).toLatin1());
    const QByteArray d = description.arg(n).toLatin1();
    r.replace(22, d.size(), d);
    return r;
}

struct Change {
    const char *name;
    std::function<void(const QString &dati)> apply;
    // What the file holds after it: rows, and the description of row kChangedRow (1-based 501).
    int rows;
    QString description;
    int walked; // the rows a walk begun before it visits; -1: whatever the pages showed it
    bool stillWritten = false; // another program is still writing it
    bool cut = false;          // the file is cut short first: a walk meets pages with no rows
};

const QString kNow = QStringLiteral("ARTICOLO %1");
const QString kOld = QStringLiteral("VECCHIO %1");
const QString kNew = QStringLiteral("NUOVO %1");

// A row written in place as another program writes it.
void writeRowInPlace(const QString &dati, const QString &description)
{
    int headerLength = 0;
    const int fd = openInPlace(dati, headerLength);
    ASSERT_GT(headerLength, 0);
    const QByteArray row = rowBytes(kChangedRow + 1, description);
    ASSERT_EQ(::pwrite(fd, row.constData(), size_t(row.size()), off_t(headerLength) + off_t(kChangedRow) * 62),
              row.size());
    ::close(fd);
}

std::vector<Change> changes()
{
    return {
        {"an older copy written over it", [](const QString &dati) {
             // As a file manager copies: the same file cut to nothing, then written.
             const auto r = QProcess::execute(QStringLiteral("cp"), {dati + QStringLiteral("/older/ARTICOLI.DBF"),
                                                                   dati + QStringLiteral("/ARTICOLI.DBF")});
             ASSERT_EQ(r, 0);
         },
         kOlder, kOld.arg(kChangedRow + 1), kOlder, false, true},
        {"rows added", [](const QString &dati) {
             int headerLength = 0;
             const int fd = openInPlace(dati, headerLength);
             ASSERT_GT(headerLength, 0);
             QByteArray rows;
             for (int i = kRows + 1; i <= kRows + kAdded; ++i)
                 rows += rowBytes(i, kNow);
             rows += '\x1A';
             ASSERT_EQ(::pwrite(fd, rows.constData(), size_t(rows.size()), off_t(headerLength) + off_t(kRows) * 62),
                       rows.size());
             const uint32_t count = kRows + kAdded;
             ASSERT_EQ(::pwrite(fd, &count, 4, 4), 4);
             ::close(fd);
         },
         kRows + kAdded, kNow.arg(kChangedRow + 1), kRows},
        {"a row changed in place", [](const QString &dati) {
             writeRowInPlace(dati, QStringLiteral("CAMBIATO ALTROVE %1"));
         },
         kRows, QStringLiteral("CAMBIATO ALTROVE %1").arg(kChangedRow + 1), kRows},
        {"a row changed in place, its size and time of last write kept", [](const QString &dati) {
             // As within one tick of a file system that keeps whole seconds, or a tool that sets
             // the time back: only the change time moves.
             const QByteArray file = QFile::encodeName(dati + QStringLiteral("/ARTICOLI.DBF"));
             struct stat before {};
             ASSERT_EQ(::stat(file.constData(), &before), 0);
             writeRowInPlace(dati, QStringLiteral("CAMBIATO ALTROVE %1"));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, file.constData(), times, 0), 0);
         },
         kRows, QStringLiteral("CAMBIATO ALTROVE %1").arg(kChangedRow + 1), kRows},
        {"a newer copy half written over it", [](const QString &dati) {
             // As a file manager copies: the file cut to nothing, the header and the first rows
             // written, the rest still to come (a row cut in the middle).
             const QByteArray newer = readAll(dati + QStringLiteral("/newer/ARTICOLI.DBF"));
             const int headerLength = uint8_t(newer[8]) | uint8_t(newer[9]) << 8;
             QFile live(dati + QStringLiteral("/ARTICOLI.DBF"));
             ASSERT_TRUE(live.open(QIODevice::WriteOnly | QIODevice::Truncate));
             const qint64 half = headerLength + qint64(kHalf) * 62 + 31;
             ASSERT_EQ(live.write(newer.left(half)), half);
         },
         kHalf, kNew.arg(kChangedRow + 1), -1, true, true},
        {"a new file put under its name", [](const QString &dati) {
             ASSERT_TRUE(QFile::copy(dati + QStringLiteral("/older/ARTICOLI.DBF"), dati + QStringLiteral("/nuovo.tmp")));
             ASSERT_EQ(::rename(QFile::encodeName(dati + QStringLiteral("/nuovo.tmp")).constData(),
                                QFile::encodeName(dati + QStringLiteral("/ARTICOLI.DBF")).constData()),
                       0);
         },
         kOlder, kOld.arg(kChangedRow + 1), kRows},
    };
}

// What the child does once the file has changed, after getting ready before it.
enum class Kind { Read, Write, WriteAfterRead };
struct Op {
    const char *name;
    Kind kind;
};
const Op kOps[] = {
    {"bookmark", Kind::Read},   // a row placed by its bookmark, as a grid reads its rows
    {"scan", Kind::Read},       // every row, first to last
    {"key", Kind::Read},        // a key search
    {"walk", Kind::Read},       // a walk begun before, carried on after
    {"save", Kind::Write},      // a save that had written the table before
    {"edit", Kind::Write},      // an edit begun before, posted in a save after
    {"append", Kind::Write},    // a row appended in a save after
    {"read, then append", Kind::WriteAfterRead}, // the file read again, then a row appended
};

struct Outcome {
    int exitCode = -1;
    bool crashed = false;
    QStringList lines;
    QString line(const char *head) const
    {
        for (const QString &l : lines)
            if (l.startsWith(QLatin1String(head)))
                return l.mid(int(std::strlen(head)));
        return {};
    }
};

// How the child's reads look at the file: at every read, or once per turn of the owner's with a
// key pressed after the change, or once per turn with nothing delivered in between.
enum class Turns { EveryRead, KeyAfter, SameTurn };

Outcome runChild(const QString &dati, const char *op, Turns turns, const std::function<void()> &change)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEST_CAMBIATO_DATI"), dati);
    env.insert(QStringLiteral("ZEST_CAMBIATO_OP"), QString::fromLatin1(op));
    if (turns != Turns::EveryRead)
        env.insert(QStringLiteral("ZEST_CAMBIATO_TURNI"),
                   turns == Turns::KeyAfter ? QStringLiteral("tasto") : QStringLiteral("stesso"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=ChangedBehindChild.Run")});
    QByteArray out;
    while (!out.contains("READY\n") && child.waitForReadyRead(120000))
        out += child.readAllStandardOutput();
    Outcome o;
    if (!out.contains("READY\n")) {
        ADD_FAILURE() << "the child did not get ready: " << out.toStdString();
        child.kill();
        child.waitForFinished();
        return o;
    }
    change();
    child.write("GO\n");
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(120000));
    out += child.readAllStandardOutput();
    o.crashed = child.exitStatus() != QProcess::NormalExit;
    o.exitCode = child.exitCode();
    o.lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    return o;
}

} // namespace cambiato

using namespace cambiato;

TEST(ChangedBehind, ReadsGoOnOverTheNewFileAndWritesFromBeforeAreRefused)
{
    QTemporaryDir archive;
    const QString source = archive.path() + QStringLiteral("/source");
    QDir().mkpath(source + QStringLiteral("/older"));
    QDir().mkpath(source + QStringLiteral("/newer"));
    makeTable(source + QStringLiteral("/ARTICOLI.DBF"), kRows, kNow);
    makeTable(source + QStringLiteral("/older/ARTICOLI.DBF"), kOlder, kOld);
    makeTable(source + QStringLiteral("/newer/ARTICOLI.DBF"), kNewer, kNew);

    // Counted turns: a key pressed after the change finds it as every read does; with nothing
    // delivered since the last look a read may go on over what it saw, but a write still looks,
    // and a walk that meets a row no file holds (a file cut short) looks again: it never reads
    // the blank rows of the pages past the cut.
    const std::pair<Turns, const char *> modes[] = {
        {Turns::EveryRead, "every read looks"},
        {Turns::KeyAfter, "once per turn, a key after the change"},
        {Turns::SameTurn, "once per turn, the same turn"},
    };
    for (const auto &[turns, mode] : modes) {
        for (const Change &c : changes()) {
            for (const Op &op : kOps) {
                if (turns == Turns::SameTurn && op.kind != Kind::Write &&
                    !(c.cut && std::strcmp(op.name, "walk") == 0))
                    continue;
                SCOPED_TRACE(::testing::Message() << mode << ", " << c.name << ", " << op.name);
                QTemporaryDir dir;
                copiaCartella(source, dir.path());
                QByteArray written;
                const Outcome o = runChild(dir.path(), op.name, turns, [&] {
                    c.apply(dir.path());
                    written = readAll(dir.path() + QStringLiteral("/ARTICOLI.DBF"));
                });
                ASSERT_FALSE(o.crashed) << "the child ended by a signal: " << o.lines.join(QLatin1Char('\n')).toStdString();
                ASSERT_EQ(o.exitCode, 0) << o.lines.join(QLatin1Char('\n')).toStdString();
                const QString changed = QStringLiteral("ARTICOLI.DBF è stato cambiato da un altro programma: ");
                const QString writing =
                    QStringLiteral("ARTICOLI.DBF è ancora in scrittura da parte di un altro programma: ");
                // A file still being written is told as such, but to a save that had written the
                // table before, for which it changed.
                const auto told = [&](const QString &line) {
                    return line.startsWith(changed) || (c.stillWritten && line.startsWith(writing));
                };
                int rowsAfter = c.rows;
                if (op.kind == Kind::Write || (op.kind == Kind::WriteAfterRead && c.stillWritten)) {
                    EXPECT_TRUE(told(o.line("ERROR "))) << o.line("ERROR ").toStdString();
                    // Nothing the child held before reached the file, nor anything into a file
                    // still being written.
                    EXPECT_TRUE(readAll(dir.path() + QStringLiteral("/ARTICOLI.DBF")) == written);
                } else if (op.kind == Kind::WriteAfterRead) {
                    // Read again as it is now, the table takes the row after the file's rows.
                    EXPECT_EQ(o.line("ERROR "), QString()) << o.line("ERROR ").toStdString();
                    EXPECT_TRUE(told(o.line("NOTICE "))) << o.lines.join(QLatin1Char('\n')).toStdString();
                    const QByteArray now = readAll(dir.path() + QStringLiteral("/ARTICOLI.DBF"));
                    EXPECT_TRUE(now.mid(8, written.size() - 9) == written.mid(8, written.size() - 9))
                        << "the file's rows were written over";
                    rowsAfter = c.rows + 1;
                } else {
                    EXPECT_EQ(o.line("ERROR "), QString()) << o.line("ERROR ").toStdString();
                    EXPECT_TRUE(told(o.line("NOTICE "))) << o.lines.join(QLatin1Char('\n')).toStdString();
                    if (std::strcmp(op.name, "walk") == 0) {
                        // Over the rows it began on, to the end of the cut.
                        if (c.walked >= 0) {
                            EXPECT_EQ(o.line("WALKED "), QString::number(c.walked));
                        }
                    } else {
                        EXPECT_EQ(o.line("READ "), QStringLiteral("%1 rows, row %2: %3")
                                                       .arg(c.rows)
                                                       .arg(kChangedRow + 1)
                                                       .arg(c.description));
                    }
                }
                // Afterwards the child reads the file as it is now.
                EXPECT_EQ(o.line("AFTER "),
                          QStringLiteral("%1 rows, row %2: %3").arg(rowsAfter).arg(kChangedRow + 1).arg(c.description));
            }
        }
    }
}

namespace {
QStringList g_notices;
} // namespace

// A change of owner, permissions, links or extended attributes moves the file's change time as a
// write does, and a touch moves its time of last write too, but they leave the rows as they were:
// an edit begun before is posted in the same turn, a read goes on without a word, on a table of
// more than one block (its first block mapped from the file).
TEST(ChangedBehind, PermissionsLinksAttributesAndTouchesAloneAreNoChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ARTICOLI.DBF"));
    makeTable(path, kRows, kNow);
    const QByteArray file = QFile::encodeName(path);
    Database::setChangedBehindNotice([](const QString &m) { g_notices << m; });
    g_notices.clear();
    struct Case {
        const char *name;
        std::function<bool()> apply; // false when the file system cannot make it
    };
    const Case cases[] = {
        {"permissions", [&] { return ::chmod(file.constData(), 0600) == 0; }},
        {"permissions back", [&] { return ::chmod(file.constData(), 0644) == 0; }},
        {"a second name", [&] { return ::link(file.constData(), (file + ".bis").constData()) == 0; }},
        {"the second name gone", [&] { return ::unlink((file + ".bis").constData()) == 0; }},
        {"an extended attribute",
         [&] { return ::setxattr(file.constData(), "user.zest.prova", "1", 1, 0) == 0 || errno == ENOTSUP; }},
        {"the owner's group, the same", [&] { return ::chown(file.constData(), ::getuid(), ::getgid()) == 0; }},
        {"a touch", [&] {
             const timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
             return ::utimensat(AT_FDCWD, file.constData(), now, 0) == 0;
         }},
        {"a touch setting the time a day back", [&] {
             struct stat st {};
             const timespec back[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 86400, 0}};
             return ::stat(file.constData(), &st) == 0 && ::utimensat(AT_FDCWD, file.constData(), back, 0) == 0;
         }},
    };
    {
        Database db(dir.path());
        Table t(&db, QStringLiteral("ARTICOLI"));
        t.open();
        int n = 0;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            ++n;
            const int row = n % 2 ? kChangedRow + n : kRows - n; // a mapped block and the other
            t.gotoBookmark(row);
            t.edit();
            t["DESCRIZION"].setString(QStringLiteral("MODIFICA %1").arg(n));
            struct stat before {};
            ASSERT_EQ(::stat(file.constData(), &before), 0);
            ASSERT_TRUE(c.apply());
            {
                Transaction tx(db, QStringLiteral("prova"));
                EXPECT_NO_THROW(t.post());
                EXPECT_NO_THROW(tx.commit());
            }
            Table r(&db, QStringLiteral("ARTICOLI"));
            r.open();
            r.gotoBookmark(row);
            EXPECT_EQ(r["DESCRIZION"].asString(), QStringLiteral("MODIFICA %1").arg(n));
            EXPECT_EQ(r.recordCount(), kRows);
        }
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(g_notices.isEmpty()) << g_notices.join(QLatin1Char('\n')).toStdString();
    Database::setChangedBehindNotice(nullptr);
    const QByteArray bytes = readAll(path);
    for (int n = 1; n <= int(std::size(cases)); ++n)
        EXPECT_TRUE(bytes.contains(QStringLiteral("MODIFICA %1 ").arg(n).toLatin1())) << n;
}

// The child: the table opened and read, a save or an edit begun where the operation needs it;
// then, once the test has changed the file, the operation and a read of what the table holds.
TEST(ChangedBehindChild, Run)
{
    const QString dati = qEnvironmentVariable("ZEST_CAMBIATO_DATI");
    const std::string op = qEnvironmentVariable("ZEST_CAMBIATO_OP").toStdString();
    if (dati.isEmpty())
        GTEST_SKIP() << "run by ChangedBehind";
    Database::setChangedBehindNotice([](const QString &m) { std::printf("NOTICE %s\n", qPrintable(m)); });
    const QString turni = qEnvironmentVariable("ZEST_CAMBIATO_TURNI");
    if (!turni.isEmpty())
        Database::lookOncePerTurn();
    Database db(dati);
    db.addTag(QStringLiteral("ARTICOLI"), {QStringLiteral("CODICE"), QStringLiteral("CODICE"), false});
    Table t(&db, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    t.open();
    const auto state = [&] {
        Table r(&db, QStringLiteral("ARTICOLI"));
        r.open();
        r.gotoBookmark(kChangedRow);
        return QStringLiteral("%1 rows, row %2: %3")
            .arg(r.recordCount())
            .arg(kChangedRow + 1)
            .arg(r["DESCRIZION"].asString());
    };
    std::unique_ptr<Transaction> tx;
    int walked = 0;
    if (op == "save") {
        tx = std::make_unique<Transaction>(db, QStringLiteral("prova"));
        t.gotoBookmark(20000 % kRows);
        t.edit();
        t["DESCRIZION"].setString(QStringLiteral("DAL PROGRAMMA"));
        t.post();
    } else if (op == "edit") {
        t.gotoBookmark(kChangedRow);
        t.edit();
    } else if (op == "walk") {
        t.setIndexName({});
        for (t.first(); walked < 10; t.next())
            ++walked;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    if (turni == QLatin1String("tasto")) {
        QKeyEvent tasto(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &tasto);
    }

    try {
        if (op == "bookmark") {
            t.gotoBookmark(kChangedRow);
            std::printf("READ %d rows, row %d: %s\n", t.recordCount(), kChangedRow + 1,
                        qPrintable(t["DESCRIZION"].asString()));
        } else if (op == "scan") {
            int n = 0;
            QString at;
            t.setIndexName({});
            const Field descrizion = t["DESCRIZION"];
            int diversa = -1;
            for (t.first(); !t.eof(); t.next(), ++n) {
                // Read straight from the row, as a scan does, and through its Field: the same.
                const QString dallaRiga = t.row().text(descrizion);
                if (dallaRiga != descrizion.asString() && diversa < 0)
                    diversa = n;
                if (n == kChangedRow)
                    at = dallaRiga;
            }
            if (diversa >= 0)
                at = QStringLiteral("row %1 read differently from the row and its column").arg(diversa + 1);
            std::printf("READ %d rows, row %d: %s\n", n, kChangedRow + 1, qPrintable(at));
        } else if (op == "key") {
            const bool found = t.findKey(code(kChangedRow + 1));
            std::printf("READ %d rows, row %d: %s\n", t.recordCount(), kChangedRow + 1,
                        found ? qPrintable(t["DESCRIZION"].asString()) : "(none)");
        } else if (op == "walk") {
            while (!t.eof()) {
                t.next();
                ++walked;
            }
            std::printf("WALKED %d\n", walked);
        } else if (op == "save") {
            tx->commit();
        } else if (op == "edit") {
            Transaction save(db, QStringLiteral("prova"));
            t["DESCRIZION"].setString(QStringLiteral("DAL PROGRAMMA"));
            t.post();
            save.commit();
        } else if (op == "append" || op == "read, then append") {
            if (op != "append") {
                t.first();
                t.last();
            }
            Transaction save(db, QStringLiteral("prova"));
            t.append();
            t["NUMREG"].setInteger(99999);
            t["CODICE"].setString(QStringLiteral("NUOVO"));
            t.post();
            save.commit();
        }
        std::printf("DONE\n");
    } catch (const DbError &e) {
        std::printf("ERROR %s\n", qPrintable(e.message()));
    }
    tx.reset();
    if (t.state() != Table::State::Browse)
        t.cancel();
    const QString after = state();
    QCoreApplication::processEvents(); // the notice, and the cursors shown again
    std::printf("AFTER %s\n", qPrintable(after));
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}

// A save refused because another program changed the table says what to do, and doing it works:
// "ripetere l'operazione" when the row being edited is still as the edit found it (the repeat goes
// through and keeps the other program's change), "annullare la modifica e ripeterla" when that row
// itself changed (every repeat says so, and the other program's row stays).
TEST(ChangedBehind, ARefusedSaveSaysWhatARepeatWillDo)
{
    struct Case {
        const char *name;
        int changedRow; // written by the other program
        bool repeatGoes;
    } cases[] = {
        {"another row changed", kRows - 2, true},
        {"the row being edited changed", kChangedRow, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        makeTable(dir.path() + QStringLiteral("/ARTICOLI.DBF"), kRows, kNow);
        Database db(dir.path());
        Table t(&db, QStringLiteral("ARTICOLI"));
        t.open();
        t.gotoBookmark(kChangedRow);
        t.edit();
        t["DESCRIZION"].setString(QStringLiteral("DALLA SCHEDA"));
        {
            int headerLength = 0;
            const int fd = openInPlace(dir.path(), headerLength);
            const QByteArray row = rowBytes(c.changedRow + 1, QStringLiteral("ALTRO PROGRAMMA %1"));
            ASSERT_EQ(::pwrite(fd, row.constData(), size_t(row.size()), off_t(headerLength) + off_t(c.changedRow) * 62),
                      row.size());
            ::close(fd);
        }
        const QString first = c.repeatGoes ? QStringLiteral("ripetere l'operazione.")
                                           : QStringLiteral("annullare la modifica e ripeterla.");
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            try {
                Transaction tx(db, QStringLiteral("scheda articolo"));
                t.post();
                tx.commit();
                EXPECT_TRUE(c.repeatGoes && attempt == 2) << "saved at once";
            } catch (const DbError &e) {
                EXPECT_FALSE(c.repeatGoes && attempt == 2) << e.message().toStdString();
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("ARTICOLI.DBF è stato cambiato da un altro "
                                                                  "programma: ")) &&
                            e.message().endsWith(first))
                    << e.message().toStdString();
            }
        }
        if (t.state() != Table::State::Browse)
            t.cancel();
        Table r(&db, QStringLiteral("ARTICOLI"));
        r.open();
        r.gotoBookmark(c.changedRow);
        EXPECT_EQ(r["DESCRIZION"].asString(), QStringLiteral("ALTRO PROGRAMMA %1").arg(c.changedRow + 1));
        r.gotoBookmark(kChangedRow);
        EXPECT_EQ(r["DESCRIZION"].asString(), c.repeatGoes ? QStringLiteral("DALLA SCHEDA")
                                                           : QStringLiteral("ALTRO PROGRAMMA %1").arg(kChangedRow + 1));
    }
}
