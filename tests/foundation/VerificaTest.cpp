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

namespace {

class VerificaTest : public StartupFixture {
  protected:
    // Appends one row with these cells (blank when the value is an empty text).
    void add(const QString &table, const std::vector<std::pair<QString, QString>> &cells)
    {
        db::Table t(&FDB->Database, table);
        t.open();
        t.append();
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
        while (!t.eof())
            if (t.fieldByName(column).asString() == value)
                t.deleteRecord();
            else
                t.next();
    }

    // A damaged archive: deleted rows, lines without their document, rows with no key.
    void damagedSet()
    {
        for (const char *n : {"1", "2", "9"})
            add("VENDITE", {{"NUMREG", n}, {"CLIENTE", QString("C") + n}});
        add("VENDITE", {{"NUMREG", "0"}, {"CLIENTE", "SENZA NUMERO"}});
        add("VENDITE", {{"CLIENTE", "VUOTO"}});
        add("ARCART_V", {{"NUMREG", "1"}, {"CODICE", "5"}, {"DESCRIZION", "TIENE"}});
        add("ARCART_V", {{"NUMREG", "7"}, {"CODICE", "5"}, {"DESCRIZION", "ORFANA"}});
        add("ARCART_V", {{"NUMREG", "1"}, {"CODICE", "0"}, {"DESCRIZION", "CODICE ZERO"}});
        add("ARCART_V", {{"NUMREG", "1"}, {"DESCRIZION", "CODICE VUOTO"}});
        add("ARCART_S", {{"NUMREG", "2"}, {"CODICE", "5"}, {"DESCRIZION", "SCADENZA"}});
        add("ARCART_S", {{"NUMREG", "0"}, {"CODICE", "5"}, {"DESCRIZION", "SENZA FATTURA"}});
        add("ACQUISTI", {{"NUMREG", "4"}});
        add("ARCART_A", {{"NUMREG", "4"}, {"CODICE", "5"}, {"DESCRIZION", "CARICO"}});
        add("ARCART_A", {{"NUMREG", "5"}, {"CODICE", "5"}, {"DESCRIZION", "ORFANA"}});
        add("ARCART_R", {{"NUMREG", "6"}, {"CODICE", "5"}, {"DESCRIZION", "ORFANA"}});
        for (const char *c : {"5", "12", "", "AB"})
            add("ARTICOLI", {{"NUMREG", "1"}, {"CODICE", c}, {"DESCRIZION", QString("ART ") + c}});
        add("CLIENTI", {{"CODICE", "3"}, {"NOME", "ROSSI"}});
        add("CLIENTI", {{"CODICE", "8"}, {"NOME", "VERDI"}});
        add("FORNITOR", {{"CODICE", "6"}, {"NOME", "FORNITORE"}});
        remove("CLIENTI", "NOME", "VERDI");
        add("CATEGOR", {{"NUMREG", "2"}, {"NOME", "VARIE"}});
        add("ACCONTI", {{"NUMREG", "3"}, {"CLIENTE", "ROSSI"}});
        // Counters already past some keys: a number given once is not given again.
        SetCounter(FDB->Database, "ARTICOLI", 40);
        SetCounter(FDB->Database, "CLIENTI", 8);
        SetCounter(FDB->Database, "VENDITE", 1);
    }

    // Python's reading of the tables after the verification.
    QString dbfreadReport()
    {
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
        return QString::fromUtf8(r.out).trimmed();
    }
};

TEST_F(VerificaTest, CleansTheArchiveAndNeverLowersCounters)
{
    damagedSet();
    TFArchivio form;
    dialogs.expectConfirm("Verifica e Compatta tutti gli archivi in uso,\n\nContinuare?", true)
        .expectMessage("Operazione eseguita con Successo!");
    form.SpeedButton12Click();
    EXPECT_TRUE(form.PG->isHidden());
    EXPECT_TRUE(FDB->TCategorie.active());
    FDB->Database.close();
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
    QFile::remove(dir.dati() + "/BANK3.DBF");
    QFile::remove(dir.dati() + "/ARCART_R.DBF");
    FDB->Database.open();
    std::vector<int> steps;
    const QStringList failures = VerificaArchivi(FDB->Database, [&](int s) { steps.push_back(s); });
    ASSERT_FALSE(failures.isEmpty());
    const QString all = failures.join('\n');
    EXPECT_TRUE(all.contains("BANK3")) << all.toStdString();
    EXPECT_TRUE(all.contains("ARCART_R")) << all.toStdString();
    EXPECT_EQ(steps.back(), 100);
    EXPECT_EQ(steps.front(), 1);
    FDB->Database.close();
    const QString report = dbfreadReport();
    EXPECT_TRUE(report.contains("V lines=TIENE\n")) << report.toStdString();

    // Through the menu the failures are shown, never the success.
    FDB->Database.open();
    FDB->OpenTables();
    TFArchivio form;
    dialogs.expectConfirm("Continuare?", true).expectError("Operazione non riuscita!,\nUscire dal programma");
    form.SpeedButton12Click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.contains("BANK3"));
    EXPECT_TRUE(FDB->TCategorie.active());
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
    EXPECT_FALSE(p.Pack());
    EXPECT_FALSE(p.RegenIndexes());

    p.setExclusive(true);
    p.open();
    EXPECT_TRUE(p.RegenIndexes());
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

    p.setTableName("MANCANTE");
    EXPECT_FALSE(p.RegenIndexes());

    const auto r = peers::python(R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1] + '/AGENTI.DBF', load=True)
print(len(t.deleted), [r['AGENTE'] for r in t.records])
)",
                                 {dir.dati()});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "0 ['DUE']");
}

} // namespace
