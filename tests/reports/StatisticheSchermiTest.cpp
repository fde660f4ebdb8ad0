// The screens reached from their launchers: the sales statistics in the work panel with their
// filters and totals, the sales by category, the commissions and the histogram.

#include "../platform/PdfColumns.h"
#include "GridFit.h"
#include "StatisticheFixture.h"
#include "app/Main.h"
#include "articles/ArcArticoli.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/cards/Agenti.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"
#include "reports/statistiche/Istogramma.h"
#include "reports/statistiche/Provvig.h"
#include "reports/statistiche/Provvigioni.h"
#include "reports/statistiche/Vendite.h"
#include "reports/statistiche/VistaStatistiche.h"
#include "reports/statistiche/vendxcat.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

// Builds the main window and the report forms over the generated archive and stores them in the
// global pointers, through which both the launchers and the tests reach them. The forms belong to
// the main window and live exactly as long as it does.
class StatisticheSchermi : public StatisticheFixture {
  protected:
    // The base class comes first because the archive is written to the database behind FDB. The
    // clock is fixed before any form exists, so "Anno Corrente" means 2026 and the current month
    // is March, whatever day the tests run.
    void SetUp() override
    {
        StatisticheFixture::SetUp();
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        makeConfig();
        archivio();
        FMain = new TFMain;
        FMain->resize(1200, 800);
        FVendite = new TFVendite(FMain->pm);
        // Qt shows the children of a window together with it unless they were hidden explicitly.
        // Without this the form would already be visible after FMain->show(), and the checks that
        // a launcher opens it would prove nothing.
        FVendite->hide();
        FVendXCat = new TFVendXCat(FMain);
        FProvvigioni = new TFProvvigioni(FMain->pm);
        FProvvigioni->hide();
        FIstogramma = new TFIstogramma(FMain);
        FMain->show();
    }
    void TearDown() override
    {
        // Deleting the main window deletes the forms parented to it, so the other pointers are
        // only cleared, never deleted; a second delete would hit freed memory.
        delete FMain;
        FMain = nullptr;
        FVendite = nullptr;
        FVendXCat = nullptr;
        FProvvigioni = nullptr;
        FIstogramma = nullptr;
        plat::Clock::clearFixed();
        StatisticheFixture::TearDown();
    }
    // The totals of the rows in view, summed here from the table the grid shows.
    void controllaTotali(VistaStatistiche *v)
    {
        double incasso = 0;
        int righe = 0;
        db::Table &t = v->TTable5;
        // The loop leaves the cursor of TTable5 at the end, so a caller that reads the table
        // afterwards has to start again from first().
        for (t.first(); !t.eof(); t.next()) {
            incasso += t.fieldByName("INCASSO").asFloat();
            ++righe;
        }
        EXPECT_EQ(v->grid->model()->rowCount(), righe);
        // The expected text goes through FormatImporto, so the label must agree with the sum as
        // displayed, to the last printed digit.
        EXPECT_EQ(v->ltotali->text(), FormatImporto(false, incasso));
    }
};

// Goes from the launcher button through the filters, the ordering and the sales by category to the
// exit button, on one open form. The steps build on each other: a filter left set would still
// narrow the grid in the next one.
TEST_F(StatisticheSchermi, ArticleArchiveOpensTheStatisticsForAllCustomers)
{
    // A local object with a parent: it is destroyed at the end of the test, before TearDown
    // deletes the main window, and so takes itself out of its parent's children in time.
    TFArcArticoli archivio(&FDB->Database, FMain->pm);
    archivio.show();
    archivio.findChild<QToolButton *>(QStringLiteral("BVendite"))->click();
    ASSERT_TRUE(FVendite->isVisible());
    EXPECT_EQ(FVendite->parentWidget(), FMain->pm);
    EXPECT_EQ(FVendite->Codice, 0);
    VistaStatistiche *v = FVendite->vista;
    EXPECT_EQ(v->cdata->currentText(), QStringLiteral("Anno Corrente"));
    // The expected figures come straight from the calculation, for customer 0, which stands for
    // all customers, and for the year of the fixed clock, with the dates written as yyyymmdd.
    const SommeArticoli s =
        CalcVendite(FDB->Database, 0, QStringLiteral("20260101"), QStringLiteral("20261231"), false);
    // Counts the articles whose net quantity is not zero, as the grid must list just those. The
    // exact comparison with zero works because the generated quantities are multiples of 0.25,
    // which add up without rounding.
    int venduti = 0;
    for (int n = 1; n <= 20; ++n)
        venduti += s.quantita[size_t(n)] != 0;
    EXPECT_EQ(v->grid->model()->rowCount(), venduti);
    controllaTotali(v);

    // A category, then a description with a quote in it; the supplier combo too.
    v->ccategorie->setCurrentIndex(2);
    controllaTotali(v);
    for (v->TTable5.first(); !v->TTable5.eof(); v->TTable5.next())
        EXPECT_EQ(v->TTable5.fieldByName("NUMCAT").asInteger(), v->ccategorie->currentData().toInt());
    // The category has to go before the search, or article H would be looked for only among the
    // articles of that category.
    v->findChild<QToolButton *>(QStringLiteral("bclearC"))->click();
    // Only article 1 has the letter H, since 1 * 7 % 20 = 7 steps after A. The text ends with the
    // apostrophe, so the filter must cope with a lone quote in what the user types.
    v->ECerca->setText(QStringLiteral("Articolo H l'"));
    EXPECT_EQ(v->grid->model()->rowCount(), 1);
    controllaTotali(v);
    v->ECerca->clear();
    v->cfornitori->setCurrentIndex(v->cfornitori->findText(QString())); // none
    controllaTotali(v);

    // Any period, then the order by quantity.
    v->cdata->setCurrentIndex(0);
    controllaTotali(v);
    v->cordine->setCurrentIndex(2);
    // Lower than any quantity in the table, so the first row passes even if credit notes have made
    // it negative. Equal neighbours are accepted.
    double prima = -1e300;
    for (v->TTable5.first(); !v->TTable5.eof(); v->TTable5.next()) {
        EXPECT_GE(v->TTable5.fieldByName("QUANTITA").asFloat(), prima);
        prima = v->TTable5.fieldByName("QUANTITA").asFloat();
    }

    // "Categorie" shows the sales by category of what the grid was computed from.
    std::vector<RigaCategoria> righe;
    QString periodo;
    // Queued before the click because click() does not return until the category window is closed.
    // The timer fires inside that wait, copies the rows and the period while the window is up, and
    // then presses its button to close it. Without the last click the test would hang.
    QTimer::singleShot(0, [&] {
        righe = FVendXCat->Righe();
        periodo = FVendXCat->LPeriodo->text();
        FVendXCat->findChild<QToolButton *>(QStringLiteral("RxSpeedButton4"))->click();
    });
    FVendite->RxSpeedButton1->click();
    // An assertion, not an expectation: righe[1] is read below, and the vector is still empty if
    // the queued function has not run.
    ASSERT_EQ(righe.size(), 3u);
    // The period was set to the first entry, any date, so there is none to print.
    EXPECT_EQ(periodo, QString());
    // The two results are indexed differently: righe by row from 0, c.totale by the category's
    // NUMREG from 1. Row 1 is therefore compared with entry 2.
    const SommeCategorie c = VenditePerCategoria(FDB->Database);
    EXPECT_NEAR(righe[1].totale, c.totale[2], 1e-9); // CASALINGHI is NUMREG 2

    // "Uscita" hides the form and the article archive is told.
    FVendite->BUscita->click();
    EXPECT_FALSE(FVendite->isVisible());
}

// Opens the statistics with the same function as the customer archive, for one customer, and
// checks a period typed by hand.
TEST_F(StatisticheSchermi, OneCustomerFromTheCustomerArchive)
{
    ApriStatistico(3, QStringLiteral("CLIENTE TRE"), nullptr);
    ASSERT_TRUE(FVendite->isVisible());
    EXPECT_EQ(FVendite->PCliente->text(), QStringLiteral("CLIENTE TRE"));
    EXPECT_TRUE(FVendite->PClienteBand->isVisible());
    VistaStatistiche *v = FVendite->vista;
    // The enum value serves as the index in the combo box, so the order of PeriodoStat and that of
    // the combo's entries must stay the same.
    v->cdata->setCurrentIndex(int(PeriodoStat::DalAl));
    EXPECT_TRUE(v->PData->isVisible());
    v->dal->setText(QStringLiteral("01/03/2025"));
    v->al->setText(QStringLiteral("31/03/2025"));
    // setText() emits neither textEdited nor editingFinished, which Qt keeps for real typing, so
    // both are emitted by hand to make the form take the new dates.
    emit v->al->textEdited(v->al->text()); // typed, then confirmed
    emit v->al->editingFinished();
    // Same customer and same days as on the form, with the dates turned from dd/mm/yyyy into
    // yyyymmdd.
    const SommeArticoli s =
        CalcVendite(FDB->Database, 3, QStringLiteral("20250301"), QStringLiteral("20250331"), false);
    double q = 0;
    for (double x : s.quantita)
        q += x;
    controllaTotali(v);
    // Two decimals appear only when there is a fraction: 12.25 is above its whole part 12 and
    // keeps both, while 12 is shown without any. Two are enough for sums of quarters.
    EXPECT_EQ(v->lquantita->text(), FormatNumero(q, q > std::trunc(q) ? 2 : 0));
    EXPECT_EQ(v->TestoPeriodo(), QStringLiteral("dal 01/03/2025 al 31/03/2025"));
}

// Each opening says whom to tell when the statistics are left: the customer archive tells nobody,
// so leaving its statistics neither recounts the stock nor redraws an article archive that opened
// them earlier.
TEST_F(StatisticheSchermi, OnlyTheArticleArchiveIsRedrawnWhenItsStatisticsAreLeft)
{
    {
        // The record carries the code 3 that the statistics must receive from the customer archive
        // further down. The block ends the table object before the forms are created.
        db::Table c(&FDB->Database, QStringLiteral("CLIENTI"));
        c.open();
        c.append();
        c.fieldByName("CODICE").setFloat(3);
        c.fieldByName("NOME").setString(QStringLiteral("CLIENTE TRE"));
        c.post();
    }
    TFArcArticoli archivio(&FDB->Database, FMain->pm);
    archivio.show();
    // Created after show(), so the resets made while the archive first fills its grid are not
    // counted.
    QSignalSpy ridisegni(archivio.gArticoli->model(), &QAbstractItemModel::modelReset);

    archivio.findChild<QToolButton *>(QStringLiteral("BVendite"))->click();
    ASSERT_TRUE(FVendite->isVisible());
    FVendite->BUscita->click();
    // Lets any redraw still waiting in the event queue happen before the count. It matters as much
    // for the customer archive below, where a late redraw would otherwise go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(ridisegni.count(), 1); // the article archive's own statistics: redrawn

    TFClienti clienti(FMain->pm);
    clienti.OpenArchive();
    // Puts the cursor on the customer, as bvendite opens the statistics of the current record.
    ASSERT_TRUE(clienti.TTable.locate("NOME", "CLIENTE TRE"));
    clienti.bvendite->click();
    ASSERT_TRUE(FVendite->isVisible());
    EXPECT_EQ(FVendite->Codice, 3);
    FVendite->BUscita->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ridisegni.count(), 1); // not again

    // Opening again from the articles must replace both things left by the customer archive: the
    // code goes from 3 back to 0, and leaving tells the article archive once more.
    archivio.findChild<QToolButton *>(QStringLiteral("BVendite"))->click();
    EXPECT_EQ(FVendite->Codice, 0);
    FVendite->BUscita->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ridisegni.count(), 2);
}

// Checks the commissions of two agents while the period changes, against documents few enough to
// add up by hand.
TEST_F(StatisticheSchermi, AgentArchiveOpensTheCommissions)
{
    {
        db::Table ag(&FDB->Database, QStringLiteral("AGENTI"));
        ag.open();
        for (int i = 1; i <= 2; ++i) {
            ag.append();
            ag.fieldByName("AGENTE").setString(QStringLiteral("AGENTE %1").arg(i));
            ag.fieldByName("NUMREG").setFloat(i);
            ag.post();
        }
        db::Table v(&FDB->Database, QStringLiteral("VENDITE"));
        v.open();
        // Agent, type, date, total, commission. Type N is subtracted: in 2026 agent 1 has 300 -
        // 100 = 200 and 15 - 5 = 10 from two documents. With the one of 2025 there are three, and
        // the commission is 10 + 99 = 109. Agent 2 has a single document, in the month of the
        // fixed clock.
        const std::tuple<int, const char *, const char *, double, double> docs[] = {
            {1, "F", "20260105", 300, 15},
            {1, "N", "20260106", 100, 5},
            {1, "F", "20250105", 999, 99},
            {2, "F", "20260310", 50, 2}};
        for (const auto &[agente, tipo, data, totale, provv] : docs) {
            v.append();
            v.fieldByName("NUMAGE").setFloat(agente);
            v.fieldByName("TIPO").setString(QString::fromLatin1(tipo));
            v.fieldByName("MYDATA").setString(QString::fromLatin1(data));
            v.fieldByName("TOTALE").setFloat(totale);
            v.fieldByName("PROVVIGIO").setFloat(provv);
            v.post();
        }
    }
    TFAgenti agenti(FMain->pm);
    agenti.show();
    agenti.RxSpeedButton1->click();
    ASSERT_TRUE(FProvvigioni->isVisible());
    EXPECT_EQ(FProvvigioni->cdata->currentText(), QStringLiteral("Anno Corrente"));
    // Moving the cursor of TAgenti is enough to select an agent: the documents and totals checked
    // next are those of the current record.
    ASSERT_TRUE(FProvvigioni->TAgenti.locate(QStringLiteral("AGENTE"), QStringLiteral("AGENTE 1")));
    EXPECT_EQ(FProvvigioni->g1->model()->rowCount(), 2);
    EXPECT_EQ(FProvvigioni->pt->text(), FormatImporto(false, 200));
    EXPECT_EQ(FProvvigioni->pp->text(), FormatImporto(false, 10));
    FProvvigioni->cdata->setCurrentIndex(0); // any date
    EXPECT_EQ(FProvvigioni->g1->model()->rowCount(), 3);
    EXPECT_EQ(FProvvigioni->pp->text(), FormatImporto(false, 109));
    FProvvigioni->cdata->setCurrentIndex(2); // this month
    ASSERT_TRUE(FProvvigioni->TAgenti.locate(QStringLiteral("AGENTE"), QStringLiteral("AGENTE 2")));
    EXPECT_EQ(FProvvigioni->pt->text(), FormatImporto(false, 50));
    FProvvigioni->BUscita->click();
    EXPECT_FALSE(FProvvigioni->isVisible());
}

// Three sales, one in January and two in March 2026, show the difference between the yearly and
// the monthly histogram.
TEST_F(StatisticheSchermi, HistogramOfTheCounterSales)
{
    {
        db::Table b(&FDB->Database, QStringLiteral("BANCO"));
        b.open();
        for (const auto &[data, totale] :
             {std::pair{"20260105", 10.0}, {"20260301", 25.5}, {"20260302", 4.5}}) {
            b.append();
            b.fieldByName("MYDATA").setString(QString::fromLatin1(data));
            b.fieldByName("TOTALE").setFloat(totale);
            b.post();
        }
    }
    double totale = 0;
    QSize misura;
    // Starts as true so that the final EXPECT_FALSE can pass only if the queued function has
    // really read the window.
    bool rif = true;
    // As with the sales by category, this runs while ApriIstogramma waits for its window to close,
    // and the click on BUscita is what lets it return. Total, size and visibility are read first,
    // because switching to the months changes the picture.
    QTimer::singleShot(0, [&] {
        totale = FIstogramma->valori().totale;
        misura = FIstogramma->picture().size();
        rif = FIstogramma->rif->isVisible();
        FIstogramma->RMesi->setChecked(true);
        // Index 2 is March, as the list starts from January at 0. Element 0 of the values is then
        // the first day of the month, with the 25.5 of 1 March.
        FIstogramma->CMesi->setCurrentIndex(2);
        EXPECT_EQ(FIstogramma->picture().size(), QSize(596, 490));
        EXPECT_DOUBLE_EQ(FIstogramma->valori().valori[0], 25.5);
        FIstogramma->BUscita->click();
    });
    ApriIstogramma(2, 0, false, QStringLiteral("VENDITE AL BANCO"));
    // The whole year: 10 + 25.5 + 4.5.
    EXPECT_DOUBLE_EQ(totale, 40);
    EXPECT_EQ(misura, QSize(592, 490));
    EXPECT_FALSE(rif);
}

// In the work panel of an 800 x 600 main window the statistics grid shows a whole EAN-13 and
// every caption, and its columns end inside it.
TEST_F(StatisticheSchermi, TheBarcodeColumnHoldsAnEan13OnAnOldScreen)
{
    // resize() sets the size without the window frame, so this leaves two pixels each way within
    // 800 x 600.
    FMain->resize(798, 598);
    ApriStatistico(3, QStringLiteral("CLIENTE TRE"), nullptr);
    VistaStatistiche *v = FVendite->vista;
    v->cdata->setCurrentIndex(int(PeriodoStat::DalAl));
    v->dal->setText(QStringLiteral("01/01/2025"));
    v->al->setText(QStringLiteral("31/12/2025"));
    emit v->al->textEdited(v->al->text()); // typed, then confirmed
    emit v->al->editingFinished();
    db::Table &t = v->TTable5;
    t.first();
    // Stops here when the customer has no sales in the period, as there would be no row to edit.
    ASSERT_FALSE(t.eof());
    t.edit();
    // Written straight into the table behind the grid, because the generated barcodes have only
    // eight digits and would fit a much narrower column.
    t.fieldByName("BARCODE").setString(QStringLiteral("8001234567895"));
    t.post();
    QCoreApplication::processEvents();
    plat::DBGrid *g = v->grid;
    // Makes sure that the first cell really holds the long code before its column is measured.
    ASSERT_EQ(g->cellText(0, 0), QStringLiteral("8001234567895"));
    EXPECT_LE(SpazioCella(g, 0, 0), g->columnWidth(0));
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    TitoliInteri(g);
}

namespace {

// Every word under the first word `testata` of each page inside the column it starts in; the
// words of one column (below `testata` and above `fine`, when given) in one size; the words of
// each line on one baseline.
void ColonneDellaStampa(const std::vector<std::vector<PdfWord>> &pagine,
                        const std::vector<PdfColumn> &colonne, const QString &testata,
                        const QString &fine = {})
{
    for (size_t p = 0; p < pagine.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // The header word must be on every page. A failed ASSERT leaves only this function, and
        // the calling test goes on.
        const PdfWord *t = findWord(pagine[p], testata);
        ASSERT_TRUE(t) << pageText(pagine[p]).toStdString();
        // Half a point below the bottom of the header word, so that the header itself, which may
        // have another size, stays out of the comparison of sizes.
        const double sotto = t->yMax + 0.5;
        for (const QString &e : wordsOutOfTheirColumns(pagine[p], colonne, t->yMin - 0.5, 1e9))
            ADD_FAILURE() << e.toStdString();
        for (const QString &e : overlappingWords(pagine[p]))
            ADD_FAILURE() << e.toStdString();
        // A page without the closing word, such as one before the totals, is compared down to its
        // bottom edge.
        const PdfWord *f = fine.isEmpty() ? nullptr : findWord(pagine[p], fine);
        const double sopra = f ? f->yMin - 0.5 : 1e9;
        for (const PdfColumn &c : colonne) {
            // Negative means that no word has been met yet; the first one found in the column sets
            // the height for the others.
            double altezza = -1;
            for (const PdfWord &w : pagine[p]) {
                const double mezzo = (w.yMin + w.yMax) / 2;
                // A word belongs to the column in which it starts, even if it runs past the right
                // edge. The 0.2 allows for rounding at the left edge.
                if (mezzo < sotto || mezzo > sopra || w.xMin < c.left - 0.2 || w.xMin >= c.right)
                    continue;
                if (altezza < 0)
                    altezza = w.yMax - w.yMin;
                EXPECT_NEAR(w.yMax - w.yMin, altezza, 0.05) << w.text.toStdString();
                for (const PdfWord &v : lineOf(pagine[p], w))
                    EXPECT_NEAR(pdfBaseline(v), pdfBaseline(w), 0.3)
                        << w.text.toStdString() << " " << v.text.toStdString();
            }
        }
    }
}

// The edges of the columns of `pdf`'s print in points: x0 plus the given multiples of `unita`
// printer pixels, on a printable area `larghezza` pixels wide.
std::vector<PdfColumn> Colonne(const QString &pdf, int larghezza, int x0, int unita,
                               std::initializer_list<int> bordi)
{
    // The edges are first worked out in whole printer pixels. With W = 1900, W / 19 is 100, and
    // from x0 = 50 the multiples 0, 3, 13, 15, 17 and 19 give 50, 350, 1350, 1550, 1750 and 1950.
    std::vector<int> px;
    for (int b : bordi)
        px.push_back(x0 + b * unita);
    return pdfColumns(px, pdfLeftMargin(pdf, larghezza));
}

} // namespace

// Ten years of a few articles sold in bulk: revenues, profits, quantities and their totals of nine
// digits. In the printed statistics every figure and the code stay whole inside their columns, the
// description too wide for its own is whole on the lines under, a column's rows share one size
// and every line one baseline; so in the sales by category.
TEST_F(StatisticheSchermi, NineDigitFiguresOfTheStatisticsPrintStayInsideTheirColumns)
{
    {
        db::Table art(&FDB->Database, QStringLiteral("ARTICOLI"));
        art.open();
        art.first();
        art.edit();
        art.fieldByName("CODEDUE").setString(
            QStringLiteral("ABCDEFGHIJKLMNO")); // as long as the column holds
        art.fieldByName("DESCRIZION")
            .setString(QStringLiteral("Articolo con una descrizione che non entra per ") +
                       QStringLiteral("intero nella sua colonna della stampa delle vendite"));
        art.post();
        db::Table t(&FDB->Database, QStringLiteral("ARCART_V"));
        t.open();
        // The three lines add up to six times the first amount, 66168078.09 * 6 = 397008468.54.
        // They are dated on the day of the fixed clock, so the default period, the current year,
        // includes them.
        for (int n = 1; n <= 3; ++n) {
            t.append();
            t.fieldByName("NUMREG").setFloat(1);
            t.fieldByName("CODICE").setFloat(n);
            t.fieldByName("QUANTITA").setFloat(4034793.75 * n);
            t.fieldByName("IMPORTO").setFloat(66168078.09 * n);
            t.fieldByName("PREZZOACQ").setFloat(10);
            t.fieldByName("TIPO").setString(QStringLiteral("F"));
            t.fieldByName("DATAREG").setString(QStringLiteral("10/03/2026"));
            t.fieldByName("NUMCLI").setString(QStringLiteral("2"));
            t.post();
        }
    }
    ApriStatistico(0, QString(), nullptr);
    VistaStatistiche *v = FVendite->vista;
    // Proves that the data are wide enough for the test to mean something: 397.008.468,54 has 14
    // characters.
    ASSERT_GE(v->ltotali->text().size(), 14) << v->ltotali->text().toStdString();
    const QString pdf = dir.file(QStringLiteral("statistiche.pdf"));
    // Must come before the click, since the print goes to whatever destination is current at that
    // moment.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    FVendite->bstampa->click();
    // The width is in printer pixels. Taking off 100 leaves a margin of 50 on both sides, which is
    // why the columns start from x0 = 50.
    const int pagina = plat::PrintJob::pageSize(plat::PrintDestination::pdf(pdf), false).width(),
              W = pagina - 100;
    auto pagine = pdfWords(pdf);
    ASSERT_FALSE(pagine.empty());
    // The totals are looked for on the last page, because they follow the last row.
    for (const QLabel *totale : {v->ltotali, v->lutile, v->lquantita})
        EXPECT_TRUE(findWord(pagine.back(), totale->text().trimmed())) << totale->text().toStdString();
    EXPECT_TRUE(findWord(pagine[0], QStringLiteral("ABCDEFGHIJKLMNO"))) << pageText(pagine[0]).toStdString();
    EXPECT_TRUE(findWord(pagine[0], QStringLiteral("Articolo")));
    // Code 3u, description 10u, revenue, profit and quantity 2u each, u = W / 19.
    const std::vector<PdfColumn> colonne = Colonne(pdf, pagina, 50, W / 19, {0, 3, 13, 15, 17, 19});
    ColonneDellaStampa(pagine, colonne, QStringLiteral("Codice"), QStringLiteral("TOTALI"));
    // The description wraps over several lines, so its pieces are checked together, within the
    // second column and below the header.
    for (const QString &e : textsNotWhole(
             pagine[0], colonne[1], findWord(pagine[0], QStringLiteral("Codice"))->yMax,
             {QStringLiteral("Articolo con una descrizione che non entra per intero nella sua colonna "
                             "della stampa delle vendite")}))
        ADD_FAILURE() << e.toStdString();

    // The sales by category of the same rows.
    const QString categorie = dir.file(QStringLiteral("categorie.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(categorie));
    // The first click prints and the second closes the window, in that order. Both are queued
    // because the click on RxSpeedButton1 returns only after the window is closed.
    QTimer::singleShot(0, [] { FVendXCat->RxSpeedButton2->click(), FVendXCat->RxSpeedButton4->click(); });
    FVendite->RxSpeedButton1->click();
    // Takes the destination away again so that a later print does not end up in this file.
    plat::PrintJob::setCurrent({});
    pagine = pdfWords(categorie);
    ASSERT_FALSE(pagine.empty());
    // Here the unit is W / 15: nine units for the first column and two for each of the three
    // figures. No closing word is given, so the rows are compared down to the bottom of the page.
    ColonneDellaStampa(pagine, Colonne(categorie, pagina, 50, W / 15, {0, 9, 11, 13, 15}),
                       QStringLiteral("IMPONIBILE"));
}

// A commission statement over invoices of nine-digit taxable amounts: the customer, the number,
// the date and the figures whole inside their columns.
TEST_F(StatisticheSchermi, NineDigitFiguresOfTheCommissionPrintStayInsideTheirColumns)
{
    {
        db::Table ag(&FDB->Database, QStringLiteral("AGENTI"));
        ag.open();
        ag.append();
        ag.fieldByName("AGENTE").setString(QStringLiteral("AGENTE UNO"));
        ag.fieldByName("NUMREG").setFloat(1);
        ag.post();
        db::Table v(&FDB->Database, QStringLiteral("VENDITE"));
        v.open();
        // The multiples give the figures searched for below: three times 123456789.12 is
        // 370370367.36, three times 12345678.91 is 37037036.73, and the last number is 123456 + 3
        // = 123459. The counter must stay a single digit, because the dates are built by putting
        // it after a fixed zero.
        for (int i = 1; i <= 3; ++i) {
            v.append();
            v.fieldByName("NUMAGE").setFloat(1);
            v.fieldByName("AGENTE").setString(QStringLiteral("AGENTE UNO"));
            v.fieldByName("TIPO").setString(QStringLiteral("F"));
            v.fieldByName("NUMFAT").setFloat(123456 + i);
            v.fieldByName("CLIENTE").setString(
                QStringLiteral("COOPERATIVA AGRICOLA ORTOFRUTTICOLA DELLA BASSA"));
            v.fieldByName("DATAFAT").setString(QStringLiteral("0%1/03/2026").arg(i));
            v.fieldByName("MYDATA").setString(QStringLiteral("2026030%1").arg(i));
            v.fieldByName("IMPONIBILE").setFloat(123456789.12 * i);
            v.fieldByName("IMPOSTA").setFloat(27160493.61 * i);
            v.fieldByName("TOTALE").setFloat(150617282.73 * i);
            v.fieldByName("PROVVIGIO").setFloat(12345678.91 * i);
            v.post();
        }
    }
    FProvvigioni->show();
    ASSERT_TRUE(FProvvigioni->TAgenti.locate(QStringLiteral("AGENTE"), QStringLiteral("AGENTE UNO")));
    const QString pdf = dir.file(QStringLiteral("provvigioni.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    // Has to be registered before the click, because the question comes up while the print is
    // starting. It is answered with no.
    dialogs.expectConfirm(QStringLiteral("Stampa Completa?"), false);
    FProvvigioni->SpeedButton3->click();
    plat::PrintJob::setCurrent({});
    const auto pagine = pdfWords(pdf);
    // The checks below read only pagine[0], so the statement must fit on one page.
    ASSERT_EQ(pagine.size(), 1u);
    for (const char *cifra :
         {"123.456.789,12", "246.913.578,24", "370.370.367,36", "37.037.036,73", "123.459"})
        EXPECT_TRUE(findWord(pagine[0], QString::fromLatin1(cifra))) << cifra;
    // From x0 = 100 with b = W / 2: "Cliente" b, "Numero" b / 6, "Data" b / 6 + b / 24, "Imponibile"
    // and "Provvigione" b / 3 - b / 9 each, "T.D." after them.
    const int pagina = plat::PrintJob::pageSize(plat::PrintDestination::pdf(pdf), false).width(),
              W = pagina - 200;
    // Whole divisions, nested as in the widths described above. With W = 2400, b is 1200 and larg
    // is 400 - 133 = 267, so the edges are 100, 1300, 1500, 1750, 2017, 2284 and 2500. Simplifying
    // the fractions could move an edge by a pixel.
    const int b = W / 2, larg = b / 3 - (b / 3) / 3;
    std::vector<int> bordi = {100, 100 + b, 100 + b + b / 6};
    bordi.push_back(bordi.back() + b / 6 + (b / 6) / 4);
    bordi.push_back(bordi.back() + larg);
    bordi.push_back(bordi.back() + larg);
    // The last column takes whatever is left up to the right margin.
    bordi.push_back(W + 100);
    const std::vector<PdfColumn> colonne = pdfColumns(bordi, pdfLeftMargin(pdf, pagina));
    ColonneDellaStampa(pagine, colonne, QStringLiteral("Cliente"), QStringLiteral("TOTALE"));
    // The customer's name may be broken over more lines, but no part of it may be missing from the
    // first column.
    for (const QString &e :
         textsNotWhole(pagine[0], colonne[0], findWord(pagine[0], QStringLiteral("Cliente"))->yMax,
                       {QStringLiteral("COOPERATIVA AGRICOLA ORTOFRUTTICOLA DELLA BASSA")}))
        ADD_FAILURE() << e.toStdString();
}
