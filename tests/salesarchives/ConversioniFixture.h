/*
 * Builds on the archive fixture a small set of files whose keys and numbers the tests can predict,
 * and reads results back from the files rather than through the program. SetUp writes order 40 and
 * quote 30 with their lines, one invoice, one counter sale and the key counter at 60, so the first
 * document converted gets key 61. TearDown deletes the editors a test left open, then settles a
 * conversion still pending, and only then lets the base fixture go. The helpers write source rows
 * through db::Table and filter the JSON rows that python returns.
 */
#pragma once

// Quotes and order confirmations to turn into other documents: an order confirmation and a quote
// of one customer on the archives' fixture, and what the conversion tests read back.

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

class Conversioni : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        // Order 15/A of customer 2, delivery next month; a line with decimals and accents, a
        // free-text line, a line of an article.
        testata(QStringLiteral("ORDINICL"), 40, 15, QStringLiteral("/A"), QStringLiteral("L"));
        // Net amount of this line: 2.5 x 100 less 10 % is 225. The document's own 5 % discount is
        // kept in the header and is not part of it.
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
            // The single counter sale has number 7, so the next one converted must be number 8.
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
            // The counters are one record that is edited in place; a row is appended only when the
            // table is still empty.
            if (k.eof())
                k.append();
            else
                k.edit();
            // Keys handed out from here start at 61, above the keys 30, 40, 50 and 52 used by the
            // rows written above.
            k["VENDITE"].setInteger(60);
            k.post();
        }
        // Global settings for the decimals of prices and totals; the rounded figures the tests
        // expect rest on two.
        DecDet = 2;
        DecTot = 2;
        ConversioniSospese::prepara(FDB->Database); // as the start leaves the folder
    }
    void TearDown() override
    {
        // The editors are globals that outlive a test. Each pointer is cleared after the delete
        // because tests read these pointers to see whether an editor is open, and a stale one
        // would be followed in the next test.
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

    // Writes a document header for customer 2. Only the key, number, suffix and type vary, so the
    // same header values can be expected in whatever the document becomes.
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
        // Follows the delivery date in DATAT, 15/04/2026, and not the document date in DATAFAT,
        // 01/03/2026.
        t["MYDATA"].setString(QStringLiteral("20260415"));
        // Year and number as one sortable value: number 15 gives "2026" followed by 100015, that
        // is 2026100015.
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
        // Quantity by price less the line's discount, not rounded: 3 x 1.25 with no discount is
        // 3.75, and the free-text line comes to 0.
        t["IMPORTO"].setFloat(q * prezzo * (1 - sconto / 100));
        t["PREZZOACQ"].setFloat(acq);
        t["PESO"].setFloat(0.25);
        t["PROVVIGIO"].setFloat(3);
        // A type that no document has, so a converted line shows whether its type was rewritten or
        // copied.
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
        // The journal lies beside the tables while a write is under way; finding it after a
        // conversion means the write was not closed.
        return QFile::exists(dir.dati() + QLatin1Char('/') + db::Journal::fileName());
    }

    // Several tables of `dati` read by python3-dbfread in one run, by name.
    std::map<QString, QJsonArray> leggiTutte(const QStringList &tabelle, const QString &dati)
    {
        QStringList args{dati};
        args << tabelle;
        // One python process prints a single JSON object with a list of rows for each table.
        // Strict decoding makes a byte outside cp1252 fail the run, and default=str turns dates
        // into text such as 2026-04-30.
        const auto r = peers::python("import sys,json\n"
                                     "from dbfread import DBF\n"
                                     "print(json.dumps({n:[dict(r) for r in DBF(sys.argv[1]+'/'+n+'.DBF',"
                                     "encoding='cp1252',char_decode_errors='strict')] for n in sys.argv[2:]},"
                                     "default=str))\n",
                                     args);
        // A failed run is reported but does not stop here: the output then parses to nothing and
        // each table maps to an empty array.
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
        // The recomputation fills the global Accum2, indexed by article code, so it has to run
        // before the value is read.
        CalcolaGiacenze(FDB->Database, false, false, 2026);
        return Accum2[codice];
    }
};
