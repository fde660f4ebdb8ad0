/*
 * Finds the delivery notes of a deferred invoice, computes its amounts and stores it. Goods lines
 * come from the notes' stored rows and extra lines from the caller; both go through the same head
 * discount in the totals and in the VAT summary. The totals are returned as values, while the
 * summary is left in the shared VAT slots. The save settles the numbers first, then relinks the
 * notes, posts the head and rewrites the extra lines inside one transaction.
 */
#include "sales/deferred/FatturaDifferita.h"

#include "sales/editor/SalvaRipristinando.h"
#include "sales/editor/Totali.h"
#include "db/Query.h"
#include "db/Table.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"

db::Filter FiltroBolleDaFatturare(int numCli, const std::optional<QString> &suffisso)
{
    db::Filter f =
        db::Filter::eq(QStringLiteral("NRIFPERBOL"), 0) && db::Filter::eq(QStringLiteral("NUMCLI"), numCli);
    // Without a suffix the notes of every numbering match; a suffix that is present filters even
    // when it is empty.
    if (suffisso)
        f = f && db::Filter::eq(QStringLiteral("SUFFISSO"), *suffisso);
    return f;
}

QList<BollaInFattura> BolleDellaFattura(db::Database &db, int NumReg, db::RowsAsRead *letti)
{
    QList<BollaInFattura> out;
    // 0 is the mark of unbilled notes, so searching for it would return all of those, of whatever
    // customer, as if they belonged to one invoice.
    if (NumReg == 0)
        return out;
    db::Table t(&db, QStringLiteral("BOLLE"), QStringLiteral("NRIFPERBOL"));
    t.open();
    t.setRange(NumReg, NumReg);
    for (; !t.eof(); t.next()) {
        if (letti)
            t.addAsRead(*letti);
        out.push_back({t["NUMFAT"].asInteger(), t["NUMREG"].asInteger(), t["TOTALE"].asFloat(),
                       t["DATAFAT"].asString()});
    }
    return out;
}

std::vector<RigaTotali> RigheMerce(db::Database &db, const QList<BollaInFattura> &bolle)
{
    std::vector<RigaTotali> out;
    db::Table t(&db, QStringLiteral("ARCART_B"), QStringLiteral("NUMREG"));
    t.open();
    for (const BollaInFattura &b : bolle) {
        // One range per note on the NUMREG index keeps the lines grouped in the order of the list.
        t.setRange(b.numReg, b.numReg);
        for (; !t.eof(); t.next())
            out.push_back({t["IMPORTO"].asFloat(), t["IVA"].asFloat(), t["PROVVIGIO"].asFloat(),
                           t["PREZZOACQ"].asFloat(), t["QUANTITA"].asFloat(), 0, 0});
    }
    return out;
}

std::optional<double> ImportoVoce(double quantita, double prezzo, double sconto, int decDet)
{
    if (quantita == 0)
        return std::nullopt;
    // Quantity 3 at price 10 with a 5% discount gives 0.95 x 30 = 28.5.
    return Arrotonda((1 - sconto * 0.01) * (quantita * prezzo), decDet);
}

void SommaIva::chiudi(TotaliRighe &t, int decTot) const
{
    t.imponibile = Arrotonda(imponibile, decTot);
    t.imposta = Arrotonda(imposta, decTot);
    // The total adds the rounded parts, so the printed figures agree. With two decimals, 10.004
    // and 2.004 give 10.00 + 2.00 = 12.00, although their exact sum would round to 12.01.
    t.totale = t.imponibile + t.imposta;
}

TotaliDifferita CalcolaFatturaDifferita(const SpeseTestata &t, const std::vector<RigaTotali> &merce,
                                        const std::vector<VoceDifferita> &voci, int decDet, int decTot)
{
    const double spese = t.speseIncasso + t.speseTrasporto;
    const double fattore = 1 - t.sconto * 0.01;
    double comm = 0, net = 0, marg = 0;
    // The expenses open the base and the VAT but never enter net, commission or profit, and the
    // head discount does not touch them: 20 at 22% starts with a base of 20 and a VAT of 4.40.
    SommaIva somma{spese, t.impoSpe * 0.01 * spese};
    for (const RigaTotali &r : merce) {
        // The line is rounded before the discount and not after it; extra lines arrive already
        // rounded by ImportoVoce. A line of 100 at 22% under a 10% head discount counts 90 in the
        // base and 19.80 in the VAT.
        const double a = Arrotonda(r.importo.value_or(0), decDet) * fattore;
        net += a;
        comm += a * r.provvigio * 0.01;
        somma.aggiungi(a, r.iva);
        marg += a - r.quantita * r.prezzoAcq;
    }
    // The goods' net is kept here so that the extra lines' share can be had by subtraction. Extra
    // lines add nothing to commission or profit.
    const double part = net;
    for (const VoceDifferita &v : voci) {
        const double a = v.importo.value_or(0) * fattore;
        net += a;
        somma.aggiungi(a, v.iva);
    }
    TotaliDifferita out;
    out.netto = net;
    out.parziale = net - part;
    somma.chiudi(out, decTot);
    out.utile = Arrotonda(marg, decTot);
    out.provvigione = comm;
    return out;
}

void RiepilogoIvaDifferita(const SpeseTestata &t, const std::vector<RigaTotali> &merce,
                           const std::vector<VoceDifferita> &voci)
{
    // The slots are global and still hold the previous summary. Slot 1 is assigned, not added to,
    // so the expenses must be written before AddIva starts to collect the lines.
    AzzeraIva();
    const double spese = t.speseIncasso + t.speseTrasporto;
    if (spese > 0) {
        IvaAliquota[1] = t.impoSpe;
        IvaImponibile[1] = spese;
        IvaImposta[1] = spese * t.impoSpe * 0.01;
    }
    const double fattore = 1 - t.sconto * 0.01;
    for (const RigaTotali &r : merce)
        AddIva(r.importo.value_or(0) * fattore, r.iva);
    for (const VoceDifferita &v : voci)
        AddIva(v.importo.value_or(0) * fattore, v.iva);
}

namespace {

int salva(db::Database &db, db::Table &testata, const SalvataggioDifferita &s);

} // namespace

int SalvaFatturaDifferita(db::Database &db, db::Table &testata, const SalvataggioDifferita &s)
{
    return SalvaRipristinando(testata, [&] { return salva(db, testata, s); });
}

namespace {

int salva(db::Database &db, db::Table &testata, const SalvataggioDifferita &s)
{
    db::Transaction tx(db, QStringLiteral("fattura differita N° %1%2")
                               .arg(TestoNumero(testata["NUMFAT"].asFloat()), testata["SUFFISSO"].asString()));
    TestataComeLetta(testata, s.letti);
    int numReg = s.numReg;
    // The counter is drawn only when no NUMREG was given.
    if (s.nuova && numReg == 0)
        numReg = NextCounter(db, QStringLiteral("VENDITE"), 1);
    if (testata.state() == db::Table::State::Browse)
        testata.edit();
    int numFat = testata["NUMFAT"].asInteger();
    qint64 letto = 0;
    // Text that is not an integer leaves the number already in the head row.
    if (LeggiIntero(s.numeroTesto, letto))
        numFat = int(letto);
    const QString numero = QString::number(numFat);

    if (!s.nuova) {
        if (s.letti) { // the notes it holds are still those the editor read
            db::Table tenute(&db, QStringLiteral("BOLLE"), QStringLiteral("NRIFPERBOL"));
            tenute.open();
            tenute.setRange(numReg, numReg);
            // This check must precede the UPDATE, which changes the very rows being compared.
            tenute.checkViewAsRead(*s.letti);
        }
        // The notes this invoice held before; the ones still gathered are linked again below.
        db::Query q(&db);
        // All notes are released first, then the gathered ones linked. An invoice that held notes
        // 1, 2 and 3 and now lists 1 and 3 thus leaves note 2 billable again.
        q.setSql(QStringLiteral("UPDATE BOLLE SET NRIFPERBOL = 0, NUMDOC = '' WHERE NRIFPERBOL = :NUMREG"));
        q.bind(QStringLiteral("NUMREG"), numReg);
        q.exec();
    }
    {
        db::Table bolle(&db, QStringLiteral("BOLLE"), QStringLiteral("NUMREG"));
        bolle.open();
        for (const BollaInFattura &b : s.bolle) {
            if (!bolle.findKey(b.numReg))
                continue; // deleted meanwhile
            bolle.edit();
            bolle["NRIFPERBOL"].setInteger(numReg);
            bolle["NUMDOC"].setString(numero);
            bolle.post();
        }
    }

    const QString chiave = MakeMyData(testata["DATAFAT"].asString());
    testata["NUMFAT"].setInteger(numFat);
    testata["MYDATA"].setString(chiave);
    testata["CLIENTE"].setString(s.nomeCliente);
    testata["NUMREG"].setInteger(numReg);
    // Year and number are combined from the date key and the final number text, so both must be
    // settled by now.
    testata["NUMANNO"].setFloat(NumAnno(chiave, numero));
    testata["TIPO"].setString(QStringLiteral("S"));
    testata.post();

    // The down payment takes its customer and date from the posted head, and its own number is
    // known only after SaveAcconto; hence the second edit and post.
    if (testata["ISACCONTI"].asBoolean()) {
        const QString nota =
            s.notaAcconto.isEmpty() ? QStringLiteral("Acconto Fattura Diff. N° ") + numero : s.notaAcconto;
        qint64 numcli = 0;
        LeggiIntero(testata["NUMCLI"].asString(), numcli);
        const int numacc = SaveAcconto(db, testata["NUMACC"].asInteger(), int(numcli), s.importoAcconto,
                                       testata["CLIENTE"].asString(), nota, testata["DATAFAT"].asString(),
                                       true, s.bancaAcconto);
        testata.edit();
        testata["NUMACC"].setInteger(numacc);
        testata.post();
    }

    RiscriviRighe(db, QStringLiteral("ARCART_S"), numReg, s.voci, s.letti);
    tx.commit();
    return numReg;
}

} // namespace
