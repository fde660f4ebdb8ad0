// What a screen read (db::Reader), checked by the engine at the screen's saves with no call of the
// screen's: another program (a process of its own) writes rows of a table of more than one block
// (the first 16,384 rows mapped from the file) in place, appends, deletes, rewrites a memo, before
// the save or at the moment inside the save when its journal is on disk and its writes come next.
// A save that stores figures made of rows no longer as read, or that writes over such a row, is
// refused whole with the message and the files keep what the other program wrote; a change to rows
// the screen did not read lets it go through, and so does the save repeated after a refusal
// (the owner has been told; the screen shows the rows as they are then). Read back with dbfread.
#include "db/Journal.h"
#include "db/Reader.h"
#include "db/Table.h"

#include "AltroProgramma.h"
#include "Columns.h"
#include "FileBytes.h"
#include "Peers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace db;

namespace lettore {

constexpr int kRighe = 17000;
constexpr int kPrima = 100;   // a row read, in the first block
constexpr int kOltre = 16900; // a row read, past it
constexpr int kAltra = 5000;  // a row nobody read
constexpr int kConNota = 9000; // a row read with its memo

// RIGHE: the rows a screen reads; SALVATI: where its save stores what it made of them.
void creaTabelle(const QString &cartella)
{
    DbfFile::create(cartella + QStringLiteral("/RIGHE.DBF"),
                    {col("NUMREG", FieldType::Numeric, 8), col("QUANTITA", FieldType::Numeric, 15, 3),
                     col("NOTE", FieldType::Memo, 10)});
    DbfFile::create(cartella + QStringLiteral("/SALVATI.DBF"), {col("TOTALE", FieldType::Numeric, 15, 3)});
    Database scrittore(cartella);
    Transaction tx(scrittore);
    Table t(&scrittore, QStringLiteral("RIGHE"));
    t.open();
    for (int i = 0; i < kRighe; ++i) {
        t.append();
        t["NUMREG"].setInteger(i);
        t["QUANTITA"].setFloat(5);
        if (i == kConNota)
            t["NOTE"].setString(QStringLiteral("NOTA DELLA RIGA"));
        t.post();
    }
    tx.commit();
}

// A table's rows as dbfread reads them: "count: QUANTITA of rows 100, 16900" and the saved totals.
QString comeLetto(const QString &cartella)
{
    const peers::Result r = peers::python(QStringLiteral(R"(
import sys
from dbfread import DBF
righe = list(DBF(sys.argv[1] + '/RIGHE.DBF', encoding='cp1252'))
salvati = [float(x['TOTALE']) for x in DBF(sys.argv[1] + '/SALVATI.DBF', encoding='cp1252')]
print('%d righe, %g %g %g, salvati %s' % (len(righe), righe[100]['QUANTITA'], righe[16900]['QUANTITA'],
      righe[5000]['QUANTITA'], salvati))
)"),
                                          {cartella});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        static QTemporaryDir origine;
        static bool fatte = false;
        if (!fatte) {
            creaTabelle(origine.path());
            fatte = true;
        }
        for (const QString &f : QDir(origine.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(origine.filePath(f), dir.filePath(f)));
        db = std::make_unique<Database>(dir.path());
    }
    void TearDown() override { faults::setMoments({}); }
    // The tables as they were made, for the next case.
    void daCapo()
    {
        TearDown();
        db.reset();
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        SetUp();
    }

    QString righe() const { return dir.filePath(QStringLiteral("RIGHE.DBF")); }

    // What the screen shows: the sum of the quantities of rows 100 and 16900, and row 9000's memo.
    double leggi()
    {
        Table t(db.get(), QStringLiteral("RIGHE"));
        t.open();
        double somma = 0;
        for (const int r : {kPrima, kOltre}) {
            t.gotoBookmark(r);
            somma += t["QUANTITA"].asFloat();
        }
        t.gotoBookmark(kConNota);
        EXPECT_EQ(t["NOTE"].asString(), QStringLiteral("NOTA DELLA RIGA"));
        return somma;
    }
    // The screen's save: the figure stored, and row `scriviRiga` (when given) written over with it.
    // The error's text; empty when it went through.
    QString salva(double totale, int scriviRiga = -1)
    {
        try {
            Transaction tx(*db, QStringLiteral("prova"));
            Table s(db.get(), QStringLiteral("SALVATI"));
            s.open();
            s.append();
            s["TOTALE"].setFloat(totale);
            s.post();
            if (scriviRiga >= 0) {
                Table t(db.get(), QStringLiteral("RIGHE"));
                t.open();
                t.gotoBookmark(scriviRiga);
                t.edit();
                t["QUANTITA"].setFloat(totale);
                t.post();
            }
            tx.commit();
        } catch (const DbError &e) {
            EXPECT_EQ(e.cause(), DbError::Cause::Changed) << e.message().toStdString();
            return e.message();
        }
        return {};
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

struct Cambio {
    const char *nome;
    std::function<void(const QString &righe)> scrivi;
    bool rifiutato; // a row read is no longer as read
};

const Cambio kCambi[] = {
    {"a row read, in the first block, written in place",
     [](const QString &p) { altro::scriviCelle(p, kPrima, {QStringLiteral("QUANTITA=77")}); }, true},
    {"a row read, past the first block, written in place",
     [](const QString &p) { altro::scriviCelle(p, kOltre, {QStringLiteral("QUANTITA=77")}); }, true},
    {"a row read deleted", [](const QString &p) { altro::cancellaRiga(p, kOltre); }, true},
    {"a memo read rewritten in its own block",
     [](const QString &p) {
         altro::sostituisci(QString(p).replace(QStringLiteral(".DBF"), QStringLiteral(".DBT")),
                            QStringLiteral("NOTA DELLA RIGA"), QStringLiteral("NOTA CAMBIATA A"));
     },
     true},
    {"a row nobody read written in place",
     [](const QString &p) { altro::scriviCelle(p, kAltra, {QStringLiteral("QUANTITA=77")}); }, false},
    {"a row appended", [](const QString &p) { altro::aggiungiRiga(p, kAltra, {QStringLiteral("QUANTITA=9")}); },
     false},
};


// The figures of a screen come from rows of a table its save does not write (the lines behind a
// deferred invoice): the change seen by a read between the owner's turns, or landing inside the
// save once its journal is on disk. Refused, the save is repeated and goes through.
TEST_F(ReaderTest, ASaveOfFiguresMadeOfRowsAnotherProgramChangedIsRefused)
{
    for (const bool nelSalvataggio : {false, true}) {
        for (const Cambio &c : kCambi) {
            SCOPED_TRACE(::testing::Message() << c.nome << (nelSalvataggio ? ", inside the save" : ", before it"));
            daCapo();
            Reader schermo;
            const Reader::Scope corrente(&schermo);
            const double mostrato = leggi();
            ASSERT_EQ(mostrato, 10);
            QString prima;
            if (nelSalvataggio) {
                faults::setMoments([&](const char *m) {
                    if (std::strcmp(m, "journal on disk") == 0 && prima.isEmpty()) {
                        c.scrivi(righe());
                        prima = comeLetto(dir.path());
                    }
                });
            } else {
                c.scrivi(righe());
                prima = comeLetto(dir.path());
                Table altro(db.get(), QStringLiteral("RIGHE"));
                altro.open();
                altro.first(); // a read between the turns finds the change
            }
            const QString errore = salva(mostrato);
            faults::setMoments({});
            if (!c.rifiutato) {
                EXPECT_EQ(errore, QString());
                EXPECT_TRUE(comeLetto(dir.path()).endsWith(QStringLiteral("salvati [10.0]")))
                    << comeLetto(dir.path()).toStdString();
                continue;
            }
            EXPECT_TRUE(errore.startsWith(QStringLiteral("RIGHE.DBF è stato cambiato da un altro programma: nulla è "
                                                         "stato salvato")))
                << errore.toStdString();
            EXPECT_EQ(comeLetto(dir.path()), prima); // nothing of the save written
            EXPECT_TRUE(prima.endsWith(QStringLiteral("salvati []"))) << prima.toStdString();
            // Told, the owner saves again what the screen shows now.
            EXPECT_EQ(salva(mostrato), QString());
        }
    }
}

// A row the save writes over: another program's value is never written over, also when it lands
// after the journal's flush and before the save's writes.
TEST_F(ReaderTest, ARowTheSaveWritesOverIsWrittenOnlyAsRead)
{
    for (const bool nelSalvataggio : {false, true}) {
        SCOPED_TRACE(nelSalvataggio ? "inside the save" : "before it");
        daCapo();
        Reader schermo;
        const Reader::Scope corrente(&schermo);
        leggi();
        bool fatto = false;
        const auto cambia = [&] {
            if (!std::exchange(fatto, true))
                altro::scriviCelle(righe(), kPrima, {QStringLiteral("QUANTITA=222")});
        };
        if (nelSalvataggio)
            faults::setMoments([&](const char *m) {
                if (std::strcmp(m, "journal on disk") == 0)
                    cambia();
            });
        else
            cambia();
        const QString errore = salva(6, kPrima);
        faults::setMoments({});
        EXPECT_TRUE(errore.startsWith(QStringLiteral("RIGHE.DBF è stato cambiato da un altro programma: ")))
            << errore.toStdString();
        EXPECT_EQ(comeLetto(dir.path()), QStringLiteral("17000 righe, 222 5 5, salvati []"));
    }
}

// The program's own save of rows a screen read is no change of another program's: a later change
// elsewhere in the table does not refuse the screen's next save. The screen's reads taken again
// while it renews its figures are what its saves check from then on.
TEST_F(ReaderTest, OwnWritesAndRenewedFiguresAreNotTakenForAnotherProgramsChange)
{
    Reader schermo;
    const Reader::Scope corrente(&schermo);
    const double mostrato = leggi();
    EXPECT_EQ(salva(mostrato, kPrima), QString());
    altro::scriviCelle(righe(), kAltra, {QStringLiteral("QUANTITA=77")});
    EXPECT_EQ(salva(mostrato), QString());

    // Told of the change once the loop is back; the figures made again take the rows as now.
    int detti = 0;
    QObject::connect(&schermo, &Reader::readAgain, [&] {
        ++detti;
        leggi();
    });
    altro::scriviCelle(righe(), kOltre, {QStringLiteral("QUANTITA=8")});
    {
        Table t(db.get(), QStringLiteral("RIGHE"));
        t.open();
        t.first();
    }
    EXPECT_EQ(detti, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(detti, 1);
    EXPECT_EQ(salva(13), QString());
}

// A screen that read more rows than it keeps one by one holds the table whole: any change to it
// refuses the save until the figures are made again.
TEST_F(ReaderTest, ATableReadWholeRefusesOnAnyChange)
{
    Reader schermo;
    const Reader::Scope corrente(&schermo);
    Table t(db.get(), QStringLiteral("RIGHE"));
    t.open();
    double somma = 0;
    for (t.first(); !t.eof(); t.next())
        somma += t["QUANTITA"].asFloat();
    ASSERT_EQ(somma, 5.0 * kRighe);
    altro::scriviCelle(righe(), kAltra, {QStringLiteral("QUANTITA=77")});
    t.first();
    EXPECT_NE(salva(somma), QString());
    {
        const Reader::Renewing rinnova(&schermo);
        somma = 0;
        for (t.first(); !t.eof(); t.next())
            somma += t["QUANTITA"].asFloat();
    }
    EXPECT_EQ(salva(somma), QString());
    EXPECT_EQ(comeLetto(dir.path()), QStringLiteral("17000 righe, 5 5 77, salvati [85072.0]"));
}

} // namespace lettore
