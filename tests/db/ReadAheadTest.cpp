// A table read ahead on a thread of its own, then opened: the cursor finds the file as it is when
// it opens, whatever another program wrote after the reading (a row added, a cell written in place,
// a new file under its name), without the owner being told of a change he never saw; a file that
// cannot be read is told as an opening tells it; closing the database with a reading under way.
#include "db/ReadAhead.h"
#include "db/Table.h"

#include "AltroProgramma.h"
#include "Columns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace db;

namespace {

QStringList g_avvisi;

void creaProva(const QString &cartella, const QString &nome, int righe, const QString &codice)
{
    DbfFile::create(cartella + QLatin1Char('/') + nome + QStringLiteral(".DBF"),
                    {col("NUMREG", FieldType::Numeric, 8), col("CODICE", FieldType::Character, 13)});
    Database db(cartella);
    Transaction tx(db);
    Table t(&db, nome);
    t.open();
    for (int i = 1; i <= righe; ++i) {
        t.append();
        t["NUMREG"].setInteger(righe + 1 - i); // the tag's order is not the file's
        t["CODICE"].setString(codice.arg(righe + 1 - i));
        t.post();
    }
    tx.commit();
}

// The code under NUMREG `numReg` as a cursor on the tag finds it, and the rows it counts.
std::pair<QString, int> cerca(Database &db, int numReg)
{
    Table t(&db, QStringLiteral("PROVA"), QStringLiteral("NUMREG"));
    t.open();
    int righe = 0;
    for (t.first(); !t.eof(); t.next())
        ++righe;
    return {t.findKey(numReg) ? t["CODICE"].asString() : QStringLiteral("(nessuna)"), righe};
}

} // namespace

TEST(ReadAhead, ACursorOpenedAfterFindsTheFileAsItIsNow)
{
    const struct {
        const char *caso;
        std::function<void(const QString &cartella)> altroProgramma;
        int numReg;
        const char *codice;
        int righe;
    } casi[] = {
        {"nothing written since", [](const QString &) {}, 150, "A150", 300},
        {"a row added", [](const QString &c) {
             altro::aggiungiRiga(c + QStringLiteral("/PROVA.DBF"), 0, {QStringLiteral("NUMREG=999"),
                                                                       QStringLiteral("CODICE=AGGIUNTA")});
         }, 999, "AGGIUNTA", 301},
        {"a cell written in place", [](const QString &c) {
             altro::Scrittura s;
             s.inPosto = {{150, {{QStringLiteral("CODICE"), QStringLiteral("'CAMBIATA'")}}}};
             altro::scrivi(c + QStringLiteral("/PROVA.DBF"), s);
         }, 150, "CAMBIATA", 300},
        {"a new file under its name", [](const QString &c) {
             QDir(c).mkdir(QStringLiteral("nuova"));
             creaProva(c + QStringLiteral("/nuova"), QStringLiteral("PROVA"), 20, QStringLiteral("N%1"));
             ASSERT_EQ(std::rename(QFile::encodeName(c + QStringLiteral("/nuova/PROVA.DBF")).constData(),
                                   QFile::encodeName(c + QStringLiteral("/PROVA.DBF")).constData()),
                       0);
         }, 15, "N15", 20},
    };
    Database::setChangedBehindNotice([](const QString &m) { g_avvisi << m; });
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        creaProva(dir.path(), QStringLiteral("PROVA"), 300, QStringLiteral("A%1"));
        Database db(dir.path());
        db.addTag(QStringLiteral("PROVA"), {QStringLiteral("NUMREG"), QStringLiteral("NUMREG"), false});
        db.close(); // the tag stays known, the rows are no longer in memory
        db.open();
        g_avvisi.clear();
        readAhead(db, QStringLiteral("PROVA"), {QStringLiteral("NUMREG")});
        readAheadsDone(db);
        c.altroProgramma(dir.path());
        const auto [codice, righe] = cerca(db, c.numReg);
        QCoreApplication::processEvents(); // where a notice of a change is given
        EXPECT_EQ(codice, QLatin1String(c.codice));
        EXPECT_EQ(righe, c.righe);
        // Nothing the owner saw has changed: the table is simply read as it is.
        EXPECT_TRUE(g_avvisi.isEmpty()) << g_avvisi.join(QLatin1Char('\n')).toStdString();
    }
    Database::setChangedBehindNotice(nullptr);
}

TEST(ReadAhead, AFileThatCannotBeReadIsToldAsAnOpeningTellsIt)
{
    QTemporaryDir dir;
    creaProva(dir.path(), QStringLiteral("PROVA"), 10, QStringLiteral("A%1"));
    {
        QFile f(dir.filePath(QStringLiteral("PROVA.DBF")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(40, '\xff')); // a header no table has
    }
    QString attesa;
    try {
        Database altro(dir.path());
        Table t(&altro, QStringLiteral("PROVA"));
        t.open();
    } catch (const DbError &e) {
        attesa = e.message();
    }
    ASSERT_FALSE(attesa.isEmpty());
    Database db(dir.path());
    db.open();
    readAhead(db, QStringLiteral("PROVA"), {QStringLiteral("NUMREG")});
    readAheadsDone(db);
    Table t(&db, QStringLiteral("PROVA"));
    try {
        t.open();
        ADD_FAILURE() << "opened";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), attesa);
    }
}

TEST(ReadAhead, ClosingWithAReadingUnderWayDropsIt)
{
    QTemporaryDir dir;
    creaProva(dir.path(), QStringLiteral("PROVA"), 300, QStringLiteral("A%1"));
    Database db(dir.path());
    db.addTag(QStringLiteral("PROVA"), {QStringLiteral("NUMREG"), QStringLiteral("NUMREG"), false});
    db.close();
    db.open();
    readAhead(db, QStringLiteral("PROVA"), {QStringLiteral("NUMREG")});
    db.close();
    // Replaced while closed (a restore): the new file is the one read.
    QDir(dir.path()).mkdir(QStringLiteral("nuova"));
    creaProva(dir.path() + QStringLiteral("/nuova"), QStringLiteral("PROVA"), 20, QStringLiteral("N%1"));
    ASSERT_EQ(std::rename(QFile::encodeName(dir.path() + QStringLiteral("/nuova/PROVA.DBF")).constData(),
                          QFile::encodeName(dir.path() + QStringLiteral("/PROVA.DBF")).constData()),
              0);
    db.open();
    const auto [codice, righe] = cerca(db, 15);
    EXPECT_EQ(codice, QStringLiteral("N15"));
    EXPECT_EQ(righe, 20);
}
