// The bank-receipt file: its records, the run over the invoices, and the refusals that leave
// no file behind. The file is read back by a reader written from the CBI record tables.
#include "AvvioNegozio.h"
#include "PassiFigli.h"
#include "RibaFixture.h"
#include "TracciaFlush.h"

#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Membri.h"
#include "salesarchives/riba/Riba.h"
#include "salesarchives/riba/RibaRecord.h"

#include <QCoreApplication>
#include <QFile>
#include <QToolButton>

namespace {

using riba::Testo;

TEST(RibaRecord, TextsAreSingleBytesOfTheBanksSetCutAndFilled)
{
    // In these cases one character gives one byte, so the columns after a text stay in place: the
    // euro sign, the tab and each line end become a blank, and an accented letter loses its
    // accent. The ampersand becomes a blank although it is printable ASCII. The reader of the flow
    // would let it through, so this table is where that rule is checked.
    const struct {
        QString testo;
        int larghezza;
        QByteArray atteso;
    } casi[] = {
        {QStringLiteral("Società Àlfa € ü"), 20, "Societa Alfa   u    "},
        {QStringLiteral("NICOLÒ CAFÉ & C."), 16, "NICOLO CAFE   C."},
        {QStringLiteral("L’ANGOLO"), 10, "L'ANGOLO  "},
        {QStringLiteral("VIA DEI MILLE 123/B, INT. 4"), 12, "VIA DEI MILL"},
        {QString(), 3, "   "},
        {QStringLiteral("tab\there\r\n"), 12, "tab here    "},
    };
    for (const auto &c : casi)
        EXPECT_EQ(Testo(c.testo, c.larghezza), c.atteso) << c.testo.toStdString();
    // Amounts are written in cents with zeros on the left: 2000 in thirteen places is 20.00 euros.
    EXPECT_EQ(riba::Numero(2000, 13), QByteArray("0000000002000"));
    EXPECT_EQ(riba::Numero(0, 7), QByteArray("0000000"));
    // Codes arrive as text and are also filled on the left, so customer "42" takes up the full
    // sixteen places of the debtor code.
    EXPECT_EQ(riba::Cifre(QStringLiteral("123"), 5), QByteArray("00123"));
    EXPECT_EQ(riba::Cifre(QStringLiteral("42"), 16), QByteArray("0000000000000042"));
}

TEST(RibaRecord, EveryRecordHas120CharactersWhateverTheTexts)
{
    // Three of the creditor's texts are left empty and the customer's name and town are too long,
    // so both filling and cutting have to keep the record length.
    riba::Creditore c{QStringLiteral("A1B2C"),
                      QStringLiteral("03069"),
                      QStringLiteral("01600"),
                      QStringLiteral("BREVE"),
                      {},
                      {},
                      {},
                      QStringLiteral("01234567890")};
    riba::RibaFlusso f(c, QDate(2026, 12, 14));
    riba::Disposizione d;
    d.scadenza = QDate(2027, 1, 31);
    d.centesimi = 1;
    d.cliente = QStringLiteral("È UN NOME MOLTO LUNGO CHE NON ENTRA NEI TRENTA CARATTERI");
    d.citta = QStringLiteral("SAN GIOVANNI IN PERSICETO VECCHIO");
    d.prov = QStringLiteral("BO");
    d.riferimento = QStringLiteral("Fattura num. 15/A del 14/12/2026");
    const QByteArray testa = f.RibaTesta();
    // Three characters of record type, five of SIA, five of ABI and six of date make the 19
    // compared here. 14 December 2026 is written 141226.
    EXPECT_EQ(testa.left(19), QByteArray(" IBA1B2C03069141226"));
    EXPECT_EQ(testa.size(), 120);
    const QByteArray gruppo = f.Gruppo(d);
    const QList<QByteArray> righe = gruppo.split('\n');
    ASSERT_EQ(righe.size(), 8); // seven records and what follows the last line end
    for (int i = 0; i < 7; ++i) {
        // Splitting at the line feed leaves the carriage return on the record: 120 + 1.
        EXPECT_EQ(righe[i].size(), 121) << i;
        EXPECT_TRUE(righe[i].endsWith('\r'));
    }
    // Index 3 is the record of type 40. Offset 45 counts from zero and is position 46 of the
    // record tables, where the town starts. The long town fills the 25 places, so nothing is left
    // for the province.
    EXPECT_EQ(righe[3].mid(45, 25), QByteArray("SAN GIOVANNI IN PERSICETO")); // town cut at 25
    // Header and trailer come back without a line end, unlike the records of a group.
    EXPECT_EQ(f.RibaCoda().size(), 120);
    // The count grows as the records are made: one header, seven for the group and one trailer. It
    // is read after the trailer for that reason.
    EXPECT_EQ(f.record(), 9);
}

class Riba : public RibaFixture {};

TEST_F(Riba, InvoicesGiveAFlowTheStandardReaderParsesWhole)
{
    scenario();
    setNumeroRiba(7);
    const QString file = dir.file(QStringLiteral("archivio/BANCA.TXT"));
    rispondi(file, QStringLiteral("01/03/2026"), true);
    ASSERT_TRUE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    // No answer may be left over: a remaining one would mean that the run skipped a question.
    EXPECT_EQ(dialogs.pending(), 0);

    const QJsonObject letto = leggiFlusso(readAll(file));
    ASSERT_TRUE(letto[QStringLiteral("ok")].toBool())
        << letto[QStringLiteral("errore")].toString().toStdString();
    const QJsonObject testa = letto[QStringLiteral("testa")].toObject();
    EXPECT_EQ(testa[QStringLiteral("mittente")].toString(), QStringLiteral("A1B2C"));
    // The reader returns this code as a number, so 03069 arrives as 3069.
    EXPECT_EQ(testa[QStringLiteral("ricevente")].toInt(), 3069);
    EXPECT_EQ(testa[QStringLiteral("data")].toString(), QStringLiteral("200326"));

    // Customer 1: 100.00 of credit notes settle the first 60.00 and leave 20.00 of the second;
    // nothing is left for the next invoice. Customer 2, of the same name, nets only its own 30.00.
    const struct {
        // The rows are grouped by customer, not by invoice number or date: invoice 12 of customer
        // 1 comes before invoice 11 of customer 2. Credit can so pass from one invoice to the next
        // of the same customer. An instalment settled in full has no row and uses up no number, so
        // 8, the first after 7, goes to the instalment of 31 May. Invoice 13 has no row for that
        // date because its second instalment is paid.
        const char *scadenza;
        int centesimi;
        int ricevuta;
        const char *debitore;
        const char *riferimento;
    } attese[] = {
        {"310526", 2000, 8, "0000000000000001", "Fattura num. 10/A del 05/03/2026"},
        {"300626", 5000, 9, "0000000000000001", "Fattura num. 12 del 18/03/2026"},
        {"300426", 7000, 10, "0000000000000002", "Fattura num. 11 del 06/03/2026"},
        {"310526", 10000, 11, "0000000000000002", "Fattura num. 11 del 06/03/2026"},
        {"300626", 10000, 12, "0000000000000002", "Fattura num. 11 del 06/03/2026"},
        {"300426", 2550, 13, "0000000000000003", "Fattura num. 13 del 07/03/2026"},
        {"300626", 2550, 14, "0000000000000003", "Fattura num. 13 del 07/03/2026"},
        {"310726", 2550, 15, "0000000000000003", "Fattura num. 13 del 07/03/2026"},
        {"300426", 1000, 16, "0000000000000003", "Fattura num. 14 del 08/03/2026"},
        {"300626", 2000, 17, "0000000000000003", "Fattura num. 14 del 08/03/2026"},
    };
    const QJsonArray ricevute = letto[QStringLiteral("ricevute")].toArray();
    ASSERT_EQ(ricevute.size(), qsizetype(std::size(attese)));
    int totale = 0;
    for (qsizetype i = 0; i < ricevute.size(); ++i) {
        const QJsonObject r = ricevute[i].toObject();
        const auto &a = attese[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r[QStringLiteral("scadenza")].toString(), QLatin1String(a.scadenza));
        EXPECT_EQ(r[QStringLiteral("centesimi")].toInt(), a.centesimi);
        EXPECT_EQ(r[QStringLiteral("ricevuta")].toInt(), a.ricevuta);
        EXPECT_EQ(r[QStringLiteral("debitore")].toString(), QLatin1String(a.debitore));
        EXPECT_EQ(r[QStringLiteral("riferimento")].toString(), QLatin1String(a.riferimento));
        EXPECT_EQ(r[QStringLiteral("abiAssuntrice")].toInt(), 3069);
        EXPECT_EQ(r[QStringLiteral("cabAssuntrice")].toInt(), 1600);
        EXPECT_EQ(r[QStringLiteral("abi")].toString(), QStringLiteral("01005"));
        EXPECT_EQ(r[QStringLiteral("cab")].toString(), QStringLiteral("03200"));
        EXPECT_EQ(r[QStringLiteral("sia")].toString(), QStringLiteral("A1B2C"));
        EXPECT_EQ(r[QStringLiteral("cfCreditore")].toString(), QStringLiteral("01234567890"));
        EXPECT_EQ(r[QStringLiteral("denominazione")].toString(), QStringLiteral("FERRAMENTA ROSSI"));
        // The second of the creditor's four lines is the RAGION2 text of the settings.
        EXPECT_EQ(r[QStringLiteral("creditore")].toArray()[1].toString(), QStringLiteral("di Rossi Luca"));
        totale += a.centesimi;
    }
    // Row 5 is the first of customer 3, whose name and town have the accents. The town field also
    // takes the province in brackets.
    EXPECT_EQ(ricevute[5].toObject()[QStringLiteral("nome")].toString(), QStringLiteral("NICOLO CAFE   C."));
    EXPECT_EQ(ricevute[5].toObject()[QStringLiteral("comune")].toString(), QStringLiteral("FORLI (FC)"));
    EXPECT_EQ(ricevute[5].toObject()[QStringLiteral("cap")].toString(), QStringLiteral("20121"));

    const QJsonObject coda = letto[QStringLiteral("coda")].toObject();
    EXPECT_EQ(coda[QStringLiteral("disposizioni")].toInt(), 10);
    // The total is added up from the expected rows, 44650 cents, and not from what was read, so it
    // checks the trailer independently.
    EXPECT_EQ(coda[QStringLiteral("negativi")].toInt(), totale);
    EXPECT_EQ(coda[QStringLiteral("record")].toInt(), 72);
    // Ten receipts after number 7 end at 17, and that last number is what the run stores.
    EXPECT_EQ(numeroRiba(), 17);
}

TEST_F(Riba, WithoutCreditNotesEveryInstalmentIsCollectedWhole)
{
    scenario();
    const QString file = dir.file(QStringLiteral("archivio/BANCA.TXT"));
    rispondi(file, QStringLiteral("01/03/2026"), false);
    ASSERT_TRUE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    const QJsonObject letto = leggiFlusso(readAll(file));
    ASSERT_TRUE(letto[QStringLiteral("ok")].toBool())
        << letto[QStringLiteral("errore")].toString().toStdString();
    const QJsonArray ricevute = letto[QStringLiteral("ricevute")].toArray();
    // One more than with netting, because the first 60.00 of invoice 10 is now collected as well.
    // The numbers start at 1, as this test sets no last number.
    ASSERT_EQ(ricevute.size(), 11);
    EXPECT_EQ(ricevute[0].toObject()[QStringLiteral("centesimi")].toInt(), 6000);
    EXPECT_EQ(ricevute[0].toObject()[QStringLiteral("ricevuta")].toInt(), 1);
    // 170.00 + 300.00 + 76.50 + 30.00 = 576.50, where 76.50 is invoice 13 without its paid
    // instalment.
    EXPECT_EQ(letto[QStringLiteral("coda")].toObject()[QStringLiteral("negativi")].toInt(), 57650);
    EXPECT_EQ(numeroRiba(), 11);
}

TEST_F(Riba, NoInvoicesGiveHeaderAndTrailerOnly)
{
    const QString file = dir.file(QStringLiteral("archivio/BANCA.TXT"));
    rispondi(file, QStringLiteral("01/03/2026"), true);
    ASSERT_TRUE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    const QByteArray bytes = readAll(file);
    // Each of the two records is 120 characters and a CR LF. A run with nothing to collect still
    // succeeds and writes a file.
    EXPECT_EQ(bytes.size(), 2 * 122);
    const QJsonObject letto = leggiFlusso(bytes);
    ASSERT_TRUE(letto[QStringLiteral("ok")].toBool())
        << letto[QStringLiteral("errore")].toString().toStdString();
    EXPECT_EQ(letto[QStringLiteral("coda")].toObject()[QStringLiteral("record")].toInt(), 2);
    EXPECT_EQ(letto[QStringLiteral("coda")].toObject()[QStringLiteral("disposizioni")].toInt(), 0);
    EXPECT_EQ(numeroRiba(), 0);
}

TEST_F(Riba, ReceiptNumberGoesOnFromZeroAfter65535)
{
    FatturaProva f;
    // The total of this invoice stays 0 and two receipts are still expected, so what counts here
    // is the slots in use.
    f.numReg = 1, f.numFat = 1, f.numCli = QStringLiteral("5"), f.cliente = QStringLiteral("UNO");
    f.data = QStringLiteral("05/03/2026");
    f.rate[0] = {true, 10, QStringLiteral("30/04/2026"), false};
    f.rate[1] = {true, 10, QStringLiteral("31/05/2026"), false};
    fattura(f);
    setNumeroRiba(65535);
    const QString file = dir.file(QStringLiteral("archivio/BANCA.TXT"));
    rispondi(file, QStringLiteral("01/03/2026"), false);
    ASSERT_TRUE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    const QJsonArray ricevute = leggiFlusso(readAll(file))[QStringLiteral("ricevute")].toArray();
    ASSERT_EQ(ricevute.size(), 2);
    // The number after 65535 is 0 and it is used for a receipt, so the second one gets 1, which is
    // also what is stored.
    EXPECT_EQ(ricevute[0].toObject()[QStringLiteral("ricevuta")].toInt(), 0);
    EXPECT_EQ(ricevute[1].toObject()[QStringLiteral("ricevuta")].toInt(), 1);
    EXPECT_EQ(numeroRiba(), 1);
}

TEST_F(Riba, AnsweringNoWritesTheFixedFileForTheOwnerOnly)
{
    scenario();
    rispondi({}, QStringLiteral("01/03/2026"), true);
    ASSERT_TRUE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    const QString file = dir.file(QStringLiteral("archivio/RIBA.TXT"));
    const QJsonObject letto = leggiFlusso(readAll(file));
    ASSERT_TRUE(letto[QStringLiteral("ok")].toBool())
        << letto[QStringLiteral("errore")].toString().toStdString();
    // The mask keeps the bits of group and others, and none of them may be set.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // A file with no permissions at all would pass the check above, so the owner's right to read
    // is checked separately.
    EXPECT_TRUE(QFile::permissions(file) & QFileDevice::ReadOwner);
}

// Three runs are refused one after the other: at the save dialog, at the question for the start
// date, and at a date that does not exist. Each gets its own answers just before it starts, and
// the checks at the end cover the three together. The printed list must be missing too, and the
// receipt number must still be 4.
TEST_F(Riba, CancelOrABadStartDateWritesNothing)
{
    scenario();
    setNumeroRiba(4);
    dialogs.expectConfirm(QStringLiteral("Generare il file"), true);
    dialogs.expectCancel(plat::DialogKind::SaveFile);
    EXPECT_FALSE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    dialogs.expectConfirm(QStringLiteral("Generare il file"), false);
    dialogs.expectCancel(plat::DialogKind::Input);
    EXPECT_FALSE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    dialogs.expectConfirm(QStringLiteral("Generare il file"), false);
    dialogs.expectInput(QStringLiteral("FATTURE EMESSE DAL"), QStringLiteral("32/13/2026"));
    dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
    EXPECT_FALSE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("archivio/RIBA.TXT"))));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(numeroRiba(), 4);
}

// A bad invoice or a bad bank code stops the run before anything is written: the file of the
// last run stays as it was, and so does the receipt number.
TEST_F(Riba, BadInputsNameTheInvoiceAndWriteNoFile)
{
    // prepara changes the invoice before it is stored, or the firm's settings for the cases named
    // "of the firm". Those names matter, since the loop looks for these words. The amount of
    // 21474836.48 is 2147483648 cents, one more than a signed 32-bit integer holds.
    const struct Caso {
        const char *nome;
        std::function<void(FatturaProva &)> prepara;
        const char *messaggio;
    } casi[] = {
        {"missing due date", [](FatturaProva &f) { f.rate[1].scadenza.clear(); },
         "Fattura N° 21/B del 05/03/2026 (BIANCHI):\rla rata 2 non ha la data di scadenza."},
        {"a lower-case SIA of the firm",
         [this](FatturaProva &) {
             // The new code has to be in the settings before FConfig is made again, since the old
             // object was built from the previous ones.
             setConfig({{QStringLiteral("SIA"), QStringLiteral("a1b2c")}});
             delete FConfig;
             makeConfig();
         },
         "Il codice SIA dell'azienda deve essere di cinque caratteri"},
        {"four-digit ABI of the firm",
         [this](FatturaProva &) {
             setConfig({{QStringLiteral("ABI"), QStringLiteral("3069")}});
             delete FConfig;
             makeConfig();
         },
         "Il codice ABI dell'azienda deve essere di cinque cifre."},
        {"amount too large", [](FatturaProva &f) { f.rate[0].importo = 21474836.48; },
         "Fattura N° 21/B del 05/03/2026 (BIANCHI):\rl'importo della rata 1 è troppo grande per la banca."},
        {"unreadable due date", [](FatturaProva &f) { f.rate[1].scadenza = QStringLiteral("01/01/2099"); },
         "Fattura N° 21/B del 05/03/2026 (BIANCHI):\rla data di scadenza della rata 2 non è leggibile."},
        {"no bank of the customer", [](FatturaProva &f) { f.cab.clear(); },
         "Fattura N° 21/B del 05/03/2026 (BIANCHI):\rmancano l'ABI o il CAB della banca del cliente."},
        {"a letter in the customer's ABI", [](FatturaProva &f) { f.abi = QStringLiteral("01O05"); },
         "Fattura N° 21/B del 05/03/2026 (BIANCHI):\rl'ABI e il CAB della banca del cliente devono essere"},
    };
    const QString file = dir.file(QStringLiteral("archivio/RIBA.TXT"));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A fresh table for each case: the good invoice first, then the bad one.
        {
            // The inner block ends this table object before fattura opens the same table with its
            // own.
            db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
            t.open();
            t.emptyTable();
        }
        // With a good invoice ahead of the bad one, a run that wrote while it was still checking
        // would already have changed the file or the number.
        FatturaProva buona;
        buona.numReg = 1, buona.numFat = 20, buona.numCli = QStringLiteral("1");
        buona.cliente = QStringLiteral("ALFA"), buona.data = QStringLiteral("04/03/2026");
        buona.rate[0] = {true, 10, QStringLiteral("30/04/2026"), false};
        fattura(buona);
        FatturaProva f;
        f.numReg = 2, f.numFat = 21, f.suffisso = QStringLiteral("/B"), f.numCli = QStringLiteral("2");
        f.cliente = QStringLiteral("BIANCHI"), f.data = QStringLiteral("05/03/2026");
        f.rate[0] = {true, 10, QStringLiteral("30/04/2026"), false};
        f.rate[1] = {true, 10, QStringLiteral("31/05/2026"), false};
        c.prepara(f);
        fattura(f);
        // The date is first stored as a valid one and then damaged on disk, from 20990101 to
        // 2099AB01. Both texts have eight bytes, and the year 2099 occurs in no other date of the
        // table, so just this cell changes.
        if (f.rate[1].scadenza == QLatin1String("01/01/2099"))
            rovinaDate("20990101", "2099AB01");
        writeAll(file, "ULTIMO FILE");
        setNumeroRiba(5);

        // The firm's own codes are refused before any question.
        if (!QByteArray(c.nome).contains("of the firm"))
            rispondi({}, QStringLiteral("01/03/2026"), true);
        // The error is queued after the other answers because the invoices are checked when the
        // questions are over.
        dialogs.expectError(QString::fromUtf8(c.messaggio));
        EXPECT_FALSE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
        EXPECT_EQ(dialogs.pending(), 0);
        // Answers left over from a case that failed must not be taken by the next one.
        dialogs.clear();
        EXPECT_EQ(readAll(file), QByteArray("ULTIMO FILE"));
        // The folder may hold nothing besides the old file, so a temporary file left by the
        // refused run would show here too.
        EXPECT_EQ(QDir(dir.file(QStringLiteral("archivio"))).entryList(QDir::Files), QStringList{"RIBA.TXT"});
        EXPECT_EQ(numeroRiba(), 5);
        EXPECT_FALSE(QFile::exists(pdf));
        // Puts back the codes that a case may have changed. FConfig is made again so that the next
        // case starts from them.
        setConfig({{QStringLiteral("ABI"), QStringLiteral("03069")},
                   {QStringLiteral("SIA"), QStringLiteral("A1B2C")}});
        delete FConfig;
        makeConfig();
    }
}

} // namespace

namespace {

TEST_F(Riba, RiBaOfTheInvoiceArchiveRunsFromTheArchivesMonth)
{
    scenario();
    QWidget pannello;
    pannello.resize(1000, 640);
    // The archive widget is a child of pannello, which is shown, so the button is pressed in a
    // visible window as a user would do it.
    auto *archivio = new TFArchivioBrowser(MembroFatture(), &pannello);
    archivio->setGeometry(0, 0, 1000, 640);
    pannello.show();
    QCoreApplication::processEvents();
    auto *briba = archivio->findChild<QToolButton *>(QStringLiteral("briba"));
    ASSERT_NE(briba, nullptr);
    EXPECT_EQ(briba->toolTip(), QStringLiteral("Stampa l'elenco delle Ricevute Bancarie"));

    const QString file = dir.file(QStringLiteral("archivio/BANCA.TXT"));
    rispondi(file, QStringLiteral("01/03/2026"), true);
    briba->click();
    EXPECT_EQ(dialogs.pending(), 0);
    // The dialogs already answered stay in this list, so the question for the start date can be
    // examined after the run.
    const auto &shown = dialogs.shown();
    const auto input = std::find_if(shown.begin(), shown.end(),
                                    [](const auto &s) { return s.kind == plat::DialogKind::Input; });
    ASSERT_NE(input, shown.end());
    EXPECT_EQ(input->title, QStringLiteral("STAMPA RICEVUTE BANCARIE"));
    // The proposed date is the first day of the month that the archive shows. The first check ties
    // it to the widget's own month and year, the second to the actual value.
    EXPECT_EQ(input->detail, QStringLiteral("01/") + archivio->Mese + QLatin1Char('/') + archivio->Anno);
    EXPECT_EQ(input->detail, QStringLiteral("01/03/2026"));
    const QJsonObject letto = leggiFlusso(readAll(file));
    ASSERT_TRUE(letto[QStringLiteral("ok")].toBool())
        << letto[QStringLiteral("errore")].toString().toStdString();
    EXPECT_EQ(letto[QStringLiteral("ricevute")].toArray().size(), 10);
    EXPECT_TRUE(QFile::exists(pdf));
    // Deleting a child takes it off its parent, so pannello does not delete it a second time.
    delete archivio;
}

} // namespace

namespace {

// The folder "manca" does not exist and the run must not create it. The questions are answered as
// usual and the failure comes when the file is made, so the number has to stay at 3 and no list
// may be printed.
TEST_F(Riba, AFileThatCannotBeCreatedKeepsTheReceiptNumber)
{
    scenario();
    setNumeroRiba(3);
    rispondi(dir.file(QStringLiteral("manca/BANCA.TXT")), QStringLiteral("01/03/2026"), true);
    dialogs.expectMessage(QStringLiteral("ERRORE creazione file"));
    EXPECT_FALSE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("manca"))));
    EXPECT_EQ(numeroRiba(), 3);
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace

namespace {

// The bank's file and the last receipt number go together: a run ended at every step of its save
// by the end of the program leaves, at the next start, the old file with the old number or the
// new file with the number of its last receipt, never a file whose receipts the next run numbers
// again. Its flushes keep that true through a power cut.
class RibaKill : public RibaFixture {
  protected:
    // The starting state has last number 12 and a file that contains no receipt, so old and new
    // are easy to tell apart: a finished run gives 22. The database is closed at the end, so the
    // tests hold no open tables while the child programs run.
    void SetUp() override
    {
        RibaFixture::SetUp();
        scenario();
        setNumeroRiba(12);
        writeAll(dir.file(QStringLiteral("archivio/RIBA.TXT")), "ULTIMO FILE\r\n");
        FDB->Database.close();
    }
    // The base class expects the database open, as its own SetUp left it. A test that deletes FDB
    // must therefore make a new one before it ends.
    void TearDown() override
    {
        FDB->Database.open();
        RibaFixture::TearDown();
    }
    // Returns the number in the last record of type 51, at positions 11 to 20, which is mid(10,
    // 10) counted from zero. Text without such a record gives -1, as "ULTIMO FILE" does, and that
    // is lower than any receipt number.
    static int ultimaRicevuta(const QByteArray &flusso)
    {
        int ultima = -1;
        for (const QByteArray &r : flusso.split('\n'))
            if (r.startsWith(" 51"))
                ultima = r.mid(10, 10).toInt();
        return ultima;
    }
};

TEST_F(RibaKill, EndedAtAnyStepTheFileAndItsNumberGoTogether)
{
    const std::vector<FiglioFinito> figli = eseguiAdOgniPasso(dir.path(), QStringLiteral("RibaChild.*"));
    // The first entry is the run that went through to the end. At least three more are needed, or
    // too few steps of the save would have been tried.
    ASSERT_GE(figli.size(), 4u);
    const Snapshot dopo = snapshotProgramma(figli[0].path());
    // The state after a complete run is checked by itself before it is used for comparison:
    // otherwise a run that did nothing would make the test pass.
    ASSERT_EQ(ultimaRicevuta(dopo.at(QStringLiteral("archivio/RIBA.TXT"))), 12 + 10);
    ASSERT_TRUE(dopo.at(QStringLiteral("Dati.ini")).contains("RIBA=22"));
    ogniPassoPrimaODopo(figli);
}

// The same, the program killed before each of its renames, removals and flushes: those of the
// file for the bank and of "Dati.ini" too, wherever they happen.
TEST_F(RibaKill, KilledAtAnyCallTheFileAndItsNumberGoTogether)
{
    const Snapshot prima = snapshotProgramma(dir.path());
    // Receives the folder of the run that was not ended. It owns that folder, so it has to live
    // until the snapshot below is taken.
    std::unique_ptr<QTemporaryDir> intera;
    const std::vector<UccisoAllaChiamata> figli =
        uccisoAdOgniChiamata(dir.path(), QStringLiteral("RibaChild.*"), {}, intera);
    const Snapshot dopo = snapshotProgramma(intera->path());
    ASSERT_TRUE(dopo.at(QStringLiteral("Dati.ini")).contains("RIBA=22"));
    ASSERT_GE(figli.size(), 4u);
    for (const UccisoAllaChiamata &f : figli) {
        SCOPED_TRACE(::testing::Message() << f.chiamata.toStdString() << " " << f.volta);
        {
            // Opening the database is what completes or undoes the interrupted save. The block
            // closes it again before the folder is read.
            db::Database db(f.path() + QStringLiteral("DATI"));
            db.open(); // the next start
        }
        const Snapshot ora = snapshotProgramma(f.path());
        // The whole snapshot must equal one of the two states. A new file with the old number
        // equals neither and fails.
        EXPECT_TRUE(same(ora, prima) || same(ora, dopo))
            << same(ora, prima).message() << " / " << same(ora, dopo).message();
    }
}

TEST_F(RibaKill, TheFileAndItsNumberSurviveAPowerCut)
{
    // Here the child works directly in this test's folder, and step 0 lets it finish, as the
    // number 22 at the end shows. The recorded calls are then examined for the file and for
    // "Dati.ini", each together with the journal.
    const Traccia t = tracciaFiglio(QStringLiteral("RibaChild.*"),
                                    {{QStringLiteral("ZEST_FIGLIO_CARTELLA"), dir.path()},
                                     {QStringLiteral("ZEST_FIGLIO_PASSO"), QStringLiteral("0")}});
    const QString giornale = dir.dati() + QLatin1Char('/') + db::Journal::fileName();
    EXPECT_TRUE(sopravviveAlloSpegnimento(t, dir.file(QStringLiteral("archivio/RIBA.TXT")), giornale));
    EXPECT_TRUE(sopravviveAlloSpegnimento(t, dir.file(QStringLiteral("Dati.ini")), giornale));
    EXPECT_EQ(numeroRiba(), 22);
}

// Where a child of the test below keeps its stick: a folder beside its program folder.
QString chiavettaDi(const QString &programma)
{
    // cleanPath removes a slash at the end, so the suffix extends the folder's own name:
    // "/x/prog/" gives "/x/prog-chiavetta" and not a folder inside it. Parent and child both call
    // this, so they agree on the place.
    return QDir::cleanPath(programma) + QStringLiteral("-chiavetta");
}

// The bank's file saved on a stick, the program ended at any step of that save and the stick taken
// out before the next start: the start goes on, undoes the save all the same ("Dati.ini" back at
// the old number, the tables as before) and tells the owner which file it could not put back and
// where it was.
TEST_F(RibaKill, AStickTakenOutDoesNotStopTheNextStart)
{
    std::vector<FiglioFinito> figli = eseguiAdOgniPasso(dir.path(), QStringLiteral("RibaChiavettaChild.*"));
    ASSERT_GE(figli.size(), 4u);
    const Snapshot dopo = snapshotProgramma(figli[0].path());
    ASSERT_TRUE(dopo.at(QStringLiteral("Dati.ini")).contains("RIBA=22"));
    ASSERT_EQ(ultimaRicevuta(readAll(chiavettaDi(figli[0].path()) + QStringLiteral("/RIBA.TXT"))), 22);
    // FDB and PathProgramma are global, and the starts below use them for the children's folders.
    // This test's own objects have to go first and are made again at the end.
    delete FConfig;
    FConfig = nullptr;
    delete FDB;
    FDB = nullptr;
    dialogs.setFailureHandler([](const QString &) {}); // the start's messages are read below
    int detti = 0;
    QString annullato;
    const auto avvia = [&](const FiglioFinito &f) {
        const QString chiavetta = chiavettaDi(f.path());
        // Removing the folder stands for taking out the stick: its path can no longer be reached.
        ASSERT_TRUE(QDir(chiavetta).removeRecursively());
        // The start as the program makes it.
        PathProgramma = f.path();
        // The list of dialogs grows over the children, so the search below begins at the messages
        // of this start.
        const size_t giaMostrati = dialogs.shown().size();
        // The recovery runs before TFDB is created, and PathProgramma must already name the
        // child's folder by then.
        ASSERT_NO_THROW(TFDB::RecuperaSalvataggio());
        FDB = new TFDB;
        ASSERT_NO_THROW(FDB->FDBCreate());
        // Cleared for each child, or a message from an earlier one would be taken for this one's.
        annullato.clear();
        for (size_t d = giaMostrati; d < dialogs.shown().size(); ++d)
            if (dialogs.shown()[d].text.contains(QStringLiteral("è stato annullato")))
                annullato = dialogs.shown()[d].text;
        delete FDB;
        FDB = nullptr;
    };
    ogniPassoPrimaODopo(figli, avvia, [&](const FiglioFinito &f, bool salvato) {
        // No message of an undone save means that there is nothing to say about the missing stick,
        // so these children get just the comparison made by ogniPassoPrimaODopo.
        if (annullato.isEmpty())
            return;
        EXPECT_FALSE(salvato) << "said undone, but the number stayed changed";
        const QString file = QDir::toNativeSeparators(chiavettaDi(f.path()) + QStringLiteral("/RIBA.TXT"));
        EXPECT_TRUE(annullato.contains(
            QStringLiteral("Il file \"%1\" non è stato rimesso com'era prima di quel salvataggio: la cartella "
                           "\"%2\" non è raggiungibile.")
                .arg(file, QDir::toNativeSeparators(chiavettaDi(f.path())))))
            << annullato.toStdString();
        ++detti;
    });
    // Without this the test would pass even if the callback had returned early for each child.
    EXPECT_GT(detti, 0) << "no step left the save to undo";
    for (const FiglioFinito &f : figli)
        QDir(chiavettaDi(f.path())).removeRecursively();
    // Back to this test's folder, with new objects, because TearDown opens FDB->Database.
    PathProgramma = dir.path();
    FDB = new TFDB;
    FDB->FDBCreate();
    makeConfig();
}

// The stick taken out before the next start and put back before the one after: the journal's copy
// of last month's file was kept, so the file the undone save had written there goes and last month's
// comes back, and no receipt on the stick is past the number in "Dati.ini" (the next run would
// number it again). No step leaves anything waiting once the stick is back.
TEST_F(RibaKill, AStickPutBackAtALaterStartGetsLastMonthsFileBack)
{
    std::vector<FiglioFinito> figli = eseguiAdOgniPasso(dir.path(), QStringLiteral("RibaChiavettaChild.*"));
    ASSERT_GE(figli.size(), 4u);
    delete FConfig;
    FConfig = nullptr;
    delete FDB;
    FDB = nullptr;
    dialogs.setFailureHandler([](const QString &) {}); // the start's messages are read below
    // The start as the program makes it; what it told the owner.
    const auto avvia = [&](const FiglioFinito &f) { return dettoAllAvvio(dialogs, f.path()).join(QLatin1Char('\n')); };
    const auto numero = [](const FiglioFinito &f) {
        return plat::IniFile(f.path() + QStringLiteral("Dati.ini"))
            .readInteger(QStringLiteral("FATTURA"), QStringLiteral("RIBA"), -1);
    };
    int rimessi = 0;
    // Entry 0 is the run that finished, so there is nothing to undo and the loop starts at 1.
    for (size_t i = 1; i < figli.size(); ++i) {
        const FiglioFinito &f = figli[i];
        SCOPED_TRACE(::testing::Message() << "step " << f.passo);
        const QString chiavetta = chiavettaDi(f.path());
        const QString fuori = chiavetta + QStringLiteral("-fuori");
        // Renaming keeps the contents, unlike the removal in the test above, so the same stick can
        // be put back later.
        ASSERT_TRUE(QDir().rename(chiavetta, fuori)); // taken out
        const QByteArray lasciato = readAll(fuori + QStringLiteral("/RIBA.TXT"));
        avvia(f);
        // The number after the start without the stick tells whether the save was kept, 22, or
        // undone, 12.
        const int senza = numero(f);
        ASSERT_TRUE(QDir().rename(fuori, chiavetta)); // put back
        const QString detto = avvia(f);
        const QByteArray ora = readAll(chiavetta + QStringLiteral("/RIBA.TXT"));
        // This must hold however the save ended. A file with receipt 22 beside a stored 12 would
        // make the next run give out 13 to 22 again.
        EXPECT_LE(ultimaRicevuta(ora), numero(f)) << "a receipt on the stick the next run numbers again";
        // True just when the new file was on the stick and the save was undone: 22 is greater than
        // 12. With the old file still there the left side is -1, and after a save that was kept
        // both sides are 22.
        if (ultimaRicevuta(lasciato) > senza) {
            // The undone save's file was on the stick: last month's is back in its place.
            EXPECT_EQ(ora, QByteArray("ULTIMO FILE\r\n"));
            EXPECT_TRUE(detto.contains(
                QStringLiteral("Il file \"%1\" è stato rimesso com'era prima del salvataggio non concluso.")
                    .arg(QDir::toNativeSeparators(chiavetta + QStringLiteral("/RIBA.TXT")))))
                << detto.toStdString();
            ++rimessi;
        }
        // Once the stick is back, neither the journal nor the file that waits for the stick may
        // remain, or a later start would still have work to do.
        EXPECT_FALSE(QFile::exists(f.path() + QStringLiteral("DATI/") + db::Journal::waitingFileName()));
        EXPECT_FALSE(QFile::exists(f.path() + QStringLiteral("DATI/") + db::Journal::fileName()));
    }
    EXPECT_GT(rimessi, 0) << "no step left the new file on the stick";
    for (const FiglioFinito &f : figli)
        QDir(chiavettaDi(f.path())).removeRecursively();
    PathProgramma = dir.path();
    FDB = new TFDB;
    FDB->FDBCreate();
    makeConfig();
}

// The child of the tests above: "Ri. Ba." to the fixed file, credit notes netted.
class RibaChild : public RibaFixture {
  protected:
    // Does not call the SetUp of RibaFixture, since the parent has already prepared the folder
    // with its invoices and codes. In an ordinary run of the tests there is no parent, and the
    // test is skipped. The clock has to show the same day as the parent's, because the period ends
    // at that day.
    void SetUp() override
    {
        if (!avviaSeFiglio())
            GTEST_SKIP() << "runs only as the child of the test that ends it";
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(9, 30)));
        makeConfig();
        plat::PrintJob::setCurrent(
            plat::PrintDestination::pdf(stampa.filePath(QStringLiteral("elenco.pdf"))));
    }
    QTemporaryDir stampa; // the list printed outside the program folder
};

TEST_F(RibaChild, Run)
{
    rispondi({}, QStringLiteral("01/03/2026"), true);
    // The answers are queued beforehand, so the part that may be ended contains just the run. A
    // refusal is reported explicitly, as it would otherwise look like a child that changed
    // nothing.
    eseguiComeFiglio([&] {
        if (!EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")))
            childFailed(QStringLiteral("the run was refused"));
    });
}

// The same run, the file saved on the stick beside the program folder, which holds last month's.
class RibaChiavettaChild : public RibaChild {};

TEST_F(RibaChiavettaChild, Run)
{
    const QString chiavetta = chiavettaDi(cartellaFiglio());
    ASSERT_TRUE(QDir().mkpath(chiavetta));
    // Last month's file is written before the part that may be ended, so it is on the stick
    // whichever step is the last.
    writeAll(chiavetta + QStringLiteral("/RIBA.TXT"), "ULTIMO FILE\r\n");
    rispondi(chiavetta + QStringLiteral("/RIBA.TXT"), QStringLiteral("01/03/2026"), true);
    eseguiComeFiglio([&] {
        if (!EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")))
            childFailed(QStringLiteral("the run was refused"));
    });
}

} // namespace
