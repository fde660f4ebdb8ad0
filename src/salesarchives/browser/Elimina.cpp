/*
 * Deletes the document the header table stands on, with its rows, and frees the delivery notes
 * tied to it, all in one transaction. The refusal is a separate question: an empty string means no
 * objection, and the deletion does not ask it itself, so callers ask first.
 */
#include "salesarchives/browser/Elimina.h"

#include "db/Filter.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"

QString RifiutoElimina(const RegolaElimina &regola, db::Table &testata)
{
    if (!regola.rifiutaSeFatturata)
        return {};
    const QString fattura = testata.fieldByName("NUMDOC").asString().trimmed();
    if (fattura.isEmpty())
        return {};
    return QStringLiteral("Il DDT è legato alla fattura N° ") + fattura +
           QStringLiteral("\rper eliminarla devi prima escluderla dalla suddetta fattura.");
}

void EliminaDocumento(db::Database &database, db::Table &testata, const RegolaElimina &regola)
{
    // Read before deleteRecord, which takes the cursor off this document.
    const int numReg = testata.fieldByName("NUMREG").asInteger();
    const QString tipo =
        testata.hasField(QStringLiteral("TIPO")) ? testata.fieldByName("TIPO").asString() : QString();
    QStringList righe = regola.righe;
    const auto extra = regola.perTipo.find(tipo);
    if (extra != regola.perTipo.end())
        righe += extra->second;

    db::Transaction tx(database, QStringLiteral("eliminazione del documento: %1").arg(regola.oggetto));
    testata.deleteRecord();
    for (const QString &tabella : righe)
        DeleteRighe(database, tabella, numReg);
    // Freed notes carry 0, so a range on 0 would never empty.
    if (!regola.tipoConBolle.isEmpty() && tipo == regola.tipoConBolle && numReg != 0) {
        db::Table bolle(&database, regola.tabellaBolle, QStringLiteral("NRIFPERBOL"));
        bolle.open();
        bolle.setRange(numReg, numReg);
        // Posting 0 moves the note out of the range, so first() finds the next one until none
        // remain.
        while (!bolle.isEmpty()) {
            bolle.first();
            bolle.edit();
            bolle.fieldByName("NUMDOC").setString(QString());
            bolle.fieldByName("NRIFPERBOL").setInteger(0);
            bolle.post();
        }
    }
    tx.commit();
}
