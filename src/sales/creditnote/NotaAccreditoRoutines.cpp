/*
 * Computes the totals and the VAT summary of a credit note, finds the invoice it refers to with
 * that invoice's lines, and saves the note. The amount helpers at the top serve both the
 * calculation and the save, so stored lines and totals rest on the same formulas. Saving writes
 * the head first, because its NUMREG ties the lines to it, then the free entries and the goods
 * lines, all in one transaction.
 */
#include "sales/creditnote/NotaAccreditoRoutines.h"

#include "sales/editor/SalvaRipristinando.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"

// Left unrounded; callers round when they need to. 3 pieces at 10 with a discount of 20 give 0.8 *
// 30 = 24.
double ImportoRigaNota(const RigaNota &r)
{
    return (1 - r.sconto * 0.01) * (r.quantita * r.prezzo);
}

double ImportoVoceLibera(const VoceLibera &v, int decDet)
{
    const double a = v.quantita * v.prezzo;
    return a == 0 ? 0 : Arrotonda(a, decDet);
}

// The note's discount applies to the goods lines only, after each has been rounded; free entries
// add to net and VAT without discount or commission. A line of 100 with sconto 10 and provvigio 5
// adds 100 to the net, 90 to the taxable amount and 4.5 to the commission.
TotaliNota CalcolaNota(double sconto, const std::vector<RigaNota> &righe,
                       const std::array<VoceLibera, 2> &liberi, int decDet, int decTot)
{
    double net = 0, comm = 0;
    SommaIva somma;
    for (const RigaNota &r : righe) {
        double a = Arrotonda(ImportoRigaNota(r), decDet);
        net += a;
        a *= 1 - sconto * 0.01;
        comm += a * r.provvigio * 0.01;
        somma.aggiungi(a, r.iva);
    }
    for (const VoceLibera &v : liberi) {
        const double a = ImportoVoceLibera(v, decDet);
        net += a;
        somma.aggiungi(a, v.iva);
    }
    TotaliNota out;
    out.netto = net;
    out.provvigione = comm;
    somma.chiudi(out, decTot);
    return out;
}

// Must round before applying the discount, as CalcolaNota does, or the summary could differ from
// the totals. The amounts go to AddIva rather than to a result, hence the reset first.
void RiepilogoIvaNota(double sconto, const std::vector<RigaNota> &righe,
                      const std::array<VoceLibera, 2> &liberi, int decDet)
{
    AzzeraIva();
    for (const RigaNota &r : righe)
        AddIva(Arrotonda(ImportoRigaNota(r), decDet) * (1 - sconto * 0.01), r.iva);
    for (const VoceLibera &v : liberi)
        if (v.prezzo != 0)
            AddIva(ImportoVoceLibera(v, decDet), v.iva);
}

namespace {

// A null field stays in the map as an invalid QVariant, so it can be told from zero or empty text.
// Memo and binary fields are left out.
QVariantMap riga(db::Table &t)
{
    QVariantMap m;
    for (int i = 0; i < t.fieldCount(); ++i) {
        const db::Field f = t.field(i);
        if (f.type() == db::FieldType::Memo || f.type() == db::FieldType::Binary)
            continue;
        if (f.isNull())
            m.insert(f.name(), QVariant());
        else if (f.type() == db::FieldType::Numeric || f.type() == db::FieldType::Float)
            m.insert(f.name(), f.asFloat());
        else if (f.type() == db::FieldType::Logical)
            m.insert(f.name(), f.asBoolean());
        else
            m.insert(f.name(), f.asString());
    }
    return m;
}

} // namespace

// Returns the first row with this number that is not of type "N", has exactly this suffix and
// whose MYDATA starts with the year. A number that cannot be read as an integer gives no result,
// before the table is opened.
std::optional<QVariantMap> TrovaFatturaRiferita(db::Database &db, const QString &numero,
                                                const QString &suffisso, int anno)
{
    qint64 n = 0;
    if (!LeggiIntero(numero, n))
        return std::nullopt;
    db::Table t(&db, QStringLiteral("VENDITE"), QStringLiteral("NUMFAT"));
    t.open();
    t.setRange(double(n), double(n));
    const QString annoTesto = QString::number(anno);
    for (; !t.eof(); t.next()) {
        if (t["TIPO"].asString() == QLatin1String("N") || t["SUFFISSO"].asString() != suffisso ||
            t["MYDATA"].asString().left(4) != annoTesto)
            continue;
        return riga(t);
    }
    return std::nullopt;
}

QList<QVariantMap> RigheFatturaRiferita(db::Database &db, int numReg, const QString &tipo)
{
    QList<QVariantMap> out;
    db::Table righe(&db, tipo == QLatin1String("F") ? QStringLiteral("ARCART_V") : QStringLiteral("ARCART_B"),
                    QStringLiteral("NUMREG"));
    righe.open();
    const auto leggi = [&](int numreg) {
        righe.setRange(numreg, numreg);
        for (; !righe.eof(); righe.next())
            out << riga(righe);
    };
    // An invoice of type "F" has its lines under its own number. For the other types the number
    // leads to rows of BOLLE, and the lines are read under the NUMREG of each of those.
    if (tipo == QLatin1String("F")) {
        leggi(numReg);
        return out;
    }
    db::Table bolle(&db, QStringLiteral("BOLLE"), QStringLiteral("NRIFPERBOL"));
    bolle.open();
    bolle.setRange(numReg, numReg);
    QList<int> numeri;
    for (; !bolle.eof(); bolle.next())
        numeri << bolle["NUMREG"].asInteger();
    for (int n : numeri)
        leggi(n);
    return out;
}

namespace {
int salvaNota(db::Database &db, db::Table &testata, const SalvataggioNota &s);
} // namespace

int SalvaNota(db::Database &db, db::Table &testata, const SalvataggioNota &s)
{
    return SalvaRipristinando(testata, [&] { return salvaNota(db, testata, s); });
}

namespace {

// An exception on the way leaves tx without its commit, so head and lines are stored together or
// not at all.
int salvaNota(db::Database &db, db::Table &testata, const SalvataggioNota &s)
{
    db::Transaction tx(db, QStringLiteral("nota d'accredito N° %1%2")
                               .arg(TestoNumero(testata["NUMFAT"].asFloat()), testata["SUFFISSO"].asString()));
    TestataComeLetta(testata, s.letti);
    // A row already in append or edit keeps its state; one in Browse has to be put in edit before
    // its fields can be set.
    if (testata.state() == db::Table::State::Browse)
        testata.edit();
    int numReg = testata["NUMREG"].asInteger();
    // Zero marks a note not yet numbered. An existing note keeps its number, so its lines are
    // rewritten under the same key.
    if (numReg == 0)
        numReg = NextCounter(db, QStringLiteral("VENDITE"), 1);
    const QString data = testata["DATAFAT"].asString();
    const QString chiave = MakeMyData(data);
    testata["NUMREG"].setInteger(numReg);
    testata["TIPO"].setString(QStringLiteral("N"));
    testata["MYDATA"].setString(chiave);
    testata["DRATA1"].setString(data);
    // TOTALE is used as it stands in the row, so it must be up to date before the save.
    testata["PRATA1"].setFloat(testata["TOTALE"].asFloat());
    testata["NUMANNO"].setFloat(NumAnno(chiave, TestoNumero(testata["NUMFAT"].asFloat())));
    if (testata["ISACCONTI"].asBoolean())
        testata["SRATA1"].setBoolean(false);
    testata.post();

    QList<QVariantMap> liberi;
    for (const VoceLibera &v : s.liberi) {
        // Only an entry with a description becomes a row of ARCART_S.
        if (v.descrizione.isEmpty())
            continue;
        QVariantMap m;
        m.insert(QStringLiteral("DESCRIZION"), v.descrizione);
        m.insert(QStringLiteral("QUANTITA"), v.quantita);
        m.insert(QStringLiteral("PREZZO"), v.prezzo);
        m.insert(QStringLiteral("IVA"), v.iva);
        // The account statement and the list prints read the amount of every stored line.
        m.insert(QStringLiteral("IMPORTO"), ImportoVoceLibera(v, s.decDet));
        liberi << m;
    }
    RiscriviRighe(db, QStringLiteral("ARCART_S"), numReg, liberi, s.letti);
    // A goods line keeps its amount unrounded, as the note's totals take it before rounding it.
    QList<QVariantMap> righe = s.righe;
    for (QVariantMap &r : righe) {
        // ImportoRigaNota reads just these three values. A key absent from the map counts as 0.
        RigaNota n;
        n.quantita = r.value(QStringLiteral("QUANTITA")).toDouble();
        n.prezzo = r.value(QStringLiteral("PREZZO")).toDouble();
        n.sconto = r.value(QStringLiteral("SCONTO")).toDouble();
        r.insert(QStringLiteral("IMPORTO"), ImportoRigaNota(n));
    }
    RiscriviRighe(db, QStringLiteral("ARCART_V"), numReg, righe, s.letti);
    tx.commit();
    return numReg;
}

} // namespace
