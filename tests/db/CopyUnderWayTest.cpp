// A table copied over while the program holds it, as a file manager copies: the file cut to nothing,
// then written piece by piece by another program (python3 here). Until the file agrees with its
// header nothing is written to it, neither by a save nor by a start of the program that opens it,
// the owner is told, and reads show the rows copied so far; once the copy is whole the program
// reads it again and its next save goes after the copy's rows, however long the copy paused. A copy
// cut off and left so is put right only when the owner asks ("Verifica"). The tables hold more than
// one block of rows.
#include "db/Table.h"

#include "Columns.h"
#include "FileBytes.h"
#include "Peers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace db;

namespace copiaincorso {

constexpr int kVivo = 20000;  // rows of the table the program holds
constexpr int kCopia = 25000; // rows of the copy written over it
constexpr int kMezzo = 12345; // complete rows of the copy when it stops halfway
constexpr int kRiga = 1 + 8 + 13 + 40;

QStringList g_avvisi;

void makeTable(const QString &path, int rows, const QString &code, const QString &description)
{
    DbfFile::create(path, {col("NUMREG", FieldType::Numeric, 8), col("CODICE", FieldType::Character, 13),
                           col("DESCRIZION", FieldType::Character, 40)});
    auto f = DbfFile::open(path);
    std::vector<char> rec(size_t(f->recordLength()), ' ');
    for (int i = 1; i <= rows; ++i) {
        std::fill(rec.begin(), rec.end(), ' ');
        cell::setNumber(rec.data(), f->fields()[0], i, QStringLiteral("ARTICOLI"));
        cell::setText(rec.data(), f->fields()[1], code.arg(i, 7, 10, QLatin1Char('0')));
        cell::setText(rec.data(), f->fields()[2], description.arg(i));
        f->appendRecord(rec.data());
    }
}

// The other program: copies `from` over `to` in pieces of 64 KiB, the file cut first; stops once
// `half` bytes are written, says so and waits for a line, then writes the rest. With `cutOff` it
// ends there instead.
const char *const kCopier = R"PY(
import os, sys
src, dst, half, cut_off = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == '1'
data = open(src, 'rb').read()
fd = os.open(dst, os.O_WRONLY | os.O_TRUNC)
done = 0
stopped = False
while done < len(data):
    end = min(len(data), done + 65536)
    if not stopped and done < half <= end:
        end = half
    os.write(fd, data[done:end])
    done = end
    if done == half and not stopped:
        stopped = True
        print('HALF', flush=True)
        if cut_off:
            sys.exit(0)
        sys.stdin.readline()
os.close(fd)
print('DONE', flush=True)
)PY";

class Copier {
  public:
    Copier(const QString &from, const QString &to, qint64 half, bool cutOff)
    {
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"), QString::fromLatin1(kCopier), from, to, QString::number(half),
                   cutOff ? QStringLiteral("1") : QStringLiteral("0")});
    }
    ~Copier()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    bool waitFor(const QByteArray &word)
    {
        while (!m_out.contains(word + '\n')) {
            if (!m_p.waitForReadyRead(60000))
                return false;
            m_out += m_p.readAllStandardOutput();
        }
        return true;
    }
    void goOn() { m_p.write("\n"); }
    bool finish() { return m_p.waitForFinished(60000) && m_p.exitCode() == 0; }

  private:
    QProcess m_p;
    QByteArray m_out;
};

class CopyUnderWay : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString dati = dir.filePath(QStringLiteral("DATI"));
    QString live = dati + QStringLiteral("/ARTICOLI.DBF");
    QString source = dir.filePath(QStringLiteral("copia/ARTICOLI.DBF"));
    QByteArray copy; // the copy's bytes
    qint64 half = 0; // where the copier stops: inside the row after kMezzo complete ones

    void SetUp() override
    {
        QDir().mkpath(dati);
        QDir().mkpath(QFileInfo(source).absolutePath());
        makeTable(live, kVivo, QStringLiteral("V%1"), QStringLiteral("VIVO %1"));
        makeTable(source, kCopia, QStringLiteral("C%1"), QStringLiteral("COPIA %1"));
        copy = readAll(source);
        const int headerLength = uint8_t(copy[8]) | uint8_t(copy[9]) << 8;
        half = headerLength + qint64(kMezzo) * kRiga + 17;
        g_avvisi.clear();
        Database::setChangedBehindNotice([](const QString &m) { g_avvisi << m; });
    }
    void TearDown() override { Database::setChangedBehindNotice(nullptr); }

    static QString notices()
    {
        QCoreApplication::processEvents();
        return g_avvisi.join(QLatin1Char('\n'));
    }

    // A new article saved as the card saves it: appended in a save of its own.
    static void saveNewArticle(Database &db)
    {
        Transaction tx(db, QStringLiteral("scheda articolo"));
        Table n(&db, QStringLiteral("ARTICOLI"));
        n.open();
        n.append();
        n["NUMREG"].setInteger(99999);
        n["CODICE"].setString(QStringLiteral("NUOVO"));
        n["DESCRIZION"].setString(QStringLiteral("ARTICOLO NUOVO"));
        n.post();
        tx.commit();
    }

    // The rows as python3-dbfread reads the file: count, first and last description.
    QString dbfread() const
    {
        const peers::Result r = peers::python(QStringLiteral(R"(
import sys, dbfread
rows = list(dbfread.DBF(sys.argv[1], encoding='cp1252'))
ok = all(r['DESCRIZION'] == 'COPIA %d' % (i + 1) for i, r in enumerate(rows[:25000]))
print(len(rows), rows[0]['DESCRIZION'], rows[-1]['DESCRIZION'], ok)
)"),
                                              {live});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).trimmed();
    }
};

} // namespace copiaincorso

using namespace copiaincorso;

TEST_F(CopyUnderWay, NothingIsWrittenToAHalfCopiedTableAndTheCopyEndsWhole)
{
    Database db(dati);
    db.addTag(QStringLiteral("ARTICOLI"), {QStringLiteral("CODICE"), QStringLiteral("CODICE"), false});
    Table t(&db, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    t.open();
    ASSERT_EQ(t.recordCount(), kVivo);
    Table card(&db, QStringLiteral("ARTICOLI"));
    card.open();
    card.gotoBookmark(100);
    card.edit(); // an edit begun before the copy
    card["DESCRIZION"].setString(QStringLiteral("DALLA SCHEDA"));

    Copier copier(source, live, half, false);
    ASSERT_TRUE(copier.waitFor("HALF"));
    const QByteArray halfway = copy.left(half);
    ASSERT_EQ(readAll(live), halfway);

    // The program started now opens the folder: nothing of the file is put right.
    {
        Database start(dati);
        start.open();
        EXPECT_TRUE(start.repairedTables().isEmpty());
        Table r(&start, QStringLiteral("ARTICOLI"));
        r.open();
        EXPECT_EQ(r.recordCount(), kMezzo);
        EXPECT_THROW(saveNewArticle(start), DbError);
    }
    EXPECT_EQ(readAll(live), halfway);

    // Reads show the rows copied so far; the owner is told once.
    t.setIndexName({});
    t.first();
    EXPECT_EQ(t.recordCount(), kMezzo);
    t.gotoBookmark(500);
    EXPECT_EQ(t["DESCRIZION"].asString(), QStringLiteral("COPIA 501"));
    EXPECT_TRUE(notices().startsWith(
        QStringLiteral("ARTICOLI.DBF è ancora in scrittura da parte di un altro programma: ")))
        << notices().toStdString();

    // A new article, and the edit begun before: refused, nothing written.
    try {
        saveNewArticle(db);
        ADD_FAILURE() << "a save went into a table still being written";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(
            "ARTICOLI.DBF è ancora in scrittura da parte di un altro programma: nulla è stato scritto")))
            << e.message().toStdString();
    }
    {
        Transaction tx(db, QStringLiteral("scheda articolo"));
        EXPECT_THROW(card.post(), DbError);
    }
    card.cancel();
    EXPECT_EQ(readAll(live), halfway);

    copier.goOn();
    ASSERT_TRUE(copier.waitFor("DONE"));
    ASSERT_TRUE(copier.finish());
    ASSERT_EQ(readAll(live), copy); // the copy whole, as the other program wrote it

    // The whole copy is read again, and the next save goes after its rows.
    g_avvisi.clear();
    t.first();
    EXPECT_EQ(t.recordCount(), kCopia);
    EXPECT_TRUE(notices().contains(QStringLiteral("ARTICOLI.DBF è stato cambiato da un altro programma")))
        << notices().toStdString();
    EXPECT_NO_THROW(saveNewArticle(db));
    EXPECT_EQ(dbfread(), QStringLiteral("25001 COPIA 1 ARTICOLO NUOVO True"));
}

// A copy paused halfway for longer than any timer (a slow share, a stick): its time of last write
// an hour ago, or the program looking at it for more than ten seconds. The program never takes it
// for abandoned: every save is refused and the file stays byte for byte as the copy left it; the
// copy resumes and ends whole, every row its own. A copy cut off and never resumed is mended only
// when the owner asks ("Verifica" opens the folder mending what it finds), and saves go after it.
TEST_F(CopyUnderWay, APausedCopyIsNeverCutAndOnlyVerificaMendsOneLeftHalfway)
{
    struct Case {
        const char *name;
        qint64 lastWrite; // seconds from now
        int wait;         // seconds the program keeps looking at it
        bool resumes;     // the copy goes on; otherwise it is cut off and left so
    } cases[] = {
        {"written an hour ago, resumed", -3600, 0, true},
        {"looked at for longer than ten seconds, resumed", 0, 11, true},
        {"written an hour ago, cut off", -3600, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dati).removeRecursively();
        QDir().mkpath(dati);
        makeTable(live, kVivo, QStringLiteral("V%1"), QStringLiteral("VIVO %1"));
        g_avvisi.clear();
        Database db(dati);
        Table t(&db, QStringLiteral("ARTICOLI"));
        t.open();
        Copier copier(source, live, half, !c.resumes);
        ASSERT_TRUE(copier.waitFor("HALF"));
        if (!c.resumes)
            ASSERT_TRUE(copier.finish());
        const QByteArray halfway = copy.left(half);
        t.first();
        EXPECT_EQ(t.recordCount(), kMezzo);
        {
            QFile f(live);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(c.lastWrite),
                                      QFileDevice::FileModificationTime));
        }
        for (int s = 0; s <= c.wait; ++s) {
            if (s > 0)
                QThread::sleep(1);
            t.first(); // the file as it is now, looked at
            EXPECT_EQ(t.recordCount(), kMezzo);
            EXPECT_THROW(saveNewArticle(db), DbError);
        }
        // A start of the program does not put it right either.
        {
            Database start(dati);
            start.open();
            EXPECT_TRUE(start.repairedTables().isEmpty());
        }
        EXPECT_EQ(readAll(live), halfway);
        EXPECT_FALSE(notices().contains(QStringLiteral("rimasto scritto a metà"))) << notices().toStdString();
        EXPECT_TRUE(notices().contains(QStringLiteral("\"Verifica\" lo ripara"))) << notices().toStdString();
        if (c.resumes) {
            copier.goOn();
            ASSERT_TRUE(copier.waitFor("DONE"));
            ASSERT_TRUE(copier.finish());
            ASSERT_EQ(readAll(live), copy); // every row the copy's own
            t.first();
            EXPECT_EQ(t.recordCount(), kCopia);
            EXPECT_NO_THROW(saveNewArticle(db));
            EXPECT_EQ(dbfread(), QStringLiteral("25001 COPIA 1 ARTICOLO NUOVO True"));
            continue;
        }
        // Verifica: the folder opened again, mending what it finds.
        t.close();
        db.close();
        db.open(true);
        EXPECT_EQ(db.repairedTables(), QStringList{QStringLiteral("ARTICOLI")});
        EXPECT_EQ(readAll(dati + QStringLiteral("/ARTICOLI.CUT")), copy.mid(half - 17, 17));
        EXPECT_NO_THROW(saveNewArticle(db));
        const QByteArray now = readAll(live);
        EXPECT_EQ(now.left(half - 17).mid(32), copy.left(half - 17).mid(32)); // the copy's rows kept
        t.open();
        EXPECT_EQ(t.recordCount(), kMezzo + 1);
    }
}
