// The customer turnover preview: its pages on the recording canvas against a golden file, and
// closing the window while a page waits ends the preview.

#include "../foundation/Golden.h"
#include "PageText.h"
#include "StartupFixture.h"
#include "db/Table.h"
#include "platform/RecordingCanvas.h"
#include "reports/statistiche/Paintd.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

// Customer 8 has documents inside and outside February and March 2026, and another customer has
// one in the same period. The golden pages therefore show the choice by customer and by date as
// well as the layout.
class FatturatoAnteprima : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        testata("VENDITE", 1, "F", 12, "", "8", "05/02/2026", 0, 1220);
        testata("VENDITE", 2, "N", 3, "/A", "8", "10/02/2026", 0, 61);
        testata("VENDITE", 3, "S", 13, "", "8", "28/02/2026", 0, 500.5);
        testata("VENDITE", 4, "F", 14, "", "8", "05/05/2026", 0, 99); // outside the period
        testata("VENDITE", 5, "F", 15, "", "9", "05/02/2026", 0, 77); // another customer
        // Both BOLLE records refer through NRIFPERBOL to number 3, the VENDITE record of type S.
        testata("BOLLE", 10, "", 40, "/B", "8", "20/02/2026", 3, 200);
        testata("BOLLE", 11, "", 41, "", "8", "21/02/2026", 3, 300.5);
        for (int i = 1; i <= 90; ++i) // more than a page
            riga("ARCART_V", 1, i, 1, 10);
        riga("ARCART_V", 2, 1, 2, 25);
        riga("ARCART_S", 2, 2, 1, 11);
        riga("ARCART_B", 10, 3, 4, 50);
        riga("ARCART_B", 11, 4, 1, 300.5);
        riga("ARCART_S", 3, 5, 1, 0);
        riga("ARCART_V", 5, 6, 7, 11);
    }
    // Adds one document heading. The date must be written as dd/mm/yyyy with two digits for day
    // and month, because MYDATA is cut from it by position.
    void testata(const char *tabella, int numreg, const char *tipo, int numfat, const char *suffisso,
                 const char *numcli, const QString &data, int nrif, double totale)
    {
        db::Table t(&FDB->Database, QString::fromLatin1(tabella));
        t.open();
        t.append();
        t.fieldByName("NUMREG").setFloat(numreg);
        t.fieldByName("TIPO").setString(QString::fromLatin1(tipo));
        t.fieldByName("NUMFAT").setFloat(numfat);
        t.fieldByName("SUFFISSO").setString(QString::fromLatin1(suffisso));
        t.fieldByName("NUMCLI").setString(QString::fromLatin1(numcli));
        t.fieldByName("DATAFAT").setString(data);
        // Turns the date round so that text order is date order: 05/02/2026 becomes 20260205.
        t.fieldByName("MYDATA").setString(data.right(4) + data.mid(3, 2) + data.left(2));
        t.fieldByName("NRIFPERBOL").setFloat(nrif);
        t.fieldByName("TOTALE").setFloat(totale);
        t.post();
    }
    // Adds one article line to the document with the same NUMREG. The code, the second code and
    // the description all come from n, so a line can be recognised in the golden file.
    void riga(const char *tabella, int numreg, int n, double q, double prezzo)
    {
        db::Table t(&FDB->Database, QString::fromLatin1(tabella));
        t.open();
        t.append();
        t.fieldByName("NUMREG").setFloat(numreg);
        t.fieldByName("CODICE").setFloat(n);
        t.fieldByName("CODEDUE").setString(QStringLiteral("A%1").arg(n));
        t.fieldByName("DESCRIZION").setString(QStringLiteral("Articolo numero %1").arg(n));
        t.fieldByName("MISURA").setString(QStringLiteral("PZ"));
        t.fieldByName("QUANTITA").setFloat(q);
        t.fieldByName("PREZZO").setFloat(prezzo);
        t.fieldByName("IMPORTO").setFloat(q * prezzo);
        t.fieldByName("IVA").setFloat(22);
        // Every third article number carries a discount, so each page shows lines with and without
        // one.
        if (n % 3 == 0)
            t.fieldByName("SCONTO").setFloat(10);
        else
            t.fieldByName("SCONTO").setFloat(0);
        t.post();
    }
    DatiFatturato dati()
    {
        // The values follow the order of the struct's fields, with the period's first and last day
        // in third and fourth place.
        return {QStringLiteral("8"),          QStringLiteral("BIANCHI LUCA"), QStringLiteral("01/02/2026"),
                QStringLiteral("31/03/2026"), QStringLiteral("DITTA PROVA"),  QStringLiteral("Via Roma 1")};
    }
};

TEST_F(FatturatoAnteprima, PagesOfTheRecordingCanvas)
{
    plat::RecordingCanvas c(QSize(776, 1150), 96);
    int attese = 0;
    // The callback stands in for the next-page button: it is called when a page is full, and
    // returning true lets the drawing go on.
    PaintFatturato(c, FDB->Database, dati(), [&] {
        ++attese;
        return true;
    });
    // There is a wait between two pages but none after the last, so n pages give n - 1 calls.
    EXPECT_EQ(attese, int(c.pages().size()) - 1);
    EXPECT_GE(c.pages().size(), 2u);
    expectGolden(QStringLiteral("reports/golden/fatturato_anteprima.txt"), recordedText(c.pages()));
}

TEST_F(FatturatoAnteprima, AnEmptyPeriodShowsTheHeadingOnly)
{
    plat::RecordingCanvas c(QSize(776, 1150), 96);
    DatiFatturato d = dati();
    // The period begins after it ends, so no document can fall inside it, whatever SetUp has
    // added.
    d.dei = QStringLiteral("01/04/2026");
    d.def = QStringLiteral("31/03/2026");
    PaintFatturato(c, FDB->Database, d, [] { return true; });
    ASSERT_EQ(c.pages().size(), 1u);
    EXPECT_EQ(c.pages()[0].textList(),
              (QStringList{QStringLiteral("DITTA PROVA"), QStringLiteral("Via Roma 1"),
                           QStringLiteral("Fatturato cliente: BIANCHI LUCA"),
                           QStringLiteral("dal 01/04/2026 al 31/03/2026")}));
}

TEST_F(FatturatoAnteprima, ClosingWhileAPageWaitsEndsThePreview)
{
    TFPaintD f;
    f.Dati = dati();
    bool attendeva = false;
    int pagina = 0;
    // Once the first page waits for the next-page button, the window is closed.
    std::function<void()> controlla = [&] {
        // exec does not return while the window is open, so the test watches from a timer and
        // tries again every 10 milliseconds until the drawing stops at a page.
        if (!f.InAttesa()) {
            QTimer::singleShot(10, controlla);
            return;
        }
        // The button and the page number are read before closing, while the preview is still
        // waiting.
        attendeva = f.bsucc->isVisible();
        pagina = f.pagina();
        f.close();
    };
    // Queued before exec, so that it runs as soon as the window's event loop starts.
    QTimer::singleShot(0, controlla);
    f.exec();
    EXPECT_TRUE(attendeva);
    EXPECT_EQ(pagina, 1);
    // Closing must also release the wait inside the drawing, or the preview would still count as
    // waiting once exec has returned.
    EXPECT_FALSE(f.InAttesa());
    EXPECT_FALSE(f.isVisible());

    // Shown again, it draws from the first page; the next-page button goes on to the last one.
    int pagine = 0;
    std::function<void()> avanti = [&] {
        // While a page waits, the click lets the drawing continue, and the check is queued again
        // for the next page.
        if (f.InAttesa()) {
            f.bsucc->click();
            QTimer::singleShot(0, avanti);
            return;
        }
        // Not waiting is no proof of the end, since the drawing may not have started. The last
        // page is recognised by a page number of at least 2 together with a hidden button.
        if (f.pagina() >= 2 && !f.bsucc->isVisible()) {
            pagine = f.pagina();
            f.close();
            return;
        }
        QTimer::singleShot(10, avanti);
    };
    QTimer::singleShot(0, avanti);
    f.exec();
    EXPECT_EQ(pagine, 2);
}
