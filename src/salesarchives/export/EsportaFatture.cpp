/*
 * Turns the invoices in view into tab-separated text lines, headings first. The rows come from a
 * second read-only cursor with the grid's table, index and filter, and amounts pass through
 * CellaNumero.
 */
#include "salesarchives/export/EsportaFatture.h"

#include "db/Table.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "salesarchives/browser/Membro.h"

#include <QLocale>

QString CellaNumero(const db::Field &field)
{
    if (field.isNull())
        return {};
    QString testo = TestoNumero(field.asFloat());
    // TestoNumero writes a point: 1234.5 becomes "1234,5" where the locale uses a comma.
    testo.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return testo;
}

QStringList RigheExportFatture(db::Table &fatture)
{
    QStringList righe = {
        QStringLiteral("ELENCO FATTURE - ANNO ") + QString::number(plat::Clock::today().year()),
        QStringLiteral(" "),
        QStringLiteral("CODICE\tCLIENTE\tNUMERO\tDATA\tIMPONIBILE\tIMPOSTA\tTOTALE\tPAGAMENTO")};
    // A second cursor in the grid's order and filter: the grid is not scrolled row by row.
    db::Table t(fatture.database(), fatture.tableName(), fatture.indexName());
    t.setReadOnly(true);
    t.open();
    if (!fatture.filter().isEmpty())
        t.setFilter(fatture.filter());
    // Looked up once; each field then reads the row the cursor is on.
    const db::Field numcli = t.fieldByName("NUMCLI"), cliente = t.fieldByName("CLIENTE"),
                    data = t.fieldByName("DATAFAT"), imponibile = t.fieldByName("IMPONIBILE"),
                    imposta = t.fieldByName("IMPOSTA"), totale = t.fieldByName("TOTALE"),
                    pagamento = t.fieldByName("PAGAMENTO");
    for (t.first(); !t.eof(); t.next()) {
        // 4, 5 and 6 are the places of the three amounts, counted from 0, and must follow any
        // change in the order of the cells.
        righe << RigaExport({numcli.asString(), cliente.asString(), NumeroConSuffisso(t), data.asString(),
                             CellaNumero(imponibile), CellaNumero(imposta), CellaNumero(totale),
                             pagamento.asString()},
                            {4, 5, 6});
    }
    return righe;
}
