// The histogram and the article chart: sums from the documents, and bar heights and colours
// checked against the pixels of the drawn picture, computed here from the scale rule.

#include "reports/statistiche/Grafici.h"
#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "PageText.h"
#include "RigaGrafico.h"
#include "StartupFixture.h"
#include "db/Table.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"

#include <cmath>

namespace {

// Converts to RGB, so that the channels can be compared whatever the colour's own model is.
QColor pixel(const QImage &img, int x, int y)
{
    return img.pixelColor(x, y).toRgb();
}

// Compares just the three channels. QColor's own equality also looks at the colour model and the
// transparency, and could tell apart two colours that look the same.
bool stesso(const QColor &a, const QColor &b)
{
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

// Checks every column of a histogram picture: a bar of the rule's height and the month's colour
// where the value is positive, none elsewhere.
void controllaIstogramma(const QImage &img, const Valori &v)
{
    const int W = img.width(), H = img.height(), n = int(v.valori.size());
    // The chart has a margin of 50 pixels on each side and ten steps of height. For a picture of
    // 592 by 490 with twelve values, step is 39, col is 41 and the bars stand on base 440.
    const int step = (H - 100) / 10, col = (W - 100) / n, base = H - 50;
    // Worked out again from the values and not taken from v.massimo, so a wrong maximum in the
    // sums shows up as wrong bar heights.
    double massimo = 0;
    for (double x : v.valori)
        massimo = std::max(massimo, x);
    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE(k);
        // Two pixels inside the bar's left edge, clear of its black outline: 50 + 41 + 2 = 93 for
        // the first column.
        const int x = 50 + k * col + 2;
        const double valore = v.valori[size_t(k - 1)];
        // The highest value takes all ten steps. With step 39 and a maximum of 1000, a value of
        // 300 gives 300 * 390 / 1000 = 117 pixels. Testing for a positive value first also avoids
        // dividing by zero when every month is empty.
        const int b = valore > 0 ? int(std::lround(valore * 10 * step / massimo)) : 0;
        // The colours repeat after twelve: column 12 takes entry 0, and day 13 takes the same
        // colour as day 1.
        const QColor colore = ColoriGrafico[k % 12];
        // A bar lower than two pixels has no inside to sample, so it is checked as if there were
        // none. A value of 12 beside a maximum of 5000000 rounds to zero pixels.
        if (b < 2) {
            EXPECT_TRUE(stesso(pixel(img, x, base - 2), Qt::white)) << "no bar";
            continue;
        }
        EXPECT_TRUE(stesso(pixel(img, x, base - b), Qt::black)) << "top edge at " << base - b;
        EXPECT_TRUE(stesso(pixel(img, x, base - b + 1), colore)) << "inside under the top";
        EXPECT_TRUE(stesso(pixel(img, x, base - 2), colore)) << "inside at the foot";
        // White is not demanded above the bar, because something else of the chart may cross that
        // pixel. It must just not be the bar or its outline.
        const QColor sopra = pixel(img, x, base - b - 1);
        EXPECT_FALSE(stesso(sopra, colore) || stesso(sopra, Qt::black)) << "nothing above the bar";
    }
}

} // namespace

class Grafici : public StartupFixture {
  protected:
    // Adds a document with just the fields that these sums need; mydata is written as yyyymmdd.
    void documento(const char *tipo, const char *numcli, const char *mydata, double totale, double utile)
    {
        db::Table v(&FDB->Database, QStringLiteral("VENDITE"));
        v.open();
        v.append();
        v.fieldByName("TIPO").setString(QString::fromLatin1(tipo));
        v.fieldByName("NUMCLI").setString(QString::fromLatin1(numcli));
        v.fieldByName("MYDATA").setString(QString::fromLatin1(mydata));
        v.fieldByName("TOTALE").setFloat(totale);
        v.fieldByName("UTILE").setFloat(utile);
        v.post();
    }
    // Adds an invoice with a single instalment, whose number k completes the field names, as in
    // SRATA2, DRATA2 and PRATA2. The invoice itself is dated 2025, so an amount found in 2026 can
    // come from the instalment's date alone.
    void rata(const char *numcli, int k, bool pagata, const QString &data, double importo)
    {
        db::Table v(&FDB->Database, QStringLiteral("VENDITE"));
        v.open();
        v.append();
        v.fieldByName("TIPO").setString(QStringLiteral("F"));
        v.fieldByName("NUMCLI").setString(QString::fromLatin1(numcli));
        v.fieldByName("MYDATA").setString(QStringLiteral("20250101"));
        const QString n = QString::number(k);
        v.fieldByName(QStringLiteral("SRATA") + n).setBoolean(pagata);
        // An empty text leaves the date field unset, which is the case of an instalment paid
        // without a date.
        if (!data.isEmpty())
            v.fieldByName(QStringLiteral("DRATA") + n).setString(data);
        v.fieldByName(QStringLiteral("PRATA") + n).setFloat(importo);
        v.post();
    }
    void riga(const char *tabella, int codice, double q, const char *tipo, const char *data)
    {
        AggiungiRigaGrafico(tabella, codice, q, tipo, data);
    }
};

TEST_F(Grafici, HistogramBarsFollowTheScaleRuleInThePicture)
{
    documento("F", "3", "20260115", 1000, 100);
    documento("F", "3", "20260310", 500, 50);
    documento("N", "3", "20260320", 200, 20); // lowers March
    documento("F", "3", "20260405", 100, 10);
    documento("N", "3", "20260406", 300, 30); // April below zero: no bar
    documento("F", "3", "20261231", 75, 5);
    documento("F", "4", "20260210", 9999, 9); // another customer
    documento("F", "3", "20250210", 9999, 9); // another year

    SceltaIstogramma s;
    s.codice = 3;
    s.anno = 2026;
    const Valori v = SommaIstogramma(FDB->Database, s);
    // Credit notes are subtracted in their own month: March is 500 - 200 = 300 and April 100 - 300
    // = -200.
    const std::vector<double> attesi = {1000, 0, 300, -200, 0, 0, 0, 0, 0, 0, 0, 75};
    EXPECT_EQ(v.valori, attesi);
    EXPECT_DOUBLE_EQ(v.massimo, 1000);
    // The negative month counts in the total as well: 1000 + 300 - 200 + 75 = 1175.
    EXPECT_DOUBLE_EQ(v.totale, 1175);
    const QImage img = ImmagineIstogramma(
        v, {legendaIstogramma(0, 0), QStringLiteral("CLIENTE"), QStringLiteral("ANNO 2026")});
    EXPECT_EQ(img.size(), QSize(592, 490));
    controllaIstogramma(img, v);

    s.rif = 2; // profit
    EXPECT_DOUBLE_EQ(SommaIstogramma(FDB->Database, s).valori[0], 100);
    // Customer 0 means all customers, so February now holds the 9999 of customer 4.
    s.codice = 0;
    s.rif = 0;
    EXPECT_DOUBLE_EQ(SommaIstogramma(FDB->Database, s).valori[1], 9999);
}

TEST_F(Grafici, HistogramCasesWithoutDocuments)
{
    // Chosen for the edges of the scale rule: nothing but zeros, months too small to show beside a
    // huge one, values below ten with decimals, and 31 columns instead of twelve.
    struct Caso {
        const char *nome;
        std::vector<double> valori;
    } casi[] = {
        {"mesi vuoti", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"un mese enorme", {12, 0, 5000000, 40, 0, 0, 0, 0, 0, 0, 300000, 0}},
        {"valori piccoli", {0.4, 3, 7.5, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"giorni", std::vector<double>(31, 10.0)},
    };
    for (Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Valori v;
        v.valori = c.valori;
        // Fills in the maximum and the total that SommaIstogramma would otherwise supply. The
        // maximum starts from the struct's own initial value.
        for (double x : v.valori) {
            v.massimo = std::max(v.massimo, x);
            v.totale += x;
        }
        v.valori.back() = c.valori.back();
        const QImage img =
            ImmagineIstogramma(v, {QStringLiteral("Venduto (€)"), {}, QStringLiteral("ANNO 2026")});
        controllaIstogramma(img, v);
        // The grid labels: the top rounded up, stepping down by a tenth of it.
        plat::RecordingCanvas rc(img.size(), 96);
        // The same chart drawn on the recording canvas, where the labels can be read as text and
        // not as pixels.
        DisegnaIstogramma(rc, v, {QStringLiteral("Venduto (€)"), {}, QStringLiteral("ANNO 2026")});
        // The tenth is a whole-number division. A maximum of 10 gives the labels 10, 9 and so on
        // down to 1, while 7.5 is rounded up to 8, whose tenth is 0, so all ten labels read 8.
        const long long top = (long long)std::ceil(v.massimo);
        for (int i = 0; i <= 9; ++i)
            EXPECT_TRUE(rc.pages()[0].contains(QString::number(top - i * (top / 10)))) << i;
    }
}

TEST_F(Grafici, CollectedCountsPaidInstalmentsWithAReadableDateOnly)
{
    rata("3", 1, true, QStringLiteral("10/02/2026"), 120);
    rata("3", 2, true, QStringLiteral("28/02/2026"), 30);
    rata("3", 3, false, QStringLiteral("10/03/2026"), 500); // not paid
    rata("3", 4, true, QString(), 70);                      // no date: left out
    rata("3", 2, true, QStringLiteral("10/02/2025"), 999);  // another year
    db::Table acc(&FDB->Database, QStringLiteral("ACCONTI"));
    acc.open();
    // Two payments on account with the same number, 40 from the customer and 400 with ISCLIENTE
    // off. Customers and suppliers may share a number, so the flag has to be looked at.
    for (bool cliente : {true, false}) {
        acc.append();
        acc.fieldByName("NUMCLI").setString(QStringLiteral("3"));
        acc.fieldByName("ISCLIENTE").setBoolean(cliente);
        acc.fieldByName("MYDATA").setString(QStringLiteral("20260405"));
        acc.fieldByName("ACCONTO").setFloat(cliente ? 40 : 400);
        acc.post();
    }
    SceltaIstogramma s;
    s.codice = 3;
    s.anno = 2026;
    // Selects the amounts collected in place of the documents' totals.
    s.rif = 1;
    const Valori v = SommaIstogramma(FDB->Database, s);
    // The two paid instalments of February 2026, 120 + 30. April then holds the payment of 40,
    // which makes the year's total 190.
    EXPECT_DOUBLE_EQ(v.valori[1], 150);
    EXPECT_DOUBLE_EQ(v.valori[2], 0);
    EXPECT_DOUBLE_EQ(v.valori[3], 40);
    EXPECT_DOUBLE_EQ(v.totale, 190);
    // With a month set, the values are days. There are 31 places even for February, and day d is
    // at index d - 1, so the 10th is at 9 and the 28th at 27.
    s.mese = 2;
    const Valori giorni = SommaIstogramma(FDB->Database, s);
    ASSERT_EQ(giorni.valori.size(), 31u);
    EXPECT_DOUBLE_EQ(giorni.valori[9], 120);
    EXPECT_DOUBLE_EQ(giorni.valori[27], 30);
}

TEST(GraficoScala, TopOfTheScale)
{
    // The top is the next multiple of the peak's leading power of ten and stays above the peak: 37
    // goes to 40, but 40 goes on to 50 and 100 to 200. Below ten, zero and negative peaks
    // included, it is 10.
    const std::pair<long long, long long> casi[] = {{0, 10},    {1, 10},      {9, 10},      {10, 20},
                                                    {37, 40},   {40, 50},     {99, 100},    {100, 200},
                                                    {101, 200}, {1234, 2000}, {4321, 5000}, {-5, 10}};
    for (const auto &[picco, scala] : casi)
        EXPECT_EQ(ScalaGrafico(picco), scala) << picco;
}

TEST_F(Grafici, ArticleChartSumsRoundedQuantitiesAndDrawsItsBars)
{
    riga("ARCART_V", 7, 3.5, "F", "05/01/2026"); // 4
    riga("ARCART_V", 7, 2.5, "F", "06/01/2026"); // 2: halves to the even neighbour
    riga("ARCART_V", 7, 37, "F", "10/02/2026");
    riga("ARCART_V", 7, 10, "N", "11/02/2026"); // the credit note lowers February after its peak
    riga("ARCART_B", 7, 1, "", "12/01/2026");
    riga("ARCART_D", 7, 1, "", "1/3/2026");
    riga("ARCART_P", 7, 50, "", "1/3/2026");  // a quote: only with the option
    riga("ARCART_F", 8, 99, "", "1/3/2026");  // another article
    riga("ARCART_S", 7, 99, "F", "1/3/2026"); // extra lines never count

    const ValoriArticolo v = SommaGrafico(FDB->Database, QStringLiteral("7"), 2026, 0, false);
    // Each quantity is rounded before it is added. January is 4 + 2 + 1 = 7, delivery line
    // included, and February is 37 - 10 = 27.
    const std::vector<long long> attesi = {7, 27, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(v.valori, attesi);
    // The peak is taken while the lines are being added, so February counts with 37 and the top is
    // 40. Its final 27 would give 30.
    EXPECT_EQ(v.massimo, 40); // from the running peak 37
    EXPECT_EQ(v.totale, 35);
    // With quotes included, March becomes 1 + 50 = 51.
    EXPECT_EQ(SommaGrafico(FDB->Database, QStringLiteral("7"), 2026, 0, true).valori[2], 51);

    const QImage img = ImmagineGrafico(v, true);
    EXPECT_EQ(img.size(), QSize(512, 470));
    // Here the margins are 40 pixels. A picture of 512 by 470 gives step 39, col 36 and base 430.
    const int H = img.height(), step = (H - 80) / 10, col = (img.width() - 80) / 12, base = H - 40;
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        const int x = 40 + k * col + 2;
        const long long q = attesi[size_t(k - 1)];
        if (q <= 0) {
            EXPECT_TRUE(stesso(pixel(img, x, base - 2), Qt::white));
            continue;
        }
        // The bar's top is rounded as a position and not as a height, which can differ by a pixel
        // at an exact half. For January it is 430 - 7 * 390 / 40 = 361.75, so row 362.
        const int top = int(std::lround(base - double(q) * 10 * step / double(v.massimo)));
        EXPECT_TRUE(stesso(pixel(img, x, top), Qt::black));
        EXPECT_TRUE(stesso(pixel(img, x, top + 1), ColoriGrafico[k % 12]));
        EXPECT_TRUE(stesso(pixel(img, x, base - 2), ColoriGrafico[k % 12]));
    }
    // The line: a red point on each positive month.
    const QImage linea = ImmagineGrafico(v, false);
    for (int k = 1; k <= 3; ++k) {
        const int top =
            int(std::lround(base - double(attesi[size_t(k - 1)]) * 10 * step / double(v.massimo)));
        // The points lie on the column's left edge, without the two pixels added for the bars.
        // Just the first three months are positive.
        EXPECT_TRUE(stesso(pixel(linea, 40 + k * col, top), QColor(255, 0, 0))) << k;
    }
}

TEST_F(Grafici, PrintedChartsOnPdf)
{
    documento("F", "3", "20260115", 1000, 100);
    documento("F", "3", "20260310", 350.5, 50);
    SceltaIstogramma s;
    s.codice = 3;
    s.anno = 2026;
    const Valori v = SommaIstogramma(FDB->Database, s);
    const QImage img = ImmagineIstogramma(
        v, {legendaIstogramma(0, 0), QStringLiteral("CLIENTE"), QStringLiteral("ANNO 2026")});
    const QString pdf = dir.file(QStringLiteral("istogramma.pdf"));
    plat::PrintJob job(plat::PrintDestination::pdf(pdf));
    // The PDF must have been written before its words can be read, so a failed job ends the test
    // here.
    ASSERT_TRUE(job.run(1, [&](plat::Canvas &c) {
        StampaGrafico(c, img, {QStringLiteral("Totale Fatture € 1.350,50 - Anno 2026")});
    }));
    // The chart is placed as a picture, so its own labels are pixels. The golden file therefore
    // covers the texts that are printed as words on the page.
    expectGolden(QStringLiteral("reports/golden/istogramma.txt"), pdfWordsText(pdfWords(pdf), 0));

    riga("ARCART_V", 7, 12, "F", "05/01/2026");
    const ValoriArticolo a = SommaGrafico(FDB->Database, QStringLiteral("7"), 2026, 0, false);
    const QString pdf2 = dir.file(QStringLiteral("grafico.pdf"));
    // A second job, because each one is bound to the file named in its destination.
    plat::PrintJob job2(plat::PrintDestination::pdf(pdf2));
    ASSERT_TRUE(job2.run(1, [&](plat::Canvas &c) {
        StampaGrafico(c, ImmagineGrafico(a, true),
                      {QStringLiteral("Articolo sette"), QStringLiteral("Totale Vendite 12")});
    }));
    expectGolden(QStringLiteral("reports/golden/grafico.txt"), pdfWordsText(pdfWords(pdf2), 0));
}
