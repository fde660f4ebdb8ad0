// A supplier order loaded into stock as a delivery note or as a purchase invoice: what
// python3-dbfread finds afterwards, the stock it raises, the questions that end it with nothing
// written, a failure at every step of its save, and "Inventario".
#include "purchases/archives/CaricoOrdine.h"
#include "ArchiviAcquistiFixture.h"
#include "FileBytes.h"
#include "PassiFigli.h"
#include "RigaProva.h"
#include "TracciaFlush.h"
#include "db/Journal.h"
#include "foundation/shared/Giacenze.h"
#include "platform/DBGrid.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QToolButton>

namespace {

// Starts each test with two orders that take different paths: order 5 (NUMREG 10) makes the load
// ask for a number, order 6 (NUMREG 11) brings its own. The counter at 100 and the load number at
// 41 fix the first results to expect, NUMREG 101 and NUMFAT 42.
class Carico : public AcquistiFixture {
  protected:
    void SetUp() override
    {
        AcquistiFixture::SetUp();
        articolo(1, QStringLiteral("VITI"), 0);
        // The opening stock of 10 keeps what the archive held apart from what a load brings in.
        articolo(2, QStringLiteral("BULLONI"), 10);
        articolo(3, QStringLiteral("RONDELLE"), 0);
        // Order 5 without the supplier's number: four lines, one of them a blank grid row.
        Acquisto o;
        o.numReg = 10;
        o.numFat = 5;
        o.tipo = QStringLiteral("O");
        o.numFor = 1;
        o.fornitore = QStringLiteral("ACME SRL");
        o.data = QStringLiteral("02/02/2026");
        o.totale = 122;
        o.imposta = 22;
        o.pagamento = QStringLiteral("RIMESSA DIRETTA");
        acquisto(QStringLiteral("ORDINI"), o);
        // Must follow acquisto, since it looks the header up by its key and edits it.
        completaOrdine(10, 1);
        // The order of these calls is the order of the lines, and tests point at lines by
        // position: the blank one is third and TRASPORTO fourth.
        riga(10, 1, QStringLiteral("VITI"), 5, 10);
        riga(10, 2, QStringLiteral("BULLONI"), 3, 4);
        riga(10, 0, QString(), 0, 0);
        // No article with code 30000 is stored; the line has to be copied all the same.
        riga(10, 30000, QStringLiteral("TRASPORTO"), 1, 2);
        // Order 6 carrying the supplier's number and a bank-receipt term.
        o.numReg = 11;
        o.numFat = 6;
        o.numero = QStringLiteral("F-99");
        o.numFor = 2;
        o.fornitore = QStringLiteral("BRAVO SPA");
        o.totale = 244;
        o.imposta = 44;
        // Two day counts, so the invoice made from this order must have two instalments.
        o.pagamento = QStringLiteral("RI.BA. 30 60 GG");
        acquisto(QStringLiteral("ORDINI"), o);
        completaOrdine(11, 2);
        riga(11, 3, QStringLiteral("RONDELLE"), 20, 10);
        contatore(100);
        // The last load number used: the next document takes 42.
        writeIni("[ACQUISTI]\r\nNUMERO=41\r\n");
        apri(MembroOrdiniFornitore(true));
        // Lifts the year filter, so both orders are listed whatever their date.
        archivio->cdata->setCurrentIndex(0);
    }

    // CARICO is the opening stock that the inventory rewrites; loading an order does not go
    // through it.
    void articolo(int codice, const QString &descrizione, double carico)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.append();
        t["CODICE"].setInteger(codice);
        t["DESCRIZION"].setString(descrizione);
        t["CARICO"].setFloat(carico);
        t.post();
    }
    // What the loaded header copies beyond the common columns of the fixture.
    void completaOrdine(int numReg, int fornitore)
    {
        // Opened on the NUMREG index, which findKey searches.
        db::Table t(&FDB->Database, QStringLiteral("ORDINI"), QStringLiteral("NUMREG"));
        t.open();
        ASSERT_TRUE(t.findKey(numReg));
        t.edit();
        t["INDIRIZZO"].setString(QStringLiteral("VIA ROMA %1").arg(fornitore));
        t["CAP"].setInteger(40100 + fornitore);
        t["CITTA"].setString(QStringLiteral("BOLOGNA"));
        t["PROV"].setString(QStringLiteral("BO"));
        t["PIVACF"].setString(QStringLiteral("01234567890"));
        t["SCONTO"].setFloat(5);
        t.post();
    }
    // Adds one order line. This overload hides the fixture's two-argument riga, which is why a
    // using declaration further down brings that one back.
    void riga(int numReg, int codice, const QString &descrizione, double quantita, double prezzo)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARCART_O"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        // Code 0 stands for a blank grid row: CODICE is left unset rather than stored as 0, and
        // the barcode stays empty.
        if (codice)
            t["CODICE"].setInteger(codice);
        t["DESCRIZION"].setString(descrizione);
        t["BARCODE"].setString(codice ? QStringLiteral("800%1").arg(codice) : QString());
        t["QUANTITA"].setFloat(quantita);
        t["PREZZO"].setFloat(prezzo);
        // Only article 1 has a discount, so a copy that mixed up the lines would show.
        t["SCONTO"].setFloat(codice == 1 ? 10 : 0);
        t["IVA"].setFloat(22);
        // Stored before discount: 5 at 10 gives 50 even though that line has a 10 % discount.
        t["IMPORTO"].setFloat(quantita * prezzo);
        t["MISURA"].setString(QStringLiteral("PZ"));
        t["PESO"].setFloat(0.5);
        t["PROVVIGIO"].setFloat(1);
        // This value and NUMCLI below are there so that the test can see them left out of the
        // copied lines.
        t["TIPO"].setString(QStringLiteral("L"));
        t["NUMCLI"].setString(QStringLiteral("9"));
        t.post();
    }
    void contatore(int valore)
    {
        db::Table t(&FDB->Database, QStringLiteral("COUNTERS"));
        t.open();
        // The table holds a single row, created the first time and overwritten afterwards.
        if (t.isEmpty())
            t.append();
        else
            t.edit();
        t["ACQUISTI"].setInteger(valore);
        t.post();
    }
    int numeroIni() const
    {
        // Reads the file anew on each call, so it sees what is on disk; -1 tells a missing entry
        // from a real number.
        return plat::IniFile(dir.file(QStringLiteral("Dati.ini")))
            .readInteger(QStringLiteral("ACQUISTI"), QStringLiteral("NUMERO"), -1);
    }
    QByteArray ini() const { return readAll(dir.file(QStringLiteral("Dati.ini"))); }
    bool pagato(int numReg)
    {
        // Reads the table back through leggi, not through the archive's table, so it shows what
        // was really stored.
        return riga(leggi(QStringLiteral("ORDINI")), numReg)[QStringLiteral("PAGATO")].toBool();
    }
    using AcquistiFixture::riga;

    // Reads the loaded mark from the grid as the user sees it: column 2 holds the order number (5
    // for NUMREG 10, 6 for 11) and column 3 the mark. The text for a missing row keeps an unlisted
    // order apart from an unmarked one, which gives an empty string.
    QString evaso(int numReg)
    {
        for (int i = 0; i < archivio->g1->cursorModel()->rowCount(); ++i) {
            if (archivio->g1->cellText(i, 2) == QString::number(numReg == 10 ? 5 : 6))
                return archivio->g1->cellText(i, 3);
        }
        return QStringLiteral("<assente>");
    }
    // The journal exists only while a save is under way; one still there after a refused or failed
    // load means that the save was not wound up.
    bool giornaleRimasto() const
    {
        return QFile::exists(dir.dati() + QLatin1Char('/') + db::Journal::fileName());
    }
};

// Loads order 5 through the archive's button, compares the new header and lines field by field
// with the order, then loads it a second time.
TEST_F(Carico, AnOrderLoadedAsADeliveryNoteAsksTheNumberAndKeepsTheLoadNumberKey)
{
    archivio->cnp->setChecked(true); // "Solo non evasi"
    EXPECT_EQ(archivio->TTable.recordCount(), 2);
    scegli(10);
    EXPECT_EQ(evaso(10), QString());
    // Order 5 has no supplier's number, so the confirmation is followed by a request for one.
    dialogs.expectConfirm(QStringLiteral("Caricare l'Ordine in magazzino?"), true)
        .expectInput(QStringLiteral("Numero del DDT"), QStringLiteral("DDT-7"));
    archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton1"))->click();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Nuovo Carico"));

    const QJsonArray bolle = leggi(QStringLiteral("BOLLEACQ"));
    ASSERT_EQ(bolle.size(), 1);
    const QJsonObject b = bolle[0].toObject();
    // The counter stood at 100; the new document takes the next value, and the counter is checked
    // further down to have moved to it.
    EXPECT_EQ(b[QStringLiteral("NUMREG")].toInt(), 101);
    EXPECT_EQ(b[QStringLiteral("TIPO")].toString(), QStringLiteral("B"));
    EXPECT_EQ(b[QStringLiteral("NUMERO")].toString(), QStringLiteral("DDT-7"));
    // One more than the 41 in the ini file, which a delivery note reads without writing it back.
    EXPECT_EQ(b[QStringLiteral("NUMFAT")].toInt(), 42);
    // The day of the load, not the order's date of 02/02/2026.
    EXPECT_EQ(b[QStringLiteral("DATAFAT")].toString(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(b[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
    // Refers to the order by its own number, 5, not by its NUMREG, 10.
    EXPECT_EQ(b[QStringLiteral("TIPODOC")].toString(), QStringLiteral("Rif. Ordine N° 5"));
    EXPECT_EQ(b[QStringLiteral("NUMFOR")].toString(), QStringLiteral("1"));
    EXPECT_EQ(b[QStringLiteral("FORNITORE")].toString(), QStringLiteral("ACME SRL"));
    EXPECT_EQ(b[QStringLiteral("INDIRIZZO")].toString(), QStringLiteral("VIA ROMA 1"));
    EXPECT_EQ(b[QStringLiteral("CAP")].toInt(), 40101);
    EXPECT_EQ(b[QStringLiteral("PROV")].toString(), QStringLiteral("BO"));
    EXPECT_DOUBLE_EQ(b[QStringLiteral("TOTALE")].toDouble(), 122);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("IMPOSTA")].toDouble(), 22);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("IMPONIBILE")].toDouble(), 100);
    EXPECT_DOUBLE_EQ(b[QStringLiteral("SCONTO")].toDouble(), 5);
    EXPECT_EQ(b[QStringLiteral("PAGAMENTO")].toString(), QStringLiteral("RIMESSA DIRETTA"));
    EXPECT_TRUE(b[QStringLiteral("AUTOMATICO")].toBool());
    EXPECT_TRUE(b[QStringLiteral("ISCONTAB")].toBool());
    EXPECT_FALSE(b[QStringLiteral("ISBANCA")].toBool());
    EXPECT_EQ(b[QStringLiteral("NRIFPERBOL")].toInt(), 0);
    EXPECT_FALSE(b[QStringLiteral("LRATA1")].toBool()); // a delivery note has no instalments
    EXPECT_EQ(b[QStringLiteral("TP")].toString(), QString());

    const QJsonArray righe = leggi(QStringLiteral("ARCART_C"));
    ASSERT_EQ(righe.size(), 3); // the blank grid row is not copied
    const QJsonObject viti = righe[0].toObject();
    EXPECT_EQ(viti[QStringLiteral("NUMREG")].toInt(), 101);
    EXPECT_EQ(viti[QStringLiteral("CODICE")].toInt(), 1);
    EXPECT_EQ(viti[QStringLiteral("BARCODE")].toString(), QStringLiteral("8001"));
    EXPECT_DOUBLE_EQ(viti[QStringLiteral("QUANTITA")].toDouble(), 5);
    EXPECT_DOUBLE_EQ(viti[QStringLiteral("PREZZO")].toDouble(), 10);
    EXPECT_DOUBLE_EQ(viti[QStringLiteral("SCONTO")].toDouble(), 10);
    // Copied as the order holds it, without applying the line's 10 % discount.
    EXPECT_DOUBLE_EQ(viti[QStringLiteral("IMPORTO")].toDouble(), 50);
    EXPECT_EQ(viti[QStringLiteral("MISURA")].toString(), QStringLiteral("PZ"));
    EXPECT_DOUBLE_EQ(viti[QStringLiteral("PESO")].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(viti[QStringLiteral("PROVVIGIO")].toDouble(), 1);
    // The lines get the date of the load, like the header.
    EXPECT_EQ(viti[QStringLiteral("DATAREG")].toString(), QStringLiteral("10/03/2026"));
    // The order line had "L" here and "9" in NUMCLI; neither belongs to a purchase document, so
    // both stay empty.
    EXPECT_EQ(viti[QStringLiteral("TIPO")].toString(), QString());
    EXPECT_EQ(viti[QStringLiteral("NUMCLI")].toString(), QString());
    // The third line copied was the fourth of the order: the blank one leaves no gap.
    EXPECT_EQ(righe[2].toObject()[QStringLiteral("CODICE")].toInt(), 30000);
    EXPECT_EQ(righe[2].toObject()[QStringLiteral("DESCRIZION")].toString(), QStringLiteral("TRASPORTO"));

    EXPECT_TRUE(pagato(10));
    EXPECT_FALSE(pagato(11));
    EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("ACQUISTI")].toInt(), 101);
    EXPECT_EQ(numeroIni(), 41); // a delivery note never advances the load number
    // "Solo non evasi" no longer lists it; without the check box it shows "Si".
    EXPECT_EQ(archivio->TTable.recordCount(), 1);
    archivio->cnp->setChecked(false);
    EXPECT_EQ(evaso(10), QStringLiteral("Si"));

    // The stock the load brought in.
    CalcolaGiacenze(FDB->Database, false, false, 2026);
    EXPECT_DOUBLE_EQ(Accum1[1], 5);
    EXPECT_DOUBLE_EQ(Accum1[2], 3);

    // A second delivery note of the same order: asked again, same load number.
    scegli(10);
    // A marked order brings a second question before the number is asked; the chained answers are
    // in that order.
    dialogs.expectConfirm(QStringLiteral("Caricare"), true)
        .expectConfirm(QStringLiteral("ATTENZIONE!\rl'ordine è gia stato caricato\rContinuare?"), true)
        .expectInput(QStringLiteral("Numero del DDT"), QStringLiteral("DDT-8"));
    CaricaOrdineSelezionato(*archivio, TipoCarico::Ddt);
    EXPECT_EQ(dialogs.pending(), 0);
    const QJsonArray due = leggi(QStringLiteral("BOLLEACQ"));
    ASSERT_EQ(due.size(), 2);
    // Still 42, because the first delivery note did not advance the ini file, while NUMREG has
    // moved on to 102.
    EXPECT_EQ(due[1].toObject()[QStringLiteral("NUMFAT")].toInt(), 42);
    EXPECT_EQ(due[1].toObject()[QStringLiteral("NUMREG")].toInt(), 102);
    // Three lines for each of the two notes.
    EXPECT_EQ(leggi(QStringLiteral("ARCART_C")).size(), 6);
}

// The invoice path from end to end: number taken from the order, instalments worked out from the
// payment term, load number moved on.
TEST_F(Carico, AnOrderWithTheSuppliersNumberLoadsAsAnInvoiceWithItsInstalments)
{
    scegli(11);
    // No request for a number is scripted, because the order brings F-99 with it.
    dialogs.expectConfirm(QStringLiteral("Caricare l'Ordine in magazzino?"), true);
    archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton11"))->click();
    EXPECT_EQ(dialogs.pending(), 0);
    const QJsonArray fatture = leggi(QStringLiteral("ACQUISTI"));
    ASSERT_EQ(fatture.size(), 1);
    const QJsonObject f = fatture[0].toObject();
    EXPECT_EQ(f[QStringLiteral("TIPO")].toString(), QStringLiteral("F"));
    EXPECT_EQ(f[QStringLiteral("NUMERO")].toString(), QStringLiteral("F-99"));
    EXPECT_EQ(f[QStringLiteral("NUMFAT")].toInt(), 42);
    EXPECT_EQ(f[QStringLiteral("TIPODOC")].toString(), QStringLiteral("Rif. Ordine N° 6"));
    // Derived from the payment text: a term starting with RI.BA. gives RB, while the direct
    // payment of order 5 leaves the field empty.
    EXPECT_EQ(f[QStringLiteral("TP")].toString(), QStringLiteral("RB"));
    EXPECT_TRUE(f[QStringLiteral("LRATA1")].toBool());
    EXPECT_TRUE(f[QStringLiteral("LRATA2")].toBool());
    EXPECT_FALSE(f[QStringLiteral("LRATA3")].toBool());
    // Only the sum is fixed, so the split of a total between instalments may round as it likes but
    // must not lose a cent.
    EXPECT_DOUBLE_EQ(f[QStringLiteral("PRATA1")].toDouble() + f[QStringLiteral("PRATA2")].toDouble(), 244);
    // Counted in days from the load on 10/03/2026: 30 days end on 9 April and 60 on 9 May. Whole
    // months would give the 10th.
    EXPECT_EQ(f[QStringLiteral("DRATA1")].toString(), QStringLiteral("2026-04-09"));
    EXPECT_EQ(f[QStringLiteral("DRATA2")].toString(), QStringLiteral("2026-05-09"));
    // The instalments start out unsettled.
    EXPECT_FALSE(f[QStringLiteral("SRATA1")].toBool());
    EXPECT_DOUBLE_EQ(f[QStringLiteral("SCONTO")].toDouble(), 5);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_A")).size(), 1);
    EXPECT_TRUE(pagato(11));
    EXPECT_EQ(numeroIni(), 42); // an invoice advances the load number once stored

    // Loaded again on Yes: a second invoice with the next load number.
    scegli(11);
    dialogs.expectConfirm(QStringLiteral("Caricare"), true)
        .expectConfirm(QStringLiteral("ATTENZIONE!"), true);
    CaricaOrdineSelezionato(*archivio, TipoCarico::Fattura);
    EXPECT_EQ(dialogs.pending(), 0);
    // The first invoice stored 42 in the ini file, so this one takes 43.
    EXPECT_EQ(leggi(QStringLiteral("ACQUISTI"))[1].toObject()[QStringLiteral("NUMFAT")].toInt(), 43);
    EXPECT_EQ(numeroIni(), 43);
}

TEST_F(Carico, AnInvoiceWithATermWithoutDaysHasOneInstalmentOfTheWholeTotal)
{
    scegli(10);
    // Order 5 has no number of its own, and the question now names an invoice instead of a
    // delivery note.
    dialogs.expectConfirm(QStringLiteral("Caricare"), true)
        .expectInput(QStringLiteral("Numero della Fattura"), "77");
    CaricaOrdineSelezionato(*archivio, TipoCarico::Fattura);
    const QJsonObject f = leggi(QStringLiteral("ACQUISTI"))[0].toObject();
    EXPECT_TRUE(f[QStringLiteral("LRATA1")].toBool());
    EXPECT_FALSE(f[QStringLiteral("LRATA2")].toBool());
    EXPECT_DOUBLE_EQ(f[QStringLiteral("PRATA1")].toDouble(), 122);
    // Without a number of days the single instalment falls due on the day of the load.
    EXPECT_EQ(f[QStringLiteral("DRATA1")].toString(), QStringLiteral("2026-03-10"));
    EXPECT_EQ(f[QStringLiteral("TP")].toString(), QString());
}

// Every answer that ends the load leaves every file as it was and the order unmarked.
TEST_F(Carico, AnsweringNoOrCancellingTheNumberWritesNothing)
{
    const auto prima = fotografia();
    // The ini file is compared on its own, byte by byte, beside the snapshot of the tables.
    const QByteArray iniPrima = ini();
    scegli(10);
    dialogs.expectConfirm(QStringLiteral("Caricare"), false);
    CaricaOrdineSelezionato(*archivio, TipoCarico::Fattura);
    // Cancelling the number ends the load although the first question was answered Yes.
    dialogs.expectConfirm(QStringLiteral("Caricare"), true).expectCancel(plat::DialogKind::Input);
    CaricaOrdineSelezionato(*archivio, TipoCarico::Fattura);
    // A number made only of spaces counts as none.
    dialogs.expectConfirm(QStringLiteral("Caricare"), true)
        .expectInput(QStringLiteral("Numero"), QStringLiteral("  "));
    CaricaOrdineSelezionato(*archivio, TipoCarico::Ddt);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(fotografia() == prima);
    EXPECT_EQ(ini(), iniPrima);

    // An order already loaded, and No to loading it again.
    scegli(11);
    // A real load, needed to have a marked order; the snapshot after it is the new state that must
    // not change.
    dialogs.expectConfirm(QStringLiteral("Caricare"), true);
    CaricaOrdineSelezionato(*archivio, TipoCarico::Ddt);
    const auto dopo = fotografia();
    scegli(11);
    dialogs.expectConfirm(QStringLiteral("Caricare"), true)
        .expectConfirm(QStringLiteral("ATTENZIONE!"), false);
    CaricaOrdineSelezionato(*archivio, TipoCarico::Ddt);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(fotografia() == dopo);

    // Enter on each question, from the archive's buttons, is the way back as well.
    const auto pulsante = [this](const char *nome) {
        archivio->findChild<QToolButton *>(QLatin1String(nome))->click();
        QCoreApplication::processEvents();
    };
    scegli(10);
    // Enter takes the button that has the focus, so this checks the default answer and not only
    // what No does.
    dialogs.expectEnter(plat::DialogKind::Confirm, QStringLiteral("Caricare l'Ordine in magazzino?"));
    pulsante("RxSpeedButton11");
    scegli(11);
    dialogs.expectConfirm(QStringLiteral("Caricare"), true)
        .expectEnter(plat::DialogKind::Confirm, QStringLiteral("ATTENZIONE!"));
    pulsante("RxSpeedButton1");
    scegli(10);
    dialogs.expectEnter(plat::DialogKind::Confirm, QStringLiteral("Eseguire l'inventario?"));
    pulsante("binventario");
    EXPECT_EQ(dialogs.pending(), 0);
    // Looks at every confirmation shown so far, those answered Yes included: each must have No as
    // its default.
    for (const plat::ScriptedDialogs::Shown &d : dialogs.shown())
        if (d.kind == plat::DialogKind::Confirm) {
            EXPECT_EQ(d.predefinita, plat::Answer::No) << d.text.toStdString();
        }
    EXPECT_TRUE(fotografia() == dopo);
}

// An order whose load the purchase editors would refuse at "Salva", loaded from the archive's
// buttons: refused with the editor's words, nothing written, the order unmarked, the load number
// in "Dati.ini" unchanged. Lines are numbered as the new document holds them (the blank grid row
// is not copied).
TEST_F(Carico, AnOrderThePurchaseEditorsWouldRefuseIsNotLoaded)
{
    const auto poni = [](const char *tabella, int numReg, int riga, const char *colonna, const QVariant &v) {
        poniValore(FDB->Database, tabella, numReg, riga, colonna, v);
    };
    const QString fuori = QStringLiteral(", ma uno sconto deve essere compreso tra 0 e 100 %.");
    struct Caso {
        const char *come;
        TipoCarico tipo;
        int numReg; // 10 asks the supplier's number, 11 carries it
        // Called with true to put the bad value in and with false to put back the one SetUp
        // stored.
        std::function<void(bool guasto)> ordine;
        QString motivo;
    };
    const Caso casi[] = {
        {"header discount", TipoCarico::Ddt, 11,
         [&](bool g) { poni("ORDINI", 11, 0, "SCONTO", g ? 150.0 : 5.0); },
         QStringLiteral("Il documento non è stato salvato: lo \"Sconto %\" del documento è 150 %") + fuori},
        {"line discount after the blank row", TipoCarico::Fattura, 10,
         [&](bool g) { poni("ARCART_O", 10, 4, "SCONTO", g ? -10.0 : 0.0); },
         QStringLiteral("Il documento non è stato salvato: lo sconto della riga 3 (TRASPORTO) è -10 %") +
             fuori},
        // As the under-stock list stored orders before: the decimals dropped to fit.
        {"total with its decimals dropped", TipoCarico::Fattura, 11,
         [&](bool g) { poni("ORDINI", 11, 0, "TOTALE", g ? 20898600000000.0 : 244.0); },
         QStringLiteral("Il documento non è stato salvato: i totali calcolati dalle righe non entrano "
                        "nell'archivio. Correggere le quantità.\rTabella ACQUISTI: il totale "
                        "20.898.600.000.000,00 non entra nella colonna TOTALE (15,5) con 2 decimali")},
        // A line's amount and price kept the same way, the header's totals within their columns.
        {"line amount with its decimals dropped", TipoCarico::Ddt, 10,
         [&](bool g) { poni("ARCART_O", 10, 4, "IMPORTO", g ? 20898600000000.0 : 2.0); },
         QStringLiteral("Il documento non è stato salvato: L'importo della riga 3 (TRASPORTO) è "
                        "20.898.600.000.000,00, ma l'archivio tiene cifre fino a 999.999.999.999,99.")},
        {"line price with its decimals dropped", TipoCarico::Fattura, 10,
         [&](bool g) { poni("ARCART_O", 10, 1, "PREZZO", g ? 1000000000000.0 : 10.0); },
         QStringLiteral("Il documento non è stato salvato: il prezzo della riga 1 (VITI) è "
                        "1.000.000.000.000,00, ma l'archivio tiene cifre fino a 999.999.999.999,99.")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.come);
        c.ordine(true);
        // Taken after the value has been spoiled, so the comparison shows only what the attempt to
        // load does.
        const auto prima = fotografia();
        const QByteArray iniPrima = ini();
        scegli(c.numReg);
        dialogs.expectConfirm(QStringLiteral("Caricare l'Ordine in magazzino?"), true);
        // Order 11 carries its number, so scripting an answer for it would leave a dialog pending.
        if (c.numReg == 10)
            dialogs.expectInput(QStringLiteral("Numero"), QStringLiteral("N1"));
        dialogs.expectError(QStringLiteral("Caricamento non eseguito"));
        archivio
            ->findChild<QToolButton *>(c.tipo == TipoCarico::Ddt ? QStringLiteral("RxSpeedButton1")
                                                                 : QStringLiteral("RxSpeedButton11"))
            ->click();
        EXPECT_EQ(dialogs.pending(), 0);
        // The scripted expectation above names only the opening words; here the whole text is
        // compared, reason included.
        EXPECT_EQ(dialogs.texts().last().toStdString(),
                  (QStringLiteral("Caricamento non eseguito: l'ordine è rimasto com'era.\r") + c.motivo)
                      .toStdString());
        EXPECT_TRUE(fotografia() == prima);
        EXPECT_EQ(ini(), iniPrima);
        EXPECT_FALSE(giornaleRimasto());
        EXPECT_FALSE(pagato(c.numReg));
        // Without this the next case could be refused for the previous one's value.
        c.ordine(false);
    }
    // Mended, the same order loads.
    scegli(10);
    dialogs.expectConfirm(QStringLiteral("Caricare"), true)
        .expectInput(QStringLiteral("Numero"), QStringLiteral("N1"));
    archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton11"))->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(pagato(10));
    // Three lines, from the one load that went through; the refused ones left none behind.
    EXPECT_EQ(leggi(QStringLiteral("ARCART_A")).size(), 3);
}

TEST_F(Carico, AFailureAtEveryStepOfTheLoadLeavesTheFilesAndTheOrderAsTheyWere)
{
    // Loaded first as an invoice (the order unmarked), then again as a delivery note.
    for (const TipoCarico tipo : {TipoCarico::Fattura, TipoCarico::Ddt}) {
        // False in the first round and true in the second, where the order has already been loaded
        // once and the extra question is asked.
        const bool caricato = pagato(10);
        const QString evasoPrima = evaso(10);
        const auto prima = fotografia();
        const QByteArray iniPrima = ini();
        long falliti = 0;
        // Makes the first step of the save fail, then the second, and so on until a try has fewer
        // steps than k. New steps added to the save are thus covered without changing the test.
        for (long k = 1;; ++k) {
            SCOPED_TRACE(k);
            scegli(10);
            dialogs.expectConfirm(QStringLiteral("Caricare"), true);
            if (caricato)
                dialogs.expectConfirm(QStringLiteral("ATTENZIONE!"), true);
            dialogs.expectInput(QStringLiteral("Numero"), QStringLiteral("N1"));
            // Armed only after the order has been chosen, so the steps counted are those of the
            // load.
            db::faults::arm(k, db::faults::Mode::Throw);
            // Expected on every try, though the last one succeeds and never shows it; that is why
            // the script is cleared before leaving the loop.
            dialogs.expectError(QStringLiteral("Caricamento non eseguito: l'ordine è rimasto com'era."));
            CaricaOrdineSelezionato(*archivio, tipo);
            // Read before disarming, while the count still belongs to this try.
            const long passi = db::faults::passed();
            db::faults::disarm();
            if (passi < k) { // no step left to fail: this load went through
                dialogs.clear();
                break;
            }
            ++falliti;
            EXPECT_EQ(dialogs.pending(), 0);
            // Compared after each failure, so the next try starts from the same state as the
            // first.
            EXPECT_TRUE(fotografia() == prima);
            EXPECT_EQ(ini(), iniPrima);
            EXPECT_FALSE(giornaleRimasto());
            // The grid must show the old mark too, not only the file.
            EXPECT_EQ(evaso(10), evasoPrima);
            // Stops a save whose failures never run out from looping for ever.
            ASSERT_LT(k, 1000);
        }
        EXPECT_GE(falliti, 6); // counter, header, lines and mark, each table and its flush
        // The last try did write, which shows that the equal snapshots above were not due to a
        // load that does nothing.
        EXPECT_FALSE(fotografia() == prima);
        EXPECT_TRUE(pagato(10));
        EXPECT_EQ(evaso(10), QStringLiteral("Si"));
        EXPECT_EQ(numeroIni(), 42); // advanced by the invoice, left alone by the delivery note
    }
    // One document of each kind despite all the failed tries, with three lines each.
    EXPECT_EQ(leggi(QStringLiteral("ACQUISTI")).size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("BOLLEACQ")).size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_A")).size(), 3);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_C")).size(), 3);
}

// The order: 5 of article 1 (opening 0, loaded 2 by an invoice), 3 of article 2 (opening 10,
// 4 sold), and an article no longer in the archive.
TEST_F(Carico, InventarioMakesTheStockEqualTheQuantitiesOrdered)
{
    {
        // Written straight into the line tables: 2 of article 1 bought and 4 of article 2 sold.
        db::Table t(&FDB->Database, QStringLiteral("ARCART_A"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(500);
        t["CODICE"].setInteger(1);
        t["QUANTITA"].setFloat(2);
        t.post();
        db::Table v(&FDB->Database, QStringLiteral("ARCART_V"));
        v.open();
        v.append();
        v["NUMREG"].setInteger(501);
        v["CODICE"].setInteger(2);
        v["QUANTITA"].setFloat(4);
        v.post();
    }
    // No article has code 99, so this line has nothing to adjust and must not create one.
    riga(10, 99, QStringLiteral("SCONOSCIUTO"), 8, 1);
    ASSERT_NE(archivio->findChild<QToolButton *>(QStringLiteral("binventario")), nullptr);
    scegli(10);
    // Answering No ends it, and the snapshot is taken after that.
    dialogs.expectConfirm(QStringLiteral("Eseguire l'inventario?"), false);
    InventarioOrdineSelezionato(*archivio);
    const auto prima = fotografia();
    // A failure at every step leaves the articles as they were.
    for (long k = 1;; ++k) {
        SCOPED_TRACE(k);
        dialogs.expectConfirm(QStringLiteral("Eseguire l'inventario?"), true);
        db::faults::arm(k, db::faults::Mode::Throw);
        dialogs.expectError(QStringLiteral("Inventario non eseguito"));
        InventarioOrdineSelezionato(*archivio);
        const long passi = db::faults::passed();
        db::faults::disarm();
        if (passi < k) {
            dialogs.clear();
            break;
        }
        EXPECT_TRUE(fotografia() == prima);
        ASSERT_LT(k, 500);
    }
    const QJsonArray articoli = leggi(QStringLiteral("ARTICOLI"));
    // The opening stock is rewritten so that opening plus loaded minus sold gives the quantity
    // ordered: 5 - 2 + 0 = 3.
    EXPECT_DOUBLE_EQ(articoli[0].toObject()[QStringLiteral("CARICO")].toDouble(), 3);
    // 3 - 0 + 4 = 7; the former opening stock of 10 is replaced, not added to.
    EXPECT_DOUBLE_EQ(articoli[1].toObject()[QStringLiteral("CARICO")].toDouble(), 7);
    // Article 3 is not in the order and keeps its opening stock.
    EXPECT_DOUBLE_EQ(articoli[2].toObject()[QStringLiteral("CARICO")].toDouble(), 0);
    EXPECT_EQ(articoli.size(), 3);
    CalcolaGiacenze(FDB->Database, false, false, 2026);
    // The same sum the other way round, with the quantities the program itself totals: 3 + 2 - 0 =
    // 5, then 7 + 0 - 4 = 3.
    EXPECT_DOUBLE_EQ(3 + Accum1[1] - Accum2[1], 5);
    EXPECT_DOUBLE_EQ(7 + Accum1[2] - Accum2[2], 3);
    EXPECT_FALSE(pagato(10)); // the order is not marked
}

TEST_F(Carico, InventarioIsOfferedOnlyWithTheHandheldExchange)
{
    // The flag passed here decides whether the inventory button exists; the two load buttons do
    // not depend on it.
    apri(MembroOrdiniFornitore(false));
    EXPECT_EQ(archivio->findChild<QToolButton *>(QStringLiteral("binventario")), nullptr);
    EXPECT_NE(archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton1")), nullptr);
}

// The load as an invoice, ended at every step of its save by the end of the program: the next
// start finds the invoice, its lines, the counter, the order's mark and the load number of
// "Dati.ini" all as before or all as loaded, never an invoice whose load number the next
// purchase takes again.
TEST_F(Carico, AnInvoiceLoadEndedAtAnyStepTakesItsLoadNumberWithIt)
{
    // Closed while the child processes work on this data, and opened again once they are done.
    FDB->Database.close();
    const std::vector<FiglioFinito> figli = eseguiAdOgniPasso(dir.path(), QStringLiteral("CaricoChild.*"));
    ASSERT_GE(figli.size(), 6u);
    // The first child is the one that ran to the end. If its ini file did not hold 42, the
    // comparison of the others with the loaded state would prove nothing.
    ASSERT_TRUE(snapshotProgramma(figli[0].path()).at(QStringLiteral("Dati.ini")).contains("NUMERO=42"));
    // Each child's folder must match either the state before the load or the state after it, with
    // no mixture of the two.
    ogniPassoPrimaODopo(figli);
    FDB->Database.open();
}

// A power cut keeps only what was flushed: the new "Dati.ini" is on disk, its name included,
// before the save's journal goes.
TEST_F(Carico, AnInvoiceLoadFlushesTheLoadNumberWithTheTables)
{
    FDB->Database.close();
    // Step 0 means that the child is not stopped, so the trace covers the whole save.
    const Traccia t = tracciaFiglio(QStringLiteral("CaricoChild.*"),
                                    {{QStringLiteral("ZEST_FIGLIO_CARTELLA"), dir.path()},
                                     {QStringLiteral("ZEST_FIGLIO_PASSO"), QStringLiteral("0")}});
    // Judged from the traced operations: the ini file has to be safely on disk before the journal
    // is removed, since without the journal nothing could complete or undo the save.
    EXPECT_TRUE(sopravviveAlloSpegnimento(t, dir.file(QStringLiteral("Dati.ini")),
                                          dir.dati() + QLatin1Char('/') + db::Journal::fileName()));
    // The child worked in this test's own folder, so its result can be read here.
    EXPECT_EQ(numeroIni(), 42);
    FDB->Database.open();
}

// The child of the two tests above: order 11 loaded as an invoice in its folder.
class CaricoChild : public Carico {
  protected:
    // Does not call the parent's SetUp: the folder it is given already holds the orders, and
    // inserting them again would double them. Only the clock, the configuration and the open
    // archive are set up again.
    void SetUp() override
    {
        // An ordinary run of the whole program finds this test as well; without a parent that
        // started it, it is skipped.
        if (!avviaSeFiglio())
            GTEST_SKIP() << "runs only as the child of the test that ends it";
        // Fixed to the day the parent tests expect, so that the child stores the same dates.
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        makeConfig();
        pannello.resize(1000, 640);
        apri(MembroOrdiniFornitore(true));
        archivio->cdata->setCurrentIndex(0);
    }
};

TEST_F(CaricoChild, Run)
{
    scegli(11);
    dialogs.expectConfirm(QStringLiteral("Caricare l'Ordine in magazzino?"), true);
    // Only the load is inside the lambda; choosing the order and scripting the answer stay outside
    // the part whose steps are counted.
    eseguiComeFiglio([&] { CaricaOrdineSelezionato(*archivio, TipoCarico::Fattura); });
}

} // namespace
