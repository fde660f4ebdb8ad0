// The cash journal screen behind PRIMA NOTA: its period, its balances, the manual journals with the
// entry dialog, and the printed journal read back by pdftotext.
#include "../foundation/Golden.h"
#include "../platform/PdfColumns.h"
#include "../platform/PdfWords.h"
#include "FormInput.h"
#include "GridFit.h"
#include "PageText.h"
#include "ReportsFixture.h"
#include "foundation/shared/Routines.h"
#include "platform/CampoData.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "reports/primanota/Inout.h"
#include "reports/primanota/Notam.h"
#include "reports/primanota/Primnota.h"
#include "reports/primanota/StampaPrimaNota.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class PrimaNotaScreen : public ReportsFixture {
  protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        pm.resize(1000, 700);
        pm.show();
        FNotaM = new TFNotaM(&FDB->Database);
        FInOut = new TFInOut;
        form = new TFPrimaNota(&FDB->Database, &pm);
        form->hide();
    }
    void TearDown() override
    {
        delete form;
        delete FNotaM;
        FNotaM = nullptr;
        delete FInOut;
        FInOut = nullptr;
        ReportsFixture::TearDown();
    }
    void manuale(int conto, const QString &data, const QString &descr, double in, double out)
    {
        db::Table t(&FDB->Database, QStringLiteral("BANK%1").arg(conto));
        t.open();
        t.append();
        t["DESCRIZION"].setString(descr);
        t["DATA"].setString(data);
        if (in != 0)
            t["IMPORTOI"].setFloat(in);
        if (out != 0)
            t["IMPORTOU"].setFloat(out);
        t["MYDATA"].setString(chiave(data));
        t.post();
    }
    QStringList righe()
    {
        db::Table t(&FDB->Database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t["DATA"].asString() + QLatin1Char('|') + t["DESCRIZION"].asString() + QLatin1Char('|') +
                       t["BANK0E"].asString() + QLatin1Char('|') + t["BANK0U"].asString();
        return out;
    }
    // The entry dialog, when it shows, gets these values and is saved (or cancelled).
    void inserisci(const QString &data, const QString &importo, const QString &descr, bool salva = true)
    {
        QTimer::singleShot(0, [=] {
            ASSERT_EQ(QApplication::activeModalWidget(), FInOut);
            FInOut->EData->setText(data);
            FInOut->EImporto->setText(importo);
            FInOut->EDescrizione->setText(descr);
            (salva ? FInOut->BSalva : FInOut->BAnnulla)->click();
        });
    }

    // The journal's "Stampa", into a PDF file; its path.
    QString stampa()
    {
        const QString pdf = dir.file(QStringLiteral("primanota.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
        form->RxSpeedButton3->click();
        plat::PrintJob::setCurrent({});
        return pdf;
    }

    QWidget pm;
    TFPrimaNota *form = nullptr;
};

TEST_F(PrimaNotaScreen, ShowsThisMonthAndRebuildsOnlyOnACompleteDate)
{
    manuale(0, QStringLiteral("05/06/2026"), QStringLiteral("Incasso affitto"), 100, 0);
    manuale(0, QStringLiteral("10/05/2026"), QStringLiteral("Cancelleria"), 0, 30);
    manuale(3, QStringLiteral("02/06/2026"), QStringLiteral("Rimborso"), 12.5, 0);
    form->show();
    EXPECT_EQ(form->da->text(), QStringLiteral("01/06/2026"));
    EXPECT_EQ(form->al->text(), QStringLiteral("15/06/2026"));
    EXPECT_EQ(form->t1->text(), FormatImporto(false, 70));
    EXPECT_EQ(form->t2->text(), FormatImporto(false, 0));
    EXPECT_EQ(form->t4->text(), FormatImporto(false, 12.5));
    EXPECT_EQ(form->DBGrid->model()->rowCount(), 4);
    EXPECT_EQ(form->DBGrid->cellText(0, 1), QStringLiteral("PARZIALI PRIMA DEL 01/06/2026"));

    // Typing a date: nothing happens until it is a whole valid date confirmed by Enter.
    type(form->da, QStringLiteral("01/05/2"));
    EXPECT_EQ(righe().size(), 4);
    type(form->da, QStringLiteral("31/02/2026"));
    QTest::keyClick(form->da, Qt::Key_Return);
    EXPECT_EQ(righe().size(), 4);
    type(form->da, QStringLiteral("01/05/2026"));
    EXPECT_EQ(righe().size(), 4);
    QTest::keyClick(form->da, Qt::Key_Return);
    EXPECT_EQ(
        righe().join(QLatin1Char('\n')).toStdString(),
        QStringList({QStringLiteral("|PARZIALI PRIMA DEL 01/05/2026|0|0"),
                     QStringLiteral("10/05/2026|Cancelleria||30"), QStringLiteral("02/06/2026|Rimborso||"),
                     QStringLiteral("05/06/2026|Incasso affitto|100|"),
                     QStringLiteral("|PARZIALI DAL 01/05/2026 AL 15/06/2026|100|30")})
            .join(QLatin1Char('\n'))
            .toStdString());
    EXPECT_EQ(form->t1->text(), FormatImporto(false, 70));

    // A start after the end: the period becomes the end day, and DAL shows it.
    type(form->da, QStringLiteral("20/06/2026"));
    QTest::keyClick(form->da, Qt::Key_Return);
    EXPECT_EQ(form->da->text(), QStringLiteral("15/06/2026"));
    EXPECT_EQ(righe().first().toStdString(), "|PARZIALI PRIMA DEL 15/06/2026|100|30");

    // Each showing starts again from this month.
    form->hide();
    form->show();
    EXPECT_EQ(form->da->text(), QStringLiteral("01/06/2026"));
}

// In a wide work panel the description takes what the other columns leave. In one 800 pixels
// wide a balance brought forward in the hundreds of millions stays whole and every amount column
// stays in view.
TEST_F(PrimaNotaScreen, TotalsRowsAndLargeBalancesAreWholeAtEightHundredPixels)
{
    pm.resize(1278, 900);
    manuale(0, QStringLiteral("05/06/2026"), QStringLiteral("Incasso"), 100, 0);
    form->show();
    QCoreApplication::processEvents();
    plat::DBGrid *g = form->DBGrid;
    int altre = 0;
    for (int c = 0; c < 8; ++c)
        if (c != 1)
            altre += g->columnWidth(c);
    // All the room inside the frame, beside the row marks and the place of the scroll bar.
    const int spazio = g->width() - 2 * g->frameWidth() - g->verticalHeader()->width() -
                       g->verticalScrollBar()->sizeHint().width();
    EXPECT_EQ(g->columnWidth(1), spazio - altre);

    form->hide();
    pm.resize(798, 480);
    manuale(0, QStringLiteral("05/05/2026"), QStringLiteral("Riporto"), 123456789.12, 7654321.5);
    manuale(1, QStringLiteral("06/05/2026"), QStringLiteral("Versamento"), 108711654.3, 0);
    form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(g->cellText(0, 2), QStringLiteral("123.456.789,12"));
    EXPECT_EQ(g->cellText(2, 1), QStringLiteral("PARZIALI DAL 01/06/2026 AL 15/06/2026"));
    // Every amount shows whole and every column is in view: the description takes what is left
    // (the print shows it whole).
    for (int riga = 0; riga < 3; ++riga)
        for (int c = 0; c < 8; ++c) {
            if (c != 1) {
                EXPECT_LE(SpazioCella(g, riga, c), g->columnWidth(c)) << riga << " " << c;
            }
        }
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    TitoliInteri(g);
}

// At 800 x 600, with balances brought forward in the hundreds of millions, the summary rows keep
// their dates: the description column holds them whole, and the amounts give way, their few wide
// figures drawn whole in a smaller type, every column in view.
TEST_F(PrimaNotaScreen, TheSummaryRowsKeepTheirDatesAtEightHundredPixels)
{
    pm.resize(800, 540);
    manuale(0, QStringLiteral("05/01/2020"), QStringLiteral("Incassi degli anni"), 242504236.27,
            172001994.63);
    manuale(1, QStringLiteral("06/01/2020"), QStringLiteral("Banca degli anni"), 312104381.25, 298765432.1);
    manuale(3, QStringLiteral("07/01/2020"), QStringLiteral("Varie degli anni"), 155555555.55, 144444444.44);
    manuale(0, QStringLiteral("05/06/2026"), QStringLiteral("Incasso"), 100, 0);
    form->show();
    QCoreApplication::processEvents();
    plat::DBGrid *g = form->DBGrid;
    const int ultima = g->model()->rowCount() - 1;
    ASSERT_EQ(ultima, 2);
    EXPECT_EQ(g->cellText(0, 1), QStringLiteral("PARZIALI PRIMA DEL 01/06/2026"));
    EXPECT_EQ(g->cellText(ultima, 1), QStringLiteral("PARZIALI DAL 01/06/2026 AL 15/06/2026"));
    EXPECT_EQ(g->cellText(0, 2), QStringLiteral("242.504.236,27"));
    for (int riga = 0; riga <= ultima; ++riga)
        for (int c = 0; c < 8; ++c) {
            EXPECT_LE(SpazioCella(g, riga, c), g->columnWidth(c)) << riga << " " << c;
        }
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    TitoliInteri(g);
}

// A shop's month at 800 x 600, scrolled to its end with the keys: manual entries as long as the
// journals hold (50 characters) past the first screenful, instalments whose payment, invoice and
// customer fill the journal's 70 characters, nine-digit balances brought forward and movements.
// Every caption, date and amount reads whole; every operation reads whole in the room the date
// and the amounts leave, and one that cannot be whole even in the smallest type ends in "…" and
// shows whole when pointed at, only where the amounts keep no more than their own texts need.
TEST_F(PrimaNotaScreen, EveryOperationReadsWholeScrolledToTheEndAtEightHundredPixels)
{
    pm.resize(800, 600);
    manuale(0, QStringLiteral("05/01/2020"), QStringLiteral("Incassi degli anni"), 242504236.27,
            172001994.63);
    manuale(1, QStringLiteral("06/01/2020"), QStringLiteral("Banca degli anni"), 312104381.25, 298765432.1);
    const QString piena = QStringLiteral("Versamento incassi settimana negozio di via Roma 1");
    ASSERT_EQ(piena.size(), 50);
    for (int i = 0; i < 45; ++i) {
        const QString giorno = QStringLiteral("%1/06/2026").arg(1 + i / 4, 2, 10, QLatin1Char('0'));
        if (i >= 30 && i % 5 == 0)
            manuale(1, giorno, piena, 0, 1250);
        else
            manuale(0, giorno, QStringLiteral("Incasso del giorno"), 12.5 + i, 0);
    }
    manuale(1, QStringLiteral("14/06/2026"), QStringLiteral("Giroconto"), 123456789.12, 98765432.1);
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        for (int n = 0; n < 6; ++n) {
            t.append();
            t["NUMREG"].setInteger(9000 + n);
            t["NUMFAT"].setInteger(3011 + n);
            t["SUFFISSO"].setString(QStringLiteral("/A"));
            t["TIPO"].setString(QStringLiteral("F"));
            t["CLIENTE"].setString(QStringLiteral("Esposito Giorgio & C. S.a.s."));
            t["PAGAMENTO"].setString(QStringLiteral("RI.BA. 30-60-90 GG D.F.F.M."));
            t["ISBANCA"].setBoolean(true);
            t["SRATA1"].setBoolean(true);
            t["DRATA1"].setDate(QDate(2026, 6, 15));
            t["PRATA1"].setFloat(1830.4);
            t.post();
        }
    }
    form->show();
    QCoreApplication::processEvents();
    plat::DBGrid *g = form->DBGrid;
    const int righe = g->model()->rowCount();
    ASSERT_EQ(righe, 54);
    const QString rata = g->cellText(righe - 2, 1);
    ASSERT_TRUE(rata.startsWith(QStringLiteral("RI.BA. 30-60-90 GG D.F.F.M. [1/1] rel. Fatt. N° 301")));
    ASSERT_EQ(rata.size(), 70) << rata.toStdString();
    ASSERT_LT(g->rowAt(g->viewport()->height() - 1), 31) << "the long operations start out of view";
    ASSERT_TRUE(g->hasFocus());
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(g->rowAt(g->viewport()->height() - 1), righe - 1);

    TitoliInteri(g);
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    EXPECT_LE(g->mapTo(g->window(), QPoint(g->width(), 0)).x(), g->window()->width());
    // A date keeps its whole text in the list's own type; an amount no more than its caption and its
    // texts in the smallest type need.
    const int tagliate = CelleIntere(g, {1}, {{0, QStringLiteral("00/00/0000")}});
    // Only the instalments, as long as the journal holds, may be cut.
    EXPECT_LE(tagliate, 6);
    for (int r = 0; r < righe; ++r)
        if (g->cellText(r, 1).size() < 70) {
            EXPECT_LE(SpazioCella(g, r, 1), g->columnWidth(1)) << g->cellText(r, 1).toStdString();
        }
    EXPECT_EQ(g->cellText(righe - 8, 4), QStringLiteral("123.456.789,12"));
}

TEST_F(PrimaNotaScreen, ManualEntriesAddedChangedAndDeletedAreInTheNextBuild)
{
    form->show();
    QStringList viste;
    QTimer::singleShot(0, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), FNotaM);
        EXPECT_EQ(FNotaM->PLabel->text(), QStringLiteral("BANCA"));
        EXPECT_EQ(FNotaM->be->text(), QStringLiteral("&Versamento"));
        EXPECT_EQ(FNotaM->dal->text(), QStringLiteral("01/06/2026"));
        // A new deposit.
        inserisci(QStringLiteral("03/06/2026"), QStringLiteral("1.250,50"),
                  QStringLiteral("Versamento incassi"));
        FNotaM->be->click();
        EXPECT_EQ(FInOut->Panel->text(), QStringLiteral("Nuova Entrata"));
        // A withdrawal, then cancelled: nothing stored.
        inserisci(QStringLiteral("04/06/2026"), QStringLiteral("80"), QStringLiteral("Prelievo"), false);
        FNotaM->bu->click();
        // A withdrawal dated outside the period: stored, not shown.
        inserisci(QStringLiteral("04/07/2026"), QStringLiteral("80"), QStringLiteral("Prelievo di luglio"));
        FNotaM->bu->click();
        EXPECT_EQ(FNotaM->TBanca.recordCount(), 1);
        // The deposit changed: its amount stays an "in" amount.
        FNotaM->TBanca.first();
        inserisci(QStringLiteral("03/06/2026"), QStringLiteral("1.300"),
                  QStringLiteral("Versamento incassi giugno"));
        FNotaM->bmodifica->click();
        EXPECT_EQ(FInOut->Panel->text(), QStringLiteral("Modifica Entrata"));
        FNotaM->TBanca.first();
        viste << FNotaM->TBanca["DESCRIZION"].asString() << FNotaM->TBanca["IMPORTOI"].asString();
        FNotaM->buscita->click();
    });
    form->RxSpeedButton2->click();
    EXPECT_EQ(viste, QStringList({QStringLiteral("Versamento incassi giugno"), QStringLiteral("1300")}));
    EXPECT_EQ(form->t2->text(), FormatImporto(false, 1300));

    // Deleted after the confirmation: gone from the next build.
    QTimer::singleShot(0, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), FNotaM);
        dialogs.expectConfirm(QStringLiteral("Eliminare l'operazione selezionata?"), true);
        FNotaM->TBanca.first();
        FNotaM->SpeedButton4Click();
        FNotaM->buscita->click();
    });
    form->RxSpeedButton2->click();
    dialogs.checkAllUsed();
    EXPECT_EQ(form->t2->text(), FormatImporto(false, 0));
    db::Table bank1(&FDB->Database, QStringLiteral("BANK1"));
    bank1.open();
    ASSERT_EQ(bank1.recordCount(), 1);
    EXPECT_EQ(bank1["DESCRIZION"].asString(), QStringLiteral("Prelievo di luglio"));
    EXPECT_TRUE(bank1["IMPORTOI"].isNull());
    EXPECT_EQ(bank1["MYDATA"].asString(), QStringLiteral("20260704"));
}

TEST_F(PrimaNotaScreen, TheEntryDialogRefusesABadDateAndAnInAmountOfZeroReopensAsOut)
{
    manuale(0, QStringLiteral("05/06/2026"), QStringLiteral("Giroconto"), 0, 0);
    FNotaM->Tabella = QStringLiteral("BANK0");
    FNotaM->dal->setText(QStringLiteral("01/06/2026"));
    FNotaM->al->setText(QStringLiteral("30/06/2026"));
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            FInOut->EData->setText(QStringLiteral("31/06/2026"));
            dialogs.expectError(QStringLiteral("Data non valida!"));
            FInOut->BSalva->click();
            EXPECT_TRUE(FInOut->isVisible());
            FInOut->EData->setText(QStringLiteral("30/06/2026"));
            FInOut->EImporto->setText(QStringLiteral("15"));
            FInOut->BSalva->click();
        });
        FNotaM->bmodifica->click();
        EXPECT_EQ(FInOut->Panel->text(), QStringLiteral("Modifica Uscita"));
        FNotaM->buscita->click();
    });
    FNotaM->exec();
    dialogs.checkAllUsed();
    db::Table t(&FDB->Database, QStringLiteral("BANK0"));
    t.open();
    EXPECT_EQ(t["DATA"].asString(), QStringLiteral("30/06/2026"));
    EXPECT_EQ(t["IMPORTOU"].asFloat(), 15);
    EXPECT_EQ(t["IMPORTOI"].asFloat(), 0);
}

// Typing over DAL digit by digit, as the owner does: the first digit already makes a valid date
// ("11/06/2026"), which must neither rebuild the journal nor take the focus to the grid. The date
// acts once it is complete and Enter is pressed (or the field is left).
TEST_F(PrimaNotaScreen, ADateTypedOverActsOnlyWhenItIsCompleteAndConfirmed)
{
    manuale(0, QStringLiteral("20/05/2026"), QStringLiteral("Incasso maggio"), 50, 0);
    manuale(0, QStringLiteral("05/06/2026"), QStringLiteral("Incasso giugno"), 100, 0);
    form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->da->text(), QStringLiteral("01/06/2026"));
    form->da->setFocus();
    form->da->setCursorPosition(0);
    QTest::keyClicks(form->da, QStringLiteral("15052026"));
    EXPECT_EQ(form->da->text(), QStringLiteral("15/05/2026"));
    EXPECT_TRUE(form->da->hasFocus());
    EXPECT_EQ(righe().first(), QStringLiteral("|PARZIALI PRIMA DEL 01/06/2026|50|0")); // not rebuilt yet
    QTest::keyClick(form->da, Qt::Key_Return);
    EXPECT_EQ(righe().first(), QStringLiteral("|PARZIALI PRIMA DEL 15/05/2026|0|0"));
    EXPECT_EQ(righe().size(), 4);

    // Leaving the field confirms too.
    form->al->setFocus();
    form->al->setCursorPosition(0);
    QTest::keyClicks(form->al, QStringLiteral("30"));
    EXPECT_EQ(righe().last(), QStringLiteral("|PARZIALI DAL 15/05/2026 AL 15/06/2026|150|0"));
    form->DBGrid->setFocus();
    EXPECT_EQ(righe().last(), QStringLiteral("|PARZIALI DAL 15/05/2026 AL 30/06/2026|150|0"));
}

// The manual journals' dates likewise: the period applies once the date is confirmed.
TEST_F(PrimaNotaScreen, TheManualJournalAppliesATypedDateOnceConfirmed)
{
    manuale(0, QStringLiteral("02/05/2026"), QStringLiteral("Maggio"), 50, 0);
    manuale(0, QStringLiteral("12/06/2026"), QStringLiteral("Giugno"), 100, 0);
    FNotaM->Tabella = QStringLiteral("BANK0");
    FNotaM->dal->setData(QStringLiteral("10/06/2026"));
    FNotaM->al->setData(QStringLiteral("30/06/2026"));
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(FNotaM->RxGrid->model()->rowCount(), 1);
        FNotaM->dal->setFocus();
        FNotaM->dal->setCursorPosition(0);
        // On the way the text reads "01/06/2026", a valid date: nothing happens until Enter.
        QTest::keyClicks(FNotaM->dal, QStringLiteral("01052026"));
        EXPECT_EQ(FNotaM->dal->text(), QStringLiteral("01/05/2026"));
        EXPECT_EQ(FNotaM->RxGrid->model()->rowCount(), 1);
        QTest::keyClick(FNotaM->dal, Qt::Key_Return);
        EXPECT_EQ(FNotaM->RxGrid->model()->rowCount(), 2);
        FNotaM->buscita->click();
    });
    FNotaM->exec();
}

// At 800 pixels a description longer than the grid leaves every amount column in view, with the
// captions of the amounts white bold on navy (money in) and on red (money out).
TEST_F(PrimaNotaScreen, AtEightHundredPixelsEveryAmountColumnIsInViewWithItsColouredCaption)
{
    pm.resize(800, 540);
    manuale(0, QStringLiteral("05/06/2026"), QString(50, QLatin1Char('W')), 100, 0);
    form->show();
    QCoreApplication::processEvents();
    plat::DBGrid *g = form->DBGrid;
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    TitoliInteri(g);

    const QImage testata = g->horizontalHeader()->grab().toImage();
    // The style shades a caption's colour a little: navy reads as a strong blue, red as a strong red.
    const auto blu = [](const QColor &c) { return c.blue() > c.red() + 80 && c.blue() > c.green() + 80; };
    const auto rosso = [](const QColor &c) { return c.red() > c.green() + 100 && c.red() > c.blue() + 100; };
    const struct {
        int colonna;
        std::function<bool(const QColor &)> fondo;
    } attese[] = {{2, blu}, {3, rosso}, {4, blu}, {5, rosso}, {6, blu}, {7, rosso}};
    for (const auto &a : attese) {
        SCOPED_TRACE(a.colonna);
        const QVariant font = g->model()->headerData(a.colonna, Qt::Horizontal, Qt::FontRole);
        EXPECT_TRUE(font.value<QFont>().bold());
        EXPECT_EQ(g->model()->headerData(a.colonna, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::white));
        // The section is painted in its colour, with white text on it.
        const int x0 = g->horizontalHeader()->sectionViewportPosition(a.colonna);
        const int w = g->columnWidth(a.colonna);
        int fondo = 0, bianchi = 0;
        for (int x = x0 + 3; x < x0 + w - 3; ++x)
            for (int y = 3; y < testata.height() - 3; ++y) {
                const QColor c = testata.pixelColor(x * testata.width() / g->horizontalHeader()->width(), y);
                if (a.fondo(c))
                    ++fondo;
                else if (c.red() > 230 && c.green() > 230 && c.blue() > 230)
                    ++bianchi;
            }
        EXPECT_GT(fondo, (w - 6) * (testata.height() - 6) / 2);
        EXPECT_GT(bianchi, 5);
    }
}

TEST_F(PrimaNotaScreen, PrintedJournalMatchesItsGoldenText)
{
    manuale(0, QStringLiteral("05/06/2026"), QStringLiteral("Incasso affitto"), 1100, 0);
    manuale(1, QStringLiteral("06/06/2026"), QStringLiteral("Bonifico fornitore"), 0, 2345.6);
    manuale(2, QStringLiteral("07/06/2026"), QStringLiteral("Solo sul conto deposito"), 5, 0);
    manuale(3, QStringLiteral("10/05/2026"), QStringLiteral("Rimborso spese"), 40, 0);
    form->show();
    const QString pdf = stampa();
    expectGolden(QStringLiteral("reports/golden/primanota.txt"), pdfWordsText(pdfWords(pdf), 0));
}

// A shop with years of history: the carried totals run to nine digits. Printed, every amount stays
// inside its column and no two texts touch.
TEST_F(PrimaNotaScreen, NineDigitCarriedTotalsStayInsideTheirColumns)
{
    manuale(0, QStringLiteral("05/01/2024"), QStringLiteral("Incassi degli anni"), 114522747.63, 6598372.89);
    manuale(1, QStringLiteral("06/01/2024"), QStringLiteral("Banca degli anni"), 987654321.98, 876543210.87);
    manuale(3, QStringLiteral("07/01/2024"), QStringLiteral("Varie degli anni"), 555555555.55, 444444444.44);
    manuale(0, QStringLiteral("05/06/2026"), QStringLiteral("Incasso del giorno"), 123456789.01, 98765432.1);
    manuale(1, QStringLiteral("06/06/2026"), QStringLiteral("Versamento"), 199999999.99, 188888888.88);
    manuale(3, QStringLiteral("07/06/2026"), QStringLiteral("Rimborso"), 100000000, 99999999.99);
    manuale(0, QStringLiteral("08/06/2026"),
            QStringLiteral("Movimento con una descrizione che non entra per intero nella sua colonna"), 1, 0);
    pm.resize(800, 600);
    form->show();
    const QString pdf = stampa();
    const auto pagine = pdfWords(pdf);
    ASSERT_EQ(pagine.size(), 1u);
    const std::vector<PdfRule> regole = pdfVerticalRules(pdf, 1, 100);
    ASSERT_EQ(regole.size(), 9u); // eight columns
    const QString testo = pageText(pagine[0]);
    for (const char *importo : {"114.522.747,63", "6.598.372,89", "987.654.321,98", "876.543.210,87",
                                "555.555.555,55", "444.444.444,44", "123.456.789,01", "98.765.432,10"})
        EXPECT_TRUE(findWord(pagine[0], QString::fromLatin1(importo))) << importo << "\n"
                                                                       << testo.toStdString();
    for (const QString &e : wordsAcrossRules(pagine[0], regole))
        ADD_FAILURE() << e.toStdString();
    for (const QString &e : overlappingWords(pagine[0]))
        ADD_FAILURE() << e.toStdString();
}

// Years of history carry nine-digit totals in the two summary rows, while the movements are small:
// the description keeps its six units, so the counterpart of an instalment is read whole; the
// summary figures take a smaller type of their own, on the baseline of their row, and the
// movements keep the page's.
TEST_F(PrimaNotaScreen, NineDigitSummariesLeaveTheDescriptionItsSixUnits)
{
    manuale(0, QStringLiteral("05/01/2020"), QStringLiteral("Incassi degli anni"), 242504236.27,
            172001994.63);
    manuale(1, QStringLiteral("06/01/2020"), QStringLiteral("Banca degli anni"), 312104381.25, 298765432.1);
    manuale(3, QStringLiteral("07/01/2020"), QStringLiteral("Varie degli anni"), 155555555.55, 144444444.44);
    // As long as the journal's description holds (50 characters).
    const QString rimessa = QStringLiteral("RIMESSA DIRETTA [3/2] rel. Fatt. N° 3011 (De Angel");
    manuale(0, QStringLiteral("05/06/2026"), rimessa, 1234.5, 0);
    manuale(1, QStringLiteral("06/06/2026"), QStringLiteral("Versamento"), 0, 800);
    manuale(3, QStringLiteral("07/06/2026"), QStringLiteral("Rimborso"), 45.9, 0);
    form->show();
    const QString pdf = stampa();
    const auto pagine = pdfWords(pdf);
    ASSERT_EQ(pagine.size(), 1u);
    const std::vector<PdfWord> &parole = pagine[0];
    const std::vector<PdfRule> regole = pdfVerticalRules(pdf, 1, 100);
    ASSERT_EQ(regole.size(), 9u);
    // Thirteen units: the date one, the description six, each amount one.
    const double u = regole[1].x - regole[0].x;
    EXPECT_NEAR(regole[2].x - regole[1].x, 6 * u, 1);
    for (size_t i = 3; i < 9; ++i)
        EXPECT_NEAR(regole[i].x - regole[i - 1].x, u, 1) << i;
    // The counterpart is printed whole, past the four units the description was cut to.
    const PdfWord *nome = findWord(parole, QStringLiteral("Angel"));
    ASSERT_TRUE(nome) << pageText(parole).toStdString();
    EXPECT_GT(nome->xMax, regole[1].x + 4 * u);
    for (const QString &e : wordsAcrossRules(parole, regole))
        ADD_FAILURE() << e.toStdString();
    for (const QString &e : overlappingWords(parole))
        ADD_FAILURE() << e.toStdString();

    // The summary rows' figures, whole, smaller than the movements' and on their row's baseline.
    const PdfWord *riporto = findWord(parole, QStringLiteral("242.504.236,27"));
    const PdfWord *movimento = findWord(parole, QStringLiteral("1.234,50"));
    const PdfWord *data = findWord(parole, QStringLiteral("05/06/2026"));
    ASSERT_TRUE(riporto && movimento && data) << pageText(parole).toStdString();
    for (const char *cifra : {"172.001.994,63", "312.104.381,25", "298.765.432,10", "155.555.555,55",
                              "144.444.444,44", "800,00", "45,90"})
        EXPECT_TRUE(findWord(parole, QString::fromUtf8(cifra))) << cifra;
    EXPECT_LT(riporto->yMax - riporto->yMin, movimento->yMax - movimento->yMin - 1);
    EXPECT_NEAR(movimento->yMax - movimento->yMin, data->yMax - data->yMin, 0.05);
    for (const char *chiave : {"PARZIALI", "05/06/2026"}) {
        const PdfWord *inizio = findWord(parole, QString::fromUtf8(chiave));
        ASSERT_TRUE(inizio);
        for (const PdfWord &w : lineOf(parole, *inizio))
            EXPECT_NEAR(pdfBaseline(w), pdfBaseline(*inizio), 0.3) << chiave << ": " << w.text.toStdString();
    }
}

// A period whose cash takings reach a thousand million: no figure goes below 6 points or onto a
// second line; its column takes the room it needs from the description, which stays whole.
TEST_F(PrimaNotaScreen, TenDigitTotalsTakeTheirRoomFromTheDescription)
{
    manuale(0, QStringLiteral("05/06/2026"), QStringLiteral("Incasso della cessione del ramo d'azienda"),
            999999999.99, 0);
    manuale(0, QStringLiteral("06/06/2026"), QStringLiteral("Incasso del saldo della cessione"), 888888888.88,
            0);
    manuale(1, QStringLiteral("07/06/2026"), QStringLiteral("Versamento"), 777777777.77, 0);
    form->show();
    const QString pdf = stampa();
    const auto pagine = pdfWords(pdf);
    ASSERT_EQ(pagine.size(), 1u);
    const std::vector<PdfWord> &parole = pagine[0];
    const std::vector<PdfRule> regole = pdfVerticalRules(pdf, 1, 100);
    ASSERT_EQ(regole.size(), 9u);
    // 999.999.999,99 + 888.888.888,88, the period's cash takings, on one line.
    for (const char *cifra : {"1.888.888.888,87", "999.999.999,99", "888.888.888,88", "777.777.777,77"})
        EXPECT_TRUE(findWord(parole, QString::fromLatin1(cifra))) << cifra << "\n"
                                                                  << pageText(parole).toStdString();
    for (const PdfWord &w : parole)
        EXPECT_GE(w.yMax - w.yMin, 6 * 1.11 - 0.1) << w.text.toStdString() << " is below 6 points";
    const double u = regole[1].x - regole[0].x;
    EXPECT_LT(regole[2].x - regole[1].x, 6 * u - 1);
    EXPECT_GE(regole[2].x - regole[1].x, 3 * u);
    EXPECT_TRUE(pageText(parole).contains(QStringLiteral("Incasso della cessione del ramo d'azienda")))
        << pageText(parole).toStdString();
    for (const QString &e : wordsAcrossRules(parole, regole))
        ADD_FAILURE() << e.toStdString();
    for (const QString &e : overlappingWords(parole))
        ADD_FAILURE() << e.toStdString();
}

TEST_F(PrimaNotaScreen, ALongJournalRepeatsItsHeadingAndEndsWithTheTotalsAtTheFoot)
{
    for (int i = 1; i <= 150; ++i)
        manuale(
            0, QStringLiteral("%1/06/2026").arg(1 + i % 15, 2, 10, QLatin1Char('0')),
            QStringLiteral("Movimento numero %1 con una descrizione che non entra nella sua colonna stampata")
                .arg(i),
            i, 0);
    form->show();
    plat::RecordingCanvas canvas;
    TestiPrimaNota testi{form->da->text(),
                         form->al->text(),
                         QStringLiteral("Ditta"),
                         QStringLiteral("P.IVA 1"),
                         {form->t1->text(), form->t2->text(), form->t4->text()}};
    DisegnaPrimaNota(canvas, form->TPrimaNota, testi);
    const auto &pages = canvas.pages();
    ASSERT_GE(pages.size(), 2u);
    const int B = canvas.pageHeight() * 93 / 100;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("OPERAZIONE")));
        EXPECT_EQ(pages[p].textList().filter(QStringLiteral("PRIMA NOTA - DAL")).size(), p == 0 ? 1 : 0);
        // Descriptions stay inside their six column units, 10 pixels inside at each end (the
        // journal holds 50 characters of them).
        const int u = (canvas.pageWidth() - 100) / 13;
        for (const auto &t : pages[p].texts) {
            if (t.text.startsWith(QStringLiteral("Movimento"))) {
                EXPECT_LE(t.width, 6 * u - 20); // ending 10 pixels before the amounts
                EXPECT_FALSE(t.text.endsWith(QStringLiteral("stampata")));
            }
        }
    }
    const auto *periodo = pages.back().find(QStringLiteral("PARZIALI DAL 01/06/2026 AL 15/06/2026"));
    ASSERT_TRUE(periodo);
    EXPECT_LT(periodo->y, B);
    EXPECT_GT(periodo->y, B - 200);
    const auto *totali = pages.back().find(QStringLiteral("TOTALI"));
    ASSERT_TRUE(totali);
    EXPECT_EQ(totali->y, B + 18);
    EXPECT_TRUE(pages.back().contains(form->t1->text()));
}

} // namespace

#include "app/Main.h"
#include "foundation/startup/Passwords.h"

namespace {

TEST_F(ReportsFixture, PrimaNotaButtonEmbedsTheJournalAfterThePassword)
{
    FMain = new TFMain;
    FMain->resize(1024, 768);
    FMain->show();
    FPrimaNota = new TFPrimaNota(&FDB->Database, FMain->pm);
    FPrimaNota->hide();
    FConfig->Passar = Passwords::protect("Cassa2026");
    dialogs.expectPassword(QStringLiteral("Controllo accesso"), QStringLiteral("sbagliata"));
    FMain->ppClick();
    EXPECT_FALSE(FPrimaNota->isVisible());
    dialogs.expectPassword(QStringLiteral("Controllo accesso"), QStringLiteral("Cassa2026"));
    FMain->ppClick();
    ASSERT_TRUE(FPrimaNota->isVisible());
    EXPECT_EQ(FPrimaNota->parentWidget(), FMain->pm);
    EXPECT_EQ(FPrimaNota->size(), FMain->pm->size());
    EXPECT_EQ(FPrimaNota->da->text().toStdString(), "01/06/2026");
    EXPECT_EQ(FPrimaNota->DBGrid->model()->rowCount(), 2); // the two summary rows of an empty archive
    FPrimaNota->RxSpeedButton11->click();
    EXPECT_FALSE(FPrimaNota->isVisible());
    delete FMain;
    FMain = nullptr;
    EXPECT_EQ(FPrimaNota, nullptr);
}

} // namespace

namespace {

TEST(InOutImporto, ItalianAmountsAreReadWhateverTheRegionalSettings)
{
    const QLocale prima;
    TFInOut dialogo;
    for (const QLocale &l : {QLocale(QLocale::Italian, QLocale::Italy), QLocale::c()}) {
        QLocale::setDefault(l);
        dialogo.EImporto->setText(QStringLiteral("1.250,50"));
        EXPECT_DOUBLE_EQ(dialogo.importo(), 1250.5) << l.name().toStdString();
        dialogo.EImporto->setText(QStringLiteral("-12,5"));
        EXPECT_DOUBLE_EQ(dialogo.importo(), -12.5) << l.name().toStdString();
    }
    QLocale::setDefault(prima);
}

} // namespace
