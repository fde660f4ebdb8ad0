// Rows as a screen read them, and a save that would write over them after another program (a
// process of its own writing the file in place) changed them: a card's row and a document's lines
// in a table of more than one block (the first 16,384 rows mapped from the file), the change seen
// by a read before the save or met first inside it. The save is refused whole with the message and
// the file keeps what the other program wrote; a change to rows the screen did not read lets it go
// through.
#include "db/Table.h"

#include "AltroProgramma.h"
#include "Columns.h"
#include "FileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace db;

namespace righelette {

constexpr int kRighe = 17000;
constexpr int kDocumento = 7;     // NUMREG of the document read
constexpr int kPrimaRiga = 16382; // its lines: three rows across the end of the mapped block
constexpr int kScheda = 9000;     // the card's row

// A table of kRighe rows in `cartella`; its file.
QString creaTabella(const QString &cartella)
{
    const QString path = cartella + QStringLiteral("/RIGHE.DBF");
    DbfFile::create(path, {col("NUMREG", FieldType::Numeric, 8), col("CODICE", FieldType::Character, 13),
                           col("QUANTITA", FieldType::Numeric, 15, 3), col("NOTE", FieldType::Memo, 10)});
    Database scrittore(cartella);
    Transaction tx(scrittore);
    Table t(&scrittore, QStringLiteral("RIGHE"));
    t.open();
    for (int i = 0; i < kRighe; ++i) {
        t.append();
        const bool documento = i >= kPrimaRiga && i < kPrimaRiga + 3;
        t["NUMREG"].setInteger(documento ? kDocumento : 100000 + i);
        t["CODICE"].setString(QStringLiteral("A%1").arg(i));
        t["QUANTITA"].setFloat(5);
        if (i == kScheda)
            t["NOTE"].setString(QStringLiteral("NOTA DELLA SCHEDA"));
        t.post();
    }
    tx.commit();
    return path;
}

// The lines are found by their document's number, as the editors find them.
void conTag(Database &db)
{
    db.addTag(QStringLiteral("RIGHE"), {QStringLiteral("NUMREG"), QStringLiteral("NUMREG"), false});
}

// What the screen read: the card's row and the document's lines.
void leggi(Database &db, RowsAsRead &scheda, RowsAsRead &righe)
{
    Table t(&db, QStringLiteral("RIGHE"));
    t.open();
    t.gotoBookmark(kScheda);
    t.addAsRead(scheda);
    Table r(&db, QStringLiteral("RIGHE"), QStringLiteral("NUMREG"));
    r.open();
    r.setRange(kDocumento, kDocumento);
    for (r.first(); !r.eof(); r.next())
        r.addAsRead(righe);
}

// The card's row written back and the document's lines rewritten, in one save, each only while it
// is as read: `scheda` on the card's row, `righe` on the document's lines. The error's text, empty
// when the save went through.
QString salva(Database &db, Table &scheda, const RowsAsRead &letta, Table &righe, const RowsAsRead &lette)
{
    try {
        Transaction tx(db);
        scheda.checkRowAsRead(letta);
        scheda.edit();
        scheda["CODICE"].setString(QStringLiteral("SCHEDA SALVATA"));
        scheda.post();
        righe.checkViewAsRead(lette);
        while (!righe.isEmpty()) {
            righe.first();
            righe.deleteRecord();
        }
        righe.append();
        righe["NUMREG"].setInteger(kDocumento);
        righe["CODICE"].setString(QStringLiteral("RIGA SALVATA"));
        righe.post();
        tx.commit();
    } catch (const DbError &e) {
        EXPECT_EQ(e.cause(), DbError::Cause::Changed);
        return e.message();
    }
    return {};
}

// The save's cursors: one on the card's row, one on the document's lines.
struct Cursori {
    explicit Cursori(Database &db)
        : scheda(&db, QStringLiteral("RIGHE")), righe(&db, QStringLiteral("RIGHE"), QStringLiteral("NUMREG"))
    {
        scheda.open();
        scheda.gotoBookmark(kScheda);
        righe.open();
        righe.setRange(kDocumento, kDocumento);
    }
    Table scheda, righe;
};

// The same with the cursors placed now, reading the file as it is now.
QString salva(Database &db, const RowsAsRead &letta, const RowsAsRead &lette)
{
    Cursori c(db);
    return salva(db, c.scheda, letta, c.righe, lette);
}

struct Cambio {
    const char *nome;
    std::function<void(const QString &)> scrivi;
    bool rifiutato; // the rows read are no longer as read
};

} // namespace righelette

using namespace righelette;

TEST(RowsAsRead, ASaveOverRowsAnotherProgramChangedIsRefusedWhole)
{
    const Cambio cambi[] = {
        {"the card's row changed in place",
         [](const QString &p) { altro::scriviCelle(p, kScheda, {QStringLiteral("QUANTITA=77")}); }, true},
        {"a line's quantity changed in place",
         [](const QString &p) { altro::scriviCelle(p, kPrimaRiga + 1, {QStringLiteral("QUANTITA=77")}); },
         true},
        {"a line added to the document",
         [](const QString &p) { altro::aggiungiRiga(p, kPrimaRiga, {QStringLiteral("CODICE=NUOVA")}); },
         true},
        {"a line deleted", [](const QString &p) { altro::cancellaRiga(p, kPrimaRiga + 2); }, true},
        {"the card's memo rewritten in its own block",
         [](const QString &p) {
             altro::sostituisci(QString(p).replace(QStringLiteral(".DBF"), QStringLiteral(".DBT")),
                                QStringLiteral("NOTA DELLA SCHEDA"), QStringLiteral("NOTA CAMBIATA ALT"));
         },
         true},
        {"another row changed",
         [](const QString &p) { altro::scriviCelle(p, 12, {QStringLiteral("QUANTITA=77")}); }, false},
        {"a row of another document added",
         [](const QString &p) { altro::aggiungiRiga(p, 3, {QStringLiteral("CODICE=ALTRO")}); }, false},
    };
    QTemporaryDir origine;
    creaTabella(origine.path());
    // The change seen by a read before the save (between the owner's turns), or met first by the
    // save itself.
    for (const bool vistoPrima : {true, false}) {
        for (const Cambio &c : cambi) {
            SCOPED_TRACE(::testing::Message()
                         << c.nome << (vistoPrima ? ", seen before" : ", met in the save"));
            QTemporaryDir dir;
            for (const QString &f : QDir(origine.path()).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(origine.filePath(f), dir.filePath(f)));
            const QString path = dir.filePath(QStringLiteral("RIGHE.DBF"));
            Database db(dir.path());
            conTag(db);
            RowsAsRead letta, lette;
            leggi(db, letta, lette);
            ASSERT_FALSE(letta.isEmpty());
            ASSERT_FALSE(lette.isEmpty());
            Cursori cursori(db); // the save's cursors, placed before the change
            c.scrivi(path);
            const QByteArray scritto = readAll(path);
            if (vistoPrima) {
                Table altro(&db, QStringLiteral("RIGHE"));
                altro.open();
                altro.first(); // a read looks at the file: the table is read again as it is now
            }
            const QString errore = salva(db, cursori.scheda, letta, cursori.righe, lette);
            // A change no read has seen is met by the save's first look, which refuses it whatever
            // rows it touched: a save begun from the file as it was is not written.
            if (c.rifiutato || !vistoPrima) {
                EXPECT_TRUE(
                    errore.startsWith(QStringLiteral("RIGHE.DBF è stato cambiato da un altro programma: ")))
                    << errore.toStdString();
                EXPECT_TRUE(readAll(path) == scritto);
                // Read again, a save from what the file holds now goes through.
                RowsAsRead letta2, lette2;
                leggi(db, letta2, lette2);
                EXPECT_EQ(salva(db, letta2, lette2), QString());
            } else {
                EXPECT_EQ(errore, QString());
            }
        }
    }
}

// Nothing read of a table means that no row may be in view (a new document's lines).
TEST(RowsAsRead, NothingReadMeansNoRowInView)
{
    QTemporaryDir dir;
    creaTabella(dir.path());
    Database db(dir.path());
    conTag(db);
    Table r(&db, QStringLiteral("RIGHE"), QStringLiteral("NUMREG"));
    r.open();
    Transaction tx(db);
    r.setRange(424242, 424242);
    EXPECT_NO_THROW(r.checkViewAsRead(RowsAsRead{}));
    r.setRange(kDocumento, kDocumento);
    EXPECT_THROW(r.checkViewAsRead(RowsAsRead{}), DbError);
}
