// The invoice sheet "FT" read back by Python's csv module, with names a spreadsheet or the
// layout could take for something else.
#include "ArchiviFixture.h"
#include "FileBytes.h"

#include <QComboBox>

namespace {

// Fills VENDITE with awkward rows, opens the invoice archive, presses the export button and checks
// the file twice: first as raw bytes, then as cells parsed by Python. The dialogs are scripted, so
// each answer has to be queued before RxSpeedButton10Click() asks for it. One test covers a filled
// sheet, the other a cancelled save and an empty list.
class EsportaFatture : public ArchiviFixture {};

TEST_F(EsportaFatture, TheSheetReadsBackCellForCellWithHostileTexts)
{
    const QString data = QStringLiteral("05/03/2026");
    // The sheet's IMPONIBILE is total less tax, here 1234.5 - 222.6 = 1011.9. The tab inside the
    // name would split the cell in two if it were written as it is, so it must come back as a
    // space.
    documento(QStringLiteral("VENDITE"),
              {1, 15, "/A", "F", 1, "ROSSI\tMARIO", data, 1234.5, 222.6, 0, 0, {}, "RIMESSA \"DIRETTA\""});
    documento(QStringLiteral("VENDITE"), {2, 16, {}, "S", 12, "=SUM(A1)", data, 10, 1.8, 0, 0, {}, "-30 gg"});
    documento(QStringLiteral("VENDITE"),
              {3, 17, {}, "F", 2, "Caffè Società", data, 0.1, 0, 0, 0, {}, "@casa"});
    documento(QStringLiteral("VENDITE"), {4, 18, {}, "N", 2, "NOTA", data, 5, 1, 0});
    documento(QStringLiteral("VENDITE"),
              {5, 19, {}, "F", 3, "+39 SRL", QStringLiteral("01/01/2025"), 7, 1, 0});
    apri(MembroFatture());
    // Index 0 sets no limit on the period, so the 2025 invoice is listed too; of the five rows
    // only the one of type N drops out.
    archivio->cdata->setCurrentIndex(0);
    ASSERT_EQ(archivio->TTable.recordCount(), 4);
    // Moving off the first row makes the recNo() check after the export meaningful.
    archivio->TTable.last();

    const QString file = dir.file(QStringLiteral("archivio/FT100326.XLS"));
    dialogs.expectSaveFile(file);
    dialogs.expectInformation(QStringLiteral("Esportazione dati eseguita con successo."));
    archivio->RxSpeedButton10Click();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith(QStringLiteral("FT100326.XLS")));
    EXPECT_EQ(archivio->TTable.recNo(), 1); // the list stands on its first row

    const QByteArray bytes = readAll(file);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Title, blank line, headings and four invoices make seven lines. Equal counts of CRLF and LF
    // show that no LF stands alone.
    EXPECT_EQ(bytes.count("\r\n"), 7);
    EXPECT_EQ(bytes.count('\n'), 7);
    // In cp1252 each accented letter is one byte; UTF-8 would need two.
    EXPECT_TRUE(bytes.contains("Caff\xe8 Societ\xe0"));

    // QUOTE_NONE makes the reader keep quotation marks as plain characters, so any quoting or
    // doubling added by the export would show up in the cells.
    const auto r =
        peers::python("import csv,sys,json\n"
                      "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter='\\t',"
                      "quoting=csv.QUOTE_NONE,lineterminator='\\r\\n'))\n"
                      "print(json.dumps(rows))\n",
                      {file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray righe = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(righe.size(), 7);
    const auto testi = [&](int i) {
        QStringList l;
        for (const auto &c : righe[i].toArray())
            l << c.toString();
        return l;
    };
    EXPECT_EQ(testi(0), QStringList{QStringLiteral("ELENCO FATTURE - ANNO 2026")});
    EXPECT_EQ(testi(1), QStringList{QStringLiteral(" ")});
    EXPECT_EQ(
        testi(2),
        QStringLiteral("CODICE\tCLIENTE\tNUMERO\tDATA\tIMPONIBILE\tIMPOSTA\tTOTALE\tPAGAMENTO").split('\t'));
    // Number order; the credit note is not an invoice.
    EXPECT_EQ(testi(3), (QStringList{"1", "ROSSI MARIO", "15/A", "05/03/2026", "1011,9", "222,6", "1234,5",
                                     "RIMESSA \"DIRETTA\""}));
    // A text beginning with =, -, + or @ gains a leading apostrophe, which keeps a spreadsheet
    // from reading it as a formula.
    EXPECT_EQ(testi(4), (QStringList{"12", "'=SUM(A1)", "16", "05/03/2026", "8,2", "1,8", "10", "'-30 gg"}));
    EXPECT_EQ(testi(5), (QStringList{"2", "Caffè Società", "17", "05/03/2026", "0,1", "0", "0,1", "'@casa"}));
    // An empty payment still has its cell, so the row keeps eight columns.
    EXPECT_EQ(testi(6), (QStringList{"3", "'+39 SRL", "19", "01/01/2025", "6", "1", "7", ""}));
}

TEST_F(EsportaFatture, NoRowsGiveTheOpeningLinesAndCancelWritesNothing)
{
    apri(MembroFatture());
    const QString file = dir.file(QStringLiteral("archivio/VUOTO.XLS"));
    dialogs.expectCancel(plat::DialogKind::SaveFile);
    archivio->RxSpeedButton10Click();
    EXPECT_FALSE(QFile::exists(file));

    dialogs.expectSaveFile(file);
    dialogs.expectInformation(QStringLiteral("Esportazione dati eseguita con successo."));
    archivio->RxSpeedButton10Click();
    EXPECT_EQ(readAll(file), QByteArray("ELENCO FATTURE - ANNO 2026\r\n \r\nCODICE\tCLIENTE\tNUMERO\tDATA\t"
                                        "IMPONIBILE\tIMPOSTA\tTOTALE\tPAGAMENTO\r\n"));
}

} // namespace
