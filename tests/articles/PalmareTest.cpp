// The handheld exchange: "ANAGS.TXT" byte for byte, and order and load files turned into
// documents that python3-dbfread reads back; failed files leave the tables as they were.

#include "articles/Palmare.h"
#include "articles/PresaInCarico.h"
#include "db/Journal.h"
#include "Children.h"
#include "FileBytes.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "app/Archivio.h"
#include "foundation/shared/Counters.h"
#include "app/Main.h"
#include "foundation/startup/Services.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <climits>
#include <cstdio>
#include <map>

#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Values = std::vector<std::pair<QString, QVariant>>;

// Runs the handheld export and the two imports against real tables in a scratch program folder,
// then checks the result from outside. A test fills the tables with add() or archive(), puts a
// file in the handheld folder with write(), and calls the import directly or through the main
// window's poll. Results are read back by dump(), a separate Python process that sees only what
// reached the disk. Expected dialogs must be queued before the call that shows them, and the fixed
// clock makes dates and times in the documents predictable.
class PalmareTest : public StartupFixture {
  protected:
    // The base set-up comes first because the folder and the configuration build on it.
    // NumArrivati and NumAggiunti are globals that outlive a test, so they start from zero here.
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        QDir().mkpath(folder);
        NumArrivati = 0;
        NumAggiunti = 0;
    }
    // The window goes before the base fixture takes down what it works on. A test that already
    // deleted it left FMain null, and deleting null does nothing. The two hooks are cleared so
    // that no later test calls a lambda set here.
    void TearDown() override
    {
        delete FMain;
        FMain = nullptr;
        Services::ImportOrdini = nullptr;
        Services::ImportCarichi = nullptr;
        StartupFixture::TearDown();
    }

    // Appends one row through a table handle of its own, setting only the columns given. Rows land
    // in file order, which the expected lists rely on when they skip the archive's rows with mid()
    // or value().
    void add(const char *table, const Values &values)
    {
        db::Table t(&FDB->Database, QLatin1String(table));
        t.open();
        t.append();
        for (const auto &[col, v] : values)
            t[col].setValue(v);
        t.post();
    }

    // The rows dbfread reads, one line each: the columns' values joined by "|".
    QStringList dump(const char *table, const QString &columns)
    {
        // The bool test must come before the others, or True would be printed by str(). Floats get
        // five decimals and then lose their trailing zeros: 5.94 becomes "5.94000" and then
        // "5.94", while 27 ends as "27" because the point stops the stripping. Strict decoding
        // makes a byte outside cp1252 end the script with an error.
        const peers::Result r = peers::python(QStringLiteral(R"(
import sys, dbfread
def f(v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, float): return ('%.5f' % v).rstrip('0').rstrip('.')
    return str(v)
cols = sys.argv[2].split(',')
for r in dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'):
    print('|'.join(f(r[c]) for c in cols))
)"),
                                              {dir.dati() + "/" + table + ".DBF", columns});
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. Empty lines are dropped below, so a row whose single requested column is empty
        // would vanish from the list.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Returns the full path, ready to be passed to an import. The folder name already ends with a
    // slash.
    QString write(const QString &name, const QByteArray &bytes)
    {
        writeAll(folder + name, bytes);
        return folder + name;
    }

    // A small shop: two customers, two suppliers, two articles (one without a barcode).
    void archive()
    {
        // These values reach the imported orders: customer 5 has no exemption text of its own and
        // gets "Esente art. 10" and 22, and the new orders carry the note "Grazie".
        setConfig(
            {{"IMPOSPE", "22"}, {"IMPOBOL", "22"}, {"ESIVA", "Esente art. 10"}, {"NEWANNOTA", "Grazie"}});
        add("CLIENTI", {{"CODICE", 5}, {"NOME", "Rossi Mario"}, {"CITTA", "Roma"}, {"CAP", "00100"}});
        // Differs from customer 5 in what an order copies: its own payment, its own exemption text
        // and the stamp flag. The expected order 12 therefore shows "Bonifico 30gg", "Art. 8", 0
        // and T.
        add("CLIENTI", {{"CODICE", 8},
                        {"NOME", "Bianchi Srl"},
                        {"PAGAMENTO", "Bonifico 30gg"},
                        {"ISESIVA", true},
                        {"MOTESIVA", "Art. 8"},
                        {"BOLLI", true}});
        add("FORNITOR", {{"CODICE", 7}, {"NOME", "Ferramenta Srl"}, {"ADDRESS", "Via Po 1"}, {"CAP", 10100}});
        add("FORNITOR", {{"CODICE", 3}, {"NOME", "Altro"}});
        // The prices are chosen for easy sums: a sale at 10 less 10 % is 9 a piece, a purchase at
        // 4 less 25 % is 3 a piece.
        add("ARTICOLI", {{"NUMREG", 1},
                         {"CODICE", "1"},
                         {"CODEDUE", "0001"},
                         {"BARCODE", "8001234567890"},
                         {"DESCRIZION", "Vite"},
                         {"PREZZO1", 10},
                         {"SCONTO", 10},
                         {"IVA", 22},
                         {"PREZZOACQ", 4},
                         {"SCOACQ", 25},
                         {"PROVVIGION", 5},
                         {"MISURA", "NR"}});
        // Has no barcode on purpose: a handheld line with an empty barcode must not be taken for
        // this article.
        add("ARTICOLI", {{"NUMREG", 2}, {"CODICE", "2"}, {"DESCRIZION", "Senza codice"}, {"PREZZO1", 50}});
        // The highest document number here is 4 and in ORDINI 9, so the next documents are 5 and
        // 10. The year inside NUMANNO is 2025 while the clock says 2026, which shows that the
        // numbering runs on across the year.
        add("ORDINICL", {{"NUMREG", 3}, {"NUMFAT", 4}, {"NUMANNO", 2025100004}, {"TIPO", "L"}});
        add("ORDINI", {{"NUMREG", 6}, {"NUMFAT", 9}, {"TIPO", "O"}});
        // The counters hold the last number used. The next order gets NUMREG 11, the next load 21,
        // the next article code 3 and the next customer code 9.
        SetCounter(FDB->Database, "ARTICOLI", 2);
        SetCounter(FDB->Database, "CLIENTI", 8);
        SetCounter(FDB->Database, "VENDITE", 10);
        SetCounter(FDB->Database, "ACQUISTI", 20);
    }

    // Everything an import may write, to compare before and after a failed one.
    QStringList state()
    {
        // The "--" entries mark where one table ends, so a row missing from one table cannot be
        // made up for by an extra row in the next.
        QStringList all;
        for (const auto &[t, cols] :
             std::vector<std::pair<const char *, const char *>>{{"ORDINICL", "NUMREG,TOTALE"},
                                                                {"ARCART_L", "NUMREG,CODICE"},
                                                                {"ORDINI", "NUMREG,TOTALE"},
                                                                {"ARCART_O", "NUMREG,CODICE"},
                                                                {"CLIENTI", "CODICE,NOME"},
                                                                {"ARTICOLI", "CODICE,BARCODE"}})
            all << dump(t, cols) << "--";
        // Counters are compared too: a failed import must not use up a number.
        all << dump("COUNTERS", "VENDITE,ACQUISTI,CLIENTI,ARTICOLI");
        return all;
    }

    // The base class is built before this member, so its dir can be used in the initializer.
    const QString folder = dir.path() + "palmare/";
    // Holds the time at 20 May 2026, 10:07 for the whole test. The documents show it as
    // "20/05/2026", "20260520" and "10:07".
    plat::Clock::Fixed clock{QDateTime(QDate(2026, 5, 20), QTime(10, 7))};
};

} // namespace

TEST_F(PalmareTest, AnagsMatchesTheGoldenFile)
{
    add("ARTICOLI", {{"CODICE", "12"},
                     {"CODEDUE", "0012"},
                     {"DESCRIZION", "Vite M4 x 20"},
                     {"PREZZO1", 10},
                     {"IVA", 22},
                     {"NUMCAT", 3}});
    // Carries the field separator and a slash in CODEDUE, a dash in the barcode and an accent in
    // the name. 8.2 plus 22 % is 10.004, which rounds to 10.00, while PRZBASE1 holds 10.01, so the
    // golden file can tell the two prices apart.
    add("ARTICOLI", {{"CODICE", "13"},
                     {"CODEDUE", "A;B/c"},
                     {"BARCODE", "800-123"},
                     {"DESCRIZION", "Caffè Lungo"},
                     {"PREZZO1", 8.2},
                     {"PRZBASE1", 10.01},
                     {"CHECKIVA1", true},
                     {"IVA", 22}});
    add("ARTICOLI", {{"CODICE", "14"}, {"DESCRIZION", "Tolto"}});
    {
        db::Table t(&FDB->Database, "ARTICOLI");
        t.open();
        // With no index chosen, the last record is the one just appended, article 14.
        t.last();
        t.deleteRecord();
    }
    add("ARTICOLI",
        {{"CODICE", "15"}, {"DESCRIZION", "Trapano"}, {"PREZZO1", 1234.5}, {"IVA", 0}, {"NUMCAT", 4}});
    add("CATEGOR", {{"NUMREG", 3}, {"NOME", "Ferramenta"}});
    add("CATEGOR", {{"NUMREG", 4}, {"NOME", "---"}});
    add("CATEGOR", {{"NUMREG", 5}, {"NOME", "Caffè & Tè"}});
    add("CLIENTI", {{"CODICE", 1}, {"NOME", "Rossi Mario S.r.l."}});
    add("CLIENTI", {{"CODICE", 2}, {"NOME", ""}});
    add("FORNITOR", {{"CODICE", 7}, {"NOME", "Verdi {x}|~"}});

    ASSERT_TRUE(ScriviAnags(FDB->Database, folder, 1));
    const QByteArray golden = readAll(QStringLiteral(ZEST_SOURCE_DIR "/tests/articles/ANAGS.golden"));
    // Without this check an empty golden file would agree with an empty export.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(readAll(folder + "ANAGS.TXT"), golden);
    // The listing must show the finished file alone, whatever name it was written under first.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"ANAGS.TXT"}); // no temporary left

    // List 2 and no categories: no "[CATEGORIE]" line; the file is replaced.
    {
        db::Table t(&FDB->Database, "CATEGOR");
        t.open();
        t.emptyTable();
    }
    // The folder is passed without its final slash this time, and the file must still land in the
    // same place.
    ASSERT_TRUE(ScriviAnags(FDB->Database, folder.chopped(1), 2));
    const QByteArray list2 = readAll(folder + "ANAGS.TXT");
    EXPECT_FALSE(list2.contains("[CATEGORIE]"));
    // Article 12 has no second price, so list 2 gives "0,00" with a decimal comma. The name comes
    // out in lower case, the missing barcode leaves an empty field, and category number 3 stays
    // although the category table is now empty.
    EXPECT_TRUE(list2.startsWith("[ARTICOLI]\r\n12;vite m4 x 20;;0012;0,00;3;\r\n"));
    // The dots of "S.r.l." are gone in the exported name.
    EXPECT_TRUE(list2.contains("\r\n[CLIENTI]\r\n1;Rossi Mario Srl;\r\n"));
}

// Pressed from the archives menu, as the shop does.
TEST_F(PalmareTest, TrasferisciTellsTheOutcome)
{
    TFArchivio menu;
    FConfig->dirpalm->setText(folder);
    FConfig->plistino->setCurrentIndex(0);
    add("CLIENTI", {{"CODICE", 1}, {"NOME", "Rossi"}});
    dialogs.expectInformation("Esportazione dati eseguita con successo.");
    menu.bpalmare->click();
    // With no articles and no categories, those sections are left out with their headings, so the
    // file starts at the customers.
    EXPECT_EQ(readAll(folder + "ANAGS.TXT"), QByteArray("[CLIENTI]\r\n1;Rossi;\r\n"));

    // This folder does not exist. The export must report that it cannot create the file, with the
    // full path in the message.
    FConfig->dirpalm->setText(dir.path() + "manca/");
    dialogs.expectMessage("ERRORE creazione file\r" + dir.path() + "manca/ANAGS.TXT");
    menu.bpalmare->click();
}

// Follows one order file through headers, lines, new articles, new customers and counters. The
// fields of a line are order number, barcode, quantity, customer code and customer name.
TEST_F(PalmareTest, OrderFileBecomesOrderConfirmations)
{
    archive();
    const QString file = write("OR001.txt", "TESTATA\r\n"
                                            "5;8001234567890;3;5;Rossi Mario;\r\n"
                                            "5;9999999999999;2;;;\r\n"
                                            "6;8001234567890;1;99;Bianchi Srl;\r\n"
                                            "5;;4;77;Verdi Luca;\r\n"
                                            "\r\n"
                                            "7;dopo la riga vuota\r\n");
    // The missing barcode is only a notice: the import goes on and still returns true.
    dialogs.expectInformation("la riga 5 non ha il codice a barre");
    ASSERT_TRUE(ImportOrdini(FDB->Database, file));
    // Three orders from two different numbers, because a new document starts whenever the number
    // differs from the line before.
    EXPECT_EQ(NumArrivati, 3);
    EXPECT_EQ(NumAggiunti, 0); // order imports do not count their new articles

    EXPECT_EQ(
        dump("ORDINICL",
             "NUMREG,NUMFAT,NUMANNO,MYDATA,DATAFAT,DATAT,ORATR,TIPO,NUMCLI,CLIENTE,PAGAMENTO,"
             "ESIVA,IMPOSPE,BOLLIE,IMPONIBILE,IMPOSTA,TOTALE,AUTOMATICO,ASPETTO,CASUALE,CONSEGNA"),
        (QStringList{
            "3|4|2025100004|||||L|||||||||||||",
            "11|5|2026100005|20260520|20/05/2026|20/05/2026|10:07|L|5|Rossi Mario|Rimessa Diretta|Esente "
            "art. 10|22|F|27|5.94|32.94|T|VISTA|VENDITA|Mittente",
            "12|6|2026100006|20260520|20/05/2026|20/05/2026|10:07|L|8|Bianchi Srl|Bonifico 30gg|Art. "
            "8|0|T|9|1.98|10.98|T|VISTA|VENDITA|Mittente",
            "13|7|2026100007|20260520|20/05/2026|20/05/2026|10:07|L|9|Verdi Luca|Rimessa Diretta|Esente "
            "art. 10|22|F|0|0|0|T|VISTA|VENDITA|Mittente",
        }));
    // value(1) skips the order the archive already had. If the row were missing it would give an
    // empty string, and the comparison would fail without reading past the end of the list.
    EXPECT_EQ(dump("ORDINICL", "NUMREG,CITTA,CAP,ANNOTAZ,PAGATO,NRIFPERBOL").value(1),
              "11|Roma|00100|Grazie|F|0");
    // Line one is 3 x 10 less 10 % = 27, and its purchase price is 4 less 25 % = 3. A new article
    // has price 0, unit PZ and department 1, and its second code is its number padded to four
    // digits, 3 giving "0003".
    EXPECT_EQ(dump("ARCART_L",
                   "NUMREG,CODICE,BARCODE,CODEDUE,DESCRIZION,MISURA,QUANTITA,PREZZO,SCONTO,IVA,IMPORTO,"
                   "PROVVIGIO,DATAREG,TIPO,NUMCLI,PREZZOACQ,REPARTO"),
              (QStringList{
                  "11|1|8001234567890|0001|Vite|NR|3|10|10|22|27|5|20/05/2026|L|5|3|",
                  "11|3|9999999999999|0003|NUOVO ARTICOLO|PZ|2|0||22|0|0|20/05/2026|L|5|0|1",
                  "12|1|8001234567890|0001|Vite|NR|1|10|10|22|9|5|20/05/2026|L|8|3|",
                  "13|4||0004|NUOVO ARTICOLO|PZ|4|0||22|0|0|20/05/2026|L|9|0|1",
              }));
    // The empty barcode was not matched with the article that has none.
    EXPECT_EQ(
        dump("ARTICOLI", "NUMREG,CODICE,CODEDUE,BARCODE,DESCRIZION,IVA,MISURA,REPARTO,INGROSSO,CHECKIVA1"),
        (QStringList{"1|1|0001|8001234567890|Vite|22|NR|||", "2|2|||Senza codice|||||",
                     "3|3|0003|9999999999999|NUOVO ARTICOLO|22|PZ|1|F|F",
                     "4|4|0004||NUOVO ARTICOLO|22|PZ|1|F|F"}));
    // The new customer takes code 9, the one after the counter, and not the 77 written in the
    // file.
    EXPECT_EQ(dump("CLIENTI", "CODICE,NOME,DESTINAZIO,LISTINO,ISESIVA,DETING").value(2),
              "9|Verdi Luca|IDEM|1|F|F");
    // Three orders move VENDITE from 10 to 13, one new customer moves CLIENTI to 9 and two new
    // articles move ARTICOLI to 4. The purchase counter stays where it was.
    EXPECT_EQ(dump("COUNTERS", "VENDITE,ACQUISTI,CLIENTI,ARTICOLI"), QStringList{"13|20|9|4"});
}

// Follows one load file into supplier orders. The fields of a line are load number, article code,
// description, barcode, quantity, supplier code and document number.
TEST_F(PalmareTest, LoadFileBecomesSupplierOrders)
{
    archive();
    // New articles take their VAT-included flags from this box: here they are stored as T, while
    // the order test, which leaves it alone, expects F.
    FConfig->Prezzoiva->setChecked(true);
    const QString file = write("CR001.txt", "TESTATA\r\n"
                                            "1;1;ignorata;;5;7;DOC-55;\r\n"
                                            "1;100001;ignorata;8001234567890;2;7;DOC-55;\r\n"
                                            "1;100000;dado inox;;2,5;7;;\r\n"
                                            "2;abc;rondella;;1;99;X1;\r\n"
                                            "2;100002;;;3;99;;"); // last line without its line end
    dialogs.expectInformation("la riga 6 non ha il codice a barre");
    ASSERT_TRUE(ImportCarichi(FDB->Database, file));
    EXPECT_EQ(NumArrivati, 2);
    // Unlike the order import, this one counts the articles it creates.
    EXPECT_EQ(NumAggiunti, 3);

    // Load 1 adds 5 x 3 and 2 x 3, which is 21; 22 % of it is 4.62, giving 25.62. The articles
    // just created have no price, so load 2 totals 0. The document numbers 10 and 11 follow the 9
    // already in the table.
    EXPECT_EQ(
        dump("ORDINI", "NUMREG,NUMFAT,NUMERO,TIPO,NUMFOR,FORNITORE,INDIRIZZO,CAP,PAGAMENTO,DATAFAT,MYDATA,"
                       "PAGATO,AUTOMATICO,IMPONIBILE,IMPOSTA,TOTALE"),
        (QStringList{"6|9||O||||||||||||",
                     "21|10|DOC-55|O|7|Ferramenta Srl|Via Po 1|10100|Rimessa diretta|20/05/2026|20260520|F|T|"
                     "21|4.62|25.62",
                     "22|11|X1|O|99||||Rimessa diretta|20/05/2026|20260520|F|T|0|0|0"}));
    // The quantity "2,5" is stored as 0 here, while the order import refuses a file for the same
    // text. Descriptions of new articles are turned to upper case.
    EXPECT_EQ(
        dump("ARCART_O", "NUMREG,CODICE,BARCODE,DESCRIZION,QUANTITA,PREZZO,SCONTO,IVA,IMPORTO,DATAREG,NUMCLI,"
                         "TIPO,PREZZOACQ"),
        (QStringList{"21|1|8001234567890|Vite|5|4|25|22|15|20/05/2026|7||",
                     "21|1|8001234567890|Vite|2|4|25|22|6|20/05/2026|7||",
                     "21|3||DADO INOX|0|0|0|22|0|20/05/2026|7||", "22|4||RONDELLA|1|0|0|22|0|20/05/2026|99||",
                     "22|5|||3|0|0|22|0|20/05/2026|99||"}));
    EXPECT_EQ(dump("ARTICOLI", "CODICE,DESCRIZION,CHECKIVA1,CHECKIVA3").mid(2),
              (QStringList{"3|DADO INOX|T|T", "4|RONDELLA|T|T", "5||T|T"}));
    // Only the purchase and article counters move: two loads and three articles.
    EXPECT_EQ(dump("COUNTERS", "VENDITE,ACQUISTI,CLIENTI,ARTICOLI"), QStringList{"10|22|8|5"});
    // The supplier lookup the other forms share is still whole and in name order.
    EXPECT_TRUE(FDB->TFornitori.active());
    // The import looks suppliers up as well, so the index and the row count show that the shared
    // table came back without a changed order or a leftover filter.
    EXPECT_EQ(FDB->TFornitori.indexName(), "NOME");
    EXPECT_EQ(FDB->TFornitori.recordCount(), 2);
}

// Separates three outcomes: a file with nothing to import succeeds, a file that cannot be opened
// returns false, and a malformed file returns false and is set aside. The tables stay the same in
// all three.
TEST_F(PalmareTest, FilesThatWriteNothing)
{
    archive();
    const QStringList before = state();
    // Only the header line: read, nothing written, the caller deletes it.
    EXPECT_TRUE(ImportOrdini(FDB->Database, write("OR1.txt", "TESTATA\r\n")));
    // The blank second line ends the reading, so the valid line after it is not imported.
    EXPECT_TRUE(ImportCarichi(FDB->Database, write("CR1.txt", "TESTATA\r\n\r\n1;1;x;;1;7;A;\r\n")));
    // A file that cannot be opened stays for the next poll.
    EXPECT_FALSE(ImportOrdini(FDB->Database, folder + "OR404.txt"));
    EXPECT_EQ(NumArrivati, 0);
    EXPECT_EQ(state(), before);

    struct Bad {
        bool ordini;
        QByteArray text;
        const char *message;
    };
    const std::vector<Bad> cases{
        {true, "T\r\n5;8001234567890;1;5;Rossi;\r\nX;8001234567890;1;5;Rossi;\r\n",
         "riga 3, numero d'ordine"},
        {true, "T\r\n5;8001234567890;1;5;Rossi;\r\n5;8001234567890;2,5;;;\r\n",
         "riga 3, quantità non valida"},
        {true, "T\r\n5;8001234567890;1;5;Rossi;\r\n6;9999;1;abc;Verdi;\r\n", "riga 3, codice cliente"},
        {true, "T\r\n5;8001234567890;1;;Rossi;\r\n", "riga 2, codice cliente"},
        {true, "T\r\n5;8001234567890;\r\n", "riga 2, quantità"}, // cut short
        {false, "T\r\n1;1;x;;1;7;A;\r\n1.5;1;x;;1;7;A;\r\n", "riga 3, numero di carico"},
    };
    // The same name is used again for each kind of file, so the names for the files set aside must
    // cope with ones already taken.
    for (const Bad &b : cases) {
        SCOPED_TRACE(b.text.toStdString());
        const QString name = b.ordini ? "OR002.txt" : "CR002.txt";
        const QString path = write(name, b.text);
        dialogs.expectError(QString::fromUtf8(b.message));
        EXPECT_FALSE(b.ordini ? ImportOrdini(FDB->Database, path) : ImportCarichi(FDB->Database, path));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(state(), before);
        EXPECT_EQ(NumArrivati, 0);
    }
    // Each failed file kept aside under its own name.
    QStringList kept = QDir(folder).entryList({"*.err"}, QDir::Files);
    // A dash sorts before a dot, so "OR002-1.err" comes before "OR002.err". The five failed order
    // files give one plain name and the suffixes 1 to 4.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"CR002.err", "OR002-1.err", "OR002-2.err", "OR002-3.err", "OR002-4.err",
                                 "OR002.err"}));
}

// Article codes given by the imports end at 29999. Reaching the limit throws instead of returning
// false, and the file stays in the folder under its own name.
TEST_F(PalmareTest, ArticleCodesStopBeforeTheFreeLineCode)
{
    archive();
    // Leaves exactly two codes free before the limit.
    SetCounter(FDB->Database, "ARTICOLI", 29997);
    // Two new articles fit (29998 and 29999); the same unknown barcode twice is one article.
    const QString ok = write("OR1.txt", "T\r\n1;111;1;5;Rossi;\r\n1;222;1;5;Rossi;\r\n1;111;1;5;Rossi;\r\n");
    ASSERT_TRUE(ImportOrdini(FDB->Database, ok));
    EXPECT_EQ(dump("ARTICOLI", "CODICE").mid(2), (QStringList{"29998", "29999"}));

    const QStringList before = state();
    // The first line uses an existing article and is fine; the second needs a new one, which would
    // be 30000. The exception therefore comes halfway through a load and must undo its beginning.
    const QString full = write("CR1.txt", "T\r\n1;1;x;;1;7;A;\r\n1;100001;nuovo;333;1;7;A;\r\n");
    // A plain try block, because the wording of the message is checked as well as the exception.
    try {
        ImportCarichi(FDB->Database, full);
        ADD_FAILURE() << "the import went on past article 29999";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Raggiunto il massimo numero di articoli!\rContattare il fornitore\r"
                  "Il file CR1.txt non è stato importato.");
    }
    // The file was neither renamed nor deleted, so it can be imported once there is room for new
    // articles.
    EXPECT_TRUE(QFile::exists(full));
    EXPECT_EQ(state(), before);
}

// Counters behind the codes the tables hold (restored from an older backup, say): a new article
// and a new customer from the handheld take the first code no article, customer or supplier holds,
// never another's, and the counters move to them (read back with dbfread).
TEST_F(PalmareTest, CountersBehindTheTablesGiveNoCodeTwice)
{
    archive();
    {
        // Set back by hand: the counters' own routines only move them on.
        db::Table contatori(&FDB->Database, QStringLiteral("COUNTERS"));
        contatori.open();
        contatori.first();
        contatori.edit();
        contatori[QStringLiteral("ARTICOLI")].setInteger(0); // articles 1 and 2 exist
        contatori[QStringLiteral("CLIENTI")].setInteger(4);  // customer 5 exists
        contatori.post();
    }
    // Both the barcode and the customer are unknown, by code and by name, so the file needs one
    // new code of each kind.
    const QString file = write("OR1.txt", "T\r\n1;9999999999999;2;77;Verdi Luca;\r\n");
    ASSERT_TRUE(ImportOrdini(FDB->Database, file));
    // From counter 0 the codes 1 and 2 are taken, so the article gets 3.
    EXPECT_EQ(dump("ARTICOLI", "CODICE,BARCODE"),
              (QStringList{"1|8001234567890", "2|", "3|9999999999999"}));
    // From counter 4 the code 5 is taken, so the customer gets 6. The new row is last because the
    // dump follows file order and not the codes.
    EXPECT_EQ(dump("CLIENTI", "CODICE,NOME"), (QStringList{"5|Rossi Mario", "8|Bianchi Srl", "6|Verdi Luca"}));
    EXPECT_EQ(dump("ARCART_L", "CODICE,BARCODE"), QStringList{"3|9999999999999"});
    EXPECT_EQ(dump("COUNTERS", "CLIENTI,ARTICOLI"), QStringList{"6|3"});
}

// A file is imported only when two polls in a row find it unchanged. The test calls the timer's
// handler directly, so no real time has to pass.
TEST_F(PalmareTest, PollImportsFinishedFilesOnly)
{
    archive();
    writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=0\r\nPATH=%1\r\n").arg(folder).toUtf8());
    // The poll reaches the imports through these hooks, which the fixture clears again at the end.
    Services::ImportOrdini = [](const QString &f) { return ImportOrdini(FDB->Database, f); };
    Services::ImportCarichi = [](const QString &f) { return ImportCarichi(FDB->Database, f); };
    FMain = new TFMain;

    QFile f(folder + "OR7.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The line is cut in the middle of the name. Importing now would store a wrong customer name.
    f.write("TESTATA\r\n5;8001234567890;3;5;Ros"); // the terminal is still writing
    // Empties the buffer of QFile, so that the poll finds the new length on disk.
    f.flush();
    FMain->TimerTimer();
    f.write("si Mario;\r\n");
    f.flush();
    // The file has grown since the last poll, so this counts as a first sight again.
    FMain->TimerTimer();
    // One row only, the order the archive started with.
    EXPECT_EQ(dump("ORDINICL", "NUMREG").size(), 1);

    f.write("6;8001234567890;1;5;Rossi Mario;\r\n");
    f.close();
    FMain->TimerTimer();
    dialogs.expectInformation("Sono arrivati 2 Ordini!");
    // Nothing changed since the poll before, so the file is now read, imported and removed.
    FMain->TimerTimer();
    EXPECT_FALSE(QFile::exists(folder + "OR7.txt"));
    EXPECT_EQ(dump("ORDINICL", "NUMREG,CLIENTE").mid(1), (QStringList{"11|Rossi Mario", "12|Rossi Mario"}));
    EXPECT_TRUE(FMain->Timer->isActive());
}

namespace {

// Two orders in three lines. The first totals 27 plus 22 % = 32.94, as its unknown barcode becomes
// an article priced 0; the second totals 9 plus 22 % = 10.98. Tests that count rows depend on
// these numbers.
const QByteArray kDueOrdini = "TESTATA\r\n"
                              "5;8001234567890;3;5;Rossi Mario;\r\n"
                              "5;9999999999999;2;5;Rossi Mario;\r\n"
                              "6;8001234567890;1;8;Bianchi Srl;\r\n";

} // namespace

TEST_F(PalmareTest, AnyLineEndReadsTheSameOrders)
{
    archive();
    struct Case {
        const char *what;
        QByteArray lineEnd;
    };
    const Case cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = kDueOrdini;
        text.replace("\r\n", c.lineEnd);
        // Set back for each round, so that the 2 expected below belongs to this file alone.
        NumArrivati = 0;
        const QString file = write("OR1.txt", text);
        ASSERT_TRUE(ImportOrdini(FDB->Database, file));
        // The file must be gone, because the next round writes another under the same name.
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(NumArrivati, 2);
    }
    // Each file gave the same two orders with the same lines.
    QStringList righe = dump("ARCART_L", "NUMREG,CODICE,QUANTITA,NUMCLI");
    // Three files with three lines each.
    EXPECT_EQ(righe.size(), 9);
    EXPECT_EQ(dump("ORDINICL", "CLIENTE,TOTALE").mid(1),
              (QStringList{"Rossi Mario|32.94", "Bianchi Srl|10.98", "Rossi Mario|32.94", "Bianchi Srl|10.98",
                           "Rossi Mario|32.94", "Bianchi Srl|10.98"}));
}

// An import first renames the file by adding ".presa". When that fails, nothing may be stored, or
// the file still lying there would be imported again at the next poll.
TEST_F(PalmareTest, AFileThatCannotBeTakenIsNeverImportedTwice)
{
    archive();
    writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=0\r\nPATH=%1\r\n").arg(folder).toUtf8());
    Services::ImportOrdini = [](const QString &f) { return ImportOrdini(FDB->Database, f); };
    Services::ImportCarichi = [](const QString &f) { return ImportCarichi(FDB->Database, f); };
    const QString file = write("OR5.txt", kDueOrdini);
    // Something in the way of the name the file is taken under: it cannot be renamed.
    ASSERT_TRUE(QDir().mkpath(file + ".presa/occupato"));
    const QStringList before = state();

    // The second round is a fresh window with no memory of the first, as after a restart of the
    // program. It must stop in the same way and store nothing.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        FMain = new TFMain;
        FMain->TimerTimer(); // first sight
        dialogs.expectError("OR5.txt");
        FMain->TimerTimer();
        EXPECT_FALSE(FMain->Timer->isActive()); // the poll stops until the next start
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(state(), before);
        delete FMain;
        FMain = nullptr;
    }
    ASSERT_TRUE(QDir(file + ".presa").removeRecursively());
    FMain = new TFMain;
    FMain->TimerTimer();
    dialogs.expectInformation("Sono arrivati 2 Ordini!");
    FMain->TimerTimer();
    EXPECT_FALSE(QFile::exists(file));
    // Neither the renamed file nor one set aside may remain.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    // Numbers 11 and 12 follow the archive's counter directly: the two failed starts used none.
    EXPECT_EQ(dump("ORDINICL", "NUMREG,CLIENTE").mid(1), (QStringList{"11|Rossi Mario", "12|Bianchi Srl"}));
}

// A file with a document its editor would not store, dropped into the folder and met by the poll:
// nothing of it is stored, it stays in the folder under its name, the owner is told once in the
// editor's words with the file and the document named, and the later polls leave it alone until it
// changes. Mended and changed, it is imported.
TEST_F(PalmareTest, AFileTheEditorsWouldRefuseIsToldOnceAndKept)
{
    archive();
    writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=0\r\nPATH=%1\r\n").arg(folder).toUtf8());
    Services::ImportOrdini = [](const QString &f) { return ImportOrdini(FDB->Database, f); };
    Services::ImportCarichi = [](const QString &f) { return ImportCarichi(FDB->Database, f); };
    FMain = new TFMain;
    // Changes one column of the row with the given code, to spoil an article or a customer and
    // later mend it. A failed ASSERT_TRUE leaves only this lambda, and the test itself goes on.
    const auto poni = [](const char *tabella, int codice, const char *colonna, const QVariant &v) {
        db::Table t(&FDB->Database, QLatin1String(tabella));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("CODICE"), codice));
        t.edit();
        t[QLatin1String(colonna)].setValue(v);
        t.post();
    };
    const QString fuori = QStringLiteral(", ma uno sconto deve essere compreso tra 0 e 100 %.");
    const QString nonEntrano =
        QStringLiteral("Il documento non è stato salvato: i totali calcolati dalle righe "
                       "non entrano nell'archivio. Correggere le quantità.\r");
    // Order 4 is fine; order 5 holds what is refused.
    const QByteArray ordini = "TESTATA\r\n"
                              "4;7777777777777;1;5;Rossi Mario;\r\n"
                              "5;9999999999999;2;8;Bianchi Srl;\r\n"
                              "5;8001234567890;2000000000;8;Bianchi Srl;\r\n";
    // One load with one line. The huge quantity makes the total too large when the price is raised
    // to 1000, yet it still fits at the normal price of 4.
    const QByteArray carichi = "TESTATA\r\n"
                               "3;100001;x;8001234567890;2000000000;7;DOC-9;\r\n";
    struct Caso {
        const char *come;
        const char *file;
        QByteArray testo;
        // Called with true it puts the bad value into the archive, with false it puts the usual
        // one back. The file itself is the same both times.
        std::function<void(bool guasto)> archivio;
        QString documento;
        QString motivo;
        const char *arrivati;
    };
    const Caso casi[] = {
        {"an article's sale discount", "OR001.txt", ordini,
         [&](bool g) { poni("ARTICOLI", 1, "SCONTO", g ? 150.0 : 10.0); }, "ordine 5",
         QStringLiteral("Il documento non è stato salvato: lo sconto della riga 2 (Vite) è 150 %") + fuori,
         "Sono arrivati 2 Ordini!"},
        {"a customer's discount", "OR002.txt", ordini,
         [&](bool g) { poni("CLIENTI", 8, "SCONTO", g ? 100.5 : 0.0); }, "ordine 5",
         QStringLiteral("Il documento non è stato salvato: lo \"Sconto %\" del documento è 100,50 %") + fuori,
         "Sono arrivati 2 Ordini!"},
        // 2,000,000,000 x 1,000 less 10 %.
        {"an order total", "OR003.txt", ordini,
         [&](bool g) { poni("ARTICOLI", 1, "PREZZO1", g ? 1000.0 : 10.0); }, "ordine 5",
         nonEntrano +
             QStringLiteral("Tabella ORDINICL: il totale 1.800.000.000.000,00 non entra nella colonna "
                            "IMPONIBILE (15,5) con 2 decimali"),
         "Sono arrivati 2 Ordini!"},
        {"an article's purchase discount", "CR001.txt", carichi,
         [&](bool g) { poni("ARTICOLI", 1, "SCOACQ", g ? 120.0 : 25.0); }, "carico 3",
         QStringLiteral("Il documento non è stato salvato: lo sconto della riga 1 (Vite) è 120 %") + fuori,
         "E' Arrivato un nuovo Carico!"},
        // 2,000,000,000 x 1,000 less 25 %.
        {"a load total", "CR002.txt", carichi,
         [&](bool g) { poni("ARTICOLI", 1, "PREZZOACQ", g ? 1000.0 : 4.0); }, "carico 3",
         nonEntrano + QStringLiteral("Tabella ORDINI: il totale 1.500.000.000.000,00 non entra nella colonna "
                                     "IMPONIBILE (15,5) con 2 decimali"),
         "E' Arrivato un nuovo Carico!"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.come);
        c.archivio(true);
        // Taken after the archive is spoiled, so a difference found later can come only from the
        // import. Order 4 would create an article, and the comparison shows that this is undone
        // too.
        const QStringList prima = state();
        const QString file = write(QLatin1String(c.file), c.testo);
        FMain->TimerTimer(); // first sight
        dialogs.expectError(QLatin1String(c.file));
        FMain->TimerTimer();
        EXPECT_EQ(dialogs.pending(), 0);
        // The whole text is compared, since it must name the file, the document and the reason.
        // Converting to std::string makes a mismatch readable in the test output.
        EXPECT_EQ(
            dialogs.texts().last().toStdString(),
            QStringLiteral("Il file %1 non è stato importato (%2).\r%3\rIl file resta nella cartella del "
                           "palmare e sarà letto di nuovo quando cambia o al prossimo avvio del programma.")
                .arg(QLatin1String(c.file), c.documento, c.motivo)
                .toStdString());
        EXPECT_EQ(state(), prima);
        // The file is back under its own name, with no ".presa" or ".err" beside it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{QLatin1String(c.file)});
        // The note about an import in progress must be gone from the data folder, or the next
        // start would find an import to settle.
        EXPECT_FALSE(QFile::exists(dir.dati() + "/" + TPresaInCarico::nomeNota()));
        // A refused document does not stop the poll, unlike a file that cannot be renamed.
        EXPECT_TRUE(FMain->Timer->isActive());

        // Told once: the next polls say nothing, even once the archive is mended.
        const size_t detti = dialogs.shown().size();
        FMain->TimerTimer();
        // Mending the archive does not change the file, so the polls after it must still leave the
        // file alone.
        c.archivio(false);
        FMain->TimerTimer();
        FMain->TimerTimer();
        EXPECT_EQ(dialogs.shown().size(), detti);
        EXPECT_TRUE(QFile::exists(file));

        // The terminal writes it again: taken once it is still, and imported.
        writeAll(file, c.testo);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The content and the length are the same as before, so only the modification time can
        // show the change. Moving it on by a minute avoids depending on how finely the file system
        // records times.
        ASSERT_TRUE(
            f.setFileTime(QFileInfo(file).lastModified().addSecs(60), QFileDevice::FileModificationTime));
        f.close();
        // A changed file starts over: this poll only notices it, and the next one imports it.
        FMain->TimerTimer();
        dialogs.expectInformation(QLatin1String(c.arrivati));
        FMain->TimerTimer();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_NE(state(), prima);
    }
}

// A refused file and a good one in the same poll: the good one is imported.
TEST_F(PalmareTest, ARefusedFileLetsTheOthersThrough)
{
    archive();
    writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=0\r\nPATH=%1\r\n").arg(folder).toUtf8());
    Services::ImportOrdini = [](const QString &f) { return ImportOrdini(FDB->Database, f); };
    Services::ImportCarichi = [](const QString &f) { return ImportCarichi(FDB->Database, f); };
    FMain = new TFMain;
    // The discount of 150 is outside 0 to 100, so an order for this customer is refused.
    add("CLIENTI", {{"CODICE", 9}, {"NOME", "Verdi Luca"}, {"SCONTO", 150}});
    write("OR1.txt", "T\r\n1;8001234567890;1;9;Verdi Luca;\r\n");
    write("OR2.txt", "T\r\n2;8001234567890;1;5;Rossi Mario;\r\n");
    write("CR1.txt", "T\r\n1;1;x;;5;7;DOC-55;\r\n");
    // First sight of the three files together; the next poll handles them in one go.
    FMain->TimerTimer();
    dialogs.expectError("OR1.txt").expectInformation("E' Arrivato un nuovo Ordine!");
    dialogs.expectInformation("E' Arrivato un nuovo Carico!");
    FMain->TimerTimer();
    EXPECT_EQ(dialogs.pending(), 0);
    // OR2 gets number 11, the first free one: the refused OR1 before it used up none.
    EXPECT_EQ(dump("ORDINICL", "NUMREG,CLIENTE").mid(1), QStringList{"11|Rossi Mario"});
    EXPECT_EQ(dump("ORDINI", "NUMREG,NUMERO").mid(1), QStringList{"21|DOC-55"});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"OR1.txt"});
    EXPECT_TRUE(FMain->Timer->isActive());
}

// The poll's message when a file cannot be taken names the cause in Italian, never in the
// system's English: a folder in the way of the name it is taken under, a file protected from
// changes (when this process may protect one).
TEST_F(PalmareTest, AFileThatCannotBeTakenIsToldInItalian)
{
    archive();
    writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=0\r\nPATH=%1\r\n").arg(folder).toUtf8());
    Services::ImportOrdini = [](const QString &f) { return ImportOrdini(FDB->Database, f); };
    Services::ImportCarichi = [](const QString &f) { return ImportCarichi(FDB->Database, f); };
    const QString file = write("OR021.txt", kDueOrdini);
    struct Caso {
        const char *come;
        // Returns false when the obstacle could not be set up, in which case the case is skipped
        // and not failed.
        std::function<bool()> blocca;
        std::function<void()> sblocca;
        QString causa;
    };
    // Declared outside the cases because one lambda opens the descriptor and the other needs it to
    // lift the protection.
    int fd = -1;
    const Caso casi[] = {
        {"a folder in the way", [&] { return QDir().mkpath(file + ".presa/occupato"); },
         [&] { QDir(file + ".presa").removeRecursively(); },
         QStringLiteral("esiste una cartella con quel nome")},
        {"a protected file",
         [&] {
             fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
             int flags = 0;
             if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
                 return false;
             // An immutable file cannot be renamed, changed or deleted. Setting the flag needs a
             // special privilege and a file system that supports it, so the call may well fail for
             // an ordinary user.
             flags |= FS_IMMUTABLE_FL;
             return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
         },
         [&] {
             int flags = 0;
             // Reads the flags again and clears only this one, leaving the others as they are.
             // Without this the temporary folder could not be deleted.
             if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                 flags &= ~FS_IMMUTABLE_FL;
                 ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
             }
             ::close(fd);
         },
         QStringLiteral("operazione non permessa: il file è protetto o di un altro utente")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.come);
        if (!c.blocca()) {
            std::printf("[ SKIPPED  ] %s: the system does not let this process set it up\n", c.come);
            continue;
        }
        FMain = new TFMain;
        FMain->TimerTimer(); // first sight
        // Remembers how many dialogs earlier cases showed, so that the new one can be found by its
        // index.
        const size_t visti = dialogs.shown().size();
        dialogs.expectError();
        FMain->TimerTimer();
        // Lifted before the checks, because a failing ASSERT would leave the test with the file
        // still protected.
        c.sblocca();
        // ASSERT, because the next check reads the dialog at index visti, which must exist.
        ASSERT_EQ(dialogs.shown().size(), visti + 1);
        EXPECT_EQ(dialogs.shown()[visti].text,
                  QStringLiteral("Impossibile rinominare il file OR021.txt per "
                                 "importarlo (%1).\rIl file non è stato importato.")
                      .arg(c.causa));
        // Each case needs a new window, since the poll stops after such a failure.
        delete FMain;
        FMain = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// An import ended at each of its steps by the end of its process.

namespace {


// Every file of DATI (the day of the last write in each table's header left out) and of the
// handheld folder of a program folder.
Snapshot snapshot(const QString &program)
{
    Snapshot s;
    for (const char *folder : {"DATI", "palmare"}) {
        const QDir dir(program + folder);
        // Folders and hidden files are listed too, so a leftover of either kind shows up as an
        // extra entry.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QByteArray bytes = readAll(dir.filePath(name));
            // Bytes 1 to 3 of a DBF header hold the date of the last update. The length is given
            // explicitly because a string of zero bytes would otherwise count as empty.
            if (name.endsWith(".DBF", Qt::CaseInsensitive) && bytes.size() > 4)
                bytes.replace(1, 3, "\0\0\0", 3);
            s[QString::fromLatin1(folder) + "/" + name] = bytes;
        }
    }
    return s;
}

// Makes both folders hold exactly what the snapshot holds, removing what is there first. It also
// builds a new program folder when none exists. The tables come back with zeros for the header
// date, which the next snapshot would blank anyway.
void putBack(const QString &program, const Snapshot &s)
{
    for (const char *folder : {"DATI", "palmare"}) {
        QDir(program + folder).removeRecursively();
        QDir().mkpath(program + folder);
    }
    for (const auto &[name, bytes] : s)
        writeAll(program + name, bytes);
}

// This test program run again as the process that imports and is ended at a given step.
class ImportChild : public ::testing::Test {
  protected:
    plat::ScriptedDialogs dialogs{childFailed};
};

} // namespace

// Runs the import in a child process for each step, ends the child there, and then starts up on
// what it left. The folder must match either the state before or the state after, byte for byte,
// with nothing in between.
TEST_F(PalmareTest, EndedAtAnyStepTheNextStartLeavesTheOrdersOnceOrNotYet)
{
    archive();
    const QString file = folder + "OR5.txt";
    writeAll(file, kDueOrdini);
    // Closed so that the snapshot reads files with nothing still held back in memory.
    FDB->Database.close();
    const Snapshot before = snapshot(dir.path());

    // The import uninterrupted, counting its steps.
    FDB->Database.open();
    // The limit is too high to be reached, so nothing is thrown and the steps are only counted.
    db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
    ASSERT_TRUE(ImportOrdini(FDB->Database, file));
    const long steps = db::faults::passed();
    db::faults::disarm();
    FDB->Database.close();
    const Snapshot after = snapshot(dir.path());
    ASSERT_FALSE(same(after, before));
    ASSERT_FALSE(QFile::exists(file));
    // Guards the test itself: with hardly any steps counted, the loop below would prove little.
    ASSERT_GE(steps, 6);

    // One copy of the program folder for each step, a process importing in each, ended at that step.
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    std::vector<std::map<QString, QString>> jobs;
    // One run more than there are steps: with 6 steps, runs 1 to 6 are cut short and run 7
    // finishes, to show that the count was complete.
    for (long k = 1; k <= steps + 1; ++k) {
        const QString program = copies.path() + QStringLiteral("/%1/").arg(k);
        putBack(program, before);
        // The child learns its folder, its file and its step from these environment variables.
        jobs.push_back({{"ZEST_IMPORT_FOLDER", program},
                        {"ZEST_IMPORT_FILE", program + "palmare/OR5.txt"},
                        {"ZEST_IMPORT_STEP", QString::number(k)}});
    }
    const std::vector<ChildResult> ended = runChildren("ImportChild.*", jobs);

    bool reachedAfter = false;
    for (long k = 1; k <= steps + 1; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        const ChildResult &child = ended[size_t(k - 1)];
        ASSERT_FALSE(child.out.contains("FAILED")) << child.out.toStdString();
        // 77 is the exit code of a child ended at its step; the last run gets to its end and
        // returns 0.
        ASSERT_EQ(child.exitCode, k <= steps ? 77 : 0) << child.out.toStdString();

        // The next start: the database opened, then the import settled.
        const QString program = jobs[size_t(k - 1)]["ZEST_IMPORT_FOLDER"];
        db::Database database(program + "DATI");
        database.open();
        // Settles an import that was cut short, either undoing or completing it, and returns what
        // to tell the user.
        const QString told = TPresaInCarico::recupera(database);
        const Snapshot now = snapshot(program);
        if (same(now, before)) {
            // Later steps cannot fall back: once one run has ended in the finished state, the runs
            // ended at later steps must do so too.
            EXPECT_FALSE(reachedAfter) << "back to before after a finished import";
            // The text may be empty, as when the child ended before there was anything to settle.
            if (!told.isEmpty()) {
                EXPECT_TRUE(told.contains("sarà importato di nuovo")) << told.toStdString();
            }
            // The next poll brings the orders in, once.
            ASSERT_TRUE(ImportOrdini(database, jobs[size_t(k - 1)]["ZEST_IMPORT_FILE"]));
            database.close();
            // The repeated import must give the same bytes as the uninterrupted one, counters
            // included, so the cut attempt has left no trace.
            EXPECT_TRUE(same(snapshot(program), after));
        } else {
            EXPECT_TRUE(same(now, after));
            // The last run finished by itself, so no message is required of it.
            if (k <= steps) {
                EXPECT_TRUE(told.contains("l'importazione è completa")) << told.toStdString();
            }
            reachedAfter = true;
        }
    }
    // Without this the test would also pass if each run, the completed one included, fell back to
    // the state before.
    EXPECT_TRUE(reachedAfter);
    // The state after reads back whole: the two orders and their three lines.
    EXPECT_EQ(dump("ORDINICL", "NUMREG,CLIENTE").mid(1), (QStringList{"11|Rossi Mario", "12|Bianchi Srl"}));
    EXPECT_EQ(dump("ARCART_L", "NUMREG").size(), 3);
    // Opened again because it was closed for the snapshots, and the fixture's tear-down expects
    // the usual state.
    FDB->Database.open();
}

TEST_F(ImportChild, Run)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_IMPORT_FOLDER"));
    // In an ordinary run of the test program the variable is not set, and this test skips itself.
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the test that ends it";
    PathProgramma = folder;
    dialogs.install();
    // The same moment as in the parent's fixture. With another time the documents would differ and
    // the byte comparison would fail.
    plat::Clock::Fixed clock{QDateTime(QDate(2026, 5, 20), QTime(10, 7))};
    db::Database database(folder + "DATI");
    database.open();
    // Armed only after the database is open, as in the parent, so that step k means the same point
    // in both processes.
    db::faults::arm(qgetenv("ZEST_IMPORT_STEP").toLong(), db::faults::Mode::Exit);
    const bool ok = ImportOrdini(database, QString::fromLocal8Bit(qgetenv("ZEST_IMPORT_FILE")));
    db::faults::disarm();
    if (!ok) {
        // The parent looks for the word FAILED in the output before it checks the exit code.
        std::printf("FAILED the import returned false\n");
        std::fflush(stdout);
        ::_exit(3);
    }
    // _exit ends the process without flushing the output buffers or running destructors, so the
    // output must be flushed by hand first.
    std::fflush(stdout);
    ::_exit(0);
}
