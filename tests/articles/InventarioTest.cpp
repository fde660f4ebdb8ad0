// The inventory: its figures against an independent sum of the line tables by python3-dbfread,
// the export read back with Python's csv, the print to PDF read back with pdftotext.

#include "../foundation/Golden.h"
#include "../platform/PdfColumns.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "articles/Inventar.h"
#include "articles/RigheInventario.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <random>

namespace {

// Fixture for the inventory form on a fresh database: articolo() and riga() write records straight
// into the tables, FormShow() makes the form work out its figures from them, and each test then
// reads the grid, the total labels, the exported file or the printed PDF. Records have to be
// written before FormShow(), and answers to dialogs queued before the click that opens them.
class InventarioTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        // The base set-up comes first because the form is built on FDB's database and the two
        // names are written into FConfig.
        StartupFixture::SetUp();
        makeConfig();
        FConfig->Ragione = QStringLiteral("BOTTEGA VERDI");
        FConfig->Ragion2 = QStringLiteral("di Anna Verdi");
        inventario = new TFInventario(&FDB->Database);
    }
    void TearDown() override
    {
        // The form goes before the base tear-down because it was given a pointer to FDB's
        // database. The print destination is set through a static call, so it is put back to the
        // default here to keep one test's PDF path from reaching the next test.
        delete inventario;
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        StartupFixture::TearDown();
    }

    // Adds one article. The code is text, so "X9" is accepted, and both CODEDUE and BARCODE are
    // derived from it: code 7 gives "C7" and "807". The export check relies on that two-character
    // barcode prefix to get back to the article number.
    void articolo(const QString &codice, const QString &descrizione, double carico, double acquisto,
                  double scoacq = 0, const QString &numfor = {})
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.append();
        t["CODICE"].setString(codice);
        t["CODEDUE"].setString(QStringLiteral("C") + codice);
        t["BARCODE"].setString(QStringLiteral("80") + codice);
        t["DESCRIZION"].setString(descrizione);
        t["MISURA"].setString(QStringLiteral("PZ"));
        t["CARICO"].setFloat(carico);
        t["PREZZOACQ"].setFloat(acquisto);
        t["SCOACQ"].setFloat(scoacq);
        t["NUMFOR"].setString(numfor);
        t.post();
    }

    // Adds one movement line to the given table. The article code is an integer here, so an
    // article such as "X9" can have no lines. The date is text in dd/mm/yyyy form, and its year
    // decides whether the line counts as this year's load or unload or goes into the opening
    // figure.
    void riga(const char *tabella, int codice, double quantita, const QString &data, const QString &tipo = {})
    {
        db::Table t(&FDB->Database, QLatin1String(tabella));
        t.open();
        t.append();
        t["NUMREG"].setInteger(1);
        t["CODICE"].setInteger(codice);
        t["QUANTITA"].setFloat(quantita);
        t["TIPO"].setString(tipo);
        t["DATAREG"].setString(data);
        t["DESCRIZION"].setString(QStringLiteral("riga"));
        t.post();
    }

    // A small shop: every kind of movement, this year and last, a negative stock, a stock of
    // exactly 0, a code that is not a number and a description too long for its column.
    void piccolo()
    {
        articolo(QStringLiteral("1"), QStringLiteral("CAFFÈ MOKA 250G"), 10, 4.5, 10, QStringLiteral("5"));
        articolo(QStringLiteral("2"), QStringLiteral("ZUCCHERO DI CANNA GREZZO BIOLOGICO DEL COMMERCIO EQUO"),
                 0, 2);
        articolo(QStringLiteral("3"), QStringLiteral("TÈ VERDE"), 2, 3, 0, QStringLiteral("5"));
        articolo(QStringLiteral("4"), QStringLiteral("CACAO"), 1, 5);
        articolo(QStringLiteral("X9"), QStringLiteral("SENZA NUMERO"), 3, 1);
        riga("ARCART_A", 1, 6, QStringLiteral("10/02/2026"), QStringLiteral("F"));
        riga("ARCART_V", 1, 4, QStringLiteral("11/03/2026"), QStringLiteral("F"));
        riga("ARCART_V", 1, 1, QStringLiteral("12/03/2026"), QStringLiteral("N"));
        riga("ARCART_A", 1, 5, QStringLiteral("10/11/2025"), QStringLiteral("F"));
        riga("ARCART_D", 1, 2, QStringLiteral("10/12/2025"));
        riga("ARCART_C", 2, 3, QStringLiteral("01/04/2026"));
        riga("ARCART_B", 2, 3, QStringLiteral("02/04/2026"));
        riga("ARCART_F", 3, 5, QStringLiteral("05/05/2026"));
        riga("ARCART_R", 4, 1, QStringLiteral("06/05/2026"));
    }

    // Prints through the form and returns the PDF's text, with -layout keeping the columns side by
    // side. The destination and the expected question must both be in place before the click.
    // Every call writes the same file name, so the text has to be read before the next print.
    QString pdfTesto(bool soloConDeposito)
    {
        const QString pdf = dir.file(QStringLiteral("inventario.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Solo articoli con deposito?"),
                       soloConDeposito ? plat::Answer::Yes : plat::Answer::No);
        inventario->BStampaClick();
        const peers::Result r =
            peers::run(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
        return QString::fromUtf8(r.out);
    }

    // Holds today at 20 May 2026, which makes 2026 the current year for the movements and fixes
    // the date in the export's title. As a member it is in force before SetUp() creates the form.
    plat::Clock::Fixed clock{QDateTime(QDate(2026, 5, 20), QTime(10, 0))};
    TFInventario *inventario = nullptr;
};

} // namespace

TEST_F(InventarioTest, GridAndTotalsOfASmallShop)
{
    piccolo();
    inventario->FormShow();
    auto *g = inventario->gInventario;
    ASSERT_EQ(g->model()->rowCount(), 5);
    QStringList righe;
    for (int r = 0; r < 5; ++r) {
        QStringList celle;
        // Columns 2 to 8 hold description, opening stock, load, unload, stock, net price and
        // value. For the first article the opening is 10 + 5 - 2 = 13, the load 6 and the unload 4
        // - 1 = 3, since a V line of type N gives back. That leaves 16 in stock, at 4.5 less 10% =
        // 4,05, worth 64,80.
        for (int c = 2; c < 9; ++c)
            celle << g->cellText(r, c);
        righe << celle.join('|');
    }
    EXPECT_EQ(righe.join('\n').toStdString(),
              "CACAO|1|-1|0|0||\n" // a return takes back a load
              "CAFFÈ MOKA 250G|13|6|3|16|4,05|64,80\n"
              "SENZA NUMERO|3||0|3||\n"
              "TÈ VERDE|2|0|5|-3||\n"
              "ZUCCHERO DI CANNA GREZZO BIOLOGICO DEL COMMERCIO EQUO|0|3|3|0||");
    // The load total is -1 + 6 + 3 = 8, so the return lowers it. The stock total is 16 + 3 - 3 =
    // 16, with the negative article counted in. "SENZA NUMERO" adds its 3 pieces to the stock but
    // nothing to the value, as its price and value cells are empty.
    EXPECT_EQ(inventario->TCarico->text(), "8,00");
    EXPECT_EQ(inventario->TScarico->text(), "11,00");
    EXPECT_EQ(inventario->TGiacenza->text(), "16,00");
    EXPECT_EQ(inventario->TValore->text(), "64,80");

    // The totals follow the filter.
    {
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        f.append();
        f["CODICE"].setInteger(5);
        f["NOME"].setString(QStringLiteral("ROSSI"));
        f.post();
    }
    // Shown again so that the supplier just added can be found in the combo box. Supplier 5 has
    // articles 1 and 3, hence two rows and a stock of 16 - 3 = 13.
    inventario->FormShow();
    inventario->cFornitore->setCurrentIndex(inventario->cFornitore->findText(QStringLiteral("ROSSI")));
    EXPECT_EQ(g->model()->rowCount(), 2);
    EXPECT_EQ(inventario->TGiacenza->text(), "13,00");
    EXPECT_EQ(inventario->TValore->text(), "64,80");
}

TEST_F(InventarioTest, PrintWithAndWithoutTheArticlesOutOfStock)
{
    piccolo();
    inventario->FormShow();
    // Answering No prints every article and Yes only those with stock, both from the same loaded
    // form.
    expectGolden(QStringLiteral("articles/golden/inventario-tutti.txt"), pdfTesto(false));
    expectGolden(QStringLiteral("articles/golden/inventario-deposito.txt"), pdfTesto(true));
}

TEST_F(InventarioTest, FiguresAgreeWithAnIndependentSumOfTheLines)
{
    // The seed is fixed so that a failure can be repeated. The figures need not be the same with
    // every compiler or library, because the expected values are summed from the stored tables and
    // not written down here.
    std::mt19937 caso(20260520);
    std::uniform_int_distribution<int> art(1, 40), qta(1, 40), mese(1, 12), giorno(1, 28), anno(2024, 2026);
    // The remainders mix zero and non-zero opening stocks, prices and discounts. Article 8, for
    // example, opens with 1 piece at 4.0 less 10%.
    for (int n = 1; n <= 40; ++n)
        articolo(QString::number(n), QStringLiteral("ART %1").arg(n, 3, 10, QLatin1Char('0')), n % 7,
                 0.5 * (n % 9), n % 3 * 5);
    // ARCART_P is filled like the others but is absent from the script's sum, so the test also
    // proves that its lines leave the inventory unchanged.
    const char *tabelle[] = {"ARCART_A", "ARCART_C", "ARCART_R", "ARCART_D",
                             "ARCART_F", "ARCART_V", "ARCART_B", "ARCART_P"};
    // Each table receives 75 lines. Type N falls on ARCART_V only when i is also a multiple of 3,
    // which is every 24th line starting from 21, so 25 lines in all.
    for (int i = 0; i < 600; ++i) {
        const char *t = tabelle[i % 8];
        const QString tipo = QLatin1String(t) == QLatin1String("ARCART_V") && i % 3 == 0
                                 ? QStringLiteral("N")
                                 : QStringLiteral("F");
        // Quantities are quarters from 0.25 to 10, which binary floating point holds exactly, so
        // the sums bring in no rounding of their own.
        riga(t, art(caso), qta(caso) / 4.0,
             QStringLiteral("%1/%2/%3")
                 .arg(giorno(caso), 2, 10, QLatin1Char('0'))
                 .arg(mese(caso), 2, 10, QLatin1Char('0'))
                 .arg(anno(caso)),
             tipo);
    }
    inventario->FormShow();
    const QString file = dir.file(QStringLiteral("IN.XLS"));
    // Both dialogs are queued in the order the export opens them: the file name first, then the
    // success message.
    dialogs.expectSaveFile(file).expectInformation(
        QStringLiteral("Esportazione dati eseguita con successo."));
    inventario->BEsportaClick();

    // Quotes off, as the option is off in a fresh configuration.
    const peers::Result r = peers::python(QStringLiteral(R"(
import sys, csv, dbfread
d = sys.argv[1] + '/'
prev, load, unload = {}, {}, {}
def add(m, k, v): m[k] = m.get(k, 0) + v
for t, seg in (('A', 1), ('C', 1), ('R', -1), ('D', -1), ('F', -1), ('V', -1), ('B', -1)):
    for l in dbfread.DBF(d + 'ARCART_' + t + '.DBF'):
        s = seg
        if t == 'V' and l['TIPO'] == 'N':
            s = 1
        q = s * l['QUANTITA']
        if l['DATAREG'].endswith('2026'):
            if t in 'ACR':
                add(load, l['CODICE'], q)
            else:
                add(unload, l['CODICE'], -q)
        else:
            add(prev, l['CODICE'], q)
arts = {int(a['CODICE']): a for a in dbfread.DBF(d + 'ARTICOLI.DBF')}
rows = list(csv.reader(open(sys.argv[2], encoding='cp1252', newline=''), delimiter='\t'))
assert rows[0] == ['INVENTARIO MAGAZZINO - 20/05/2026'], rows[0]
assert rows[1] == [' '] and rows[2][6] == 'DEPOSITO'
num = lambda s: float(s.replace('.', '').replace(',', '.')) if s else None
bad = 0
for row in rows[3:]:
    n = int(row[0][2:])
    a = arts[n]
    p = (a['CARICO'] or 0) + prev.get(n, 0)
    g = p + load.get(n, 0) - unload.get(n, 0)
    price = (a['PREZZOACQ'] or 0) * (1 - (a['SCOACQ'] or 0) * 0.01)
    want = [p, load.get(n, 0), unload.get(n, 0), g, round(price, 2) if g > 0 else None, round(g * price, 2) if g > 0 else None]
    got = [num(x) for x in row[3:9]]
    for w, x in zip(want, got):
        if (w is None) != (x is None) or (w is not None and abs(w - x) > 1e-6):
            bad += 1
            print('article', n, want, got)
print(len(rows) - 3, bad)
)"),
                                          {dir.dati(), file});
    // A failed assert in the script, such as a wrong title row, ends it with a non-zero code, so
    // its error text is shown before the output is compared.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 40 article rows after the three heading rows, and no figure that differs. Each mismatch also
    // prints a line of its own, which would break the equality and name the article.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed().toStdString(), "40 0");
}

// Large totals side by side stay apart on paper: a big negative stock next to big unloads.
TEST_F(InventarioTest, LargeTotalsDoNotRunIntoEachOther)
{
    articolo(QStringLiteral("1"), QStringLiteral("VITI"), 0, 1);
    riga("ARCART_V", 1, 33166, QStringLiteral("11/03/2026"), QStringLiteral("F"));
    inventario->FormShow();
    const QStringList righe = pdfTesto(false).split(QLatin1Char('\n'));
    QStringList ultima;
    // Keeps the last line holding the figure. Splitting on spaces is the real check: if the two
    // figures touched they would form one word, and neither whole-word search below would find its
    // match.
    for (const QString &r : righe)
        if (r.contains(QStringLiteral("33.166,00")))
            ultima = r.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_TRUE(ultima.contains(QStringLiteral("-33.166,00"))) << ultima.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ultima.contains(QStringLiteral("33.166,00"))) << ultima.join(QLatin1Char('|')).toStdString();
}

// One absurd stock value among ordinary ones: its figure takes a second line instead of shrinking
// the whole "VALORE" column, nothing is printed below 6 points (a word's box is about 1.11 times
// its size) and no figure runs into its neighbour's column or over another word.
TEST_F(InventarioTest, OneAbsurdValueTakesLinesAndNothingGoesBelowSixPoints)
{
    articolo(QStringLiteral("1"), QStringLiteral("CAFFE MOKA"), 10, 4.5);
    articolo(QStringLiteral("2"), QStringLiteral("ZUCCHERO"), 20, 2);
    // 5,000,000 pieces at 900,000,000 are worth 4.5 million billion, far wider than the column,
    // while the other two articles are worth 45,00 and 40,00.
    articolo(QStringLiteral("3"), QStringLiteral("ERRORE DI CARICO"), 5000000, 900000000);
    inventario->FormShow();
    const QString pdf = dir.file(QStringLiteral("inventario.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Solo articoli con deposito?"),
                   plat::Answer::No);
    inventario->BStampaClick();
    const auto pagine = pdfWords(pdf);
    // Everything below reads only the first page, so the report has to fit on one.
    ASSERT_EQ(pagine.size(), 1u);
    const std::vector<PdfWord> &parole = pagine[0];
    for (const PdfWord &w : parole)
        EXPECT_GE(w.yMax - w.yMin, 6 * 1.11 - 0.1) << w.text.toStdString() << " is below 6 points";
    for (const QString &e : overlappingWords(parole))
        ADD_FAILURE() << e.toStdString();
    const PdfWord *normale = findWord(parole, QStringLiteral("45,00"));
    const PdfWord *nome = findWord(parole, QStringLiteral("MOKA"));
    ASSERT_TRUE(normale && nome);
    // An ordinary value is as tall as a word of the description, which shows that the long figure
    // did not reduce the type size of its whole column.
    EXPECT_NEAR(normale->yMax - normale->yMin, nome->yMax - nome->yMin, 0.05);

    // The columns as the layout places them: 24 units across the page less 100 pixels.
    const int pagina = plat::PrintJob::pageSize(plat::PrintDestination::pdf(pdf), false).width();
    const int u = (pagina - 100) / 24;
    std::vector<int> bordi;
    // Ten edges bound nine columns, with a margin of 50 pixels on the left. The last column, from
    // 22 to 24, is the value column.
    for (const int inizio : {0, 3, 11, 12, 14, 16, 18, 20, 22, 24})
        bordi.push_back(50 + inizio * u);
    const PdfWord *titolo = findWord(parole, QStringLiteral("VALORE"));
    ASSERT_TRUE(titolo);
    // The absurd value whole, on lines of its own column, read top to bottom.
    const std::vector<PdfColumn> colonne = pdfColumns(bordi, pdfLeftMargin(pdf, pagina));
    std::vector<PdfWord> ultima;
    // Takes words under the heading that start in the last column, with 0.2 of slack for rounding
    // in the PDF coordinates.
    for (const PdfWord &w : parole)
        if (w.yMin > titolo->yMax && w.xMin >= colonne.back().left - 0.2)
            ultima.push_back(w);
    // The sort is stable, so words at the same height keep the order in which they were read.
    std::stable_sort(ultima.begin(), ultima.end(),
                     [](const PdfWord &a, const PdfWord &b) { return a.yMin < b.yMin; });
    QString letto;
    for (const PdfWord &w : ultima)
        letto += w.text + QLatin1Char('|');
    EXPECT_GE(letto.count(QLatin1Char('|')), 5) << letto.toStdString(); // two values, two lines, a total
    // With the separators gone, the pieces must join into 45,00, then the whole long figure, then
    // 40,00, which is the order of the descriptions. remove() changes letto itself, so the count
    // of pieces has to be taken before it.
    EXPECT_TRUE(letto.remove(QLatin1Char('|')).contains(QStringLiteral("45,004.500.000.000.000.000,0040,00")))
        << letto.toStdString();
    for (const QString &e : wordsOutOfTheirColumns(parole, colonne, titolo->yMax, 1e9))
        ADD_FAILURE() << e.toStdString();
}
