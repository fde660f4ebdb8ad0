#include "salesarchives/browser/Filtro.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"

#include <algorithm>
#include <vector>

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

namespace {

db::Filter FiltroNuovo(const ColonneFiltro &colonne, const Selezione &s);

bool Uguali(const ColonneFiltro &a, const ColonneFiltro &b)
{
    return a.fissa.root() == b.fissa.root() && a.cliente == b.cliente && a.numero == b.numero &&
           a.suffisso == b.suffisso && a.nonFatturate == b.nonFatturate && a.nonEvasi == b.nonEvasi &&
           a.data == b.data && a.numeroTesto == b.numeroTesto;
}

bool Uguali(const Selezione &a, const Selezione &b)
{
    return a.cliente == b.cliente && a.numero == b.numero && a.periodo == b.periodo && a.anno == b.anno &&
           a.mese == b.mese && a.dal == b.dal && a.al == b.al && a.suffisso == b.suffisso &&
           a.soloNonFatturate == b.soloNonFatturate;
}

} // namespace

db::Filter FiltroArchivio(const ColonneFiltro &colonne, const Selezione &s)
{
    // The last choices' filters, the same objects again: the table finds a filter it bound before
    // without comparing it part by part (the owner going back and forth between customers).
    struct Fatto {
        ColonneFiltro colonne;
        Selezione selezione;
        db::Filter filtro;
    };
    thread_local std::vector<Fatto> fatti; // the latest first
    const auto at = std::find_if(fatti.begin(), fatti.end(), [&](const Fatto &f) {
        return Uguali(f.colonne, colonne) && Uguali(f.selezione, s);
    });
    Fatto fatto = at != fatti.end() ? std::move(*at) : Fatto{colonne, s, FiltroNuovo(colonne, s)};
    if (at != fatti.end())
        fatti.erase(at);
    fatti.insert(fatti.begin(), std::move(fatto));
    if (fatti.size() > 8)
        fatti.pop_back();
    return fatti.front().filtro;
}

namespace {

db::Filter FiltroNuovo(const ColonneFiltro &colonne, const Selezione &s)
{
    db::Filter f = colonne.fissa;
    if (!colonne.cliente.isEmpty() && s.cliente >= 0)
        f = f && db::Filter::eq(colonne.cliente, s.cliente);
    if (!colonne.numero.isEmpty() && !s.numero.isEmpty()) {
        qint64 n = 0;
        // The number alone, without the suffix; "15/A" or "1'" is no number and finds nothing.
        if (colonne.numeroTesto)
            f = f && db::Filter::eq(colonne.numero, s.numero);
        else if (LeggiIntero(s.numero, n))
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
    if (!colonne.suffisso.isEmpty() && s.suffisso)
        f = f && db::Filter::eq(colonne.suffisso, *s.suffisso);
    return f;
}

} // namespace

TotaliArchivio SommaInVista(db::Table &table, bool conImposta)
{
    TotaliArchivio t;
    if (!table.active())
        return t;
    // The rows the grid shows, read where they are: the cursor stays on its row (a row being
    // edited is summed as stored).
    const db::Field totale = table.fieldByName("TOTALE");
    // The purchase tables keep no margin.
    const bool haUtile = table.hasField(QStringLiteral("UTILE"));
    const db::Field utile = haUtile ? table.fieldByName("UTILE") : db::Field();
    const bool haImposta = conImposta && table.hasField(QStringLiteral("IMPOSTA"));
    const db::Field imposta = haImposta ? table.fieldByName("IMPOSTA") : db::Field();
    for (const db::Bookmark r : *table.rowsInView()) {
        t.totale += totale.asFloatAt(r);
        if (haUtile)
            t.utile += utile.asFloatAt(r);
        if (haImposta)
            t.imposta += imposta.asFloatAt(r);
    }
    return t;
}
