// The prints of the quote and order-confirmation archives (their lists, the orders by customer,
// the confirmed articles) and the down-payment archives' movements, printed to PDF through the
// buttons that print them and read back by pdftotext against golden texts beside this file.
#include "ArchiviFixture.h"
#include "FileBytes.h"
#include "foundation/printing/Simprep.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/PrintJob.h"
#include "salesarchives/acconti/Arcridi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include <tuple>

namespace {

// Fixture for the print tests: each one fills the tables, opens an archive or form, starts a print
// and compares the PDF's text with a golden file. Prints started from a button are given no path
// by the test, so SetUp makes a PDF the current print destination.
class StampeArchivi : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        // The settings go in before FConfig is deleted and made again, so that the new one is
        // built with these two header lines already stored.
        setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("FERRAMENTA ROSSI")},
                   {QStringLiteral("RAGION2"), QStringLiteral("di Rossi Luca")}});
        delete FConfig;
        makeConfig();
        // Assigned after makeConfig(), so these values hold whatever it left in them.
        DecDet = 2;
        DecTot = 2;
        pdf = dir.file(QStringLiteral("stampa.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    }
    void TearDown() override
    {
        // The destination is a global of the process and would outlive the test if not reset here.
        // The forms go before the base TearDown, and the pointers return to null so that the next
        // test's TearDown doesn't delete them twice; deleting a null one does nothing.
        plat::PrintJob::setCurrent({});
        delete FArcRidi;
        FArcRidi = nullptr;
        delete FArcRidiF;
        FArcRidiF = nullptr;
        ArchiviFixture::TearDown();
    }

    // A quote or an order confirmation; MYDATA of an order is its delivery date's key.
    void documento(const QString &tabella, int numReg, int numFat, const QString &suffisso, int numCli,
                   const QString &cliente, const QString &data, const QString &consegna, double totale,
                   double imposta, bool evaso)
    {
        // The qualification is needed because this overload hides the base one of the same name.
        ArchiviFixture::documento(tabella, {numReg, numFat, suffisso, {}, numCli, cliente, data, totale, imposta, 0});
        db::Table t(&FDB->Database, tabella, QStringLiteral("NUMREG"));
        t.open();
        // ASSERT leaves only this helper, not the test that called it, so a missing row shows up
        // as a failure here and then probably another in the golden comparison.
        ASSERT_TRUE(t.findKey(numReg));
        t.edit();
        t["DATAT"].setString(consegna);
        // Only orders have their key replaced by the delivery date's; a quote keeps the MYDATA the
        // base helper left.
        if (tabella == QLatin1String("ORDINICL"))
            t["MYDATA"].setString(chiave(consegna));
        t["PAGATO"].setBoolean(evaso);
        t.post();
    }
    // A line is tied to its document by NUMREG alone. The row doesn't say whether that is a quote
    // or an order, so archivi() writes the lines once though it fills both tables with the same
    // numbers 1 to 4.
    void riga(int numReg, int codice, const QString &codedue, const QString &descrizione, double quantita,
              const QString &data)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARCART_L"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["CODICE"].setInteger(codice);
        t["CODEDUE"].setString(codedue);
        t["DESCRIZION"].setString(descrizione);
        t["QUANTITA"].setFloat(quantita);
        t["DATAREG"].setString(data);
        t.post();
    }
    void articolo(int codice, const QString &barcode, const QString &codedue, const QString &descrizione)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.append();
        t["CODICE"].setInteger(codice);
        t["BARCODE"].setString(barcode);
        t["CODEDUE"].setString(codedue);
        t["DESCRIZION"].setString(descrizione);
        t.post();
    }

    // Quotes and orders of three customers: evaded and not, with a suffix, another year's.
    void archivi()
    {
        for (const QString &t : {QStringLiteral("PREVENTI"), QStringLiteral("ORDINICL")}) {
            // The rows go in as BETA, ALFA, GAMMA, GAMMA, so an order by customer name differs
            // from the order of insertion.
            documento(t, 1, 7, QStringLiteral("/A"), 2, QStringLiteral("BETA SNC"), QStringLiteral("02/03/2026"),
                      QStringLiteral("20/03/2026"), 1220, 220, true);
            documento(t, 2, 8, {}, 1, QStringLiteral("ALFA SRL"), QStringLiteral("03/03/2026"),
                      QStringLiteral("15/04/2026"), 61.5, 11.09, false);
            documento(t, 3, 9, {}, 3, QStringLiteral("GAMMA"), QStringLiteral("04/03/2026"),
                      QStringLiteral("05/03/2026"), 12345.67, 2226.18, false);
            documento(t, 4, 3, {}, 3, QStringLiteral("GAMMA"), QStringLiteral("10/12/2025"),
                      QStringLiteral("20/12/2025"), 99, 17.85, true);
        }
        riga(1, 7, QStringLiteral("CAF1"), QStringLiteral("CAFFÈ ESPRESSO 1kg"), 2.5, QStringLiteral("02/03/2026"));
        // Article 9 stands on documents 1 and 2, with 1200 and 34, 1234 together. Article 11
        // stands on 3 and 4, which fall in different years, so the period decides whether its
        // quantity is 3, 5 or 8.
        riga(1, 9, QStringLiteral("ZUC"), QStringLiteral("ZUCCHERO"), 1200, QStringLiteral("02/03/2026"));
        // A line of text only: no CODEDUE, quantity zero, and a code that has no row in ARTICOLI.
        riga(2, 30000, {}, QStringLiteral("Consegna al mattino"), 0, QStringLiteral("03/03/2026"));
        riga(2, 9, QStringLiteral("ZUC"), QStringLiteral("ZUCCHERO"), 34, QStringLiteral("03/03/2026"));
        riga(3, 11, QStringLiteral("TE"), QStringLiteral("TÈ VERDE"), 3, QStringLiteral("04/03/2026"));
        riga(4, 11, QStringLiteral("TE"), QStringLiteral("TÈ VERDE"), 5, QStringLiteral("10/12/2025"));
        articolo(7, QStringLiteral("8001"), QStringLiteral("CAF1"), QStringLiteral("CAFFÈ ESPRESSO 1kg"));
        articolo(9, QStringLiteral("8003"), QStringLiteral("ZUC"), QStringLiteral("ZUCCHERO"));
        articolo(11, QStringLiteral("8002"), QStringLiteral("TE"), QStringLiteral("TÈ VERDE"));
        // An article that no line refers to.
        articolo(12, QStringLiteral("8004"), QStringLiteral("NO"), QStringLiteral("MAI ORDINATO"));
    }

    // click() runs the connected slots before it returns, so the answer to any dialog they open
    // must be queued with dialogs.expect() first. processEvents() then handles what was posted
    // meanwhile.
    void clicca(const char *pulsante)
    {
        auto *b = archivio->findChild<QToolButton *>(QLatin1String(pulsante));
        ASSERT_TRUE(b) << pulsante;
        b->click();
        QCoreApplication::processEvents();
    }

    // The archive's list as its "Stampa" prints it.
    void stampaElenco()
    {
        QString errore;
        // The destination is passed explicitly here, but it is the same path testoPdf() reads.
        EXPECT_TRUE(archivio->elenco().report(&archivio->TTable).print(plat::PrintDestination::pdf(pdf), &errore))
            << errore.toStdString();
    }

    // The PDF as pdftotext lays it out, each line without its trailing blanks, blank lines dropped.
    QStringList testoPdf()
    {
        // The final "-" sends the text to standard output, where r.out picks it up. UTF-8 is
        // requested because the descriptions hold letters such as È.
        const auto r = peers::run(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                   QStringLiteral("-")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return righe(QString::fromUtf8(r.out));
    }
    // Applied to both the printed text and the golden one, so the two are always compared in the
    // same form.
    static QStringList righe(const QString &testo)
    {
        QStringList out;
        for (const QString &l : testo.split(QLatin1Char('\n'))) {
            QString r = l;
            // pdftotext ends a page with a form feed, which after splitting sits at the start of
            // the next page's first line and is kept there, so a moved page break still shows.
            // After the last page it stands alone, and that line is dropped.
            while (r.endsWith(QLatin1Char(' ')) || r.endsWith(QLatin1Char('\f')))
                r.chop(1);
            // trimmed() only decides whether the line is blank; the line is stored with its
            // leading spaces, so a shifted column makes the comparison fail.
            if (!r.trimmed().isEmpty())
                out << r;
        }
        return out;
    }
    void comeGolden(const char *nome)
    {
        const QStringList stampato = testoPdf();
        const QString golden = QStringLiteral(ZEST_SOURCE_DIR "/tests/salesarchives/") + QLatin1String(nome);
        // Being set is enough, even to an empty value or 0. The golden file is then rewritten from
        // this print and read back, so the comparison below can only confirm what was just
        // written.
        if (qEnvironmentVariableIsSet("ZEST_WRITE_GOLDEN"))
            writeAll(golden, (stampato.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        const QStringList atteso = righe(QString::fromUtf8(readAll(golden)));
        // An empty golden would otherwise match an empty print.
        ASSERT_FALSE(atteso.isEmpty()) << golden.toStdString();
        EXPECT_EQ(stampato.join(QLatin1Char('\n')).toStdString(), atteso.join(QLatin1Char('\n')).toStdString());
    }

    // Every print of a test goes to this one file, so comeGolden() must follow each print before
    // the next one starts.
    QString pdf;
};

TEST_F(StampeArchivi, QuoteListMatchesItsGoldenText)
{
    archivi();
    apri(MembroPreventivi());
    archivio->cdata->setCurrentIndex(0);
    stampaElenco();
    comeGolden("ElencoPreventivi.golden.txt");
}

TEST_F(StampeArchivi, OrderConfirmationListMatchesItsGoldenText)
{
    archivi();
    apri(MembroOrdiniClienti());
    stampaElenco(); // the current year of delivery dates
    comeGolden("ElencoConferme.golden.txt");
}

TEST_F(StampeArchivi, OrdersByCustomerMatchTheirGoldenText)
{
    archivi();
    apri(MembroOrdiniClienti());
    // The same button leads to two prints: Yes gives the orders by customer, No the confirmed
    // articles.
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Ordinare per Cliente?"), plat::Answer::Yes);
    clicca("RxSpeedButton9");
    // Shows that the question was really asked and the queued answer used.
    EXPECT_EQ(dialogs.pending(), 0);
    comeGolden("OrdiniPerCliente.golden.txt");

    // Only the orders not evaded, the title saying so.
    archivio->cdata->setCurrentIndex(0);
    // Of the four orders, 2 and 3 are not evaded; 1 and 4 are.
    archivio->findChild<QCheckBox *>(QStringLiteral("ccnp"))->setChecked(true);
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Ordinare per Cliente?"), plat::Answer::Yes);
    clicca("RxSpeedButton9");
    comeGolden("OrdiniNonEvasi.golden.txt");
}

TEST_F(StampeArchivi, ConfirmedArticlesMatchTheirGoldenText)
{
    archivi();
    apri(MembroOrdiniClienti());
    // "Solo non evasi" does not apply: every line of the period counts. The 2,5 coffees print as
    // 3, a half rounded away from zero.
    archivio->findChild<QCheckBox *>(QStringLiteral("ccnp"))->setChecked(true);
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Ordinare per Cliente?"), plat::Answer::No);
    clicca("RxSpeedButton9");
    EXPECT_EQ(dialogs.pending(), 0);
    comeGolden("ArticoliConfermati.golden.txt");
}

// The worked example of the down payments (900 / 800 / 100) with a receipt, printed from the 1st
// of March for the customer and from the 1st of January for the supplier.
TEST_F(StampeArchivi, DownPaymentMovementsMatchTheirGoldenTexts)
{
    const auto vendita = [](int numReg, int numFat, const char *suffisso, const char *tipo, const char *data,
                            double totale) {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMFAT"].setInteger(numFat);
        t["SUFFISSO"].setString(QLatin1String(suffisso));
        t["TIPO"].setString(QLatin1String(tipo));
        t["NUMCLI"].setString(QStringLiteral("2"));
        t["DATAFAT"].setString(QLatin1String(data));
        t["MYDATA"].setString(chiave(QLatin1String(data)));
        t["TOTALE"].setFloat(totale);
        t["ISACCONTI"].setBoolean(true);
        t.post();
    };
    const auto acconto = [](int numReg, const char *commento, const char *data, double importo, bool cliente) {
        db::Table t(&FDB->Database, QStringLiteral("ACCONTI"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMCLI"].setString(QStringLiteral("2"));
        t["COMMENTO"].setString(QLatin1String(commento));
        t["DATA"].setString(QLatin1String(data));
        t["MYDATA"].setString(chiave(QLatin1String(data)));
        t["ACCONTO"].setFloat(importo);
        t["ISCLIENTE"].setBoolean(cliente);
        t.post();
    };
    // The example in numbers: 1000 less the 100 of type N is 900, payments of 500 and 300 make
    // 800, and 100 is left. The later payment of 2600 equals the 2500 sale plus that 100. The
    // first sale and the first payment are dated before the 1st of March, where the customer's
    // print starts.
    vendita(1, 10, "/A", "F", "20/02/2026", 1000);
    vendita(2, 1, "", "N", "05/03/2026", 100);
    vendita(3, 11, "", "S", "09/03/2026", 2500);
    acconto(1, "Contanti", "10/02/2026", 500, true);
    acconto(2, "Bonifico", "03/03/2026", 300, true);
    // A payment of zero, the edge case among the movements.
    acconto(3, "Vuoto", "04/03/2026", 0, true);
    // Customer and supplier share the number 2, so in ACCONTI only ISCLIENTE tells their payments
    // apart.
    acconto(4, "Anticipo al fornitore", "01/02/2026", 150, false);
    acconto(5, "Saldo", "09/03/2026", 2600, true);
    {
        db::Table t(&FDB->Database, QStringLiteral("RICEVUTE"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(20);
        t["NUMERO"].setInteger(3);
        t["NUMCLI"].setInteger(2);
        t["DATA"].setString(QStringLiteral("07/03/2026"));
        t["MYDATA"].setString(QStringLiteral("20260307"));
        t["TOTALE"].setFloat(45.5);
        t.post();
    }
    {
        db::Table t(&FDB->Database, QStringLiteral("ACQUISTI"));
        t.open();
        // The totals are written 400.0 and 40.0 because the tuples of the list must all have one
        // type; a plain 400 would make an int and not compile.
        for (const auto &[numReg, numFat, tipo, numero, data, totale] :
             {std::tuple{10, 5, "F", "FA-9", "01/03/2026", 400.0}, std::tuple{11, 6, "R", "", "02/03/2026", 40.0},
              std::tuple{12, 7, "S", "FD/12", "03/03/2026", 1234.56}}) {
            t.append();
            t["NUMREG"].setInteger(numReg);
            t["NUMFAT"].setInteger(numFat);
            t["TIPO"].setString(QLatin1String(tipo));
            t["NUMFOR"].setString(QStringLiteral("2"));
            t["NUMERO"].setString(QLatin1String(numero));
            t["DATAFAT"].setString(QLatin1String(data));
            t["MYDATA"].setString(chiave(QLatin1String(data)));
            t["TOTALE"].setFloat(totale);
            t["ISACCONTI"].setBoolean(true);
            t.post();
        }
    }

    // The flag selects customers (true) or suppliers (false). The code and name are set before
    // FormActivate(), which is called by hand since the test never shows the form. TearDown
    // deletes it.
    FArcRidi = new TFArcRidi(true);
    FArcRidi->Codice = 2;
    FArcRidi->NomeCliente = QStringLiteral("BETA SNC");
    FArcRidi->FormActivate();
    // Queued before the click handler runs, as the handler asks for the start date while it is
    // executing.
    dialogs.expectInput(QStringLiteral("DATA INIZIO"), QStringLiteral("01/03/2026"));
    FArcRidi->RxSpeedButton12Click();
    EXPECT_EQ(dialogs.pending(), 0);
    comeGolden("MovimentiClienti.golden.txt");

    FArcRidiF = new TFArcRidi(false);
    FArcRidiF->Codice = 2;
    FArcRidiF->NomeCliente = QStringLiteral("FORNITORE DUE");
    FArcRidiF->FormActivate();
    dialogs.expectInput(QStringLiteral("DATA INIZIO"), QStringLiteral("01/01/2026"));
    FArcRidiF->RxSpeedButton12Click();
    EXPECT_EQ(dialogs.pending(), 0);
    comeGolden("MovimentiFornitori.golden.txt");
}

} // namespace
