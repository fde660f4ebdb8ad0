/*
 * Prepares plain values for the prints: TestoChiave turns a key column into text, and LeggiDitta
 * fills the company heading from the loaded configuration and the first CONFIG row.
 */
#include "reports/stampe/SceltaStampe.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"

QString TestoChiave(db::Table &t, const QString &colonna)
{
    const db::Field f = t.fieldByName(colonna);
    if (f.isNull())
        return {};
    // Numbers go through TestoNumero, so numeric and text keys both end up as comparable strings;
    // null gives an empty one.
    if (f.def().isNumber())
        return TestoNumero(f.asFloat());
    return f.asString().trimmed();
}

DittaStampe LeggiDitta(db::Database &db)
{
    DittaStampe d;
    if (FConfig) {
        d.ragione = FConfig->Ragione;
        d.ragion2 = FConfig->Ragion2;
        d.rigaRagione = FConfig->RigaRagione;
    }
    if (!Carattere.isEmpty())
        d.carattere = Carattere;
    db::Table config(&db, QStringLiteral("CONFIG"));
    config.setReadOnly(true);
    config.open();
    config.first();
    if (!config.eof()) {
        // Without a loaded configuration the row supplies the two names and rigaRagione stays
        // empty.
        if (!FConfig) {
            d.ragione = config.fieldByName(QStringLiteral("RAGIONE")).asString();
            d.ragion2 = config.fieldByName(QStringLiteral("RAGION2")).asString();
        }
        d.piva = config.fieldByName(QStringLiteral("PIVA")).asString();
        d.citta = config.fieldByName(QStringLiteral("CITTA")).asString();
        d.address = config.fieldByName(QStringLiteral("ADDRESS")).asString();
    }
    return d;
}
