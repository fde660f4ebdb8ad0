/*
 * Keeps down payments in ACCONTI, where NUMREG is the link a document holds on to. A save finds
 * the row by that number or draws a new one from the counter, and the caller must keep the number
 * returned so that the next load or save meets the same row. Deletion goes by NUMCLI instead, in
 * the text form the save wrote. EditAcconto works on the caller's cursor, the other table routines
 * on one opened for the call.
 */
#include "foundation/shared/AccontiRoutines.h"

#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Routines.h"

namespace {
const QString kAcconti = QStringLiteral("ACCONTI");
const QString kNumReg = QStringLiteral("NUMREG");
} // namespace

bool LoadAcconto(db::Database &db, int NumReg, double &Importo, QString &Commento, bool &IsBanca)
{
    Importo = 0;
    Commento.clear();
    db::Table t(&db, kAcconti, kNumReg);
    t.open();
    // NumReg 0 stands for no row yet, so it is never searched for.
    bool trovato = NumReg != 0 && t.findKey(NumReg);
    if (trovato) {
        Importo = t.fieldByName(QStringLiteral("ACCONTO")).asFloat();
        Commento = t.fieldByName(QStringLiteral("COMMENTO")).asString();
        IsBanca = t.fieldByName(QStringLiteral("ISBANCA")).asBoolean();
    }
    t.close();
    return trovato;
}

int SaveAcconto(db::Database &db, int NumReg, int NumCli, double Importo, const QString &Cliente,
                const QString &Commento, const QString &Data, bool IsCliente, bool IsBanca)
{
    const QString myData = MakeMyData(Data); // the date message comes before anything is written
    db::Table t(&db, kAcconti, kNumReg);
    t.open();
    try {
        db::SaveScope salva(db, QStringLiteral("acconto"));
        if (NumReg != 0 && t.findKey(NumReg)) {
            t.edit();
        } else {
            // Also reached when a nonzero NumReg has no row left: the old number is not used
            // again, the row gets the counter's next one.
            NumReg = NextCounter(db, QStringLiteral("ACCONTI"), 1);
            t.append();
        }
        t.fieldByName(kNumReg).setInteger(NumReg);
        // Stored through TestoNumero, the same text DeleteAcconti builds its range from; the two
        // must change together.
        t.fieldByName(QStringLiteral("NUMCLI")).setString(TestoNumero(NumCli));
        t.fieldByName(QStringLiteral("ACCONTO")).setFloat(Importo);
        t.fieldByName(QStringLiteral("CLIENTE")).setString(Cliente);
        t.fieldByName(QStringLiteral("COMMENTO")).setString(Commento);
        t.fieldByName(QStringLiteral("ISCLIENTE")).setBoolean(IsCliente);
        t.fieldByName(QStringLiteral("ISBANCA")).setBoolean(IsBanca);
        t.fieldByName(QStringLiteral("MYDATA")).setString(myData);
        t.fieldByName(QStringLiteral("DATA")).setString(Data);
        t.post();
        salva.commit();
    } catch (...) {
        // The save scope has already ended here, being local to the try block. An edit or insert
        // still pending is dropped before the cursor closes, and the error goes on to the caller.
        if (t.state() != db::Table::State::Browse && t.active())
            t.cancel();
        t.close();
        throw;
    }
    t.close();
    return NumReg;
}

void SalvaAccontoFornitore(db::Database &db, db::Table &testata, double Importo, const QString &Fornitore,
                           const QString &Commento, bool IsBanca)
{
    qint64 numfor = 0;
    LeggiIntero(testata.fieldByName("NUMFOR").asString(), numfor);
    const int numacc =
        SaveAcconto(db, testata.fieldByName("NUMACC").asInteger(), int(numfor), Importo, Fornitore, Commento,
                    testata.fieldByName("DATAFAT").asString(), false, IsBanca);
    // Set only in the header's pending edit: until the caller posts testata, the stored row is not
    // linked to its document.
    testata.fieldByName("NUMACC").setInteger(numacc);
}

void DeleteAcconti(db::Database &db, int NumCli)
{
    db::Table t(&db, kAcconti, QStringLiteral("NUMCLI"));
    t.open();
    const QString codice = TestoNumero(NumCli);
    t.setRange(codice, codice);
    db::SaveScope salva(db, QStringLiteral("acconti del conto %1").arg(NumCli));
    // Each deletion shrinks the range, so its first row is taken again until none is left.
    while (!t.isEmpty()) {
        t.first();
        t.deleteRecord();
    }
    salva.commit();
    t.close();
}

bool EditAcconto(db::Table &acconti, int NumReg)
{
    // findKey searches the tag in use, so the cursor must be on NUMREG first.
    if (acconti.indexName().compare(kNumReg, Qt::CaseInsensitive) != 0)
        acconti.setIndexName(kNumReg);
    if (NumReg == 0 || !acconti.findKey(NumReg))
        return false;
    acconti.edit();
    return true;
}

QString MsgAccontoNonTrovato(int NumReg)
{
    return QStringLiteral("Acconto N° %1 non trovato in archivio: nessuna modifica eseguita.").arg(NumReg);
}
