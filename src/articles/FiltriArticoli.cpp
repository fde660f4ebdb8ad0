/*
 * Fills the supplier and category combos of a filter bar and joins their choices with the typed
 * prefixes into one filter; the -1 that SceltaCombo gives for no choice is what FiltroArticoli
 * takes as no condition.
 */
#include "FiltriArticoli.h"

#include "db/Table.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Dialogs.h"

#include <QComboBox>

void CaricaComboNomi(db::Database &db, QComboBox *combo, const QString &tabella, const QString &chiave)
{
    // Read before the clear, which drops the choice; signals are blocked so that the refill is not
    // taken for a new choice.
    const int scelto = SceltaCombo(combo);
    const QSignalBlocker quiet(combo);
    combo->clear();
    try {
        db::Table t(&db, tabella, QStringLiteral("NOME"));
        t.setReadOnly(true);
        t.open();
        for (t.first(); !t.eof(); t.next())
            combo->addItem(t.fieldByName(QStringLiteral("NOME")).asString(),
                           t.fieldByName(chiave).asInteger());
    } catch (const db::DbError &e) {
        // Rows added before the failure stay in the combo.
        plat::dialogs().error(e.message());
    }
    combo->setCurrentIndex(scelto < 0 ? -1 : combo->findData(scelto));
}

int SceltaCombo(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

db::Filter FiltroArticoli(const QString &barcode, const QString &codice, const QString &descrizione,
                          int fornitore, int categoria)
{
    db::Filter f;
    if (!barcode.isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("BARCODE"), barcode);
    if (!codice.isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("CODEDUE"), codice);
    if (!descrizione.isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("DESCRIZION"), descrizione);
    // Zero counts as a key; a negative number drops the condition.
    if (fornitore >= 0)
        f = f && db::Filter::eq(QStringLiteral("NUMFOR"), fornitore);
    if (categoria >= 0)
        f = f && db::Filter::eq(QStringLiteral("NUMCAT"), categoria);
    return f;
}
