/*
 * Computes the archive summary by walking whole tables. ContaAnagrafiche fills the five master
 * counts; SommaDocumenti clears the document rows, then runs sumTable on each document table with
 * a function that picks the row to add to. Neither touches the figures of the other, so the year
 * can change without recounting the master tables.
 */
#include "foundation/maintenance/Riepilogo.h"

#include "db/Table.h"

namespace {

int countRows(db::Database &database, const QString &table)
{
    db::Table t(&database, table);
    t.open();
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    return n;
}

// Walks a document table in stored order; `row` picks the summary row of a document of the year.
template <typename Pick>
void sumTable(db::Database &database, const QString &table, const QString &anno, Pick row)
{
    db::Table t(&database, table);
    t.open();
    const db::Field mydata = t.fieldByName("MYDATA");
    const db::Field imponibile = t.fieldByName("IMPONIBILE");
    const db::Field imposta = t.fieldByName("IMPOSTA");
    // TIPO is optional: where the column is absent the picker receives an empty string, which is
    // neither "N" nor "R" and so falls to the invoice or purchase row.
    const bool hasTipo = t.hasField(QStringLiteral("TIPO"));
    const db::Field tipo = hasTipo ? t.fieldByName("TIPO") : db::Field();
    for (t.first(); !t.eof(); t.next()) {
        // Compared as a text prefix, so `anno` must be written the way MYDATA begins.
        if (!mydata.asString().startsWith(anno))
            continue;
        RiepilogoRiga &r = row(hasTipo ? tipo.asString() : QString());
        ++r.numero;
        r.imponibile += imponibile.asFloat();
        r.iva += imposta.asFloat();
    }
}

} // namespace

void ContaAnagrafiche(db::Database &database, RiepilogoArchivi &r)
{
    r.clienti = countRows(database, QStringLiteral("CLIENTI"));
    r.categorie = countRows(database, QStringLiteral("CATEGOR"));
    r.fornitori = countRows(database, QStringLiteral("FORNITOR"));
    r.agenti = countRows(database, QStringLiteral("AGENTI"));
    r.articoli = countRows(database, QStringLiteral("ARTICOLI"));
}

void SommaDocumenti(db::Database &database, const QString &anno, RiepilogoArchivi &r)
{
    // sumTable only adds, so without this reset a second year would pile up on the first.
    for (RiepilogoRiga *x : {&r.fatture, &r.note, &r.ddt, &r.preventivi, &r.conferme, &r.banco, &r.ricevute,
                             &r.fattureAcquisto, &r.resi, &r.ordini, &r.ddtAcquisto})
        *x = RiepilogoRiga();
    // Makes a picker that ignores TIPO and returns one fixed row. It holds a reference into `r`,
    // not a copy, so the sums land in the caller's structure.
    auto only = [](RiepilogoRiga &x) { return [&x](const QString &) -> RiepilogoRiga & { return x; }; };
    sumTable(database, QStringLiteral("VENDITE"), anno, [&](const QString &tipo) -> RiepilogoRiga & {
        return tipo == QLatin1String("N") ? r.note : r.fatture;
    });
    sumTable(database, QStringLiteral("BOLLE"), anno, only(r.ddt));
    sumTable(database, QStringLiteral("PREVENTI"), anno, only(r.preventivi));
    sumTable(database, QStringLiteral("ORDINICL"), anno, only(r.conferme));
    sumTable(database, QStringLiteral("BANCO"), anno, only(r.banco));
    sumTable(database, QStringLiteral("RICEVUTE"), anno, only(r.ricevute));
    sumTable(database, QStringLiteral("ACQUISTI"), anno, [&](const QString &tipo) -> RiepilogoRiga & {
        return tipo == QLatin1String("R") ? r.resi : r.fattureAcquisto;
    });
    sumTable(database, QStringLiteral("ORDINI"), anno, only(r.ordini));
    sumTable(database, QStringLiteral("BOLLEACQ"), anno, only(r.ddtAcquisto));
}
