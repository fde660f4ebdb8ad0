#include "salesarchives/browser/Filtro.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"

bool ChiaviPeriodo(const Selezione &s, QString &da, QString &a)
{
    switch (s.periodo) {
    case Periodo::Qualsiasi:
        return false;
    case Periodo::AnnoCorrente:
        da = s.anno + QStringLiteral("0101");
        a = s.anno + QStringLiteral("1231");
        return true;
    case Periodo::MeseCorrente:
        // Day 31 for every month: no stored key lies between the month's end and it.
        da = s.anno + s.mese + QStringLiteral("01");
        a = s.anno + s.mese + QStringLiteral("31");
        return true;
    case Periodo::DalAl:
        da = s.dal;
        a = s.al;
        return true;
    }
    return false;
}

db::Filter FiltroArchivio(const ColonneFiltro &colonne, const Selezione &s)
{
    db::Filter f = colonne.fissa;
    if (!colonne.cliente.isEmpty() && s.cliente >= 0)
        f = f && db::Filter::eq(colonne.cliente, s.cliente);
    if (!colonne.numero.isEmpty() && !s.numero.isEmpty()) {
        qint64 n = 0;
        // The number alone, without the suffix; "15/A" or "1'" is no number and finds nothing.
        if (LeggiIntero(s.numero, n))
            f = f && db::Filter::eq(colonne.numero, n);
        else
            f = f && db::Filter::none();
    }
    if (!colonne.nonFatturate.isEmpty() && s.soloNonFatturate)
        f = f && db::Filter::eq(colonne.nonFatturate, 0);
    if (!colonne.nonEvasi.isEmpty() && s.soloNonFatturate)
        f = f && !db::Filter::isTrue(colonne.nonEvasi);
    QString da, a;
    if (ChiaviPeriodo(s, da, a)) {
        // The keys compare by value, as numbers; a bound that is no number finds nothing.
        bool okDa = false, okA = false;
        const qint64 lo = da.toLongLong(&okDa);
        const qint64 hi = a.toLongLong(&okA);
        f = f && (okDa && okA ? db::Filter::between(colonne.data, lo, hi) : db::Filter::none());
    }
    if (!colonne.suffisso.isEmpty() && !s.suffisso.isEmpty())
        f = f && db::Filter::eq(colonne.suffisso, s.suffisso);
    return f;
}

TotaliArchivio SommaInVista(db::Table &table, bool conImposta)
{
    TotaliArchivio t;
    if (!table.active())
        return t;
    // A second cursor with the same tag and filter: the grid's row stays where it is.
    db::Table scan(table.database(), table.tableName(), table.indexName());
    scan.setReadOnly(true);
    scan.open();
    scan.setFilter(table.filter());
    const db::Field totale = scan.fieldByName("TOTALE");
    const db::Field utile = scan.fieldByName("UTILE");
    const bool haImposta = conImposta && scan.hasField(QStringLiteral("IMPOSTA"));
    const db::Field imposta = haImposta ? scan.fieldByName("IMPOSTA") : db::Field();
    for (scan.first(); !scan.eof(); scan.next()) {
        t.totale += totale.asFloat();
        t.utile += utile.asFloat();
        if (haImposta)
            t.imposta += imposta.asFloat();
    }
    return t;
}
