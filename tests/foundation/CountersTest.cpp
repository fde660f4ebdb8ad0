// Counters, document numbers, line rewrites, record copies and down payments on a fresh DATI.
#include "foundation/shared/Counters.h"
#include "Peers.h"
#include "TempFolder.h"
#include "db/Table.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

// Checks the routines that number documents, rewrite their lines, copy records between work and
// archive tables and keep down payments, against real tables rather than mocks. Each test gets its
// own temporary folder, a database opened on it by the fixture, a clock held at 10 March 2024 and
// scripted dialogs whose complaints become test failures. A test typically seeds rows, calls one
// routine, then opens a table of its own to see what was stored. Since the tables start anew each
// time, the expected counts and numbers are absolute.
class ArchivioTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The dialogs go in before the database opens, so that a message raised during opening
        // would already meet the script.
        dialoghi.install();
        base.open();
    }

    // The shipped COUNTERS holds one row of zeros; an older archive may have none.
    void svuotaCounters()
    {
        db::Table t(&base, "COUNTERS");
        t.open();
        t.emptyTable();
    }

    // Counts through a table of its own, opened for the call and closed again, so a test needs no
    // cursor left open between two routine calls.
    int righe(const QString &tabella)
    {
        db::Table t(&base, tabella);
        t.open();
        const int n = t.recordCount();
        t.close();
        return n;
    }

    // A sales header with the keys a writer gives it.
    void testata(const QString &tabella, int numReg, int numFat, const QString &data, const QString &tipo,
                 const QString &suffisso)
    {
        db::Table t(&base, tabella);
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMFAT"].setInteger(numFat);
        t["DATAFAT"].setString(data);
        t["TIPO"].setString(tipo);
        t["SUFFISSO"].setString(suffisso);
        // Works on the record still being appended: the number and date must already be in their
        // fields, and the post must follow, or the derived keys would be lost. For number 7 of
        // 05/01/2024 the year key is 2024100007.
        ScriviChiaviTestata(base, t);
        t.post();
        t.close();
    }

    // Declared before the database, which takes its path from it; members are destroyed in
    // reverse, so the database goes before its folder does.
    TempFolder cartella{true};
    db::Database base{cartella.dati()}; // the engine's inline default constructor does not compile here
    // Document numbering takes its year from here and an invalid down payment date is replaced by
    // this day, so the expected values below don't depend on when the tests run.
    plat::Clock::Fixed orologio{QDateTime(QDate(2024, 3, 10), QTime(9, 30))};
    plat::ScriptedDialogs dialoghi{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

TEST_F(ArchivioTest, NextCounterStartsAnEmptyCountersTable)
{
    svuotaCounters();
    ASSERT_EQ(righe("COUNTERS"), 0);
    EXPECT_EQ(NextCounter(base, "VENDITE", 0), 1);
    EXPECT_EQ(NextCounter(base, "VENDITE", 0), 1); // nothing reserved
    // The last argument is the number of values to reserve. With 0 the next value is only looked
    // at, so this first real reservation still gets 1.
    EXPECT_EQ(NextCounter(base, "VENDITE", 1), 1);
    EXPECT_EQ(NextCounter(base, "VENDITE", 1), 2);
    // All the counters share one row but move independently: VENDITE has reached 2 while ACCONTI
    // would still give 1.
    EXPECT_EQ(NextCounter(base, "ACCONTI", 0), 1);
    EXPECT_EQ(righe("COUNTERS"), 1);
    // Closed before another process reads the file, so that the reader depends on nothing this
    // database still holds open.
    base.close();

    // An independent reader sees one row, VENDITE 2 and the other five 0 (not blank).
    const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys, dbfread
rows = list(dbfread.DBF(sys.argv[1] + '/COUNTERS.DBF'))
print(len(rows))
for k in ['VENDITE', 'ACQUISTI', 'CLIENTI', 'ARTICOLI', 'CATEGORIE', 'ACCONTI']:
    print(k, rows[0][k])
)PY"),
                                          {cartella.dati()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).simplified(),
              "1 VENDITE 2 ACQUISTI 0 CLIENTI 0 ARTICOLI 0 CATEGORIE 0 ACCONTI 0");
}

TEST_F(ArchivioTest, FirstCommitOnEmptyCountersLeavesOneAndZeros)
{
    svuotaCounters();
    EXPECT_EQ(NextCounter(base, "VENDITE", 1), 1);
    db::Table t(&base, "COUNTERS");
    t.open();
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t["VENDITE"].asInteger(), 1);
    for (const char *c : {"ACQUISTI", "CLIENTI", "ARTICOLI", "CATEGORIE", "ACCONTI"}) {
        // Blankness is asked apart from the value, because a blank field could also read as 0 and
        // pass the next check.
        EXPECT_FALSE(t[c].isNull()) << c;
        EXPECT_EQ(t[c].asInteger(), 0) << c;
    }
}

TEST_F(ArchivioTest, CountersNeverGoDown)
{
    svuotaCounters();
    SetCounter(base, "CLIENTI", 10); // on an empty table: the row is made
    EXPECT_EQ(NextCounter(base, "CLIENTI", 0), 11);
    // A value below the stored one is ignored: 10 stays, so the next is still 11, and numbers
    // already given out can't come round again.
    SetCounter(base, "CLIENTI", 5);
    EXPECT_EQ(NextCounter(base, "CLIENTI", 0), 11);
    SetCounter(base, "CLIENTI", 20);
    EXPECT_EQ(NextCounter(base, "CLIENTI", 1), 21);
    EXPECT_EQ(NextCounter(base, "ARTICOLI", 0), 1);
    // A counter name with no column of its own throws, and the row count below shows that no row
    // was added for it.
    EXPECT_THROW(NextCounter(base, "NESSUNO", 1), db::DbError);
    EXPECT_EQ(righe("COUNTERS"), 1);
}

// The next number is one more than the highest of the same table and suffix, provided that one
// belongs to the clock's year; otherwise numbering restarts at 1. The flag narrows the search to
// credit notes, type "N".
TEST_F(ArchivioTest, NextNumeroPerSuffixKindAndYear)
{
    testata("VENDITE", 1, 7, "05/01/2024", "F", "/A");
    testata("VENDITE", 2, 9, "06/01/2024", "N", "/A");
    testata("VENDITE", 3, 50, "07/01/2024", "F", "");
    testata("VENDITE", 4, 120, "20/12/2023", "F", "/B");
    testata("VENDITE", 5, 30, "20/12/2023", "N", "/A'x");
    testata("BOLLE", 6, 3, "07/01/2024", "B", "/A");

    EXPECT_EQ(NextNumero(base, "VENDITE", "/A", false), 10); // after the credit note 9
    EXPECT_EQ(NextNumero(base, "VENDITE", "/A", true), 10);  // only credit notes: 9 + 1
    EXPECT_EQ(NextNumero(base, "VENDITE", "", false), 51);
    EXPECT_EQ(NextNumero(base, "VENDITE", "/C", false), 1);
    EXPECT_EQ(NextNumero(base, "BOLLE", "/A", false), 4);
    EXPECT_EQ(NextNumero(base, "PREVENTI", "/A", false), 1); // empty table
    // The highest "/B" is 2023100120 while the clock reads 2024.
    EXPECT_EQ(NextNumero(base, "VENDITE", "/B", false), 1);
    // A quote in a suffix is a quote, not the end of a text.
    EXPECT_EQ(NextNumero(base, "VENDITE", "/A'x", true), 1);
    {
        // Within this block the year is 2023, so the documents of December 2023 count again and
        // "/B" goes on from 120 to 121.
        plat::Clock::Fixed fine2023{QDateTime(QDate(2023, 12, 31), QTime(18, 0))};
        EXPECT_EQ(NextNumero(base, "VENDITE", "/B", false), 121);
        // The proof that the quoted suffix is matched: 30 + 1. The 1 expected under the 2024 clock
        // would also come from finding no row.
        EXPECT_EQ(NextNumero(base, "VENDITE", "/A'x", true), 31);
        // The "/A" sales are all of 2024, so for 2023 there is nothing to continue from.
        EXPECT_EQ(NextNumero(base, "VENDITE", "/A", false), 1);
    }
}

TEST_F(ArchivioTest, HeaderKeys)
{
    db::Table t(&base, "ORDINICL");
    t.open();
    t.append();
    t["NUMFAT"].setInteger(7);
    t["DATAFAT"].setString("10/06/2025");
    t["DATAT"].setString("15/07/2025");
    // No NUMREG has been set, so the call draws one from the counter, even though the table here
    // is ORDINICL.
    const int n = ScriviChiaviTestata(base, t);
    t.post();
    EXPECT_EQ(n, 1); // the first number of "VENDITE"
    EXPECT_EQ(t["NUMREG"].asInteger(), 1);
    // The sortable date follows DATAT, 15 July, and not DATAFAT, 10 June.
    EXPECT_EQ(t["MYDATA"].asString(), "20250715");
    EXPECT_EQ(TestoNumero(t["NUMANNO"].asFloat()), "2025100007");
    t.edit();
    EXPECT_EQ(ScriviChiaviTestata(base, t), 1); // a registered document keeps its number
    t.cancel();

    // The key is year times 1000000, plus 100000, plus the number: 2024000000 + 100000 + 7.
    // Ordering by it puts years first, then numbers within a year.
    EXPECT_EQ(NumAnno("20240101", "7"), 2024100007.0);
    EXPECT_EQ(SegnoDocumento("N"), -1);
    EXPECT_EQ(SegnoDocumento("F"), 1);
    EXPECT_EQ(SegnoDocumento("S"), 1);
}

TEST_F(ArchivioTest, DeleteRigheTakesOnlyThatDocument)
{
    auto riga = [](const char *d) { return QVariantMap{{"DESCRIZION", d}, {"CODICE", 30000}}; };
    RiscriviRighe(base, "ARCART_V", 5, {riga("a"), riga("b"), riga("c")});
    RiscriviRighe(base, "ARCART_V", 6, {riga("d"), riga("e")});
    // A document with no lines is no error and removes nothing: the 3 + 2 rows stay.
    DeleteRighe(base, "ARCART_V", 99);
    EXPECT_EQ(righe("ARCART_V"), 5);
    DeleteRighe(base, "ARCART_V", 5);
    EXPECT_EQ(LeggiRighe(base, "ARCART_V", 5).size(), 0);
    EXPECT_EQ(LeggiRighe(base, "ARCART_V", 6).size(), 2);
}

TEST_F(ArchivioTest, LinesRewrittenAsAWhole)
{
    auto riga = [](const char *d, double prezzo) {
        return QVariantMap{{"DESCRIZION", d},  {"CODICE", 12}, {"QUANTITA", 2},
                           {"PREZZO", prezzo}, {"TIPO", "F"},  {"NUMCLI", TestoNumero(41)}};
    };
    RiscriviRighe(base, "ARCART_V", 8, {riga("uno", 10), riga("due", 0), riga("tre", 5.5)});
    RiscriviRighe(base, "ARCART_V", 9, {riga("altro", 1)});
    // The second write of document 8 replaces its three lines with two, dropping "due", and must
    // leave document 9 alone.
    RiscriviRighe(base, "ARCART_V", 8, {riga("uno", 10), riga("tre", 5.5)});

    const QList<QVariantMap> l = LeggiRighe(base, "ARCART_V", 8);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0]["DESCRIZION"].toString(), "uno");
    EXPECT_EQ(l[1]["DESCRIZION"].toString(), "tre");
    EXPECT_EQ(l[1]["PREZZO"].toDouble(), 5.5);
    EXPECT_EQ(l[0]["NUMCLI"].toString(), "41");
    // The lines passed in carry no NUMREG; the rewrite stamps the document number on each.
    EXPECT_EQ(l[0]["NUMREG"].toInt(), 8);

    // A price of 0 is stored blank and reads back as 0.
    RiscriviRighe(base, "ARCART_V", 10, {riga("zero", 0)});
    const QList<QVariantMap> z = LeggiRighe(base, "ARCART_V", 10);
    ASSERT_EQ(z.size(), 1);
    EXPECT_TRUE(z[0]["PREZZO"].isNull());

    // A misspelt column deletes nothing.
    EXPECT_THROW(RiscriviRighe(base, "ARCART_V", 8, {QVariantMap{{"DESCRIZIONE", "x"}}}), db::DbError);
    EXPECT_EQ(LeggiRighe(base, "ARCART_V", 8).size(), 2);
    // Two lines of document 8, one of 9 and one of 10: neither the rewrites nor the failed call
    // left extras behind.
    EXPECT_EQ(righe("ARCART_V"), 4);
}

TEST_F(ArchivioTest, WorkToArchiveAppendsAMissingKeyThenEditsIt)
{
    {
        db::Table w(&base, "CLIENTE");
        w.open();
        w.append();
        w["CODICE"].setInteger(77);
        w["NOME"].setString("Rossi & Figli d'Italia");
        w["SCONTO"].setFloat(2.5);
        w["BOLLI"].setBoolean(true);
        w["NOTE"].setString("riga uno\r\nriga due");
        w.post();
    }
    WorkToArchive(base, "CLIENTI", "CLIENTE", 77, "CODICE");
    EXPECT_EQ(righe("CLIENTI"), 1);
    {
        db::Table a(&base, "CLIENTI", "CODICE");
        a.open();
        ASSERT_TRUE(a.findKey(77));
        EXPECT_EQ(a["NOME"].asString(), "Rossi & Figli d'Italia");
        EXPECT_EQ(a["SCONTO"].asFloat(), 2.5);
        EXPECT_TRUE(a["BOLLI"].asBoolean());
        EXPECT_EQ(a["NOTE"].asString(), "riga uno\r\nriga due");
        // A field never filled in the work row arrives blank, not as 0.
        EXPECT_TRUE(a["DARE"].isNull());
    }
    {
        db::Table w(&base, "CLIENTE");
        w.open();
        w.first();
        w.edit();
        w["NOME"].setString("Rossi srl");
        w.post();
    }
    WorkToArchive(base, "CLIENTI", "CLIENTE", 77, "CODICE");
    // Still one row, so the second copy edited the customer found by key instead of appending
    // another.
    EXPECT_EQ(righe("CLIENTI"), 1);

    // And back: the work table holds one copy of the archive row.
    {
        db::Table w(&base, "CLIENTE");
        w.open();
        w.first();
        w.edit();
        // Spoils the work row on purpose, so that the name read after the copy back can only have
        // come from the archive.
        w["NOME"].setString("scarabocchio");
        w.post();
    }
    ArchiveToWork(base, "CLIENTI", "CLIENTE", 77, "CODICE");
    db::Table w(&base, "CLIENTE");
    w.open();
    ASSERT_EQ(w.recordCount(), 1);
    w.first();
    EXPECT_EQ(w["NOME"].asString(), "Rossi srl");
    EXPECT_EQ(w["SCONTO"].asFloat(), 2.5);
    w.close();

    // A key the archive lacks leaves the work table as it was.
    EXPECT_THROW(ArchiveToWork(base, "CLIENTI", "CLIENTE", 78, "CODICE"), db::DbError);
    EXPECT_EQ(righe("CLIENTE"), 1);
}

TEST_F(ArchivioTest, ArticleCopiesUseTheTextKey)
{
    {
        db::Table w(&base, "ARTICOLO");
        w.open();
        w.append();
        w["CODICE"].setString("25");
        w["NUMREG"].setInteger(25);
        w["DESCRIZION"].setString("Vite 4x20");
        w["PREZZO1"].setFloat(0.125);
        w.post();
    }
    // The key is passed as the number 25 while this table holds it as text. The second call must
    // find the row the first one made, or there would be two.
    WorkToArchive(base, "ARTICOLI", "ARTICOLO", 25, "CODICE");
    WorkToArchive(base, "ARTICOLI", "ARTICOLO", 25, "CODICE");
    EXPECT_EQ(righe("ARTICOLI"), 1);
    db::Table a(&base, "ARTICOLI", "CODICE");
    a.open();
    ASSERT_TRUE(a.findKey(QStringLiteral("25")));
    EXPECT_EQ(a["DESCRIZION"].asString(), "Vite 4x20");
    // Three decimals, so a copy that rounded to cents would show.
    EXPECT_EQ(a["PREZZO1"].asFloat(), 0.125);
}

TEST_F(ArchivioTest, DownPaymentSavedTwiceStaysOneRow)
{
    // Number 0 asks for a new down payment, and the number given to it is returned; passing that
    // number back edits the same row.
    const int n =
        SaveAcconto(base, 0, 41, 150.5, "Bianchi", "Acconto Fattura Imm. N° 7", "05/03/2024", true, false);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(SaveAcconto(base, n, 41, 200, "Bianchi", "Acconto Fattura Imm. N° 7", "06/03/2024", true, true),
              n);
    EXPECT_EQ(righe("ACCONTI"), 1);

    // The starting values differ from the expected ones, so a load that left them untouched would
    // fail.
    double importo = -1;
    QString commento = "x";
    bool banca = false;
    ASSERT_TRUE(LoadAcconto(base, n, importo, commento, banca));
    EXPECT_EQ(importo, 200);
    EXPECT_EQ(commento, "Acconto Fattura Imm. N° 7");
    EXPECT_TRUE(banca);

    db::Table t(&base, "ACCONTI");
    t.open();
    t.first();
    EXPECT_EQ(t["NUMCLI"].asString(), "41");
    EXPECT_EQ(t["MYDATA"].asString(), "20240306");
    EXPECT_EQ(t["DATA"].asString(), "06/03/2024");
    EXPECT_TRUE(t["ISCLIENTE"].asBoolean());
    t.close();

    // A number that no longer exists gets a new row and a new number.
    EXPECT_EQ(SaveAcconto(base, 99, 41, 10, "Bianchi", "Contanti", "06/03/2024", true, false), 2);
    EXPECT_EQ(righe("ACCONTI"), 2);
}

TEST_F(ArchivioTest, LoadAccontoOfAMissingNumber)
{
    double importo = 5;
    QString commento = "vecchio";
    bool banca = true;
    // On a miss the amount and the comment are cleared but the bank flag is not, so a caller must
    // go by the returned value.
    EXPECT_FALSE(LoadAcconto(base, 12, importo, commento, banca));
    EXPECT_EQ(importo, 0);
    EXPECT_EQ(commento, "");
    EXPECT_TRUE(banca); // kept

    db::Table t(&base, "ACCONTI");
    t.open();
    EXPECT_FALSE(EditAcconto(t, 12));
    // The table is left out of edit state, so a caller that stops on false has no half-open record
    // to post or cancel.
    EXPECT_EQ(t.state(), db::Table::State::Browse);
    EXPECT_EQ(MsgAccontoNonTrovato(12), "Acconto N° 12 non trovato in archivio: nessuna modifica eseguita.");
}

TEST_F(ArchivioTest, DeleteAccontiTakesEveryRowOfThatCodeOnly)
{
    // Codes 12 and 10 both begin with 1 and NUMCLI is read as text, so a match on the beginning
    // alone would delete them too.
    for (int cli : {1, 12, 1, 10, 1})
        SaveAcconto(base, 0, cli, 10, "c", "Contanti", "01/03/2024", true, false);
    DeleteAcconti(base, 1);
    db::Table t(&base, "ACCONTI");
    t.open();
    QStringList resti;
    for (t.first(); !t.eof(); t.next())
        resti << t["NUMCLI"].asString();
    EXPECT_EQ(resti, QStringList({"12", "10"}));
}

TEST_F(ArchivioTest, InvalidDownPaymentDateGetsTheMessageAndToday)
{
    // Registered before the save, which is what raises the message.
    dialoghi.expectInformation("Data documento non valida!");
    const int n = SaveAcconto(base, 0, 3, 10, "c", "Contanti", "31/02/2024", true, false);
    db::Table t(&base, "ACCONTI", "NUMREG");
    t.open();
    ASSERT_TRUE(t.findKey(n));
    // The row is saved all the same: the sortable date falls back to the clock's day, while DATA
    // keeps the text as typed.
    EXPECT_EQ(t["MYDATA"].asString(), "20240310");
    EXPECT_EQ(t["DATA"].asString(), "31/02/2024");
}

} // namespace
