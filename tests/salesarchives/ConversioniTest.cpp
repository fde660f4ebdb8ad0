// Quotes and order confirmations turned into other documents: what each new document holds read
// back by python3-dbfread, a failure at any step leaving every file as it was, and an editor left
// without saving taking the conversion back.
#include "salesarchives/conversioni/Conversioni.h"
#include "ArchiviFixture.h"
#include "FileBytes.h"
#include "db/Journal.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/RecordingCanvas.h"
#include "purchases/ordini/AcqPage.h"
#include "sales/editor/Vendpage.h"
#include "sales/receipt/Ricepage.h"
#include "sales/till/Banco.h"
#include "Children.h"
#include "app/Program.h"
#include "foundation/startup/EditorRegistry.h"
#include "salesarchives/conversioni/ConversioneAperta.h"
#include "salesarchives/conversioni/ConversioniSospese.h"
#include "salesarchives/ordini/ElenchiOrdini.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class Conversioni : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        // Order 15/A of customer 2, delivery next month; a line with decimals and accents, a
        // free-text line, a line of an article.
        testata(QStringLiteral("ORDINICL"), 40, 15, QStringLiteral("/A"), QStringLiteral("L"));
        riga(QStringLiteral("ARCART_L"), 40, 7, QStringLiteral("CAFFÈ ESPRESSO € 1kg"), 2.5, 100, 10, 22, 60);
        riga(QStringLiteral("ARCART_L"), 40, 30000, QStringLiteral("Nota: consegna al mattino"), 0, 0, 0, 0,
             0);
        riga(QStringLiteral("ARCART_L"), 40, 9, QStringLiteral("ZUCCHERO"), 3, 1.25, 0, 10, 0.8);
        // Quote 4 of customer 2, lines of its own.
        testata(QStringLiteral("PREVENTI"), 30, 4, QString(), QStringLiteral("P"));
        riga(QStringLiteral("ARCART_P"), 30, 7, QStringLiteral("CAFFÈ ESPRESSO € 1kg"), 1.5, 99.99, 0, 22,
             60);
        riga(QStringLiteral("ARCART_P"), 30, 9, QStringLiteral("ZUCCHERO"), 12, 1.25, 5, 10, 0.8);
        // The highest invoice key is last year's with another suffix: the number goes on from it.
        documento(QStringLiteral("VENDITE"),
                  {50, 41, QStringLiteral("/B"), "F", 1, "ALFA SRL", "20/12/2025", 10, 1, 0});
        {
            db::Table b(&FDB->Database, QStringLiteral("BANCO"));
            b.open();
            b.append();
            b["NUMREG"].setInteger(52);
            b["NUMERO"].setInteger(7);
            b["NUMANNO"].setFloat(2026100007);
            b.post();
        }
        {
            db::Table k(&FDB->Database, QStringLiteral("COUNTERS"));
            k.open();
            k.first();
            if (k.eof())
                k.append();
            else
                k.edit();
            k["VENDITE"].setInteger(60);
            k.post();
        }
        DecDet = 2;
        DecTot = 2;
        ConversioniSospese::prepara(FDB->Database); // as the start leaves the folder
    }
    void TearDown() override
    {
        delete FVendPage;
        FVendPage = nullptr;
        delete FBanco;
        FBanco = nullptr;
        delete FRicepage;
        FRicepage = nullptr;
        delete FAcqPage;
        FAcqPage = nullptr;
        ConversioneAperta::risolvi(); // a conversion whose editor went without a save
        ArchiviFixture::TearDown();
    }

    void testata(const QString &tabella, int numReg, int numFat, const QString &suffisso, const QString &tipo)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMFAT"].setInteger(numFat);
        t["SUFFISSO"].setString(suffisso);
        t["TIPO"].setString(tipo);
        t["NUMCLI"].setString(QStringLiteral("2"));
        t["CLIENTE"].setString(QStringLiteral("BETA SNC"));
        t["CLIENT1"].setString(QStringLiteral("di Bianchi & C."));
        t["ADDRESS"].setString(QStringLiteral("Via dell'Olmo 3"));
        t["CAP"].setString(QStringLiteral("40100"));
        t["CITTA"].setString(QStringLiteral("BOLOGNA"));
        t["PROV"].setString(QStringLiteral("BO"));
        t["PIVACF"].setString(QStringLiteral("01234567890"));
        t["DATAFAT"].setString(QStringLiteral("01/03/2026"));
        t["DATAT"].setString(QStringLiteral("15/04/2026"));
        t["MYDATA"].setString(QStringLiteral("20260415"));
        t["NUMANNO"].setFloat(QString(QStringLiteral("2026") + QString::number(100000 + numFat)).toDouble());
        t["SCONTO"].setFloat(5);
        t["PAGAMENTO"].setString(QStringLiteral("Rimessa Diretta"));
        t["LRATA1"].setBoolean(true);
        t["PRATA1"].setFloat(123.45);
        t["DRATA1"].setDate(QDate(2026, 4, 30));
        t["TOTALE"].setFloat(123.45);
        t["IMPOSTA"].setFloat(22.26);
        t["IMPONIBILE"].setFloat(101.19);
        t["PAGATO"].setBoolean(false);
        t.post();
    }
    void riga(const QString &tabella, int numReg, int codice, const QString &descr, double q, double prezzo,
              double sconto, double iva, double acq)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["CODICE"].setInteger(codice);
        t["BARCODE"].setString(QStringLiteral("80%1").arg(codice));
        t["CODEDUE"].setString(QStringLiteral("C%1").arg(codice));
        t["DESCRIZION"].setString(descr);
        t["MISURA"].setString(QStringLiteral("PZ"));
        t["QUANTITA"].setFloat(q);
        t["PREZZO"].setFloat(prezzo);
        t["SCONTO"].setFloat(sconto);
        t["IVA"].setFloat(iva);
        t["IMPORTO"].setFloat(q * prezzo * (1 - sconto / 100));
        t["PREZZOACQ"].setFloat(acq);
        t["PESO"].setFloat(0.25);
        t["PROVVIGIO"].setFloat(3);
        t["TIPO"].setString(QStringLiteral("X"));
        t["DATAREG"].setString(QStringLiteral("01/03/2026"));
        t["NUMCLI"].setString(QStringLiteral("2"));
        t.post();
    }

    static QJsonArray dove(const QJsonArray &righe, const char *colonna, int valore)
    {
        QJsonArray out;
        for (const auto &r : righe) {
            if (r.toObject()[QLatin1String(colonna)].toDouble() == valore)
                out.append(r);
        }
        return out;
    }

    bool giornaleRimasto() const
    {
        return QFile::exists(dir.dati() + QLatin1Char('/') + db::Journal::fileName());
    }

    // Several tables of `dati` read by python3-dbfread in one run, by name.
    std::map<QString, QJsonArray> leggiTutte(const QStringList &tabelle, const QString &dati)
    {
        QStringList args{dati};
        args << tabelle;
        const auto r = peers::python("import sys,json\n"
                                     "from dbfread import DBF\n"
                                     "print(json.dumps({n:[dict(r) for r in DBF(sys.argv[1]+'/'+n+'.DBF',"
                                     "encoding='cp1252',char_decode_errors='strict')] for n in sys.argv[2:]},"
                                     "default=str))\n",
                                     args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        std::map<QString, QJsonArray> out;
        for (const QString &t : tabelle)
            out[t] = o[t].toArray();
        return out;
    }

    // The unloads of an article as the stock recomputation gives them.
    static double scaricato(int codice)
    {
        CalcolaGiacenze(FDB->Database, false, false, 2026);
        return Accum2[codice];
    }
};

// The lines copied column for column; only the keys are the new document's.
TEST_F(Conversioni, InvoiceDeliveryNoteOrderAndQuoteCopyHaveTheSourceLinesAndTheirOwnKeys)
{
    const struct {
        Destinazione d;
        int origine;
        const char *testata, *righe, *righeOrigine, *tipo;
        int numero;
        const char *suffisso;
        bool pagato;         // the new header's PAGATO
        bool origineMarcata; // the source's PAGATO after
    } casi[] = {
        {Destinazione::Fattura, 40, "VENDITE", "ARCART_V", "ARCART_L", "F", 42, "/A", true, true},
        {Destinazione::Ddt, 40, "BOLLE", "ARCART_B", "ARCART_L", "B", 1, "/A", true, true},
        {Destinazione::ConfermaOrdine, 30, "ORDINICL", "ARCART_L", "ARCART_P", "L", 16, "", false, true},
        // The quote keeps the mark its confirmation gave it; the copy starts unmarked.
        {Destinazione::CopiaPreventivo, 30, "PREVENTI", "ARCART_P", "ARCART_P", "P", 5, "", false, true},
    };
    int numReg = 60;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testata);
        const QJsonArray righePrima = dove(leggi(QLatin1String(c.righeOrigine)), "NUMREG", c.origine);
        const Conversione conv = Converti(FDB->Database, c.origine, c.d);
        EXPECT_EQ(conv.numReg, ++numReg);
        EXPECT_EQ(conv.numero, c.numero);

        const QJsonArray testate = dove(leggi(QLatin1String(c.testata)), "NUMREG", conv.numReg);
        ASSERT_EQ(testate.size(), 1);
        const QJsonObject t = testate[0].toObject();
        EXPECT_EQ(t[QStringLiteral("NUMFAT")].toDouble(), c.numero);
        EXPECT_EQ(t[QStringLiteral("TIPO")].toString(), QLatin1String(c.tipo));
        EXPECT_EQ(t[QStringLiteral("SUFFISSO")].toString(), QLatin1String(c.suffisso));
        EXPECT_EQ(t[QStringLiteral("DATAFAT")].toString(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(t[QStringLiteral("DATAT")].toString(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(t[QStringLiteral("ORATR")].toString(), QStringLiteral("09:30"));
        EXPECT_EQ(t[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
        EXPECT_EQ(t[QStringLiteral("NUMANNO")].toDouble(), 2026100000.0 + c.numero);
        EXPECT_EQ(t[QStringLiteral("PAGATO")].toBool(), c.pagato);
        // The rest of the header is the source's, typed values intact.
        EXPECT_EQ(t[QStringLiteral("CLIENTE")].toString(), QStringLiteral("BETA SNC"));
        EXPECT_EQ(t[QStringLiteral("ADDRESS")].toString(), QStringLiteral("Via dell'Olmo 3"));
        EXPECT_EQ(t[QStringLiteral("NUMCLI")].toString(), QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(t[QStringLiteral("SCONTO")].toDouble(), 5);
        EXPECT_DOUBLE_EQ(t[QStringLiteral("PRATA1")].toDouble(), 123.45);
        EXPECT_EQ(t[QStringLiteral("DRATA1")].toString(), QStringLiteral("2026-04-30"));
        EXPECT_TRUE(t[QStringLiteral("LRATA1")].toBool());

        const QJsonArray righe = dove(leggi(QLatin1String(c.righe)), "NUMREG", conv.numReg);
        ASSERT_EQ(righe.size(), righePrima.size());
        for (int i = 0; i < righe.size(); ++i) {
            QJsonObject attesa = righePrima[i].toObject();
            attesa[QStringLiteral("NUMREG")] = conv.numReg;
            attesa[QStringLiteral("DATAREG")] = QStringLiteral("10/03/2026");
            attesa[QStringLiteral("TIPO")] = QLatin1String(c.tipo);
            EXPECT_EQ(righe[i].toObject(), attesa) << i;
        }
        const QJsonArray origine =
            dove(leggi(QLatin1String(TestataDestinazione(c.d) == QLatin1String("ORDINICL") ||
                                             c.d == Destinazione::CopiaPreventivo
                                         ? "PREVENTI"
                                         : "ORDINICL")),
                 "NUMREG", c.origine);
        ASSERT_EQ(origine.size(), 1);
        EXPECT_EQ(origine[0].toObject()[QStringLiteral("PAGATO")].toBool(), c.origineMarcata);
    }
    const QJsonArray contatori = leggi(QStringLiteral("COUNTERS"));
    EXPECT_EQ(contatori[0].toObject()[QStringLiteral("VENDITE")].toInt(), numReg);
}

// Both discounts folded into the price: 100 less 10 % less 5 % is 85.5, with VAT 22 % 104.31.
TEST_F(Conversioni, CounterSaleAndReceiptRecomputeTheLinesAndTotals)
{
    for (Destinazione d : {Destinazione::Banco, Destinazione::Ricevuta}) {
        const bool ricevuta = d == Destinazione::Ricevuta;
        SCOPED_TRACE(ricevuta);
        const Conversione conv = Converti(FDB->Database, 40, d);
        EXPECT_EQ(conv.numero, ricevuta ? 1 : 8);
        const QJsonArray righe = dove(leggi(conv.righe), "NUMREG", conv.numReg);
        ASSERT_EQ(righe.size(), 3);
        const QJsonObject r = righe[0].toObject();
        EXPECT_DOUBLE_EQ(r[QStringLiteral("PREZZO")].toDouble(), 85.5);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("PREZZOIVA")].toDouble(), 104.31);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("SCONTO")].toDouble(), 0);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("QUANTITA")].toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("IMPORTO")].toDouble(), 213.75);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("IMPORTIVA")].toDouble(), 260.775);
        EXPECT_EQ(r[QStringLiteral("DESCRIZION")].toString(), QStringLiteral("CAFFÈ ESPRESSO € 1kg"));
        EXPECT_EQ(r[QStringLiteral("CODEDUE")].toString(), QStringLiteral("C7"));
        EXPECT_EQ(r[QStringLiteral("MISURA")].toString(), QStringLiteral("PZ"));
        EXPECT_DOUBLE_EQ(r[QStringLiteral("PREZZOACQ")].toDouble(), 60);
        EXPECT_EQ(r[QStringLiteral("DATAREG")].toString(), QStringLiteral("10/03/2026"));

        const QJsonArray testate = dove(leggi(conv.testata), "NUMREG", conv.numReg);
        ASSERT_EQ(testate.size(), 1);
        const QJsonObject t = testate[0].toObject();
        // Net: 2.5 x 85.5 + 3 x 1.1875 = 217.3125; gross 260.775 + 3 x 1.31 = 264.705.
        EXPECT_NEAR(t[QStringLiteral("IMPONIBILE")].toDouble(), 217.3125, 1e-9);
        EXPECT_NEAR(t[QStringLiteral("TOTALE")].toDouble(), 264.705, 1e-9);
        EXPECT_NEAR(t[QStringLiteral("IMPOSTA")].toDouble(), 47.3925, 1e-9);
        EXPECT_EQ(t[QStringLiteral("PEZZI")].toInt(), 5); // 2.5 counts 2
        EXPECT_NEAR(t[QStringLiteral("UTILE")].toDouble(), 2.5 * 25.5 + 3 * 0.3875, 1e-9);
        EXPECT_EQ(t[QStringLiteral("DATA")].toString(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(t[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
        EXPECT_FALSE(t[QStringLiteral("ISBANCA")].toBool());
        EXPECT_EQ(t[QStringLiteral("NUMANNO")].toDouble(), 2026100000.0 + conv.numero);
        if (ricevuta) {
            EXPECT_EQ(t[QStringLiteral("CLIENTE")].toString(), QStringLiteral("BETA SNC"));
            EXPECT_EQ(t[QStringLiteral("CLIENT1")].toString(), QStringLiteral("di Bianchi & C."));
            EXPECT_EQ(t[QStringLiteral("INDIRIZZO")].toString(), QStringLiteral("Via dell'Olmo 3"));
            EXPECT_EQ(t[QStringLiteral("PR")].toString(), QStringLiteral("BO"));
            EXPECT_EQ(t[QStringLiteral("PIVA")].toString(), QStringLiteral("01234567890"));
            EXPECT_EQ(t[QStringLiteral("NUMCLI")].toInt(), 2);
            EXPECT_EQ(t[QStringLiteral("CAP")].toString(), QStringLiteral("40100"));
        }
    }
    EXPECT_TRUE(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                    .toObject()[QStringLiteral("PAGATO")]
                    .toBool());
}

TEST_F(Conversioni, EmptyTargetsStartFromOne)
{
    EXPECT_EQ(NumeroDopoUltimo(FDB->Database, QStringLiteral("RICEVUTE")), 1);
    EXPECT_EQ(NumeroDopoUltimo(FDB->Database, QStringLiteral("BOLLE")), 1);
    EXPECT_EQ(NumeroDopoUltimo(FDB->Database, QStringLiteral("VENDITE")), 42);
}

// Every step of each conversion made to fail in turn: each time the files stay byte for byte.
TEST_F(Conversioni, AFailureAtAnyStepLeavesEveryFileAsItWas)
{
    const std::pair<Destinazione, int> casi[] = {
        {Destinazione::Fattura, 40},        {Destinazione::Ddt, 40},
        {Destinazione::Banco, 40},          {Destinazione::Ricevuta, 40},
        {Destinazione::ConfermaOrdine, 30}, {Destinazione::CopiaPreventivo, 30},
        {Destinazione::OrdineFornitore, 40}};
    for (const auto &[d, origine] : casi) {
        SCOPED_TRACE(TestataDestinazione(d).toStdString());
        const auto prima = fotografia();
        long falliti = 0;
        for (long k = 1;; ++k) {
            SCOPED_TRACE(k);
            db::faults::arm(k, db::faults::Mode::Throw);
            bool riuscita = true;
            try {
                Converti(FDB->Database, origine, d);
            } catch (const db::DbError &) {
                riuscita = false;
            }
            const long passi = db::faults::passed();
            db::faults::disarm();
            if (riuscita) {
                EXPECT_LT(passi, k);
                break;
            }
            ++falliti;
            EXPECT_TRUE(fotografia() == prima);
            EXPECT_FALSE(giornaleRimasto());
            ASSERT_LT(k, 500);
        }
        EXPECT_GE(falliti, 4);
        EXPECT_FALSE(fotografia() == prima);
    }
}

TEST_F(Conversioni, AMissingSourceWritesNothing)
{
    const auto prima = fotografia();
    EXPECT_THROW(Converti(FDB->Database, 999, Destinazione::Fattura), db::DbError);
    EXPECT_TRUE(fotografia() == prima);
}

// From the archive: the invoice opens in its editor without its cancel button; left without a
// save, the lines go, the order loses its mark and the stock is as before.
TEST_F(Conversioni, LeavingTheEditorWithoutSavingTakesTheConversionBack)
{
    const struct {
        const char *pulsante;
        const char *domanda;
        const char *righe;
    } casi[] = {
        {"SpeedButton2", "Convertire l'Ordine Nr 15/A in Fattura?", "ARCART_V"},
        {"SpeedButton5", "Convertire l'Ordine Nr 15/A in Doc. di trasporto?", "ARCART_B"},
        {"bbanco", "Convertire l'Ordine Nr 15 in Vendita al banco?", "ARCART_D"},
        {"RxSpeedButton1", "Convertire l'Ordine Nr 15 in Ricevuta Fiscale?", "ARCART_F"},
    };
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 40));
    const double primaScarico = scaricato(7);
    for (const auto &c : casi) {
        SCOPED_TRACE(c.pulsante);
        const QJsonArray ordiniPrima = leggi(QStringLiteral("ORDINICL"));
        const QJsonArray righePrima = leggi(QLatin1String(c.righe));
        const QJsonArray contatoriPrima = leggi(QStringLiteral("COUNTERS"));
        dialogs.expectConfirm(QLatin1String(c.domanda), true);
        archivio->findChild<QToolButton *>(QLatin1String(c.pulsante))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_TRUE(ConversioneAperta::inCorso());
        // Not the owner's document yet: backup, restore and verification wait for it.
        EXPECT_TRUE(EditorRegistry::anyUnsaved());
        EXPECT_EQ(leggi(ConversioniSospese::nomeTabella()).size(), 1);
        EXPECT_TRUE(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                        .toObject()[QStringLiteral("PAGATO")]
                        .toBool());
        EXPECT_DOUBLE_EQ(scaricato(7), primaScarico + 2.5);
        EXPECT_EQ(archivio->g1->model()->index(0, 4).data().toString(), QStringLiteral("Si"));
        if (QLatin1String(c.righe) == QLatin1String("ARCART_V") ||
            QLatin1String(c.righe) == QLatin1String("ARCART_B")) {
            ASSERT_TRUE(FVendPage && FVendPage->isVisible() && FVendPage->Aperto());
            EXPECT_FALSE(FVendPage->BUscita->isEnabled());
            FVendPage->BUscitaClick(); // what leaving the editor runs
        } else {
            TFBanco *e = QLatin1String(c.righe) == QLatin1String("ARCART_D") ? FBanco : FRicepage;
            ASSERT_TRUE(e && e->isVisible() && e->Aperto());
            EXPECT_FALSE(e->bannulla->isEnabled());
            e->bannullaClick();
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(ConversioneAperta::inCorso());
        EXPECT_FALSE(EditorRegistry::anyUnsaved());
        EXPECT_TRUE(leggi(ConversioniSospese::nomeTabella()).isEmpty());
        EXPECT_EQ(leggi(QStringLiteral("ORDINICL")), ordiniPrima);
        EXPECT_EQ(leggi(QLatin1String(c.righe)), righePrima);
        EXPECT_EQ(leggi(QStringLiteral("COUNTERS")), contatoriPrima);
        EXPECT_DOUBLE_EQ(scaricato(7), primaScarico);
        EXPECT_EQ(archivio->g1->model()->index(0, 4).data().toString(), QString());
        EXPECT_FALSE(giornaleRimasto());
    }
}

// Each conversion from its archive, its editor left without a save: every table file byte for
// byte as before. Only the editors' own work table, refilled each time an editor opens, moves.
TEST_F(Conversioni, LeavingEachEditorUnsavedLeavesEveryFileAsBefore)
{
    const struct {
        bool preventivi;
        const char *pulsante;
        const char *domanda;
    } casi[] = {
        {false, "SpeedButton2", "Convertire l'Ordine Nr 15/A in Fattura?"},
        {false, "SpeedButton5", "Convertire l'Ordine Nr 15/A in Doc. di trasporto?"},
        {false, "bbanco", "Convertire l'Ordine Nr 15 in Vendita al banco?"},
        {false, "RxSpeedButton1", "Convertire l'Ordine Nr 15 in Ricevuta Fiscale?"},
        {true, "SpeedButton2", "Convertire il preventivo Nr 4 in Conferma d'Ordine?"},
        {true, "bduplica", "Duplicare il preventivo Nr 4"},
    };
    const auto tabelle = [this] {
        auto f = fotografia();
        f.erase(QStringLiteral("ELEMENTI.DBF"));
        return f;
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.domanda);
        apri(c.preventivi ? MembroPreventivi() : MembroOrdiniClienti());
        archivio->cdata->setCurrentIndex(0);
        ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), c.preventivi ? 30 : 40));
        const auto prima = tabelle();
        dialogs.expectConfirm(QLatin1String(c.domanda), true);
        archivio->findChild<QToolButton *>(QLatin1String(c.pulsante))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_TRUE(ConversioneAperta::inCorso());
        EXPECT_FALSE(tabelle() == prima);
        if (FVendPage && FVendPage->isVisible()) {
            FVendPage->BUscitaClick();
        } else {
            TFBanco *e = FBanco && FBanco->isVisible() ? FBanco : FRicepage;
            ASSERT_TRUE(e && e->isVisible() && e->Aperto());
            e->bannullaClick();
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(ConversioneAperta::inCorso());
        const auto dopo = tabelle();
        for (const auto &[nome, byte] : prima)
            EXPECT_TRUE(dopo.count(nome) && dopo.at(nome) == byte) << nome.toStdString();
        EXPECT_EQ(dopo.size(), prima.size());
        EXPECT_FALSE(giornaleRimasto());
    }
}

// A write to a table the conversion wrote, between the conversion and leaving its editor: the
// files cannot be put back as they were, so the conversion is removed row by row and the other
// write kept.
TEST_F(Conversioni, AWriteSinceTheConversionFallsBackToRemovingIt)
{
    const struct {
        const char *nome;
        std::function<void()> scrivi;
        double pagamento; // what the other write leaves in invoice 41's PRATA1
        int contatore;
    } casi[] = {
        {"another cursor edits an invoice",
         [] {
             db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
             t.open();
             ASSERT_TRUE(t.findKey(50));
             t.edit();
             t["PRATA1"].setFloat(7.5);
             t.post();
         },
         7.5, 60},
        {"another save takes a registration number",
         [] { EXPECT_EQ(NextCounter(FDB->Database, QStringLiteral("VENDITE"), 1), 62); }, 0, 62},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const auto prima = fotografia();
        const Conversione conv = Converti(FDB->Database, 40, Destinazione::Fattura);
        ASSERT_TRUE(conv.salvataggio);
        c.scrivi();
        AnnullaConversione(FDB->Database, conv);
        EXPECT_FALSE(fotografia() == prima);
        EXPECT_FALSE(giornaleRimasto());
        const QJsonArray fatture = leggi(QStringLiteral("VENDITE"));
        ASSERT_EQ(fatture.size(), 1);
        EXPECT_EQ(fatture[0].toObject()[QStringLiteral("NUMREG")].toInt(), 50);
        EXPECT_EQ(fatture[0].toObject()[QStringLiteral("PRATA1")].toDouble(), c.pagamento);
        EXPECT_TRUE(leggi(QStringLiteral("ARCART_V")).isEmpty());
        EXPECT_FALSE(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                         .toObject()[QStringLiteral("PAGATO")]
                         .toBool());
        EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("VENDITE")].toInt(),
                  c.contatore);
        // The next case starts from the tables as they are now.
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
        t.open();
        ASSERT_TRUE(t.findKey(50));
        t.edit();
        t["PRATA1"].setFloat(0);
        t.post();
        db::Table k(&FDB->Database, QStringLiteral("COUNTERS"));
        k.open();
        k.edit();
        k["VENDITE"].setInteger(60);
        k.post();
    }
}

// The take-back of each conversion ended on the spot at each of its steps, in a copy of this
// process made by fork(): the next opening leaves the conversion whole or every file as before
// it, never in between, and once taken back it stays so at every later step.
TEST_F(Conversioni, TakingBackEndedAtAnyStepLeavesTheConversionOrNothing)
{
    const std::pair<Destinazione, int> casi[] = {
        {Destinazione::Fattura, 40},        {Destinazione::Ddt, 40},
        {Destinazione::Banco, 40},          {Destinazione::Ricevuta, 40},
        {Destinazione::ConfermaOrdine, 30}, {Destinazione::CopiaPreventivo, 30}};
    const auto prima = fotografia();
    const auto ripristina = [&] {
        FDB->Database.close();
        QDir d(dir.dati());
        for (const QString &nome : d.entryList(QDir::Files))
            if (!prima.count(nome))
                QFile::remove(d.filePath(nome));
        for (const auto &[nome, byte] : prima)
            writeAll(d.filePath(nome), byte);
    };
    for (const auto &[d, origine] : casi) {
        SCOPED_TRACE(TestataDestinazione(d).toStdString());
        const QString testata = TestataDestinazione(d);
        const QString righe = RigheDestinazione(d);
        std::map<QString, QByteArray> convertita;
        bool annullata = false;
        for (long k = 1;; ++k) {
            SCOPED_TRACE(k);
            ripristina();
            const Conversione c = Converti(FDB->Database, origine, d);
            ASSERT_TRUE(c.salvataggio);
            convertita = fotografia();
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                db::faults::arm(k, db::faults::Mode::Exit);
                try {
                    AnnullaConversione(FDB->Database, c);
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            const int codice = WEXITSTATUS(status);
            ASSERT_TRUE(codice == 77 || codice == 0) << codice;
            FDB->Database.close();
            {
                db::Database db(dir.dati());
                db.open(); // rolls back what the ended take-back left
            }
            EXPECT_FALSE(giornaleRimasto());
            const auto ora = fotografia();
            if (ora == prima) {
                annullata = true;
            } else {
                EXPECT_FALSE(annullata) << "back to converted after the take-back";
                EXPECT_TRUE(ora == convertita);
            }
            if (codice == 0)
                break;
            ASSERT_LT(k, 300);
        }
        EXPECT_TRUE(annullata);
        // The two outcomes as an independent reader sees them: the conversion whole, or nothing.
        const int nuovi = int(dove(leggi(righe), "NUMREG", 61).size());
        EXPECT_EQ(dove(leggi(testata), "NUMREG", 61).size(), 0);
        EXPECT_EQ(nuovi, 0);
        const QDir dati(dir.dati());
        for (const auto &[nome, byte] : convertita)
            writeAll(dati.filePath(nome), byte);
        EXPECT_EQ(dove(leggi(testata), "NUMREG", 61).size(), 1);
        const bool preventivo = d == Destinazione::ConfermaOrdine || d == Destinazione::CopiaPreventivo;
        EXPECT_EQ(dove(leggi(righe), "NUMREG", 61).size(), preventivo ? 2 : 3);
    }
    ripristina();
}

TEST_F(Conversioni, SavingInTheEditorKeepsTheConvertedInvoice)
{
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 40));
    dialogs.expectConfirm(QStringLiteral("in Fattura?"), true);
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FVendPage && FVendPage->Aperto());
    FVendPage->BSalvaClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Convertire l'Ordine Nr 15/A in Fattura?")});
    EXPECT_FALSE(ConversioneAperta::inCorso());
    EXPECT_FALSE(EditorRegistry::anyUnsaved());
    EXPECT_TRUE(leggi(ConversioniSospese::nomeTabella()).isEmpty());
    const QJsonArray fatture = dove(leggi(QStringLiteral("VENDITE")), "NUMREG", 61);
    ASSERT_EQ(fatture.size(), 1);
    EXPECT_EQ(fatture[0].toObject()[QStringLiteral("NUMFAT")].toInt(), 42);
    EXPECT_EQ(fatture[0].toObject()[QStringLiteral("NUMANNO")].toDouble(), 2026100042.0);
    EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_V")), "NUMREG", 61).size(), 3);
    EXPECT_TRUE(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                    .toObject()[QStringLiteral("PAGATO")]
                    .toBool());
}

namespace {

// Run only as the child of the test below: on the program folder it is given, a conversion from
// its archive, the editor left open (or saved first), then the process killed on the spot.
class ConversioneUccisaChild : public Conversioni {
  protected:
    void SetUp() override
    {
        const QString cartella = QString::fromLocal8Bit(qgetenv("ZEST_CONV_FOLDER"));
        if (cartella.isEmpty())
            GTEST_SKIP() << "runs only as the child of the conversion killed with its editor open";
        PathProgramma = cartella;
        dialogs.setFailureHandler(childFailed);
        dialogs.install();
        FDB = new TFDB;
        FDB->FDBCreate();
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        makeConfig();
        pannello.resize(1000, 640);
        DecDet = 2;
        DecTot = 2;
    }
};

} // namespace

TEST_F(ConversioneUccisaChild, Run)
{
    const bool preventivi = qgetenv("ZEST_CONV_ARCHIVIO") == "preventivi";
    apri(preventivi ? MembroPreventivi() : MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    if (!archivio->TTable.locate(QStringLiteral("NUMREG"), preventivi ? 30 : 40))
        childFailed(QStringLiteral("the source is not in its archive"));
    dialogs.expectConfirm(QString::fromUtf8(qgetenv("ZEST_CONV_DOMANDA")), true);
    auto *pulsante = archivio->findChild<QToolButton *>(QString::fromLatin1(qgetenv("ZEST_CONV_PULSANTE")));
    if (!pulsante)
        childFailed(QStringLiteral("no such button"));
    pulsante->click();
    QCoreApplication::processEvents();
    QWidget *editor = nullptr;
    for (QWidget *e : std::initializer_list<QWidget *>{FVendPage, FBanco, FRicepage, FAcqPage})
        if (e && e->isVisible())
            editor = e;
    if (!editor || dialogs.pending() != 0)
        childFailed(QStringLiteral("the converted document is not open in its editor"));
    if (qgetenv("ZEST_CONV_SALVA") == "1") {
        if (editor != FVendPage)
            childFailed(QStringLiteral("only the invoice is saved here"));
        FVendPage->BSalvaClick();
        QCoreApplication::processEvents();
        if (FVendPage->isVisible())
            childFailed(QStringLiteral("the editor stayed open after saving"));
    }
    std::printf("OPEN\n");
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}

// Each conversion of an order confirmation or a quote, its program killed with the new document
// open in its editor: the next start takes the conversion back, says so, and every table an
// independent reader sees is as before it (no document, no lines unloading stock, the source not
// marked, the number free). A converted invoice saved in its editor before the kill stays.
TEST_F(Conversioni, AConversionLeftOpenByAKilledProgramIsTakenBackAtTheNextStart)
{
    const QString avviso = QStringLiteral(
        "Il programma si era chiuso con un documento convertito non ancora salvato: la conversione è "
        "stata annullata e il documento di origine è com'era prima.\r");
    const struct {
        const char *archivio, *pulsante, *domanda, *testata, *righe;
        bool salva;
        const char *documento; // as the start tells it; null when saved
    } casi[] = {
        {"ordini", "SpeedButton2", "in Fattura?", "VENDITE", "ARCART_V", false,
         "Fattura n. 42/A dalla conferma d'ordine n. 15/A"},
        {"ordini", "SpeedButton5", "in Doc. di trasporto?", "BOLLE", "ARCART_B", false,
         "Documento di trasporto n. 1/A dalla conferma d'ordine n. 15/A"},
        {"ordini", "bbanco", "in Vendita al banco?", "BANCO", "ARCART_D", false,
         "Vendita al banco n. 8 dalla conferma d'ordine n. 15/A"},
        {"ordini", "RxSpeedButton1", "in Ricevuta Fiscale?", "RICEVUTE", "ARCART_F", false,
         "Ricevuta fiscale n. 1 dalla conferma d'ordine n. 15/A"},
        {"ordini", "RxSpeedButton8", "in Ordine di Acquisto?", "ORDINI", "ARCART_O", false,
         "Ordine a fornitore n. 1 dalla conferma d'ordine n. 15/A"},
        {"preventivi", "SpeedButton2", "in Conferma d'Ordine?", "ORDINICL", "ARCART_L", false,
         "Conferma d'ordine n. 16 dal preventivo n. 4"},
        {"preventivi", "bduplica", "Duplicare il preventivo Nr 4", "PREVENTI", "ARCART_P", false,
         "Preventivo n. 5 dal preventivo n. 4"},
        {"ordini", "SpeedButton2", "in Fattura?", "VENDITE", "ARCART_V", true, nullptr},
    };
    const QStringList tabelle =
        QStringLiteral("VENDITE ARCART_V BOLLE ARCART_B BANCO ARCART_D RICEVUTE ARCART_F ORDINI ARCART_O "
                       "ORDINICL ARCART_L PREVENTI ARCART_P COUNTERS")
            .split(QLatin1Char(' '));
    const std::map<QString, QJsonArray> prima = leggiTutte(tabelle, dir.dati());
    const double primaScarico = scaricato(7);
    FDB->Database.close(); // the children own their copies of the folder

    // A copy of the program folder for each child, so that they run side by side.
    std::vector<std::unique_ptr<QTemporaryDir>> cartelle;
    std::vector<std::map<QString, QString>> lavori;
    for (const auto &c : casi) {
        auto &d = cartelle.emplace_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(d->isValid());
        const QString dati = d->filePath(QStringLiteral("DATI"));
        ASSERT_TRUE(QDir().mkpath(dati));
        for (const QString &nome : QDir(dir.dati()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dir.dati() + QLatin1Char('/') + nome, dati + QLatin1Char('/') + nome));
        lavori.push_back({{QStringLiteral("ZEST_CONV_FOLDER"), d->path() + QLatin1Char('/')},
                          {QStringLiteral("ZEST_CONV_ARCHIVIO"), QLatin1String(c.archivio)},
                          {QStringLiteral("ZEST_CONV_PULSANTE"), QLatin1String(c.pulsante)},
                          {QStringLiteral("ZEST_CONV_DOMANDA"), QString::fromUtf8(c.domanda)},
                          {QStringLiteral("ZEST_CONV_SALVA"), QString::number(int(c.salva))}});
    }
    const std::vector<ChildResult> esiti = runChildren(QStringLiteral("ConversioneUccisaChild.*"), lavori);

    for (size_t i = 0; i < std::size(casi); ++i) {
        const auto &c = casi[i];
        SCOPED_TRACE(std::string(c.pulsante) + (c.salva ? " saved" : ""));
        ASSERT_EQ(esiti[i].exitCode, -1) << esiti[i].out.toStdString(); // killed
        ASSERT_TRUE(esiti[i].out.contains("OPEN\n")) << esiti[i].out.toStdString();
        const QString dati = cartelle[i]->filePath(QStringLiteral("DATI"));

        // The next start.
        QStringList messaggi;
        {
            db::Database db(dati);
            db.open(); // rolls back a save the kill cut short
            messaggi = SistemaAllAvvio(db);
        }
        const std::map<QString, QJsonArray> dopo =
            leggiTutte(QStringList(tabelle) << ConversioniSospese::nomeTabella(), dati);
        EXPECT_TRUE(dopo.at(ConversioniSospese::nomeTabella()).isEmpty());
        if (!c.salva) {
            EXPECT_EQ(messaggi, QStringList{avviso + QString::fromUtf8(c.documento)});
            for (const QString &t : tabelle)
                EXPECT_EQ(dopo.at(t), prima.at(t)) << t.toStdString();
        } else {
            EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(QLatin1Char('\n')).toStdString();
            const QJsonArray fatture = dove(dopo.at(QStringLiteral("VENDITE")), "NUMREG", 61);
            ASSERT_EQ(fatture.size(), 1);
            EXPECT_EQ(fatture[0].toObject()[QStringLiteral("NUMFAT")].toInt(), 42);
            EXPECT_EQ(dove(dopo.at(QStringLiteral("ARCART_V")), "NUMREG", 61).size(), 3);
            EXPECT_TRUE(dove(dopo.at(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                            .toObject()[QStringLiteral("PAGATO")]
                            .toBool());
        }
    }
    // A folder that never had a conversion: the start finds nothing and makes no file, so an
    // archive that cannot be written still opens.
    {
        const QString dati = cartelle[1]->filePath(QStringLiteral("DATI"));
        ASSERT_TRUE(QFile::remove(dati + QStringLiteral("/ZESTCONV.DBF")));
        db::Database db(dati);
        db.open();
        EXPECT_TRUE(SistemaAllAvvio(db).isEmpty());
        EXPECT_FALSE(QFile::exists(dati + QStringLiteral("/ZESTCONV.DBF")));
    }
    // The stock recomputed from the first folder's lines: nothing unloaded any more.
    FDB->Database.setFolder(cartelle[0]->filePath(QStringLiteral("DATI")));
    FDB->Database.open();
    EXPECT_DOUBLE_EQ(scaricato(7), primaScarico);
}

TEST_F(Conversioni, QuoteArchiveConfirmsAnOrderAndHidesItUnderSoloNonEvasi)
{
    apri(MembroPreventivi());
    archivio->cdata->setCurrentIndex(0);
    auto *ccnp = archivio->findChild<QCheckBox *>(QStringLiteral("ccnp"));
    ASSERT_TRUE(ccnp);
    EXPECT_EQ(ccnp->text(), QStringLiteral("Solo non evasi"));
    ccnp->setChecked(true);
    ASSERT_EQ(archivio->TTable.recordCount(), 1);
    dialogs.expectConfirm(QStringLiteral("Convertire il preventivo Nr 4 in Conferma d'Ordine?"), true);
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FVendPage && FVendPage->Aperto());
    EXPECT_EQ(FVendPage->Modo, 3);
    EXPECT_EQ(archivio->TTable.recordCount(), 0);
    FVendPage->BSalvaClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 61).size(), 1);
    EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_L")), "NUMREG", 61).size(), 2);
    ccnp->setChecked(false);
    EXPECT_EQ(archivio->TTable.recordCount(), 1);

    // "Duplica" asks without a question mark and leaves the quote as it is.
    dialogs.expectConfirm(QStringLiteral("Duplicare il preventivo Nr 4"), true);
    archivio->findChild<QToolButton *>(QStringLiteral("bduplica"))->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FVendPage && FVendPage->Aperto());
    EXPECT_EQ(FVendPage->Modo, 2);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Duplicare il preventivo Nr 4"));
}

TEST_F(Conversioni, AnsweringNoChangesNothing)
{
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    const auto prima = fotografia();
    dialogs.expectConfirm(QStringLiteral("in Fattura?"), false);
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_TRUE(fotografia() == prima);
    EXPECT_FALSE(ConversioneAperta::inCorso());
    dialogs.expectConfirm(QStringLiteral("in Ordine di Acquisto?"), false);
    archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton8"))->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(fotografia() == prima);
}

// "Ordini": the orders under their customer, and the confirmed quantities by article.
TEST_F(Conversioni, TheOrderListsShowOrdersByCustomerAndConfirmedArticles)
{
    testata(QStringLiteral("ORDINICL"), 41, 16, QString(), QStringLiteral("L"));
    riga(QStringLiteral("ARCART_L"), 41, 9, QStringLiteral("ZUCCHERO"), 1231, 1.25, 0, 10, 0.8);
    riga(QStringLiteral("ARCART_L"), 41, 31000, QStringLiteral("FUORI CODICE"), 5, 1, 0, 10, 0.8);
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        for (int codice : {7, 9, 11}) {
            t.append();
            t["CODICE"].setInteger(codice);
            t["CODEDUE"].setString(QStringLiteral("C%1").arg(codice));
            t["BARCODE"].setString(QStringLiteral("80%1").arg(codice));
            t["DESCRIZION"].setString(QStringLiteral("ARTICOLO %1").arg(codice));
            t.post();
        }
    }
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    IntestazioneOrdini h;
    h.ragione = QStringLiteral("NEGOZIO");
    h.nonEvase = true;
    plat::RecordingCanvas perCliente;
    DisegnaOrdiniPerCliente(perCliente, FDB->Database, archivio->TTable, h);
    const QStringList testi = perCliente.pages()[0].textList();
    EXPECT_TRUE(testi.contains(QStringLiteral("- ELENCO CONFERME D'ORDINE - [NON EVASE]")));
    EXPECT_EQ(testi.count(QStringLiteral("BETA SNC")), 1);   // one customer heading for both orders
    EXPECT_EQ(testi.count(QStringLiteral("15/04/2026")), 5); // five lines in all

    plat::RecordingCanvas articoli;
    DisegnaArticoliConfermati(articoli, FDB->Database, QStringLiteral("20260301"), QStringLiteral("20260331"),
                              h);
    const QStringList a = articoli.pages()[0].textList();
    const QStringList attesi = {
        QStringLiteral("NEGOZIO"),    QStringLiteral("- ELENCO ARTICOLI CONFERMATI -"),
        QStringLiteral("Codice"),     QStringLiteral("Descrizione"),
        QStringLiteral("Quantità"),   QStringLiteral("C7"),
        QStringLiteral("ARTICOLO 7"), QStringLiteral("3"), // 2,5: a half goes away from zero
        QStringLiteral("C9"),         QStringLiteral("ARTICOLO 9"),
        QStringLiteral("1.234")};
    EXPECT_EQ(a, attesi) << a.join(QLatin1Char('|')).toStdString();
}

} // namespace

// The order turned into a supplier order: its lines column for column at the purchase price, a
// header with only its own number, key and date, the order unmarked and no stock moved; left
// without a save it all goes, saved with a supplier it stays.
TEST_F(Conversioni, SupplierOrderHasTheOrderLinesAtPurchasePrices)
{
    {
        // The highest supplier order so far is number 6; the purchase counter stands at 20.
        db::Table o(&FDB->Database, QStringLiteral("ORDINI"));
        o.open();
        o.append();
        o["NUMREG"].setInteger(3);
        o["NUMFAT"].setInteger(6);
        o["TIPO"].setString(QStringLiteral("O"));
        o.post();
        db::Table k(&FDB->Database, QStringLiteral("COUNTERS"));
        k.open();
        k.first();
        k.edit();
        k["ACQUISTI"].setInteger(20);
        k.post();
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        f.append();
        f["CODICE"].setInteger(5);
        f["NOME"].setString(QStringLiteral("TORREFAZIONE NORD"));
        f["PAGAMENTO"].setString(QStringLiteral("Rimessa diretta"));
        f.post();
    }
    const QJsonArray righeOrdine = dove(leggi(QStringLiteral("ARCART_L")), "NUMREG", 40);
    const QJsonArray ordiniPrima = leggi(QStringLiteral("ORDINICL"));
    const double primaScarico = scaricato(7);

    const Conversione conv = Converti(FDB->Database, 40, Destinazione::OrdineFornitore);
    EXPECT_EQ(conv.numReg, 21);
    EXPECT_EQ(conv.numero, 7);
    const QJsonObject t = dove(leggi(QStringLiteral("ORDINI")), "NUMREG", 21)[0].toObject();
    EXPECT_EQ(t[QStringLiteral("NUMFAT")].toInt(), 7);
    EXPECT_EQ(t[QStringLiteral("TIPO")].toString(), QStringLiteral("O"));
    EXPECT_EQ(t[QStringLiteral("DATAFAT")].toString(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(t[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
    EXPECT_FALSE(t[QStringLiteral("PAGATO")].toBool());
    EXPECT_FALSE(t[QStringLiteral("ISACCONTI")].toBool());
    EXPECT_TRUE(t[QStringLiteral("ISCONTAB")].toBool());
    // Supplier and totals come from the editor.
    EXPECT_EQ(t[QStringLiteral("FORNITORE")].toString(), QString());
    EXPECT_TRUE(t[QStringLiteral("TOTALE")].isNull());
    const QJsonArray righe = dove(leggi(QStringLiteral("ARCART_O")), "NUMREG", 21);
    ASSERT_EQ(righe.size(), righeOrdine.size());
    for (int i = 0; i < righe.size(); ++i) {
        QJsonObject attesa = righeOrdine[i].toObject();
        attesa[QStringLiteral("NUMREG")] = 21;
        attesa[QStringLiteral("DATAREG")] = QStringLiteral("10/03/2026");
        attesa[QStringLiteral("PREZZO")] = attesa[QStringLiteral("PREZZOACQ")];
        EXPECT_EQ(righe[i].toObject(), attesa) << i;
    }
    EXPECT_EQ(leggi(QStringLiteral("ORDINICL")), ordiniPrima); // not marked
    EXPECT_DOUBLE_EQ(scaricato(7), primaScarico);
    EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("ACQUISTI")].toInt(), 21);
    AnnullaConversione(FDB->Database, conv);
    EXPECT_EQ(dove(leggi(QStringLiteral("ORDINI")), "NUMREG", 21).size(), 0);
    EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_O")), "NUMREG", 21).size(), 0);
    EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("ACQUISTI")].toInt(), 20);

    // From the archive's button: the editor opens on it without "Annulla".
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 40));
    for (const bool salva : {false, true}) {
        SCOPED_TRACE(salva ? "saved" : "left");
        const QJsonArray ordiniFornitori = leggi(QStringLiteral("ORDINI"));
        const QJsonArray righeFornitori = leggi(QStringLiteral("ARCART_O"));
        dialogs.expectConfirm(QStringLiteral("Convertire l'Ordine Nr 15 in Ordine di Acquisto?"), true);
        archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton8"))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_TRUE(FAcqPage && FAcqPage->isVisible() && FAcqPage->Aperto());
        EXPECT_FALSE(FAcqPage->BUscita->isEnabled());
        EXPECT_EQ(FAcqPage->Modo, 1);
        EXPECT_EQ(FAcqPage->numfat->text(), QStringLiteral("7"));
        FAcqPage->TElementi.first();
        EXPECT_EQ(FAcqPage->TElementi["DESCRIZION"].asString(), QStringLiteral("CAFFÈ ESPRESSO € 1kg"));
        EXPECT_DOUBLE_EQ(FAcqPage->TElementi["PREZZO"].asFloat(), 60);
        if (!salva) {
            FAcqPage->Lascia(); // what leaving the editor runs
            QCoreApplication::processEvents();
            EXPECT_FALSE(ConversioneAperta::inCorso());
            EXPECT_EQ(leggi(QStringLiteral("ORDINI")), ordiniFornitori);
            EXPECT_EQ(leggi(QStringLiteral("ARCART_O")), righeFornitori);
            EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("ACQUISTI")].toInt(),
                      20);
            continue;
        }
        const int i = FAcqPage->DBCliente->findText(QStringLiteral("TORREFAZIONE NORD"));
        ASSERT_GE(i, 0);
        FAcqPage->DBCliente->setCurrentIndex(i);
        emit FAcqPage->DBCliente->activated(i);
        FAcqPage->BSalvaClick();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ConversioneAperta::inCorso());
        const QJsonArray salvati = dove(leggi(QStringLiteral("ORDINI")), "NUMREG", 21);
        ASSERT_EQ(salvati.size(), 1);
        const QJsonObject h = salvati[0].toObject();
        EXPECT_EQ(h[QStringLiteral("FORNITORE")].toString(), QStringLiteral("TORREFAZIONE NORD"));
        // 2.5 x 60 less the line's 10 % at 22 % and 3 x 0.80 at 10 %; the free line has no amount.
        EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPONIBILE")].toDouble(), 137.4);
        EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_O")), "NUMREG", 21).size(), 3);
        EXPECT_EQ(leggi(QStringLiteral("ORDINICL")), ordiniPrima);
    }
}
