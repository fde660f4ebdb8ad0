/*
 * Reads a supplier's delivery notes from BOLLEACQ and saves the deferred invoice that gathers
 * them. Notes travel as plain BollaAcquisto copies: one reader selects them by supplier, another
 * by invoice, and their lines are read separately for the totals. The save runs in one
 * transaction: it frees the notes linked to the invoice, links those in the list, then posts the
 * header. A note taken out of the list therefore ends up free without being tracked.
 */
#include "purchases/deferred/DifferitaAcquisto.h"

#include "db/Filter.h"
#include "db/Query.h"
#include "db/Table.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Routines.h"
#include "purchases/editor/Acquisto.h"

namespace {

// Reads the row the cursor stands on; the copy stays valid after the table moves on or closes.
BollaAcquisto bolla(db::Table &t)
{
    BollaAcquisto b;
    b.numReg = t.fieldByName("NUMREG").asInteger();
    b.numero = t.fieldByName("NUMERO").asString();
    b.totale = t.fieldByName("TOTALE").asFloat();
    b.data = t.fieldByName("DATAFAT").asString();
    return b;
}

} // namespace

QList<BollaAcquisto> BolleAcquistoDaFatturare(db::Database &db, int numFor)
{
    QList<BollaAcquisto> out;
    db::Table t(&db, QStringLiteral("BOLLEACQ"), QStringLiteral("NUMREG"));
    t.open();
    // Zero is also what the save writes when it frees a note, so a note dropped from an invoice is
    // offered here again.
    t.setFilter(db::Filter::eq(QStringLiteral("NUMFOR"), numFor) &&
                db::Filter::eq(QStringLiteral("NRIFPERBOL"), 0));
    for (t.first(); !t.eof(); t.next())
        out << bolla(t);
    return out;
}

QList<BollaAcquisto> BolleAcquistoDellaFattura(db::Database &db, int NumReg, db::RowsAsRead *letti)
{
    QList<BollaAcquisto> out;
    // Free notes carry 0 in NRIFPERBOL, so a range on 0 would return those of every supplier.
    if (NumReg == 0)
        return out;
    db::Table t(&db, QStringLiteral("BOLLEACQ"), QStringLiteral("NRIFPERBOL"));
    t.open();
    t.setRange(NumReg, NumReg);
    for (t.first(); !t.eof(); t.next()) {
        if (letti)
            t.addAsRead(*letti);
        out << bolla(t);
    }
    return out;
}

bool AggiungiBolla(QList<BollaAcquisto> &bolle, const BollaAcquisto &b)
{
    for (const BollaAcquisto &x : bolle)
        if (x.numReg == b.numReg)
            return false;
    bolle << b;
    return true;
}

std::vector<RigaTotali> RigheBolleAcquisto(db::Database &db, const QList<BollaAcquisto> &bolle, int decDet)
{
    std::vector<RigaTotali> out;
    db::Table righe(&db, QStringLiteral("ARCART_C"), QStringLiteral("NUMREG"));
    righe.open();
    for (const BollaAcquisto &b : bolle) {
        righe.setRange(b.numReg, b.numReg);
        for (righe.first(); !righe.eof(); righe.next()) {
            RigaTotali r;
            // Rounding each line before the sum changes the result: with decDet 2, two lines of
            // 1.004 count 1.00 each and give 2.00, while their raw sum 2.008 would round to 2.01.
            r.importo = Arrotonda(righe.fieldByName("IMPORTO").asFloat(), decDet);
            r.iva = righe.fieldByName("IVA").asFloat();
            out.push_back(r);
        }
    }
    return out;
}

void SalvaDifferitaAcquisto(db::Database &db, db::Table &testata, SalvataggioDifferitaAcq &s)
{
    // Works on a copy: if anything throws, s.NumReg keeps its old value and a new invoice still
    // counts as unnumbered.
    int numReg = s.NumReg;
    {
        db::Transaction tx(db, QStringLiteral("fattura d'acquisto differita N° %1 di %2").arg(s.Numero, s.Fornitore));
        TestataComeLetta(testata, s.Letti);
        if (s.Nuovo && numReg == 0)
            numReg = NextCounter(db, QStringLiteral("ACQUISTI"), 1);
        // Skipped only for a new invoice whose number was drawn just above, since no note can
        // point to it yet.
        if (!s.Nuovo || s.NumReg != 0) {
            if (s.Letti) { // the notes it holds are still those the editor read
                db::Table tenute(&db, QStringLiteral("BOLLEACQ"), QStringLiteral("NRIFPERBOL"));
                tenute.open();
                tenute.setRange(numReg, numReg);
                tenute.checkViewAsRead(*s.Letti);
            }
            // The notes this invoice held; the ones still gathered are linked again below.
            db::Query q(&db);
            q.setSql(
                QStringLiteral("UPDATE BOLLEACQ SET NUMDOC = '', NRIFPERBOL = 0 WHERE NRIFPERBOL = :NUMREG"));
            q.bind(QStringLiteral("NUMREG"), numReg);
            q.exec();
        }
        {
            db::Table bolle(&db, QStringLiteral("BOLLEACQ"), QStringLiteral("NUMREG"));
            bolle.open();
            for (const BollaAcquisto &b : s.Bolle) {
                if (!bolle.findKey(b.numReg))
                    continue; // deleted meanwhile
                bolle.edit();
                bolle.fieldByName("NRIFPERBOL").setInteger(numReg);
                // NUMDOC takes the first ten characters: "FT-2024/000123" is stored as
                // "FT-2024/00". The link itself rests on NRIFPERBOL.
                bolle.fieldByName("NUMDOC").setString(s.Numero.left(10));
                bolle.post();
            }
        }
        // A header still in insert must stay there; only one at rest is put in edit.
        if (testata.state() == db::Table::State::Browse)
            testata.edit();
        testata.fieldByName("MYDATA").setString(MakeMyData(testata.fieldByName("DATAFAT").asString()));
        testata.fieldByName("FORNITORE").setString(s.Fornitore);
        testata.fieldByName("NUMREG").setInteger(numReg);
        testata.fieldByName("TIPODOC").setString(QStringLiteral("FATTURA DIFFERITA"));
        // Taken before the post: the opener may release the header table when it is posted.
        const double numFat = testata.fieldByName("NUMFAT").asFloat();
        // Written inside the transaction, so a header post that fails takes the down payment back
        // too.
        if (testata.fieldByName("ISACCONTI").asBoolean()) {
            const QString nota = s.NotaAcconto.isEmpty()
                                     ? QStringLiteral("Acconto Fattura Diff. N° ") + s.Numero
                                     : s.NotaAcconto;
            SalvaAccontoFornitore(db, testata, s.Acconto, s.Fornitore, nota, s.AccontoInBanca);
        }
        testata.post();
        if (s.Nuovo)
            AvanzaNumeroIni(db, QStringLiteral("ACQUISTI"), numFat, s.NumeroProposto);
        tx.commit();
    }
    // Reached only after the commit; the caller then sees the number under which the invoice is
    // stored.
    s.NumReg = numReg;
}
