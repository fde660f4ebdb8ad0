// The archives' list print, printed to PDF and read back by pdftotext.
#include "ArchiviFixture.h"
#include "foundation/printing/Simprep.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Prints an archive's list to a PDF, turns it back into text and checks what a reader would find
// on paper. The tests seed documents, open an archive and compare the printed rows, totals and
// headings with the period chosen on screen. Headings are also read straight from the form that
// elenco() returns, without printing.
class Elenco : public ArchiviFixture {
  protected:
    QString testoPdf()
    {
        const QString pdf = dir.file(QStringLiteral("elenco.pdf"));
        QString errore;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(
            archivio->elenco().report(&archivio->TTable).print(plat::PrintDestination::pdf(pdf), &errore))
            << errore.toStdString();
        // "-layout" keeps the columns of a row side by side, and the final "-" sends the text to
        // standard output, where r.out picks it up.
        const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }
};

TEST_F(Elenco, InvoiceListShowsTheRowsInViewWithPeriodAndTotals)
{
    setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("FERRAMENTA ROSSI")},
               {QStringLiteral("PIVA"), QStringLiteral("01234567890")}});
    // The configuration is built again after setConfig so that the list is headed with the company
    // name given above.
    delete FConfig;
    makeConfig();
    const QString data = QStringLiteral("05/03/2026");
    documento(QStringLiteral("VENDITE"),
              {1, 15, "/A", "F", 1, "ALFA SRL", data, 1220, 220, 0, 0, {}, "RIMESSA DIRETTA"});
    documento(QStringLiteral("VENDITE"), {2, 16, {}, "F", 2, "BETA SNC", data, 61, 11, 0, 0, {}, "CONTANTI"});
    // Dated a year earlier, so it must be missing from both the rows and the totals of the 2026
    // list.
    documento(QStringLiteral("VENDITE"),
              {3, 17, {}, "F", 2, "VECCHIA", QStringLiteral("05/03/2025"), 5, 1, 0});
    apri(MembroFatture());
    const QString testo = testoPdf();
    EXPECT_TRUE(testo.contains(QStringLiteral("ELENCO FATTURE"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("ANNO 2026")));
    EXPECT_TRUE(testo.contains(QStringLiteral("FERRAMENTA ROSSI")));
    EXPECT_TRUE(testo.contains(QStringLiteral("15/A")));
    EXPECT_TRUE(testo.contains(QStringLiteral("RIMESSA DIRETTA")));
    EXPECT_TRUE(testo.contains(QStringLiteral("BETA SNC")));
    EXPECT_FALSE(testo.contains(QStringLiteral("VECCHIA")));
    // 1220 + 61 = 1281 with tax, and (1220 - 220) + (61 - 11) = 1050 without; the 2025 invoice
    // would have made them 1286 and 1054.
    EXPECT_TRUE(testo.contains(QStringLiteral("1.281,00")));
    EXPECT_TRUE(testo.contains(QStringLiteral("1.050,00")));

    archivio->cdata->setCurrentIndex(2);
    EXPECT_EQ(archivio->elenco().QRL2, QStringLiteral("Marzo 2026"));
    // Both dates are filled in before the custom period is selected, so the range is complete when
    // the choice takes effect.
    archivio->dal->setText(QStringLiteral("01/01/2025"));
    archivio->al->setText(QStringLiteral("31/12/2026"));
    archivio->cdata->setCurrentIndex(3);
    EXPECT_EQ(archivio->elenco().QRL2, QStringLiteral("DAL 01/01/2025 AL 31/12/2026"));
    archivio->cdata->setCurrentIndex(0);
    // With no period there is no caption, and the 2025 invoice comes back into the print.
    EXPECT_EQ(archivio->elenco().QRL2, QString());
    EXPECT_TRUE(testoPdf().contains(QStringLiteral("VECCHIA")));
}

TEST_F(Elenco, DeliveryNoteListShowsTheInvoiceNumberInPlaceOfThePayment)
{
    const QString data = QStringLiteral("05/03/2026");
    // The note carries both an invoice number, "77", and a payment, "NON VISTO"; the list has one
    // column for the two, and only the number may appear.
    documento(QStringLiteral("BOLLE"),
              {10, 4, {}, {}, 1, "ALFA SRL", data, 100, 18, 0, 3, "77", "NON VISTO"});
    apri(MembroBolle());
    const TSimpForm s = archivio->elenco();
    EXPECT_EQ(s.QRL1, QStringLiteral("ELENCO D.D.T. VENDITA"));
    EXPECT_EQ(s.QR3.caption, QStringLiteral("N° Fattura"));
    const QString testo = testoPdf();
    EXPECT_TRUE(testo.contains(QStringLiteral("N° Fattura"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("77")));
    EXPECT_FALSE(testo.contains(QStringLiteral("NON VISTO")));
    // The next list of another archive has its "Pagamento" column again.
    apri(MembroFatture());
    EXPECT_EQ(archivio->elenco().QR3.caption, QStringLiteral("Pagamento"));
}

} // namespace
