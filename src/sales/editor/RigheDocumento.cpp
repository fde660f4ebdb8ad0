/*
 * Moves document lines between the work table and a stored line table, and finds the row where a
 * picked article goes. Loading runs from LoadMatrix through CaricaRighe, which appends one work
 * row for each stored row of the document, and CopiaTesto, which carries the columns over as text.
 * Scans of the work table use a second cursor, so the one passed in does not move while rows are
 * read. RigaDaSalvare goes the other way: it turns one row into a map of column values and leaves
 * the writing to its caller.
 */
#include "sales/editor/RigheDocumento.h"

#include "platform/QuietCursor.h"

#include "sales/editor/Totali.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"

namespace {

// Each name is used both to read the stored line and to write the work row, so a column listed
// here must have that name in both tables.
const char *const kCopiati[] = {"CODICE", "BARCODE", "CODEDUE", "DESCRIZION", "QUANTITA",  "PREZZO", "SCONTO",
                                "IVA",    "MISURA",  "PESO",    "PROVVIGIO",  "PREZZOACQ", "IMBALLO"};

} // namespace

bool RigaDescritta(db::Table &elementi)
{
    return RigaConContenuto(
        elementi.fieldByName("DESCRIZION").asString(), elementi.fieldByName("CODICE").asFloat(),
        elementi.fieldByName("CODEDUE").asString(), elementi.fieldByName("BARCODE").asString());
}

std::unique_ptr<db::Table> LettoreRighe(db::Table &elementi)
{
    auto lettore = std::make_unique<db::Table>(elementi.database(), elementi.tableName());
    lettore->setReadOnly(true);
    lettore->open();
    return lettore;
}

void PerOgniRiga(db::Table &elementi, const std::function<void(db::Table &)> &visita)
{
    const std::unique_ptr<db::Table> lettore = LettoreRighe(elementi);
    // The reader is destroyed on return, so visita must not keep the reference it is given.
    for (lettore->first(); !lettore->eof(); lettore->next())
        if (RigaDescritta(*lettore))
            visita(*lettore);
}

double RigaPerArticolo(db::Table &elementi, int codice, const std::function<bool(db::Table &)> &occupata)
{
    // The row is looked for with a cursor of its own: `elementi` moves once, onto it.
    const std::unique_ptr<db::Table> e = LettoreRighe(elementi);
    // The result for a free or a new row. A line that already holds the article with QUANTITA 3
    // gives 4 instead.
    double quantita = 1;
    for (e->first(); !e->eof(); e->next()) {
        // Tested before the code is compared, so the CODICE of a free row is never looked at.
        if (!occupata(*e))
            break;
        if (e->fieldByName("CODICE").asInteger() == codice) {
            quantita = e->fieldByName("QUANTITA").asFloat() + 1;
            break;
        }
    }
    // True only when the loop ran out of rows, which covers an empty table too. Either break
    // leaves the reader on the wanted row, and its bookmark then brings elementi there.
    if (e->eof()) {
        ScriviTabella(elementi, [&elementi] {
            elementi.append();
            elementi.post();
        });
        elementi.last();
    } else {
        elementi.gotoBookmark(e->bookmark());
    }
    return quantita;
}

QVariantMap RigaDaSalvare(db::Table &e, const DatiRiga &dati, int decDet)
{
    const double iva = e.fieldByName("IVA").asFloat();
    double prezzo = e.fieldByName("PREZZO").asFloat();
    const double quantita = e.fieldByName("QUANTITA").asFloat();
    // A row with quantity 0 has no amount; it is stored as 0.
    double importo = ImportoRiga(quantita, prezzo, e.fieldByName("SCONTO").asFloat(), decDet).value_or(0);
    // The amount is rounded on the price as typed and only then made net, without a second
    // rounding. With IVA 22, quantity 2 and price 122, the amount 244 becomes 200 and the price
    // 100.
    if (dati.ivato) {
        prezzo = prezzo / (iva * 0.01 + 1);
        importo = importo / (iva * 0.01 + 1);
    }
    const double codice = e.fieldByName("CODICE").asFloat();
    QVariantMap r;
    r.insert(QStringLiteral("BARCODE"), e.fieldByName("BARCODE").asString());
    r.insert(QStringLiteral("CODEDUE"), e.fieldByName("CODEDUE").asString().left(15));
    r.insert(QStringLiteral("DESCRIZION"), e.fieldByName("DESCRIZION").asString());
    r.insert(QStringLiteral("QUANTITA"), quantita);
    r.insert(QStringLiteral("CODICE"), codice == 0 ? 30000.0 : codice);
    // The empty QVariant stands for a blank column. CopiaTesto skips blanks, so on loading such a
    // line its price stays unset rather than becoming a typed 0.
    r.insert(QStringLiteral("PREZZO"), prezzo == 0 ? QVariant() : QVariant(prezzo));
    r.insert(QStringLiteral("IVA"), iva);
    r.insert(QStringLiteral("SCONTO"), e.fieldByName("SCONTO").asFloat());
    r.insert(QStringLiteral("IMPORTO"), importo);
    r.insert(QStringLiteral("TIPO"), dati.tipo);
    r.insert(QStringLiteral("MISURA"), e.fieldByName("MISURA").asString());
    r.insert(QStringLiteral("PESO"), e.fieldByName("PESO").asFloat());
    r.insert(QStringLiteral("PROVVIGIO"), e.fieldByName("PROVVIGIO").asFloat());
    r.insert(QStringLiteral("PREZZOACQ"), e.fieldByName("PREZZOACQ").asFloat());
    r.insert(QStringLiteral("IMBALLO"), e.fieldByName("IMBALLO").asFloat());
    r.insert(QStringLiteral("DATAREG"), dati.dataReg);
    r.insert(QStringLiteral("NUMCLI"), dati.numCli);
    return r;
}

int CaricaRighe(db::Database &db, const QString &tabella, int NumReg, db::Table &elementi,
                const std::function<void(db::Table &righe)> &copia, db::RowsAsRead *lette)
{
    db::Table righe(&db, tabella, QStringLiteral("NUMREG"));
    righe.open();
    // Both ends of the range are the same key, so the loop meets only the rows of this document.
    righe.setRange(NumReg, NumReg);
    db::SaveScope salva(db, QStringLiteral("righe in modifica")); // the work table's rows in one save
    int n = 0;
    for (righe.first(); !righe.eof(); righe.next()) {
        if (lette)
            righe.addAsRead(*lette); // the bytes the copy is made from
        elementi.append();
        copia(righe);
        elementi.post();
        ++n;
    }
    // Reached only when every row was copied and posted; an exception from copia or post skips it.
    salva.commit();
    righe.close();
    // A document with 3 lines gives 4, and one without lines gives 1.
    return n + 1;
}

void CopiaTesto(db::Table &righe, const char *da, db::Table &elementi, const char *a)
{
    const db::Field f = righe.fieldByName(da);
    if (!f.isNull())
        elementi.fieldByName(a).setString(f.asString());
}

int LoadMatrix(db::Database &db, const QString &tabella, int NumReg, db::Table &elementi,
               db::RowsAsRead *lette)
{
    return CaricaRighe(
        db, tabella, NumReg, elementi,
        [&](db::Table &righe) {
            for (const char *c : kCopiati)
                CopiaTesto(righe, c, elementi, c);
        },
        lette);
}

void PadElementi(db::Table &elementi, int righe)
{
    db::SaveScope salva(*elementi.database(), QStringLiteral("righe in modifica"));
    // The count is taken once, before the first append. With 5 rows and righe 8, n runs 5, 6, 7
    // and three rows are added; a table that is already long enough is left alone.
    for (int n = elementi.recordCount(); n < righe; ++n) {
        elementi.append();
        elementi.post();
    }
    salva.commit();
}
