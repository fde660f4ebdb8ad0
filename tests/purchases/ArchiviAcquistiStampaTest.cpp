// The purchase archives' list prints (printed to PDF, read back by pdftotext, kept as golden
// files) and their sheets "CA", "OR" and "RE" read back by Python's csv module.
#include "../foundation/Golden.h"
#include "ArchiviAcquistiFixture.h"
#include "foundation/printing/Simprep.h"

#include <QComboBox>

namespace {

// The rows hold awkward values on purpose: text starting with =, - or @, a tab inside a name,
// accented letters and a date in the previous year. The sheets must stay readable with each of
// them.
class Stampa : public AcquistiFixture {
  protected:
    void SetUp() override
    {
        AcquistiFixture::SetUp();
        // Amounts are worked out to two decimals; this is a global, so it is set here and not left
        // to whatever ran before.
        DecTot = 2;
        setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("FERRAMENTA ROSSI")},
                   {QStringLiteral("PIVA"), QStringLiteral("01234567890")}});
        // The configuration object is made again after setConfig, so that it is built with the
        // company name and VAT number just stored.
        delete FConfig;
        makeConfig();
        const QString data = QStringLiteral("05/03/2026");
        // Falls in the year before the one in the sheets' titles; such rows appear only when the
        // year filter is widened.
        const QString vecchia = QStringLiteral("20/12/2025");
        // Five rows go into ACQUISTI, three invoices (1, 2, 5) and two returns (3, 4), so each of
        // the two archives on this table must leave out the other's rows.
        acquisto(QStringLiteral("ACQUISTI"),
                 {1, 40, "A/77", "F", 1, "ACME SRL", data, 1234.5, 222.6, false, 0, {}, "RI.BA. 30 GG"});
        acquisto(QStringLiteral("ACQUISTI"),
                 {2, 41, "=SOMMA", "S", 3, "CORTI & FIGLI", "07/03/2026", 10, 1.8, false, 0, {}, "-30 gg"});
        acquisto(QStringLiteral("ACQUISTI"),
                 {3, 3, {}, "R", 2, "BRAVO\tSPA", data, 61, 11, false, 0, {}, "@casa"});
        acquisto(QStringLiteral("ACQUISTI"), {4, 2, {}, "R", 7, "DELTA", vecchia, 0.1, 0});
        acquisto(QStringLiteral("ACQUISTI"), {5, 39, "Z-1", "F", 7, "DELTA", vecchia, 50, 9});
        acquisto(QStringLiteral("BOLLEACQ"),
                 {10, 40, "N-1", "B", 1, "ACME SRL", data, 100, 18, false, 2, "=SOMMA"});
        acquisto(QStringLiteral("BOLLEACQ"), {11, 40, "N-2", "B", 2, "BRAVO SPA", "06/03/2026", 144.25, 26});
        acquisto(QStringLiteral("ORDINI"),
                 {20, 7, {}, "O", 1, "ACME SRL", data, 30, 5, true, 0, {}, "RIMESSA DIRETTA"});
        // This order has a supplier's number, F-9, as well as its own number 8, which lets the
        // sheet show which of the two it prints.
        acquisto(QStringLiteral("ORDINI"),
                 {21, 8, "F-9", "O", 2, "Caffè Società", "09/03/2026", 1000, 180.33});
    }

    // Prints the open archive's own list from its current table, so the filter and order in force
    // decide what is printed. The same PDF name is used again for every list of a test.
    QString testoPdf()
    {
        const QString pdf = dir.file(QStringLiteral("elenco.pdf"));
        QString errore;
        EXPECT_TRUE(
            archivio->elenco().report(&archivio->TTable).print(plat::PrintDestination::pdf(pdf), &errore))
            << errore.toStdString();
        // The layout option keeps the columns in place, which the comparison with the golden pages
        // depends on.
        const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }

    // The sheet written by "Esporta", as Python's csv module reads it.
    std::vector<QStringList> esporta(const QString &nome)
    {
        // Presses the export button with its two dialogs scripted, then parses the file outside
        // the program. Must be called with an archive open; the rows returned include the title,
        // the blank line and the column names.
        const QString file = dir.file(QStringLiteral("archivio/") + nome);
        dialogs.expectSaveFile(file);
        dialogs.expectInformation(QStringLiteral("Esportazione dati eseguita con successo."));
        archivio->RxSpeedButton10Click();
        EXPECT_EQ(dialogs.pending(), 0);
        // The name offered must be the sheet's two letters followed by the day, 10/03/26, for
        // example CA100326.XLS.
        EXPECT_TRUE(dialogs.shown()[0].text.endsWith(nome.left(2) + QStringLiteral("100326.XLS")))
            << dialogs.shown()[0].text.toStdString();
        // The export walks the whole table and must end on its first row; an empty table has
        // record number 0.
        EXPECT_EQ(archivio->TTable.recNo(), archivio->TTable.isEmpty() ? 0 : 1);
        // Quoting is switched off so that any quote character would show up as part of a cell. The
        // newline argument keeps Python from translating the line ends.
        const auto r = peers::python(
            "import csv,sys,json\n"
            "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter='\\t',"
            "quoting=csv.QUOTE_NONE,lineterminator='\\r\\n'))\n"
            "print(json.dumps(rows))\n",
            {file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        std::vector<QStringList> righe;
        for (const auto &riga : QJsonDocument::fromJson(r.out).array()) {
            QStringList celle;
            for (const auto &c : riga.toArray())
                celle << c.toString();
            righe.push_back(celle);
        }
        const QByteArray bytes = readAll(file);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Every line feed must belong to a CR LF pair, and below, the number of pairs must equal
        // the rows parsed, so no cell can have broken a line in two.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        EXPECT_EQ(qsizetype(bytes.count("\r\n")), qsizetype(righe.size()));
        return righe;
    }

    // All three sheets share these eight columns, in this order.
    static QStringList intestazione()
    {
        return QStringLiteral("CODICE\tFORNITORE\tNUMERO\tDATA\tIMPONIBILE\tIMPOSTA\tTOTALE\tPAGAMENTO")
            .split('\t');
    }
};

struct Elenco {
    const char *golden;
    // Takes no argument, so a member that needs one has to be wrapped, as the function below does.
    MembroArchivio (*membro)();
    const char *titolo;
};

// Gives the supplier-order member the plain signature the table of lists expects, with its flag
// fixed to true.
MembroArchivio ordini()
{
    return MembroOrdiniFornitore(true);
}

TEST_F(Stampa, ListPrintsMatchTheirGoldenPages)
{
    const Elenco elenchi[] = {{"fatture-acquisto", MembroFattureAcquisto, "FATTURE ACQUISTO"},
                              {"ddt-acquisto", MembroDdtAcquisto, "ELENCO DDT ACQUISTO"},
                              {"ordini-fornitori", ordini, "ELENCO ORDINI"},
                              {"resi", MembroResi, "ELENCO RESI"}};
    for (const Elenco &e : elenchi) {
        SCOPED_TRACE(e.golden);
        apri(e.membro());
        // Taken after the archive is opened, because titles, captions and fields belong to the
        // archive now in use.
        const TSimpForm s = archivio->elenco();
        EXPECT_EQ(s.QRL1, QString::fromUtf8(e.titolo));
        EXPECT_EQ(s.QR0.caption, QStringLiteral("Fornitore"));
        expectGolden(QStringLiteral("purchases/golden/elenco-%1.txt").arg(QLatin1String(e.golden)),
                     testoPdf());
    }
    // The invoice list prints the supplier's numbers; the delivery notes print the load number
    // and the invoice that includes each note; the next list has its payment column again.
    apri(MembroFattureAcquisto());
    EXPECT_EQ(archivio->elenco().QR2.field, QStringLiteral("NUMERO"));
    EXPECT_EQ(archivio->elenco().QR3.caption, QStringLiteral("Pagamento"));
    apri(MembroDdtAcquisto());
    EXPECT_EQ(archivio->elenco().QR2.field, QStringLiteral("NUMFAT"));
    EXPECT_EQ(archivio->elenco().QR3.caption, QStringLiteral("N° Fattura"));
    EXPECT_EQ(archivio->elenco().QR3.field, QStringLiteral("NUMDOC"));
    apri(MembroResi());
    // Checked right after the delivery notes, whose list replaces this column: the change must not
    // leak into the next archive.
    EXPECT_EQ(archivio->elenco().QR3.caption, QStringLiteral("Pagamento"));
}

TEST_F(Stampa, PurchaseInvoiceSheetCA)
{
    apri(MembroFattureAcquisto());
    // Index 0 lifts the year filter, so the invoice of December 2025 is listed too.
    archivio->cdata->setCurrentIndex(0);
    const auto righe = esporta(QStringLiteral("CA100326.XLS"));
    // Three opening lines and three invoices.
    ASSERT_EQ(righe.size(), 6u);
    EXPECT_EQ(righe[0], QStringList{QStringLiteral("ELENCO FATTURE ACQUISTO - ANNO 2026")});
    // The second line holds a single space, not an empty cell.
    EXPECT_EQ(righe[1], QStringList{QStringLiteral(" ")});
    EXPECT_EQ(righe[2], intestazione());
    // Date order; the returns are not invoices.
    EXPECT_EQ(righe[3], (QStringList{"7", "DELTA", "Z-1", "20/12/2025", "41", "9", "50", ""}));
    // The taxable amount is 1234.5 - 222.6 = 1011.9, written with a decimal comma and without
    // trailing zeros.
    EXPECT_EQ(righe[4], (QStringList{"1", "ACME SRL", "A/77", "05/03/2026", "1011,9", "222,6", "1234,5",
                                     "RI.BA. 30 GG"}));
    // Text that a spreadsheet would take for a formula gets a leading apostrophe, here both the
    // supplier's number and the payment term; the amounts are left as numbers.
    EXPECT_EQ(righe[5],
              (QStringList{"3", "CORTI & FIGLI", "'=SOMMA", "07/03/2026", "8,2", "1,8", "10", "'-30 gg"}));
}

TEST_F(Stampa, SupplierOrderSheetOR)
{
    apri(MembroOrdiniFornitore(true));
    const auto righe = esporta(QStringLiteral("OR100326.XLS"));
    // Three opening lines and the two orders.
    ASSERT_EQ(righe.size(), 5u);
    EXPECT_EQ(righe[0], QStringList{QStringLiteral("ELENCO ORDINI - ANNO 2026")});
    EXPECT_EQ(righe[2], intestazione());
    // Highest order number first.
    EXPECT_EQ(righe[3],
              (QStringList{"2", "Caffè Società", "8", "09/03/2026", "819,67", "180,33", "1000", ""}));
    EXPECT_EQ(righe[4],
              (QStringList{"1", "ACME SRL", "7", "05/03/2026", "25", "5", "30", "RIMESSA DIRETTA"}));
}

TEST_F(Stampa, ReturnSheetRE)
{
    apri(MembroResi());
    auto righe = esporta(QStringLiteral("RE100326.XLS"));
    // Three opening lines and one return: the one of December 2025 is kept out by the year filter
    // in force at opening.
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_EQ(righe[0], QStringList{QStringLiteral("ELENCO RESI - ANNO 2026")});
    // The tab in the supplier's name has become a space, as a real one would have split the cell
    // and shifted the columns after it. The payment term starting with @ gets the apostrophe.
    EXPECT_EQ(righe[3], (QStringList{"2", "BRAVO SPA", "3", "05/03/2026", "50", "11", "61", "'@casa"}));
    // Every year, lowest return number first; the title keeps the clock's year.
    archivio->cdata->setCurrentIndex(0);
    righe = esporta(QStringLiteral("RE100326.XLS"));
    // With every year listed the 2025 return joins, and it comes first because its number is 2
    // against 3.
    ASSERT_EQ(righe.size(), 5u);
    EXPECT_EQ(righe[0], QStringList{QStringLiteral("ELENCO RESI - ANNO 2026")});
    EXPECT_EQ(righe[3], (QStringList{"7", "DELTA", "2", "20/12/2025", "0,1", "0", "0,1", ""}));
    // No rows: only the three opening lines.
    archivio->ENumFat->setText(QStringLiteral("99"));
    righe = esporta(QStringLiteral("RE100326.XLS"));
    EXPECT_EQ(righe.size(), 3u);
}

} // namespace
