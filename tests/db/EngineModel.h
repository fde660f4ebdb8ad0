#pragma once

// A randomized differential test of the table engine: random sequences of saves over two tables,
// one of several blocks of rows (its first blocks mapped from the file each time it is opened)
// and one small with memo notes, each save committed, rolled back, failing at a random write step
// or ended there with its process; tables opened again; changes another program makes while the
// tables are open (a row written in place with the file's size and time of last write kept, an
// edit begun before it; a newer copy written over the big table piece by piece, read and saved
// into while half written, then finished or left cut off); every read checked against a model
// kept in memory, and the files against python3-dbfread after each sequence. A sequence is made
// from its seed alone, so a failure is repeated by running its seed again.
//
// Used by the test program (a fixed seed) and by the fuzz stage (seeds for as long as it runs):
// no test framework here, a failure is a text.

#include "../common/Columns.h"
#include "db/Journal.h"
#include "db/Table.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace enginemodel {

using namespace db;

struct Row {
    bool deleted = false;
    int num = 0;
    QString code;
    qint64 cents = 0;
    QDate day; // null: blank
    bool flag = false;
    QString note; // the table with memo notes only
};

struct Model {
    QString name;
    bool memo = false;
    std::vector<Row> rows;
    int live() const
    {
        return int(std::count_if(rows.begin(), rows.end(), [](const Row &r) { return !r.deleted; }));
    }
};

// One change of a save, drawn before the save runs: a killed child runs the very same ones.
struct Change {
    enum Kind { Append, Update, Delete, Empty } kind = Append;
    int table = 0; // 0 the big one, 1 the small one
    uint32_t recno = 0;
    std::vector<Row> rows; // Append: the new rows; Update: the row's new values
};

class Failure : public std::runtime_error {
  public:
    explicit Failure(const QString &what) : std::runtime_error(what.toStdString()) {}
};

inline void fail(const QString &what)
{
    throw Failure(what);
}

inline std::vector<FieldDef> columns(bool memo)
{
    std::vector<FieldDef> c = {col("NUM", FieldType::Numeric, 9), col("CODE", FieldType::Character, 10),
                               col("AMOUNT", FieldType::Numeric, 12, 2)};
    if (memo) {
        c.push_back(col("NOTE", FieldType::Memo));
    } else {
        c.push_back(col("DAY", FieldType::Date));
        c.push_back(col("FLAG", FieldType::Logical));
    }
    return c;
}

class Run {
  public:
    Run(uint64_t seed, const QString &folder) : m_seed(seed), m_rng(seed), m_folder(folder)
    {
        m_tables[0].name = QStringLiteral("GRANDE");
        m_tables[1].name = QStringLiteral("PICCOLA");
        m_tables[1].memo = true;
    }

    // The whole sequence: `ops` operations after the tables are laid out. Throws Failure.
    void sequence(int ops)
    {
        layOut();
        for (int i = 1; i <= ops; ++i) {
            m_step = i;
            const unsigned pick = unsigned(m_rng() % 100);
            if (pick < 20) {
                note(QStringLiteral("reopen"));
                reopen();
            } else if (pick < 27) {
                rowInPlaceKeepingTime();
            } else if (pick < 32) {
                copyOverBigTable();
            } else {
                save();
            }
            checkReads(false);
            checkNoLeftovers();
        }
        reopen();
        checkReads(true);
        checkFiles();
    }

    const QString &log() const { return m_log; }

  private:
    uint64_t m_seed;
    std::mt19937_64 m_rng;
    QString m_folder;
    Model m_tables[2];
    std::unique_ptr<Database> m_db;
    int m_step = 0;
    QString m_log;

    void note(const QString &what) { m_log += QStringLiteral("op %1: %2\n").arg(m_step).arg(what); }
    QString where() const { return QStringLiteral("seed %1, op %2: ").arg(m_seed).arg(m_step); }

    Database &db()
    {
        if (!m_db) {
            m_db = std::make_unique<Database>(m_folder);
            for (const Model &m : m_tables)
                m_db->addTag(m.name, {QStringLiteral("CODE"), QStringLiteral("CODE"), false});
        }
        return *m_db;
    }
    void reopen() { m_db.reset(); }

    int draw(int from, int to) { return from + int(m_rng() % uint64_t(to - from + 1)); }

    Row randomRow(bool memo)
    {
        Row r;
        r.num = draw(0, 999999999);
        r.code = QStringLiteral("K%1").arg(draw(0, 299)); // many rows share a key
        r.cents = draw(-999999, 99999999);
        if (memo) {
            static const QString letters = QStringLiteral("abcdefghij KLMNOP àèéìòù€\r\n");
            const int n = draw(0, 3) == 0 ? 0 : draw(1, 1400); // notes over several memo blocks
            for (int i = 0; i < n; ++i)
                r.note += letters[draw(0, int(letters.size()) - 1)];
        } else {
            if (draw(0, 4) != 0)
                r.day = QDate(2015, 1, 1).addDays(draw(0, 3650));
            r.flag = draw(0, 1) == 1;
        }
        return r;
    }

    void layOut()
    {
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        for (Model &m : m_tables)
            DbfFile::create(m_folder + QLatin1Char('/') + m.name + QStringLiteral(".DBF"), columns(m.memo));
        for (Model &m : m_tables) {
            const int n = m.memo ? draw(20, 400) : draw(16384 + 50, 36000);
            std::vector<Row> rows;
            for (int i = 0; i < n; ++i)
                rows.push_back(randomRow(m.memo));
            Transaction tx(db());
            Table t(&db(), m.name);
            t.open();
            for (const Row &r : rows)
                append(t, r, m.memo);
            tx.commit();
            m.rows = rows;
        }
        reopen(); // read again from the files: the big table's first blocks mapped
        note(QStringLiteral("laid out %1 and %2 rows").arg(m_tables[0].rows.size()).arg(m_tables[1].rows.size()));
    }

    static void set(Table &t, const Row &r, bool memo)
    {
        t["NUM"].setInteger(r.num);
        t["CODE"].setString(r.code);
        t["AMOUNT"].setFloat(double(r.cents) / 100.0);
        if (memo) {
            t["NOTE"].setString(r.note);
        } else {
            t["DAY"].setDate(r.day);
            t["FLAG"].setBoolean(r.flag);
        }
    }
    static void append(Table &t, const Row &r, bool memo)
    {
        t.append();
        set(t, r, memo);
        t.post();
    }

    // The changes of one save, drawn on a copy of the model as it goes.
    std::vector<Change> drawChanges(Model after[2])
    {
        std::vector<Change> out;
        const int n = draw(1, 6);
        for (int i = 0; i < n; ++i) {
            Change c;
            c.table = draw(0, 3) == 0 ? 1 : 0;
            Model &m = after[c.table];
            std::vector<uint32_t> live;
            for (uint32_t r = 0; r < m.rows.size(); ++r)
                if (!m.rows[r].deleted)
                    live.push_back(r);
            const int kind = draw(0, 99);
            if (kind < 8) {
                c.kind = Change::Empty;
                m.rows.clear();
            } else if (kind < 40 || live.empty()) {
                c.kind = Change::Append;
                // Now and then enough rows to fill a block.
                const int count = draw(0, 9) == 0 && !m.memo ? draw(1, 20000) : draw(1, 30);
                for (int k = 0; k < count; ++k)
                    c.rows.push_back(randomRow(m.memo));
                m.rows.insert(m.rows.end(), c.rows.begin(), c.rows.end());
            } else if (kind < 80) {
                c.kind = Change::Update;
                c.recno = live[size_t(draw(0, int(live.size()) - 1))];
                c.rows.push_back(randomRow(m.memo));
                m.rows[c.recno] = c.rows.front();
            } else {
                c.kind = Change::Delete;
                c.recno = live[size_t(draw(0, int(live.size()) - 1))];
                m.rows[c.recno].deleted = true;
            }
            out.push_back(std::move(c));
        }
        return out;
    }

    void runChanges(const std::vector<Change> &changes, bool commit)
    {
        Transaction tx(db(), QStringLiteral("prova casuale"));
        std::unique_ptr<Table> cursors[2];
        for (int i = 0; i < 2; ++i) {
            cursors[i] = std::make_unique<Table>(&db(), m_tables[i].name);
            cursors[i]->open();
        }
        for (const Change &c : changes) {
            Table &t = *cursors[c.table];
            const bool memo = m_tables[c.table].memo;
            switch (c.kind) {
            case Change::Empty:
                t.emptyTable();
                break;
            case Change::Append:
                for (const Row &r : c.rows)
                    append(t, r, memo);
                break;
            case Change::Update:
                t.gotoBookmark(c.recno);
                t.edit();
                set(t, c.rows.front(), memo);
                t.post();
                break;
            case Change::Delete:
                t.gotoBookmark(c.recno);
                t.deleteRecord();
                break;
            }
        }
        if (commit)
            tx.commit();
    }

    static QString describe(const std::vector<Change> &changes)
    {
        QStringList out;
        for (const Change &c : changes) {
            const char *t = c.table == 0 ? "G" : "P";
            switch (c.kind) {
            case Change::Empty:
                out << QStringLiteral("%1 empty").arg(QLatin1String(t));
                break;
            case Change::Append:
                out << QStringLiteral("%1 +%2").arg(QLatin1String(t)).arg(c.rows.size());
                break;
            case Change::Update:
                out << QStringLiteral("%1 edit %2").arg(QLatin1String(t)).arg(c.recno);
                break;
            case Change::Delete:
                out << QStringLiteral("%1 del %2").arg(QLatin1String(t)).arg(c.recno);
                break;
            }
        }
        return out.join(QStringLiteral(", "));
    }

    void save()
    {
        Model after[2] = {m_tables[0], m_tables[1]};
        const std::vector<Change> changes = drawChanges(after);
        const int how = draw(0, 99);
        const long k = draw(1, 40);
        if (how < 30) {
            note(QStringLiteral("save committed: ") + describe(changes));
            runChanges(changes, true);
            m_tables[0] = after[0];
            m_tables[1] = after[1];
        } else if (how < 45) {
            note(QStringLiteral("save rolled back: ") + describe(changes));
            runChanges(changes, false);
        } else if (how < 70) {
            note(QStringLiteral("save failing at write step %1: ").arg(k) + describe(changes));
            bool failed = false;
            faults::arm(k, faults::Mode::Throw);
            try {
                runChanges(changes, true);
            } catch (const DbError &) {
                failed = true;
            }
            faults::disarm();
            if (!failed) {
                m_tables[0] = after[0];
                m_tables[1] = after[1];
            }
            if (QFile::exists(QDir(m_folder).filePath(Journal::fileName())))
                fail(where() + QStringLiteral("a failed save left its journal"));
        } else {
            note(QStringLiteral("save ended at write step %1: ").arg(k) + describe(changes));
            killedAt(changes, k, after);
        }
    }

    // The save in a copy of this process made by fork(), ended on the spot at write step k; then
    // the tables opened again as the next start would, both as before or both as after.
    void killedAt(const std::vector<Change> &changes, long k, Model after[2])
    {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                faults::arm(k, faults::Mode::Exit);
                runChanges(changes, true);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            fail(where() + QStringLiteral("the child did not end"));
        const int code = WEXITSTATUS(status);
        if (code != 0 && code != 77)
            fail(where() + QStringLiteral("the child ended with %1").arg(code));
        reopen();
        const QString before0 = mismatch(m_tables[0], false), before1 = mismatch(m_tables[1], false);
        const QString after0 = mismatch(after[0], false), after1 = mismatch(after[1], false);
        if (before0.isEmpty() && before1.isEmpty() && code == 77)
            return;
        if (after0.isEmpty() && after1.isEmpty()) {
            m_tables[0] = after[0];
            m_tables[1] = after[1];
            return;
        }
        fail(where() + QStringLiteral("ended at step %1 (exit %2), neither before nor after: before [%3 | %4] "
                                      "after [%5 | %6]")
                           .arg(k)
                           .arg(code)
                           .arg(before0, before1, after0, after1));
    }

    // ---- Another program's changes, made with the tables open.

    QString path(const Model &m) const
    {
        return m_folder + QLatin1Char('/') + m.name + QStringLiteral(".DBF");
    }

    // A row's bytes as a dBASE program writes them; the memo table keeps the row's memo cell.
    static QByteArray rawRow(const Row &r, bool memo, const QByteArray &memoCell)
    {
        QByteArray b(1, r.deleted ? '*' : ' ');
        b += QByteArray::number(r.num).rightJustified(9, ' ');
        b += r.code.toLatin1().leftJustified(10, ' ');
        b += QByteArray::number(double(r.cents) / 100.0, 'f', 2).rightJustified(12, ' ');
        if (memo)
            return b + memoCell;
        b += r.day.isNull() ? QByteArray(8, ' ') : r.day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        return b + (r.flag ? 'T' : 'F');
    }

    struct Layout {
        int headerLength = 0;
        int rowLength = 0;
    };
    Layout layout(const Model &m)
    {
        QFile f(path(m));
        if (!f.open(QIODevice::ReadOnly))
            fail(where() + QStringLiteral("cannot read %1").arg(m.name));
        const QByteArray h = f.read(12);
        return {uint8_t(h[8]) | uint8_t(h[9]) << 8, uint8_t(h[10]) | uint8_t(h[11]) << 8};
    }

    // A row written in place, the file's size and time of last write as they were (a file system
    // keeping whole seconds, a tool setting the time back), while an edit of that row is under
    // way in the engine: the engine reads the new row, and the edit begun before is not posted.
    void rowInPlaceKeepingTime()
    {
        const int which = draw(0, 2) == 0 ? 1 : 0;
        Model &m = m_tables[which];
        std::vector<uint32_t> live;
        for (uint32_t r = 0; r < m.rows.size(); ++r)
            if (!m.rows[r].deleted)
                live.push_back(r);
        if (live.empty())
            return;
        const uint32_t r = live[size_t(draw(0, int(live.size()) - 1))];
        Row now = randomRow(m.memo);
        now.note = m.rows[r].note; // the memo cell stays as it is
        const bool editing = draw(0, 1) == 1;
        note(QStringLiteral("outside: %1 row %2 written in place, size and time kept%3")
                 .arg(m.name)
                 .arg(r)
                 .arg(editing ? QStringLiteral(", an edit of it under way") : QString()));
        std::unique_ptr<Table> edit = std::make_unique<Table>(&db(), m.name);
        edit->open(); // the table read into the connection, which keeps it
        if (editing) {
            edit->gotoBookmark(r);
            edit->edit();
            set(*edit, randomRow(m.memo), m.memo);
        } else {
            edit.reset();
        }
        const Layout l = layout(m);
        const QByteArray file = QFile::encodeName(path(m));
        struct stat before {};
        const int fd = ::open(file.constData(), O_RDWR);
        QByteArray old(l.rowLength, '\0');
        const off_t at = off_t(l.headerLength) + off_t(r) * l.rowLength;
        if (fd < 0 || ::fstat(fd, &before) != 0 ||
            ::pread(fd, old.data(), size_t(old.size()), at) != old.size())
            fail(where() + QStringLiteral("cannot write %1 in place").arg(m.name));
        const QByteArray bytes = rawRow(now, m.memo, old.right(10));
        if (bytes.size() != l.rowLength ||
            ::pwrite(fd, bytes.constData(), size_t(bytes.size()), at) != bytes.size())
            fail(where() + QStringLiteral("cannot write a row of %1 bytes in place").arg(bytes.size()));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(fd, times);
        ::close(fd);
        m.rows[r] = now;
        if (edit) {
            bool refused = false;
            try {
                Transaction tx(db(), QStringLiteral("prova casuale"));
                edit->post();
                tx.commit();
            } catch (const DbError &) {
                refused = true;
            }
            if (!refused)
                fail(where() + QStringLiteral("an edit begun before a change of its row was posted"));
            edit->cancel();
        }
    }

    // A newer copy of the big table written over it as a file manager copies (cut to nothing, then
    // written in order), stopped halfway: the engine reads the rows written so far and refuses a
    // save into it, leaving the file as the copy left it. Then the copy is finished, or left cut
    // off long enough to be put right (its time of last write set an hour back to say so).
    void copyOverBigTable()
    {
        Model &m = m_tables[0];
        Model newer = m;
        for (int i = draw(0, 5); i > 0 && !newer.rows.empty(); --i)
            newer.rows[size_t(draw(0, int(newer.rows.size()) - 1))] = randomRow(false);
        for (int i = draw(0, 3000); i > 0; --i)
            newer.rows.push_back(randomRow(false));
        const Layout l = layout(m);
        QByteArray bytes;
        {
            QFile f(path(m));
            if (!f.open(QIODevice::ReadOnly))
                fail(where() + QStringLiteral("cannot read %1").arg(m.name));
            bytes = f.read(l.headerLength);
        }
        const uint32_t n = uint32_t(newer.rows.size());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char((n >> (8 * i)) & 0xFF);
        for (const Row &r : newer.rows)
            bytes += rawRow(r, false, {});
        bytes += '\x1A';
        // Somewhere past the header, never where the rows written agree with the header.
        qint64 half = l.headerLength + draw(1, int(bytes.size() - l.headerLength - 2));
        if ((half - l.headerLength) % l.rowLength == 0)
            ++half;
        const int complete = int((half - l.headerLength) / l.rowLength);
        const bool cutOff = draw(0, 2) == 0;
        note(QStringLiteral("outside: a copy of %1 rows written over %2, stopped after %3 rows%4")
                 .arg(n)
                 .arg(m.name)
                 .arg(complete)
                 .arg(cutOff ? QStringLiteral(" and left so") : QString()));
        std::unique_ptr<Table> held;
        if (draw(0, 1) == 1) { // a cursor holds the table while it is copied over, or only the connection
            held = std::make_unique<Table>(&db(), m.name, QStringLiteral("CODE"));
            held->open();
        } else {
            Table(&db(), m.name).open();
        }
        {
            QFile f(path(m));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.left(half)) != half)
                fail(where() + QStringLiteral("cannot copy over %1").arg(m.name));
        }
        // Read halfway: the rows written so far.
        Model halfway = newer;
        halfway.rows.resize(size_t(complete));
        if (const QString d = mismatch(halfway, false); !d.isEmpty())
            fail(where() + QStringLiteral("halfway: ") + d);
        // A save into it is refused, and writes nothing.
        bool refused = false;
        try {
            Change c;
            c.kind = Change::Append;
            c.rows.push_back(randomRow(false));
            runChanges({c}, true);
        } catch (const DbError &) {
            refused = true;
        }
        if (!refused)
            fail(where() + QStringLiteral("a save went into a table still being written"));
        QFile f(path(m));
        if (!f.open(QIODevice::ReadWrite) || f.readAll() != bytes.left(half))
            fail(where() + QStringLiteral("the half-written copy was written to"));
        if (cutOff) {
            // Left so for an hour: still never cut by the program; the owner has it mended
            // ("Verifica" opens the folder mending what it finds).
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
            f.close();
            held.reset();
            reopen();
            if (const QString d = mismatch(halfway, false); !d.isEmpty())
                fail(where() + QStringLiteral("left so: ") + d);
            QFile again(path(m));
            if (!again.open(QIODevice::ReadOnly) || again.readAll() != bytes.left(half))
                fail(where() + QStringLiteral("the copy left halfway was cut by the program"));
            reopen();
            db().close();
            db().open(true);
            m = halfway;
        } else {
            f.seek(half);
            if (f.write(bytes.mid(half)) != bytes.size() - half)
                fail(where() + QStringLiteral("cannot finish the copy"));
            m = newer;
        }
    }

    static QString rowText(const Row &r, bool memo)
    {
        QString s = QStringLiteral("%1|%2|%3").arg(r.num).arg(r.code).arg(QString::number(double(r.cents) / 100.0, 'f', 2));
        if (memo)
            return s + QLatin1Char('|') + QString::fromLatin1(r.note.toUtf8().toHex());
        return s + QStringLiteral("|%1|%2").arg(r.day.isNull() ? QStringLiteral("None") : r.day.toString(Qt::ISODate),
                                              r.flag ? QStringLiteral("True") : QStringLiteral("False"));
    }
    Row read(Table &t, bool memo)
    {
        Row r;
        r.num = t["NUM"].asInteger();
        r.code = t["CODE"].asString();
        r.cents = qRound64(t["AMOUNT"].asFloat() * 100);
        if (memo) {
            r.note = t["NOTE"].asString();
        } else {
            r.day = t["DAY"].asDate();
            r.flag = t["FLAG"].asBoolean();
        }
        return r;
    }

    // The first difference between the table as the engine reads it, row by row in record order,
    // and the model; empty when none. With `tagToo` the key order is walked as well.
    QString mismatch(const Model &m, bool tagToo)
    {
        Table t(&db(), m.name);
        t.setReadOnly(true);
        t.open();
        if (t.file().recordCount() != m.rows.size())
            return QStringLiteral("%1: %2 rows, model %3").arg(m.name).arg(t.file().recordCount()).arg(m.rows.size());
        uint32_t expected = 0;
        auto nextLive = [&] {
            while (expected < m.rows.size() && m.rows[expected].deleted)
                ++expected;
        };
        nextLive();
        for (t.first(); !t.eof(); t.next()) {
            if (expected >= m.rows.size())
                return QStringLiteral("%1: row %2 beyond the model's").arg(m.name).arg(t.bookmark());
            if (t.bookmark() != qint64(expected))
                return QStringLiteral("%1: row %2 where the model has %3").arg(m.name).arg(t.bookmark()).arg(expected);
            const QString got = rowText(read(t, m.memo), m.memo), want = rowText(m.rows[expected], m.memo);
            if (got != want)
                return QStringLiteral("%1 row %2: %3, model %4").arg(m.name).arg(expected).arg(got.left(80), want.left(80));
            ++expected;
            nextLive();
        }
        if (expected < m.rows.size())
            return QStringLiteral("%1: the walk stopped at row %2").arg(m.name).arg(expected);
        if (tagToo) {
            Table k(&db(), m.name, QStringLiteral("CODE"));
            k.setReadOnly(true);
            k.open();
            int n = 0;
            QByteArray lastKey;
            qint64 lastRow = -1;
            for (k.first(); !k.eof(); k.next(), ++n) {
                const QByteArray key = k["CODE"].asString().toLatin1();
                if (key < lastKey || (key == lastKey && k.bookmark() <= lastRow))
                    return QStringLiteral("%1: tag order broken at row %2").arg(m.name).arg(k.bookmark());
                lastKey = key;
                lastRow = k.bookmark();
            }
            if (n != m.live())
                return QStringLiteral("%1: the tag walks %2 rows, model %3").arg(m.name).arg(n).arg(m.live());
        }
        return {};
    }

    // Rows by bookmark, searches by key and the count, against the model; with `whole` every row
    // in both orders.
    void checkReads(bool whole)
    {
        for (const Model &m : m_tables) {
            if (whole) {
                if (const QString d = mismatch(m, true); !d.isEmpty())
                    fail(where() + d);
                continue;
            }
            Table t(&db(), m.name, QStringLiteral("CODE"));
            t.setReadOnly(true);
            t.open();
            if (t.recordCount() != m.live())
                fail(where() + QStringLiteral("%1 counts %2 rows, model %3").arg(m.name).arg(t.recordCount()).arg(m.live()));
            if (t.file().recordCount() != m.rows.size())
                fail(where() + QStringLiteral("%1 holds %2 rows, model %3").arg(m.name).arg(t.file().recordCount()).arg(m.rows.size()));
            for (int i = 0; i < 12 && !m.rows.empty(); ++i) {
                const uint32_t r = uint32_t(draw(0, int(m.rows.size()) - 1));
                if (m.rows[r].deleted) {
                    bool refused = false;
                    try {
                        t.gotoBookmark(r);
                    } catch (const DbError &) {
                        refused = true;
                    }
                    if (!refused)
                        fail(where() + QStringLiteral("%1: deleted row %2 reached").arg(m.name).arg(r));
                    continue;
                }
                t.gotoBookmark(r);
                const QString got = rowText(read(t, m.memo), m.memo), want = rowText(m.rows[r], m.memo);
                if (got != want)
                    fail(where() + QStringLiteral("%1 row %2: %3, model %4").arg(m.name).arg(r).arg(got.left(80), want.left(80)));
            }
            for (int i = 0; i < 8; ++i) {
                const QString code = QStringLiteral("K%1").arg(draw(0, 310));
                qint64 first = -1;
                for (uint32_t r = 0; r < m.rows.size() && first < 0; ++r)
                    if (!m.rows[r].deleted && m.rows[r].code == code)
                        first = r;
                const bool found = t.findKey(code);
                if (found != (first >= 0) || (found && t.bookmark() != first))
                    fail(where() + QStringLiteral("%1: key %2 found at %3, model %4")
                                       .arg(m.name, code)
                                       .arg(found ? t.bookmark() : -1)
                                       .arg(first));
            }
        }
    }

    void checkNoLeftovers()
    {
        const QStringList left = QDir(m_folder).entryList(
            {Journal::fileName(), QLatin1Char('*') + Journal::keptSuffix(), QLatin1Char('*') + Journal::tempSuffix()},
            QDir::Files | QDir::Hidden);
        if (!left.isEmpty() && m_db)
            fail(where() + QStringLiteral("left behind: ") + left.join(QLatin1Char(' ')));
    }

    // The files as python3-dbfread reads them, against the model.
    void checkFiles()
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"PY(
import sys, dbfread
d = sys.argv[1]
for name, memo in (('GRANDE', False), ('PICCOLA', True)):
    t = dbfread.DBF(d + '/' + name + '.DBF', encoding='cp1252', char_decode_errors='strict')
    print('table', name)
    for r in t:
        s = '%d|%s|%.2f' % (r['NUM'], r['CODE'], r['AMOUNT'])
        if memo:
            s += '|' + (r['NOTE'] or '').encode('utf-8').hex()
        else:
            s += '|%s|%s' % (r['DAY'].isoformat() if r['DAY'] else 'None', r['FLAG'])
        print(s)
    print('deleted', len(t.deleted))
)PY"),
                                                          m_folder});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            fail(where() + QStringLiteral("python3-dbfread: ") + QString::fromUtf8(p.readAllStandardError()));
        QString want;
        for (const Model &m : m_tables) {
            want += QStringLiteral("table %1\n").arg(m.name);
            for (const Row &r : m.rows)
                if (!r.deleted)
                    want += rowText(r, m.memo) + QLatin1Char('\n');
            want += QStringLiteral("deleted %1\n").arg(int(m.rows.size()) - m.live());
        }
        const QStringList got = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        const QStringList exp = want.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < std::max(got.size(), exp.size()); ++i) {
            const QString a = i < got.size() ? got[i] : QStringLiteral("(none)");
            const QString b = i < exp.size() ? exp[i] : QStringLiteral("(none)");
            if (a != b)
                fail(where() + QStringLiteral("python3-dbfread line %1: %2, model %3").arg(i + 1).arg(a.left(80), b.left(80)));
        }
    }
};

// One sequence of `seed` in a folder of its own; the failure with what led to it, empty when none.
inline QString runSeed(uint64_t seed, int ops)
{
    QTemporaryDir dir;
    Run run(seed, dir.path() + QStringLiteral("/DATI"));
    try {
        run.sequence(ops);
    } catch (const Failure &f) {
        return QString::fromStdString(f.what()) + QStringLiteral("\n") + run.log();
    } catch (const DbError &e) {
        return QStringLiteral("seed %1: unexpected error: %2\n").arg(seed).arg(e.message()) + run.log();
    }
    faults::disarm();
    return {};
}

} // namespace enginemodel
