// The article history: every document kind with its sign, counterpart and net price, the
// averages against an independent computation by python3-dbfread, the side and period filters
// and the print to PDF.

#include "articles/Storico.h"
#include "../foundation/Golden.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>

namespace {

using Valori = std::vector<std::pair<QString, QVariant>>;

// Fixture with one archive of documents, nearly all about article 7, and a history window that the
// tests open on it. The expected rows and averages all come from archivio, so a changed line there
// moves the results of several tests.
class StoricoTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        FConfig->Ragione = QStringLiteral("BOTTEGA VERDI");
        FConfig->Ragion2 = QStringLiteral("di Anna Verdi");
        // The window is built before any row is written. The tests see the archive because they
        // call Apri and FormActivate later.
        storico = new TFStorico(&FDB->Database);
        archivio();
    }
    void TearDown() override
    {
        delete storico;
        // The print destination is shared by the whole process, so the PDF chosen by the print
        // test is dropped here and cannot reach the next test.
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        StartupFixture::TearDown();
    }

    // Appends one row and closes the table on return, so the window finds it already written.
    // Columns not listed stay blank.
    void scrivi(const char *tabella, const Valori &valori)
    {
        db::Table t(&FDB->Database, QLatin1String(tabella));
        t.open();
        t.append();
        for (const auto &[c, v] : valori)
            t[c].setValue(v);
        t.post();
    }
    // Writes one document line, tied to its header by numreg. The amount is not computed from the
    // other values, so the caller must keep them in step: 3 at 10 less 10% is 27. Quantities are
    // given positive for returns and credit notes too.
    void linea(const char *tabella, int numreg, QVariant codice, double qta, double prezzo, double sconto,
               double importo, const QString &numcli, const QString &tipo = {})
    {
        scrivi(tabella, {{"NUMREG", numreg},
                         {"CODICE", codice},
                         {"QUANTITA", qta},
                         {"PREZZO", prezzo},
                         {"SCONTO", sconto},
                         {"IMPORTO", importo},
                         {"NUMCLI", numcli},
                         {"TIPO", tipo},
                         {"DESCRIZION", "CAFFÈ"}});
    }

    // Headers and lines share NUMREG within their own pair of tables. The date is written twice,
    // as shown and as year, month and day, and the two must agree.
    void archivio()
    {
        scrivi("ACQUISTI", {{"NUMREG", 1},
                            {"FORNITORE", "ROSSI SRL"},
                            {"NUMERO", "A/15"},
                            {"DATAFAT", "10/01/2026"},
                            {"MYDATA", "20260110"},
                            {"TIPO", "F"}});
        linea("ARCART_A", 1, 7, 10, 5, 10, 45, "5");
        // The only document of 2025, so the current year hides it. Its header discount of 5%
        // brings the line price of 6 to a net 5.70.
        scrivi("BOLLEACQ", {{"NUMREG", 2},
                            {"FORNITORE", "BIANCHI"},
                            {"NUMERO", "B22"},
                            {"DATAFAT", "01/12/2025"},
                            {"MYDATA", "20251201"},
                            {"TIPO", "C"},
                            {"SCONTO", 5}});
        linea("ARCART_C", 2, 7, 4, 6, 0, 24, "9");
        scrivi("ACQUISTI", {{"NUMREG", 3},
                            {"FORNITORE", "ROSSI SRL"},
                            {"NUMERO", "R/2"},
                            {"DATAFAT", "12/02/2026"},
                            {"MYDATA", "20260212"},
                            {"TIPO", "R"}});
        linea("ARCART_R", 3, 7, 2, 5, 0, 10, "5");
        // Two discounts follow one another: 10 less the line's 10% is 9, and less the header's 5%
        // is 8.55. The suffix joins the number as 12/A.
        scrivi("VENDITE", {{"NUMREG", 10},
                           {"CLIENTE", "MARIO"},
                           {"NUMFAT", 12},
                           {"SUFFISSO", "/A"},
                           {"DATAFAT", "15/05/2026"},
                           {"MYDATA", "20260515"},
                           {"TIPO", "F"},
                           {"SCONTO", 5}});
        linea("ARCART_V", 10, 7, 3, 10, 10, 27, "100", QStringLiteral("F"));
        scrivi("VENDITE", {{"NUMREG", 11},
                           {"CLIENTE", "MARIO"},
                           {"NUMFAT", 2},
                           {"DATAFAT", "16/04/2026"},
                           {"MYDATA", "20260416"},
                           {"TIPO", "N"}});
        linea("ARCART_V", 11, 7, 1, 10, 0, 10, "100", QStringLiteral("N"));
        scrivi("BOLLE", {{"NUMREG", 20},
                         {"CLIENTE", "LUIGI"},
                         {"NUMFAT", 4},
                         {"DATAFAT", "02/03/2026"},
                         {"MYDATA", "20260302"},
                         {"TIPO", "B"}});
        linea("ARCART_B", 20, 7, 1.5, 8, 0, 12, "200");
        // With no header this line cannot appear in the grid, yet its 8 for 1 piece still enters
        // the average.
        linea("ARCART_B", 99, 7, 1, 8, 0, 8, "200"); // its header is gone
        scrivi("RICEVUTE", {{"NUMREG", 30},
                            {"CLIENTE", "ANNA"},
                            {"NUMERO", 77},
                            {"DATA", "01/05/2026"},
                            {"MYDATA", "20260501"}});
        linea("ARCART_F", 30, 7, 2, 9, 0, 18, "300");
        scrivi("PREVENTI", {{"NUMREG", 40},
                            {"CLIENTE", "PIERO"},
                            {"NUMFAT", 6},
                            {"DATAFAT", "03/05/2026"},
                            {"MYDATA", "20260503"},
                            {"TIPO", "P"}});
        linea("ARCART_P", 40, 7, 5, 10, 0, 50, "400");
        // A counter sale has no customer; the grid shows VENDITA AL BANCO in its place.
        scrivi("BANCO", {{"NUMREG", 50}, {"NUMERO", 3}, {"DATA", "20/05/2026"}, {"MYDATA", "20260520"}});
        linea("ARCART_D", 50, 7, 1, 11, 0, 11, "");
        // These two must stay out of article 7's history. The first is used again when the window
        // is opened on article 8.
        linea("ARCART_V", 10, 8, 9, 1, 0, 9, "100", QStringLiteral("F"));          // another article
        linea("ARCART_V", 10, QVariant(), 9, 1, 0, 9, "100", QStringLiteral("F")); // a free line
    }

    // Opens the history of article 7. A counterpart of 0 means all of them, and vendita picks the
    // sales or the purchase side. Apri sets what to show and must come before FormActivate.
    void mostra(int numCli, bool vendita)
    {
        storico->Apri(7, numCli, vendita, QStringLiteral("0007"), QStringLiteral("CAFFÈ MOKA"));
        storico->FormActivate();
    }

    // The grid's rows in the order shown, cells joined by a bar. The net price is in column 5 for
    // sales and in column 6 for purchases, so the side is read from the radio button at the time
    // of the call.
    QStringList righe()
    {
        QStringList out;
        const bool vendite = storico->rVendite->isChecked();
        for (int r = 0; r < storico->g1->model()->rowCount(); ++r)
            out << QStringList{storico->g1->cellText(r, 0), storico->g1->cellText(r, 1),
                               storico->g1->cellText(r, 2), storico->g1->cellText(r, 3),
                               storico->g1->cellText(r, 4), storico->g1->cellText(r, vendite ? 5 : 6)}
                       .join('|');
        return out;
    }

    // The average of one side by an independent reading of the line tables.
    double mediaDaPython(const QString &tabelle)
    {
        // Divides the signed amounts by the signed quantities, from the line tables alone. Header
        // discounts are therefore not in the average, and lines without a header are.
        const peers::Result r = peers::python(QStringLiteral(R"(
import sys, dbfread
imp = qta = 0
for t in sys.argv[2].split(','):
    for l in dbfread.DBF(sys.argv[1] + '/ARCART_' + t + '.DBF'):
        if l['CODICE'] != 7:
            continue
        s = -1 if t == 'R' or (t == 'V' and l['TIPO'] == 'N') else 1
        imp += s * l['IMPORTO']
        qta += s * l['QUANTITA']
print(repr(imp / qta))
)"),
                                              {dir.dati(), tabelle});
        // A fatal assertion cannot be used in a function that returns a value. If the script
        // fails, its empty output reads as 0 and the caller's comparison fails as well.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.trimmed().toDouble();
    }

    // Fixes both the current year and the current month for the period filters: 2026 and May.
    plat::Clock::Fixed clock{QDateTime(QDate(2026, 5, 20), QTime(10, 0))};
    TFStorico *storico = nullptr;
};

} // namespace

TEST_F(StoricoTest, EveryDocumentKindWithItsSignCounterpartAndNetPrice)
{
    mostra(0, true);
    EXPECT_TRUE(storico->rg->isVisibleTo(storico));
    EXPECT_EQ(storico->cdata->currentText(), "Anno Corrente");
    // Rows come sorted by counterpart. The line without a header is missing, and so is PIERO's
    // quote, which needs scaprev checked.
    EXPECT_EQ(righe().join('\n').toStdString(), "ANNA|RF|77|01/05/2026|2|9,00\n"
                                                "LUIGI|B|4|02/03/2026|1,5|8,00\n"
                                                "MARIO|F|12/A|15/05/2026|3|8,55\n"
                                                "MARIO|N|2|16/04/2026|-1|10,00\n"
                                                "VENDITA AL BANCO|V|3|20/05/2026|1|11,00");
    // The total follows the rows shown: 2 + 1.5 + 3 - 1 + 1 = 6.5.
    EXPECT_EQ(storico->PTotale->text(), "6,50");
    EXPECT_NEAR(storico->PrezzoMedioVen, mediaDaPython(QStringLiteral("B,F,V,D")), 1e-9);
    // Here the line without a header counts: 66 over 7.5 pieces is 8.80, whereas the rows shown
    // alone would give 58 over 6.5, about 8.92.
    EXPECT_EQ(storico->PPrezzo->text(), "8,80");

    // Changing side refills the grid without opening the window again.
    storico->rAcquisti->setChecked(true);
    EXPECT_EQ(righe().join('\n').toStdString(), "ROSSI SRL|F|A/15|10/01/2026|10|4,50\n"
                                                "ROSSI SRL|R|R/2|12/02/2026|-2|5,00");
    EXPECT_EQ(storico->PTotale->text(), "8");
    // The average spans all years: 45 + 24 - 10 = 59 over 10 + 4 - 2 = 12 pieces, about 4.92. The
    // 24 for 4 pieces belongs to the 2025 delivery note, which the grid is hiding.
    EXPECT_NEAR(storico->PrezzoMedioAcq, mediaDaPython(QStringLiteral("A,C,R")), 1e-9);
    EXPECT_EQ(storico->PPrezzo->text(), "4,92");

    storico->cdata->setCurrentIndex(0); // any period: last year's delivery note too
    EXPECT_EQ(righe().first().toStdString(), "BIANCHI|C|B22|01/12/2025|4|5,70");
    // The 4 pieces of 2025 join the 8 already shown.
    EXPECT_EQ(storico->PTotale->text(), "12");
    EXPECT_EQ(storico->PPrezzo->text(), "4,92"); // the period never changes the average
}

TEST_F(StoricoTest, PeriodFilters)
{
    mostra(0, true);
    storico->cdata->setCurrentIndex(2); // this month
    // May holds ANNA's 2, MARIO's 3 and the counter sale's 1, six pieces in all.
    EXPECT_EQ(righe().size(), 3);
    EXPECT_EQ(storico->PTotale->text(), "6");
    EXPECT_FALSE(storico->dal->isVisibleTo(storico));
    // The last choice is a free period, and only then do the two date fields appear.
    storico->cdata->setCurrentIndex(3);
    EXPECT_TRUE(storico->dal->isVisibleTo(storico));
    storico->dal->setText(QStringLiteral("01/03/2026"));
    storico->al->setText(QStringLiteral("31/03/2026"));
    // Applies the two dates once both are set. March leaves only the delivery note of the 2nd.
    storico->cdataChange();
    EXPECT_EQ(righe().join('\n').toStdString(), "LUIGI|B|4|02/03/2026|1,5|8,00");
    // The total shows two decimals when it is not whole and none when it is, as with the 6 above,
    // while the grid cell shows 1,5.
    EXPECT_EQ(storico->PTotale->text(), "1,50");
}

TEST_F(StoricoTest, OneCounterpartAndQuotes)
{
    // With a counterpart given, the choice of side is hidden and the average covers that customer
    // alone: 27 - 10 = 17 over 3 - 1 = 2 pieces.
    mostra(100, true); // from a sales document of MARIO
    EXPECT_FALSE(storico->rg->isVisibleTo(storico));
    EXPECT_EQ(righe().join('\n').toStdString(), "MARIO|F|12/A|15/05/2026|3|8,55\n"
                                                "MARIO|N|2|16/04/2026|-1|10,00");
    EXPECT_DOUBLE_EQ(storico->PrezzoMedioVen, 17.0 / 2);

    mostra(5, false); // from a purchase of ROSSI
    EXPECT_EQ(righe().size(), 2);
    // Amounts 45 - 10 over 10 - 2 pieces. BIANCHI's delivery note has another supplier code and
    // stays out.
    EXPECT_DOUBLE_EQ(storico->PrezzoMedioAcq, 35.0 / 8);

    // The quote adds 50 for 5 pieces, so the average becomes 116 over 12.5, that is 9.28. The
    // window is opened again after the setting changes.
    FConfig->scaprev->setChecked(true);
    mostra(0, true);
    EXPECT_TRUE(righe().contains(QStringLiteral("PIERO|P|6|03/05/2026|5|10,00")));
    EXPECT_NEAR(storico->PrezzoMedioVen, 116.0 / 12.5, 1e-9);
}

// Opened again, the history shows what was written since, and another article its own lines.
// The files are left a quarter of a second first: a file written later than that is read again
// whatever its times say.
TEST_F(StoricoTest, OpenedAgainShowsTheLinesWrittenSince)
{
    QThread::msleep(250);
    mostra(0, true);
    ASSERT_EQ(righe().size(), 5);
    // Opened twice on unchanged files, the rows must not be doubled.
    mostra(0, true);
    EXPECT_EQ(righe().size(), 5);
    EXPECT_EQ(storico->PTotale->text(), "6,50");

    // A second line on an invoice already there, so no header is written. It takes that header's
    // 5% discount, 9.50 net, and raises the total from 6.5 to 8.5.
    linea("ARCART_V", 10, 7, 2, 10, 0, 20, "100", QStringLiteral("F"));
    QThread::msleep(250);
    mostra(0, true);
    EXPECT_EQ(righe().join('\n').toStdString(), "ANNA|RF|77|01/05/2026|2|9,00\n"
                                                "LUIGI|B|4|02/03/2026|1,5|8,00\n"
                                                "MARIO|F|12/A|15/05/2026|3|8,55\n"
                                                "MARIO|F|12/A|15/05/2026|2|9,50\n"
                                                "MARIO|N|2|16/04/2026|-1|10,00\n"
                                                "VENDITA AL BANCO|V|3|20/05/2026|1|11,00");
    EXPECT_EQ(storico->PTotale->text(), "8,50");

    storico->Apri(8, 0, true, QStringLiteral("0008"), QStringLiteral("ZUCCHERO"));
    storico->FormActivate();
    // Nothing of article 7 may remain, and the line with a blank code is not shown either. The
    // price is 1 less the header's 5%.
    EXPECT_EQ(righe().join('\n').toStdString(), "MARIO|F|12/A|15/05/2026|9|0,95");
}

TEST_F(StoricoTest, AnArticleWithoutLines)
{
    storico->Apri(3, 0, true, QStringLiteral("0003"), QStringLiteral("NIENTE"));
    storico->FormActivate();
    EXPECT_EQ(storico->g1->model()->rowCount(), 0);
    // There is no quantity to divide by, and the average must still read as zero.
    EXPECT_EQ(storico->PPrezzo->text(), "0,00");
    EXPECT_EQ(storico->PTotale->text(), "0");
}

TEST_F(StoricoTest, Print)
{
    mostra(0, true);
    const QString pdf = dir.file(QStringLiteral("storico.pdf"));
    // Must be set before the print button is pressed, so that the job goes to this file.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    storico->RxSpeedButton11Click();
    // The text is compared instead of the file, since a PDF can differ in bytes while showing the
    // same page. The layout option keeps the columns in place.
    const peers::Result r = peers::run(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
    expectGolden(QStringLiteral("articles/golden/storico-vendite.txt"), QString::fromUtf8(r.out));
}

// The band at the top of the window carries its title over the shipped band picture, at the
// window's own size and at any other.
TEST_F(StoricoTest, TheTitleBandShowsItsTitleAtEverySize)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZEST_SOURCE_DIR "/data/pictures/top.BMP"),
                            dir.file(QStringLiteral("top.BMP"))));
    // A new window, built once the picture is in the folder; the fixture's own was built before
    // the copy.
    TFStorico finestra(&FDB->Database);
    finestra.Apri(3, 0, true, QStringLiteral("0003"), QStringLiteral("NIENTE"));
    finestra.show();
    for (const QSize misura : {QSize(670, 600), QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(misura.width());
        finestra.resize(misura);
        // Lets Qt deliver the resize and lay out the window before the band is measured.
        QCoreApplication::processEvents();
        auto *banda = finestra.findChild<QLabel *>(QStringLiteral("Image1"));
        ASSERT_TRUE(banda);
        ASSERT_TRUE(banda->isVisible());
        EXPECT_EQ(banda->text(), QStringLiteral("STORICO ARTICOLO"));
        // The label must be at least as wide as its text in its own font, or the title would be
        // cut.
        EXPECT_GE(banda->contentsRect().width(), banda->fontMetrics().horizontalAdvance(banda->text()));
        // Drawn: the title's white letters stand out of the picture under them.
        const QImage immagine = banda->grab().toImage();
        int bianchi = 0;
        for (int y = 0; y < immagine.height(); ++y)
            for (int x = 0; x < immagine.width(); ++x)
                bianchi += immagine.pixelColor(x, y).lightness() > 235;
        // Lightness runs from 0 to 255, so only nearly white points are counted. Asking for more
        // than 100 keeps a few bright points of the picture from passing as the title.
        EXPECT_GT(bianchi, 100);
    }
    finestra.hide();
}
