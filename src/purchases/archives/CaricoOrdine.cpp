/*
 * Turns a supplier order into a stored purchase document, or resets article stock to the
 * quantities ordered. The button handlers at the end ask their questions about the selected row,
 * gather the numbers and call the two worker functions, each of which writes inside a single
 * db::SaveScope and reports failure by db::DbError. A load checks first, then writes header, lines
 * and prices, and marks the order last. The inventory reads the shared arrays Accum1 and Accum2,
 * so ricalcolaGiacenze has to run before it.
 */
#include "purchases/archives/CaricoOrdine.h"

#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "purchases/archives/AperturaEditori.h"
#include "purchases/editor/Acquisto.h"

#include "sales/payment/Pagamento.h"
#include "salesarchives/browser/Browser.h"
#include <cmath>

namespace {

// Copied by name from ORDINI to the new header: a column added here has to exist in ORDINI,
// ACQUISTI and BOLLEACQ alike.
const char *const kTestata[] = {"NUMFOR", "FORNITORE", "INDIRIZZO",  "CAP",    "CITTA",     "PROV",
                                "PIVACF", "IMPOSTA",   "IMPONIBILE", "TOTALE", "PAGAMENTO", "SCONTO"};
// The same for the lines, from ARCART_O to ARCART_A or ARCART_C. NUMREG is left out because the
// copied line must carry the new document's number, not the order's.
const char *const kRiga[] = {"BARCODE", "CODEDUE", "CODICE",  "DESCRIZION", "QUANTITA", "PREZZO",
                             "IVA",     "SCONTO",  "IMPORTO", "MISURA",     "PESO",     "PROVVIGIO"};

bool checked(QCheckBox *box)
{
    return box && box->isChecked();
}

// The stock of every article, into Accum1 and Accum2.
void ricalcolaGiacenze(db::Database &db)
{
    // Without a configuration the scaprev option counts as off.
    CalcolaGiacenze(db, false, FConfig && checked(FConfig->scaprev), plat::Clock::today().year());
}

// The check and the copy both use this test, so a line skipped by one is skipped by the other.
bool copiata(db::Table &riga)
{
    return !riga["DESCRIZION"].asString().trimmed().isEmpty(); // else a blank row of the grid
}

// What the editor of the new document would refuse of what the load copies from the order (its
// discounts, its totals with the totals' decimals), before anything is written: DbError in the
// editor's words.
void controllaCarico(db::Database &db, db::Table &ordine, const QString &tabella)
{
    ControlloDocumento c(db, tabella);
    c.scontoTestata(ordine["SCONTO"].asFloat());
    db::Table righe(&db, QStringLiteral("ARCART_O"), QStringLiteral("NUMREG"));
    righe.setReadOnly(true);
    righe.open();
    const int numReg = ordine["NUMREG"].asInteger();
    // Equal bounds on the NUMREG index leave just this order's lines in the cursor.
    righe.setRange(numReg, numReg);
    // The figures of each line as the new document's line table takes them with the editor's
    // decimals: an order stored by another path may hold wider ones, their decimals dropped.
    db::Table destinazione(&db, tabella == QLatin1String("ACQUISTI") ? QStringLiteral("ARCART_A")
                                                                     : QStringLiteral("ARCART_C"));
    // Opened for its column definitions alone: no row of it is read or written here.
    destinazione.setReadOnly(true);
    destinazione.open();
    for (righe.first(); !righe.eof(); righe.next())
        if (copiata(righe)) {
            const QString descrizione = righe["DESCRIZION"].asString();
            c.riga(righe["SCONTO"].asFloat(), descrizione);
            const std::pair<const char *, const char *> cifre[] = {
                {"QUANTITA", "La quantità"}, {"PREZZO", "Il prezzo"}, {"IMPORTO", "L'importo"}};
            // Quantities are checked with DecQta decimals, prices and amounts with DecDet; the
            // header's totals further down use DecTot.
            for (const auto &[colonna, cosa] : cifre)
                c.cifraRiga(QString::fromUtf8(cosa), destinazione.fieldByName(QLatin1String(colonna)).def(),
                            righe.fieldByName(QLatin1String(colonna)).asFloat(),
                            QLatin1String(colonna) == QLatin1String("QUANTITA") ? DecQta : DecDet,
                            descrizione);
        }
    for (const char *colonna : {"IMPONIBILE", "IMPOSTA", "TOTALE"})
        c.totale(colonna, ordine.fieldByName(colonna).asFloat(), DecTot);
    c.rifiuta();
}

} // namespace

int CaricaOrdine(db::Database &db, int numRegOrdine, TipoCarico tipo, const QString &numero, int numFat,
                 const QDate &oggi, bool aggiornaPrezzi)
{
    const bool fattura = tipo == TipoCarico::Fattura;
    const QString data = oggi.toString(QStringLiteral("dd/MM/yyyy"));
    // An exception that leaves this function before commit() abandons everything written since
    // this point, the load number included.
    db::SaveScope salva(db, QStringLiteral("carico dell'ordine %1").arg(numRegOrdine));

    db::Table ordine(&db, QStringLiteral("ORDINI"), QStringLiteral("NUMREG"));
    ordine.open();
    if (!ordine.findKey(numRegOrdine))
        throw db::DbError(QStringLiteral("L'ordine non è più in archivio."));
    // Has to come before the first write and after findKey, because it reads the order's row.
    controllaCarico(db, ordine, fattura ? QStringLiteral("ACQUISTI") : QStringLiteral("BOLLEACQ"));
    // An invoice takes its load number first, in the same save: stored together or not at all.
    if (fattura)
        AvanzaNumeroIni(db, QStringLiteral("ACQUISTI"), numFat, numFat);

    // Delivery notes draw from the "ACQUISTI" counter too, so the two kinds of document share one
    // NUMREG sequence.
    const int numReg = NextCounter(db, QStringLiteral("ACQUISTI"), 1);
    db::Table testata(&db, fattura ? QStringLiteral("ACQUISTI") : QStringLiteral("BOLLEACQ"),
                      QStringLiteral("NUMREG"));
    testata.open();
    testata.append();
    testata["TIPO"].setString(fattura ? QStringLiteral("F") : QStringLiteral("B"));
    testata["DATAFAT"].setString(data);
    testata["NUMREG"].setInteger(numReg);
    // The date is stored twice: 5 March 2024 is "05/03/2024" in DATAFAT for reading and "20240305"
    // in MYDATA, where text order is also date order.
    testata["MYDATA"].setString(oggi.toString(QStringLiteral("yyyyMMdd")));
    testata["NUMERO"].setString(numero);
    testata["NUMFAT"].setInteger(numFat);
    testata["TIPODOC"].setString(QStringLiteral("Rif. Ordine N° ") + TestoNumero(ordine["NUMFAT"].asFloat()));
    // The head discount goes with the totals, so the document reopened shows the same totals.
    for (const char *campo : kTestata)
        CopiaValore(ordine.fieldByName(campo), testata.fieldByName(campo));
    testata["AUTOMATICO"].setBoolean(true);
    testata["ISBANCA"].setBoolean(false);
    testata["ISACCONTI"].setBoolean(false);
    testata["ISCONTAB"].setBoolean(true);
    for (int k = 1; k <= 4; ++k)
        testata.fieldByName(QStringLiteral("SRATA%1").arg(k)).setBoolean(false);
    // The delivery note archive's "Solo non fatturati" filter works on this field.
    testata["NRIFPERBOL"].setInteger(0);
    if (fattura) {
        // The instalments from the order's payment term and total, counted from today.
        const QString pagamento = ordine["PAGAMENTO"].asString();
        ScriviPianoRate(testata, pagamento, ordine["TOTALE"].asFloat(), false);
        testata["TP"].setString(MarcaRiba(pagamento));
    }
    testata.post();

    db::Table righeOrdine(&db, QStringLiteral("ARCART_O"), QStringLiteral("NUMREG"));
    righeOrdine.open();
    righeOrdine.setRange(numRegOrdine, numRegOrdine);
    db::Table righe(&db, fattura ? QStringLiteral("ARCART_A") : QStringLiteral("ARCART_C"),
                    QStringLiteral("NUMREG"));
    righe.open();
    for (righeOrdine.first(); !righeOrdine.eof(); righeOrdine.next()) {
        if (!copiata(righeOrdine))
            continue;
        righe.append();
        // Ties the copied line to the new header; the order keeps its own lines.
        righe["NUMREG"].setInteger(numReg);
        for (const char *campo : kRiga)
            CopiaValore(righeOrdine.fieldByName(campo), righe.fieldByName(campo));
        righe["DATAREG"].setString(data);
        righe.post();
        const db::Field codice = righeOrdine["CODICE"];
        // A line without an article code, or with a code of 30000 or more, is copied like the
        // others but leaves prices alone. The null test comes first, so that a missing code is not
        // read as a number.
        if (aggiornaPrezzi && !codice.isNull() && codice.asFloat() < 30000)
            aggiornaPrezziAcquisto(db, codice.asInteger(), righeOrdine["PREZZO"].asFloat(),
                                   righeOrdine["SCONTO"].asFloat(), righeOrdine["QUANTITA"].asFloat());
    }

    // The order counts as loaded only together with what it loaded.
    ordine.edit();
    ordine["PAGATO"].setBoolean(true);
    ordine.post();
    salva.commit();
    return numReg;
}

// Works back from the stock wanted to the opening figure. With 10 ordered, 4 in Accum1 and 1 in
// Accum2, CARICO becomes 10 - 4 + 1 = 7, and 7 + 4 - 1 gives 10 again. CARICO is replaced, not
// added to, so when an article stands on two lines the later line decides.
void InventarioOrdine(db::Database &db, int numRegOrdine)
{
    db::SaveScope salva(db, QStringLiteral("inventario dell'ordine %1").arg(numRegOrdine));
    db::Table articoli(&db, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    articoli.open();
    db::Table righe(&db, QStringLiteral("ARCART_O"), QStringLiteral("NUMREG"));
    righe.open();
    righe.setRange(numRegOrdine, numRegOrdine);
    for (righe.first(); !righe.eof(); righe.next()) {
        const db::Field codice = righe["CODICE"];
        if (codice.isNull())
            continue;
        const double c = codice.asFloat();
        // The code becomes an index into Accum1 and Accum2, so it must be whole and within 0 to
        // AccumSize - 1; a code such as 12.5 is skipped, not truncated to another article.
        if (c < 0 || c > AccumSize - 1 || c != std::floor(c))
            continue;
        const int i = int(c);
        if (!TrovaCodice(articoli, QStringLiteral("CODICE"), i))
            continue; // an article no longer in the archive
        articoli.edit();
        articoli["CARICO"].setFloat(righe["QUANTITA"].asFloat() - Accum1[i] + Accum2[i]);
        articoli.post();
    }
    salva.commit();
}

// Any refusal or cancelled question returns before CaricaOrdine is called, so the order and the
// load number stay as they are.
void CaricaOrdineSelezionato(TFArchivioBrowser &a, TipoCarico tipo)
{
    if (!a.TTable.active() || a.TTable.isEmpty())
        return;
    if (!plat::dialogs().confirm(QStringLiteral("Caricare l'Ordine in magazzino?"), plat::Answer::No))
        return;
    const int numReg = a.TTable["NUMREG"].asInteger();
    QString numero = a.TTable["NUMERO"].asString().trimmed();
    // A loaded order may be loaded again, which makes a second document, but it takes a further
    // confirmation whose default is No.
    if (a.TTable["PAGATO"].asBoolean() &&
        !plat::dialogs().confirm(QStringLiteral("ATTENZIONE!\rl'ordine è gia stato caricato\rContinuare?"),
                                 plat::Answer::No))
        return;
    const bool aggiorna = FConfig && checked(FConfig->AGGPRZACQ);
    if (aggiorna && checked(FConfig->CalcPrzMed)) {
        // The weighted average price needs the stock before the load.
        try {
            const plat::BusyCursor busy;
            ricalcolaGiacenze(FDB->Database);
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
            return;
        }
    }
    // The supplier's number is asked for only when the order has none. Cancelling and answering
    // with blanks both give the load up.
    if (numero.isEmpty()) {
        QString risposta;
        if (!plat::dialogs().input(QStringLiteral("Nuovo Carico"),
                                   tipo == TipoCarico::Fattura ? QStringLiteral("Numero della Fattura")
                                                               : QStringLiteral("Numero del DDT"),
                                   risposta))
            return;
        numero = risposta.trimmed();
        if (numero.isEmpty())
            return;
    }
    // Proposed after the last question, so no dialog stands open between reading the number and
    // using it.
    const int numFat = NumeroCaricoProposto();
    try {
        const plat::BusyCursor busy;
        CaricaOrdine(FDB->Database, numReg, tipo, numero, numFat, plat::Clock::today(), aggiorna);
    } catch (const db::DbError &e) {
        plat::dialogs().error(QStringLiteral("Caricamento non eseguito: l'ordine è rimasto com'era.\r") +
                              e.message());
        // The view is refreshed after a failure as well: the order may have gone from the table in
        // the meantime.
        a.aggiorna();
        return;
    }
    a.aggiorna();
}

void InventarioOrdineSelezionato(TFArchivioBrowser &a)
{
    if (!a.TTable.active() || a.TTable.isEmpty())
        return;
    if (!plat::dialogs().confirm(QStringLiteral("Eseguire l'inventario?"), plat::Answer::No))
        return;
    const int numReg = a.TTable["NUMREG"].asInteger();
    try {
        const plat::BusyCursor busy;
        // Must come straight before the inventory, which subtracts whatever the two arrays hold.
        // Both calls share one try block, so a failed recomputation keeps InventarioOrdine from
        // running on stale figures.
        ricalcolaGiacenze(FDB->Database);
        InventarioOrdine(FDB->Database, numReg);
    } catch (const db::DbError &e) {
        plat::dialogs().error(
            QStringLiteral("Inventario non eseguito: le giacenze sono rimaste com'erano.\r") + e.message());
    }
}
