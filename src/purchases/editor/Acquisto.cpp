/*
 * Computes purchase totals, stores a purchase document with its side effects, fills work lines
 * from articles and prepares label counts. SalvaAcquisto is the centre: within one transaction it
 * posts the header, rewrites the lines, then for a new document passes the lines to AggiornaPrezzi
 * and the load number to AvanzaNumeroIni. The number comes from "Dati.ini", where
 * NumeroCaricoProposto reads the key that AvanzaNumeroIni later moves. Price updates also depend
 * on the shared stock arrays Accum1 and Accum2, which must be computed beforehand.
 */
#include "purchases/editor/Acquisto.h"

#include "db/DbError.h"
#include "db/Table.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/DBEdit.h"
#include "platform/IniFile.h"

#include <cmath>

namespace {

QString datiIni()
{
    // The name is appended without a separator, so PathProgramma must already end with one.
    return PathProgramma + QStringLiteral("Dati.ini");
}

// A mark-up the column cannot hold (a cost near 0) counts as one that cannot be computed.
double Ricarico(double prezzo, double base)
{
    if (base == 0)
        return 0;
    // A price of 12 on a cost of 10 gives 20 percent; on a cost of 0.01 it would give 119900, past
    // the limit, so 0 is returned.
    const double m = (prezzo / base - 1) * 100;
    if (!std::isfinite(m) || std::fabs(m) >= 10000)
        return 0;
    return m;
}

} // namespace

TotaliAcquisto CalcolaTotaliAcquisto(double sconto, double spese, double impoSpe,
                                     const std::vector<RigaTotali> &righe, int decTot)
{
    TotaliAcquisto t;
    double imponibile = 0, imposta = 0;
    for (const RigaTotali &r : righe) {
        if (!r.importo)
            continue;
        // Example with discount 10, lines of 100 at 22% and 50 at 10%, costs 5 at 22%: the lines
        // become 90 and 45, netto 135, tax 19.8 + 4.5. With the costs the taxable is 140, the tax
        // 25.4 and the total 165.4.
        const double v = *r.importo * (1 - sconto * 0.01);
        imponibile += v;
        imposta += v * r.iva * 0.01;
    }
    // Taken before the costs are added, because netto must exclude them.
    t.netto = imponibile;
    imponibile += spese;
    imposta += spese * impoSpe * 0.01;
    t.imponibile = Arrotonda(imponibile, decTot);
    t.imposta = Arrotonda(imposta, decTot);
    // Summing the rounded figures keeps the total equal to the two amounts shown. With 10.004 and
    // 2.004 at two decimals it is 12.00, while rounding the raw sum would give 12.01.
    t.totale = t.imponibile + t.imposta;
    return t;
}

void LegaCampiAcquisto(db::Table *testata, plat::DBEdit *numero, plat::DBEdit *data, plat::DBEdit *carico,
                       plat::DBEdit *sconto, plat::DBEdit *spese, plat::DBEdit *imponibile,
                       plat::DBEdit *imposta, plat::DBEdit *totale)
{
    const std::pair<plat::DBEdit *, const char *> campi[] = {
        {numero, "NUMERO"}, {data, "DATAFAT"},          {carico, "NUMFAT"},   {sconto, "SCONTO"},
        {spese, "SPESEI"},  {imponibile, "IMPONIBILE"}, {imposta, "IMPOSTA"}, {totale, "TOTALE"}};
    // Each edit is dereferenced here, so callers must pass all eight non-null.
    for (const auto &[e, c] : campi)
        e->setDataSource(testata, QLatin1String(c));
}

int NumeroCaricoProposto()
{
    const plat::IniFile ini(datiIni());
    // A missing key reads as 0, so the first proposal is 1. Nothing is reserved here; the key
    // moves only when a document is saved.
    return ini.readInteger(QStringLiteral("ACQUISTI"), QStringLiteral("NUMERO"), 0) + 1;
}

void AvanzaNumeroIni(db::Database &db, const QString &sezione, double numFat, int proposto)
{
    // With 12 proposed, saving as 15 sets the key to 15 and the next proposal is 16; saving as 8
    // leaves the key alone.
    if (numFat < proposto)
        return;
    plat::IniBatch ini(datiIni());
    ini.writeString(sezione, QStringLiteral("NUMERO"), TestoNumero(std::trunc(numFat)));
    ini.save(db);
}

void AggiornaPrezzi(db::Table &articoli, int codice, double prezzo, double sconto, double quantita,
                    const OpzioniPrezzi &o)
{
    if (prezzo == 0)
        return;
    if (!TrovaCodice(articoli, QStringLiteral("CODICE"), codice))
        return;
    const double p0 = articoli.fieldByName("PREZZOACQ").asFloat();
    const double s0 = articoli.fieldByName("SCOACQ").asFloat();
    // Compared before any averaging: a purchase at the stored price and discount changes nothing,
    // whatever its quantity.
    if (prezzo == p0 && sconto == s0)
        return;
    double base = 0;
    if (o.medio) {
        const double n0 = p0 * (1 - s0 * 0.01);
        const double n1 = prezzo * (1 - sconto * 0.01);
        double g = articoli.fieldByName("CARICO").asFloat();
        // The code is itself the index into the stock arrays; outside their range the stock is
        // CARICO alone.
        if (codice >= 0 && codice < AccumSize)
            g += Accum1[codice] - Accum2[codice];
        // With no stock on hand the old cost still weighs as one piece.
        if (g <= 0)
            g = 1;
        // Ten pieces at net 10 plus five at net 16 give (100 + 80) / 15 = 12. A negative quantity
        // can bring the divisor to 0 or below, and then the plain mean of the two costs is used.
        const double media = g + quantita > 0 ? (g * n0 + quantita * n1) / (g + quantita) : (n1 + n0) * 0.5;
        prezzo = media;
        // The mean is built from net costs, so keeping the discount would deduct it a second time.
        sconto = 0;
        base = media;
    } else {
        base = prezzo * (1 - sconto * 0.01);
    }
    const double iva = articoli.fieldByName("IVA").asFloat();
    db::SaveScope salva(*articoli.database(), QStringLiteral("prezzi dell'articolo %1").arg(codice));
    articoli.edit();
    static const char *const listini[] = {"PREZZO1", "PREZZO2", "PREZZO3"};
    static const char *const basi[] = {"PRZBASE1", "PRZBASE2", "PRZBASE3"};
    static const char *const ivati[] = {"CHECKIVA1", "CHECKIVA2", "CHECKIVA3"};
    static const char *const ricarichi[] = {"RICARICO", "RICARING", "RICARTRE"};
    for (int k = 0; k < 3; ++k) {
        const bool ivato = articoli.fieldByName(ivati[k]).asBoolean();
        if (o.vendita) {
            // Cost 10, mark-up 50 and VAT 22 give l = 15; PREZZO1 takes 15 and PRZBASE1 takes
            // 18.30 when CHECKIVA1 is set, otherwise 15.
            const double l = base * (1 + articoli.fieldByName(ricarichi[k]).asFloat() * 0.01);
            const double b = ivato ? l * (1 + iva * 0.01) : l;
            articoli.fieldByName(listini[k]).setFloat(Arrotonda(l, o.decDet));
            articoli.fieldByName(basi[k]).setFloat(Arrotonda(b, o.decDet));
        } else {
            // The reverse path starts from the PRZBASE columns, which include VAT when the flag is
            // set: 18.30 goes back to 15, and on a cost of 10 the mark-up becomes 50. The list
            // prices stay as they are.
            double p = articoli.fieldByName(basi[k]).asFloat();
            if (ivato)
                p /= 1 + iva * 0.01;
            articoli.fieldByName(ricarichi[k]).setFloat(Arrotonda(Ricarico(p, base), o.decDet));
        }
    }
    articoli.fieldByName("PREZZOACQ").setFloat(prezzo);
    articoli.fieldByName("SCOACQ").setFloat(sconto);
    articoli.post();
    salva.commit();
}

QString TabellaRigheAcquisto(int Modo)
{
    // Any Modo other than 1 gets the invoice table.
    return Modo == 1 ? QStringLiteral("ARCART_C") : QStringLiteral("ARCART_A");
}

void SalvaAcquisto(db::Database &db, db::Table &testata, SalvataggioAcquisto &s)
{
    // Works on a local copy, so that s.NumReg changes only after the commit and a failed save can
    // be retried as a new document.
    int numReg = s.NumReg;
    {
        db::Transaction tx(db, QStringLiteral("%1 N° %2 di %3")
                                   .arg(s.TabellaRighe == QLatin1String("ARCART_O")   ? QStringLiteral("ordine di acquisto")
                                        : s.TabellaRighe == QLatin1String("ARCART_R") ? QStringLiteral("reso merce")
                                        : s.Modo == 1 ? QStringLiteral("DDT d'acquisto")
                                                      : QStringLiteral("fattura d'acquisto"),
                                        testata.fieldByName(s.TabellaRighe.isEmpty() ? "NUMERO" : "NUMFAT").asString().trimmed(),
                                        s.Fornitore));
        // Must precede every write, since it compares the stored header with what the editor read.
        TestataComeLetta(testata, s.Letti);
        if (s.Nuovo && numReg == 0)
            numReg = NextCounter(db, QStringLiteral("ACQUISTI"), 1);
        if (testata.state() == db::Table::State::Browse)
            testata.edit();
        testata.fieldByName("MYDATA").setString(MakeMyData(testata.fieldByName("DATAFAT").asString()));
        testata.fieldByName("FORNITORE").setString(s.Fornitore);
        testata.fieldByName("NUMREG").setInteger(numReg);
        // Runs after the common keys, so it may replace them, and before NUMFAT is read below, so
        // a number it sets is the one used. TIPODOC for Modo 0 is still written after it.
        if (s.CompletaTestata)
            s.CompletaTestata(testata);
        if (s.Modo == 0)
            testata.fieldByName("TIPODOC").setString(QStringLiteral("FATTURA IMMEDIATA"));
        const double numFat = testata.fieldByName("NUMFAT").asFloat();
        if (testata.fieldByName("ISACCONTI").asBoolean()) {
            QString nota = s.NotaAcconto;
            if (nota.isEmpty())
                nota =
                    (s.PrefissoNota.isEmpty() ? QStringLiteral("Acconto Fattura Acq. N° ") : s.PrefissoNota) +
                    testata.fieldByName("NUMERO").asString();
            SalvaAccontoFornitore(db, testata, s.Acconto, s.Fornitore, nota, s.AccontoInBanca);
        }
        testata.post();
        // The engine's purchase lines carry no cost or VAT-inclusive figures.
        QList<QVariantMap> righe = s.Righe;
        // The columns are dropped from a copy; the caller's rows keep them.
        for (QVariantMap &r : righe) {
            r.remove(QStringLiteral("PREZZOACQ"));
            if (!s.ConImballo)
                r.remove(QStringLiteral("IMBALLO"));
        }
        RiscriviRighe(db, s.TabellaRighe.isEmpty() ? TabellaRigheAcquisto(s.Modo) : s.TabellaRighe, numReg,
                      righe, s.Letti);
        // Only a first save moves prices; saving a stored document again would average the same
        // goods in twice.
        if (s.Nuovo && s.AggPrezzi) {
            db::Table articoli(&db, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
            articoli.open();
            for (const QVariantMap &r : righe) {
                const double codice = r.value(QStringLiteral("CODICE")).toDouble();
                // Codes from 30000 up never reach the price update. The test is made on the
                // double, before the narrowing to int.
                if (codice < 30000)
                    AggiornaPrezzi(articoli, int(codice), r.value(QStringLiteral("PREZZO")).toDouble(),
                                   r.value(QStringLiteral("SCONTO")).toDouble(),
                                   r.value(QStringLiteral("QUANTITA")).toDouble(), s.Prezzi);
            }
        }
        if (s.Nuovo && !s.SezioneNumero.isEmpty())
            AvanzaNumeroIni(db, s.SezioneNumero, numFat, s.NumeroProposto);
        tx.commit();
    }
    s.NumReg = numReg;
}

void FillLineAcquisto(db::Table &e, db::Table &a, double quantita, bool listini)
{
    // A row already in insert or edit stays in that state. The row is not posted here, so that is
    // left to the caller.
    if (e.state() == db::Table::State::Browse)
        e.edit();
    for (const char *c : {"DESCRIZION", "BARCODE", "CODEDUE", "MISURA"})
        e.fieldByName(c).setString(a.fieldByName(c).asString());
    e.fieldByName("CODICE").setFloat(a.fieldByName("CODICE").asFloat());
    e.fieldByName("PREZZO").setFloat(a.fieldByName("PREZZOACQ").asFloat());
    e.fieldByName("SCONTO").setFloat(a.fieldByName("SCOACQ").asFloat());
    e.fieldByName("IVA").setFloat(a.fieldByName("IVA").asFloat());
    e.fieldByName("PROVVIGIO").setFloat(a.fieldByName("PROVVIGION").asFloat());
    e.fieldByName("PESO").setFloat(a.fieldByName("PESO").asFloat());
    e.fieldByName("IMBALLO").setFloat(a.fieldByName("IMBALLO").asFloat());
    if (listini)
        for (const char *c : {"PREZZO1", "PREZZO2", "PREZZO3"})
            e.fieldByName(c).setFloat(a.fieldByName(c).asFloat());
    e.fieldByName("QUANTITA").setFloat(quantita);
}

void EtichetteDelCarico(db::Database &db, db::Table &elementi)
{
    db::SaveScope salva(db, QStringLiteral("etichette del carico"));
    db::Table articoli(&db, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    articoli.open();
    // All old counts are cleared first, so articles absent from this load print no labels; those
    // already blank are skipped to spare a write.
    for (articoli.first(); !articoli.eof(); articoli.next()) {
        if (articoli.fieldByName("ETICHETTE").isNull())
            continue;
        articoli.edit();
        articoli.fieldByName("ETICHETTE").clear();
        articoli.post();
    }
    for (elementi.first(); !elementi.eof(); elementi.next()) {
        if (elementi.fieldByName("DESCRIZION").asString().trimmed().isEmpty() ||
            elementi.fieldByName("CODICE").isNull() || elementi.fieldByName("QUANTITA").isNull())
            continue;
        if (!TrovaCodice(articoli, QStringLiteral("CODICE"), elementi.fieldByName("CODICE").asInteger()))
            continue;
        const double q = elementi.fieldByName("QUANTITA").asFloat();
        articoli.edit();
        // 2.3 gives 3 labels, a zero or negative quantity stores 0, and counts stop at 99999.
        articoli.fieldByName("ETICHETTE").setFloat(q > 0 ? std::min(std::ceil(q), 99999.0) : 0);
        articoli.post();
    }
    salva.commit();
}
