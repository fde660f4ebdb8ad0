/*
 * Builds the list of timed cases for the benchmark: each one drives real widgets by component path
 * and pairs the figures read from the screen with the same figures computed by SQL. The two halves
 * run in different processes, so a case carries them as separate functions: before, action and
 * read belong to the child, argument and yardstick to the parent. They meet only through figure
 * names, which have to be spelled alike on both sides. The queries see just the tables and columns
 * that tablesToCopy() lists, and their date limits are written out to match the clock of the case.
 * allCases() assembles everything, partly inline and partly through helpers that append to the
 * same vector.
 */
#pragma once

// The cases of bench_screens: one for each screen the owner waits for, and one for the first
// opening of every archive, report and editor reached from the main window.

#include "screens_case.h"
#include "screens_sqlite.h"
#include "screens_stampe.h"

#include "app/Main.h"
#include "platform/DBGrid.h"
#include "sales/editor/Vendpage.h"
#include "salesarchives/conversioni/ConversioneAperta.h"

#include <QLabel>
#include <QLineEdit>

namespace bench::screens {

// What the yardsticks read. The line tables keep the columns the statistics read.
inline std::vector<TableCopy> tablesToCopy()
{
    // A query on the line tables can use only these columns, so a yardstick that needs another one
    // has to add it here first. DATAREG is also named in the third field of the entries below, and
    // the queries filter on DATAREG_K, compared as "yyyymmdd" text.
    const QStringList righe{
        QStringLiteral("CODICE"),    QStringLiteral("QUANTITA"),  QStringLiteral("IMPORTO"),
        QStringLiteral("PREZZOACQ"), QStringLiteral("TIPO"),      QStringLiteral("DATAREG"),
        QStringLiteral("NUMCLI"),    QStringLiteral("NUMREG"),    QStringLiteral("PREZZO"),
        QStringLiteral("IVA"),       QStringLiteral("DESCRIZION")};
    // The fields are positional: table, columns, then two more lists and a flag. These entries
    // leave the column list empty, yet the yardsticks read fields such as TOTALE, IMPOSTA and
    // MYDATA from them; only the line tables spell their columns out.
    std::vector<TableCopy> t = {
        {QStringLiteral("CONFIG"), {}, {}, {}},
        {QStringLiteral("ARTICOLI"), {}, {}, {QStringLiteral("CODICE")}, true},
        {QStringLiteral("CLIENTI"), {}, {}, {QStringLiteral("CODICE")}},
        {QStringLiteral("FORNITOR"), {}, {}, {}},
        {QStringLiteral("AGENTI"), {}, {}, {}},
        {QStringLiteral("VENDITE"), {}, {}, {QStringLiteral("NUMREG")}},
        {QStringLiteral("BOLLE"), {}, {}, {}},
        {QStringLiteral("PREVENTI"), {}, {}, {}},
        {QStringLiteral("ORDINICL"), {}, {}, {QStringLiteral("NUMREG")}},
        {QStringLiteral("RICEVUTE"), {}, {}, {}},
        {QStringLiteral("BANCO"), {}, {}, {}},
        {QStringLiteral("ACQUISTI"), {}, {}, {}},
        {QStringLiteral("BOLLEACQ"), {}, {}, {}},
        {QStringLiteral("ORDINI"), {}, {}, {}},
        {QStringLiteral("ACCONTI"), {}, {}, {}},
    };
    // The line tables share one column list. The joins further down show which documents some of
    // them belong to: ARCART_V to VENDITE, ARCART_B to BOLLE, ARCART_F to RICEVUTE, ARCART_D to
    // BANCO and ARCART_L to ORDINICL, all through NUMREG.
    for (const char *n : {"ARCART_D", "ARCART_V", "ARCART_B", "ARCART_F", "ARCART_P", "ARCART_L", "ARCART_A",
                          "ARCART_C", "ARCART_R"})
        t.push_back({QLatin1String(n), righe, {QStringLiteral("DATAREG")}, {QStringLiteral("NUMREG")}});
    return t;
}

// --- shared steps ---------------------------------------------------------------------------

// The sums of the sales statistics by article as SQLite computes them from the lines, joined to
// the articles the work table lists (VAT added to the revenue), rounded as the work table keeps
// them; `cliente` 0 for every customer, `da`..`a` as "yyyymmdd".
inline Figures statisticsBySqlite(sqlite3 *s, int cliente, const QString &da, const QString &a)
{
    QStringList parti;
    // Adds one SELECT per line table, with `segno` multiplying quantity, revenue and profit alike.
    // A line of TIPO 'N' with quantity 2, amount 100 and purchase price 30 gives q = -2, v = -100
    // and u = -(100 - 60) = -40. Codes that are not whole numbers from 0 to 29999 are dropped, so
    // 12.5 does not count.
    const auto parte = [&](const char *tab, const char *segno) {
        parti
            << QStringLiteral(
                   "SELECT CAST(CODICE AS INTEGER) AS c, %2 * QUANTITA AS q, %2 * IMPORTO AS v,"
                   " %2 * (IMPORTO - QUANTITA * PREZZOACQ) AS u FROM %1 WHERE DATAREG_K BETWEEN '%3' AND '%4'"
                   " AND CODICE >= 0 AND CODICE < 30000 AND CODICE = CAST(CODICE AS INTEGER)%5")
                   .arg(QLatin1String(tab), QLatin1String(segno), da, a,
                        cliente == 0 ? QString()
                                     : QStringLiteral(" AND CAST(NUMCLI AS INTEGER) = %1").arg(cliente));
    };
    // The lines of ARCART_D enter only the figures for all customers; with a customer given, the
    // sums rest on the three tables below, each filtered by NUMCLI.
    if (cliente == 0)
        parte("ARCART_D", "1.0");
    parte("ARCART_V", "(CASE WHEN TIPO = 'N' THEN -1.0 ELSE 1.0 END)");
    parte("ARCART_B", "1.0");
    parte("ARCART_F", "1.0");
    // The order of the steps matters: lines are summed by article, VAT is added to that sum, the
    // result is rounded, and only then are the articles totalled. Revenue 100 with IVA 22 gives
    // 122; a null IVA leaves 100. An article whose sales and returns cancel out (q = 0) is not a
    // row, nor is a code without an article. TOTAL gives 0.0 over no rows where SUM would give
    // null, which could not be compared as a number.
    const QString sql =
        QStringLiteral(
            "SELECT COUNT(*), TOTAL(ROUND(s.v * (1 + IFNULL(a.IVA, 0) * 0.01), 5)), TOTAL(ROUND(s.u, 5)),"
            " TOTAL(ROUND(s.q, 3)) FROM (SELECT c, SUM(q) AS q, SUM(v) AS v, SUM(u) AS u FROM (%1) GROUP BY "
            "c) s"
            " JOIN ARTICOLI a ON CAST(a.CODICE AS INTEGER) = s.c WHERE s.q <> 0")
            .arg(parti.join(QStringLiteral(" UNION ALL ")));
    return one(s, sql,
               {QStringLiteral("#rows"), QStringLiteral("#revenue"), QStringLiteral("#profit"),
                QStringLiteral("#quantity")});
}

// The names must be those statisticsBySqlite() returns, because differences() looks each one up by
// name. A component of the wrong kind does not stop the run here: the grid then counts -1 and a
// label reads as empty text, and both show up as a difference.
inline Figures statisticsShown(const QString &form)
{
    return {{QStringLiteral("#rows"), QString::number(gridRows(form + QStringLiteral("/grid")))},
            {QStringLiteral("#revenue"), labelText(form + QStringLiteral("/ltotali"))},
            {QStringLiteral("#profit"), labelText(form + QStringLiteral("/lutile"))},
            {QStringLiteral("#quantity"), labelText(form + QStringLiteral("/lquantita"))}};
}

// An archive of the browser as it opens from the archives menu: its rows in the period it starts
// with and its total panels, against SQLite summing the same rows of `table` (`where` the
// archive's own part of the filter).
enum class Pannelli { ImponibileIvaTotale, ConUtile, TotaleUtile };

// `month` and `pannelli` each have to describe the screen as it really opens: the first picks the
// period of the query, the second picks both the labels read and the sums they are held against.
// `where` may be empty when the archive shows its whole table.
inline Case archiveCase(const QString &id, const QString &screen, const char *button, const QString &form,
                        const QString &grid, const QString &table, const QString &where, bool month,
                        Pannelli pannelli)
{
    Case c;
    c.id = id;
    c.screen = screen;
    c.before = {clickStep(QStringLiteral("FMain/pa"))};
    // The lambda keeps the bare pointer, not a copy of the text, so `button` has to outlive the
    // case. The callers pass string literals, which do; a pointer into a temporary string would
    // dangle by the time the step runs.
    c.action = [button](int) { click(QStringLiteral("FArchivio/") + QLatin1String(button)); };
    c.painted = form;
    c.read = [form, grid, pannelli] {
        Figures f{{QStringLiteral("#rows"), QString::number(gridRows(form + QLatin1Char('/') + grid))}};
        // This kind of archive has differently named panels and no taxable or VAT figure, so it
        // returns before the labels below are looked up; need() would throw on a component the
        // form does not have.
        if (pannelli == Pannelli::TotaleUtile) {
            f.emplace_back(QStringLiteral("#total"), labelText(form + QStringLiteral("/Ptotale")));
            f.emplace_back(QStringLiteral("#profit"), labelText(form + QStringLiteral("/putile")));
            return f;
        }
        f.emplace_back(QStringLiteral("#taxable"), labelText(form + QStringLiteral("/pi")));
        f.emplace_back(QStringLiteral("#vat"), labelText(form + QStringLiteral("/pv")));
        f.emplace_back(QStringLiteral("#total"), labelText(form + QStringLiteral("/pt")));
        if (pannelli == Pannelli::ConUtile)
            f.emplace_back(QStringLiteral("#profit"), labelText(form + QStringLiteral("/pu")));
        return f;
    };
    c.yardstick = [table, where, month, pannelli](sqlite3 *s) {
        // The limits are those of the default clock, 20 December 2024: the month is December, the
        // year is 2024. A case given another clock would need other limits here.
        const QString periodo = month
                                    ? QStringLiteral("CAST(MYDATA AS INTEGER) BETWEEN 20241201 AND 20241231")
                                    : QStringLiteral("CAST(MYDATA AS INTEGER) BETWEEN 20240101 AND 20241231");
        // The archive's own condition is joined with AND only when there is one, since an empty
        // `where` followed by AND would not be valid SQL.
        const QString w = where.isEmpty() ? periodo : where + QStringLiteral(" AND ") + periodo;
        if (pannelli == Pannelli::TotaleUtile)
            return one(
                s,
                QStringLiteral("SELECT COUNT(*), TOTAL(TOTALE), TOTAL(UTILE) FROM %1 WHERE %2").arg(table, w),
                {QStringLiteral("#rows"), QStringLiteral("#total"), QStringLiteral("#profit")});
        // one() pairs names with result columns by position, so a name and its sum have to be
        // added together and in the same order, as the profit is below.
        QStringList names{QStringLiteral("#rows"), QStringLiteral("#taxable"), QStringLiteral("#vat"),
                          QStringLiteral("#total")};
        // The taxable amount is derived, not read: a total of 122 with tax 22 gives 100. TOTAL
        // keeps an empty period at 0.0 instead of null.
        QString sums = QStringLiteral("TOTAL(TOTALE) - TOTAL(IMPOSTA), TOTAL(IMPOSTA), TOTAL(TOTALE)");
        if (pannelli == Pannelli::ConUtile) {
            names << QStringLiteral("#profit");
            sums += QStringLiteral(", TOTAL(UTILE)");
        }
        return one(s, QStringLiteral("SELECT COUNT(*), %1 FROM %2 WHERE %3").arg(sums, table, w), names);
    };
    return c;
}

inline void addArchives(std::vector<Case> &cases)
{
    // The defaults describe the commonest archive: the year's rows, three panels, a grid called
    // g1. Only an archive that differs passes more, and since the arguments are positional, giving
    // the grid means giving the month and the panels too.
    const auto add = [&](const char *id, const char *screen, const char *button, const char *form,
                         const char *table, const char *where, bool month = false,
                         Pannelli p = Pannelli::ImponibileIvaTotale, const char *grid = "g1") {
        cases.push_back(archiveCase(QLatin1String(id), QString::fromUtf8(screen), button, QLatin1String(form),
                                    QLatin1String(grid), QLatin1String(table), QLatin1String(where), month,
                                    p));
    };
    add("preventivi", "ARCHIVIO -> PREVENTIVI", "b15", "FArcPrev", "PREVENTI", "");
    // VENDITE feeds two screens, this one with TIPO <> 'N' and the credit notes below with TIPO =
    // 'N', so no row is counted in both. ACQUISTI is divided the same way on 'R' between purchase
    // invoices and returns.
    add("fatture", "ARCHIVIO -> FATTURE VENDITA", "b21", "FArcAcqVnd", "VENDITE", "TIPO <> 'N'", false,
        Pannelli::ConUtile);
    add("ddt", "ARCHIVIO -> DDT VENDITA", "b22", "FBolle", "BOLLE", "");
    // The one archive here held to the current month, with a total and a profit panel only, and
    // with its rows in g2.
    add("banco", "ARCHIVIO -> VENDITE AL BANCO", "b23", "FArcBanco", "BANCO", "", true, Pannelli::TotaleUtile,
        "g2");
    add("ricevute", "ARCHIVIO -> RICEVUTE FISCALI", "b24", "FRicevute", "RICEVUTE", "", false,
        Pannelli::ConUtile);
    add("ordini-clienti", "ARCHIVIO -> CONFERME D'ORDINE", "b25", "FArcOrdCl", "ORDINICL", "");
    add("fatture-acquisto", "ARCHIVIO -> FATTURE ACQUISTO", "b31", "FArcFatAcq", "ACQUISTI", "TIPO <> 'R'");
    add("ddt-acquisto", "ARCHIVIO -> DDT ACQUISTO", "b32", "FDDTAcq", "BOLLEACQ", "");
    add("ordini-fornitori", "ARCHIVIO -> ORDINI FORNITORI", "b33", "FArcOrdFo", "ORDINI", "");
    add("resi", "ARCHIVIO -> RESI A FORNITORE", "b34", "FArcResi", "ACQUISTI", "TIPO = 'R'");
    add("note-accredito", "ARCHIVIO -> NOTE ACCREDITO", "b35", "FNoteAccredito", "VENDITE", "TIPO = 'N'");

    // The customer, supplier and agent archives: their rows.
    const auto rubrica = [&](const char *id, const char *screen, const char *button, const char *form,
                             const char *table) {
        // No period applies here: the grid is held against the count of the whole table, so a
        // filter active when the screen opens would show up as a difference in #rows.
        Case c;
        c.id = QLatin1String(id);
        c.screen = QString::fromUtf8(screen);
        c.before = {clickStep(QStringLiteral("FMain/pa"))};
        c.action = [button](int) { click(QStringLiteral("FArchivio/") + QLatin1String(button)); };
        c.painted = QLatin1String(form);
        // Built once and captured by value, because the lambda runs long after the local names and
        // the `form` argument are gone.
        const QString griglia = QLatin1String(form) + QStringLiteral("/g1");
        c.read = [griglia] { return Figures{{QStringLiteral("#rows"), QString::number(gridRows(griglia))}}; };
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table);
        c.yardstick = [sql](sqlite3 *s) { return one(s, sql, {QStringLiteral("#rows")}); };
        cases.push_back(c);
    };
    rubrica("clienti", "ARCHIVIO -> CLIENTI", "b12", "FClienti", "CLIENTI");
    rubrica("fornitori", "ARCHIVIO -> FORNITORI", "b13", "FFornitori", "FORNITOR");
    rubrica("agenti", "ARCHIVIO -> AGENTI", "b14", "FAgenti", "AGENTI");
}

// Every line row that moves the stock, as SQLite reads the copy of the tables: the article's number
// (c), what it loads (q1) and what it unloads (q2).
inline QString movimentiMagazzino()
{
    QStringList parti;
    // Each line fills one of the two columns and puts 0.0 in the other, so a caller can total q1
    // and q2 separately by article. Codes with a fraction are left out rather than cut to a whole
    // number, which would credit their movement to another article.
    const auto parte = [&](const char *righe, const char *carico, const char *scarico) {
        parti << QStringLiteral("SELECT CAST(CODICE AS INTEGER) AS c, %2 AS q1, %3 AS q2 FROM %1"
                                " WHERE CODICE = CAST(CODICE AS INTEGER) AND CODICE BETWEEN 0 AND 30000")
                     .arg(QLatin1String(righe), QLatin1String(carico), QLatin1String(scarico));
    };
    parte("ARCART_A", "QUANTITA", "0.0");
    parte("ARCART_C", "QUANTITA", "0.0");
    // Signs turn returns around within their own column: these lines lower what was loaded, and
    // TIPO 'N' lines of ARCART_V lower what was unloaded. With 10 in ARCART_A, 2 here, 3 in
    // ARCART_D and a credit of 1, q1 totals 8 and q2 totals 2, a net movement of 6.
    parte("ARCART_R", "-QUANTITA", "0.0");
    parte("ARCART_D", "0.0", "QUANTITA");
    parte("ARCART_F", "0.0", "QUANTITA");
    parte("ARCART_V", "0.0", "(CASE WHEN TIPO = 'N' THEN -QUANTITA ELSE QUANTITA END)");
    parte("ARCART_B", "0.0", "QUANTITA");
    // UNION ALL is needed, as a plain UNION would merge equal rows: two separate sales of 5 pieces
    // of the same article would count as one.
    return parti.join(QStringLiteral(" UNION ALL "));
}

// The screens opened from an archive's row or its buttons: the cards, an invoice by "Modifica",
// the article's history, the articles under their stock level, the inventory.
inline void addCardsAndLists(std::vector<Case> &cases)
{
    // Steps shared by several cases; each case gets its own copy in its list of untimed steps, so
    // extending one case's list does not touch the others.
    const auto pa = clickStep(QStringLiteral("FMain/pa"));
    const auto articoli = clickStep(QStringLiteral("FArchivio/b11"));
    {
        // The history opens on the sales of this year: its rows and their total quantity, against
        // SQLite joining the article's lines to their documents of the year.
        Case c = screenCase(QStringLiteral("storico"),
                            QStringLiteral("ARTICOLI -> Storico (the first article's history)"), {pa, articoli},
                            QStringLiteral("FArcArticoli/BStorico"), QStringLiteral("FStorico"));
        c.read = [] {
            return Figures{{QStringLiteral("#rows"), QString::number(gridRows(QStringLiteral("FStorico/g1")))},
                           {QStringLiteral("#quantity"), labelText(QStringLiteral("FStorico/PTotale"))}};
        };
        // The period is tested on the document's MYDATA, not on the line's own date, and a line
        // whose NUMREG matches no document is left out by the join. The article is the first by
        // DESCRIZION, with rowid settling equal descriptions, so the grid has to open on that same
        // article for the figures to agree.
        c.yardstick = [](sqlite3 *s) {
            QStringList parti;
            const auto parte = [&](const char *righe, const char *testate, const char *segno) {
                parti << QStringLiteral("SELECT %3 * l.QUANTITA AS q FROM %1 l JOIN %2 h ON h.NUMREG = l.NUMREG"
                                        " WHERE l.CODICE = (SELECT c FROM art)"
                                        " AND h.MYDATA BETWEEN '20240101' AND '20241231'")
                             .arg(QLatin1String(righe), QLatin1String(testate), QLatin1String(segno));
            };
            parte("ARCART_B", "BOLLE", "1.0");
            parte("ARCART_V", "VENDITE", "(CASE WHEN l.TIPO = 'N' THEN -1.0 ELSE 1.0 END)");
            parte("ARCART_F", "RICEVUTE", "1.0");
            parte("ARCART_D", "BANCO", "1.0");
            return one(s,
                       QStringLiteral("WITH art AS (SELECT CODICE AS c FROM ARTICOLI ORDER BY DESCRIZION, rowid"
                                      " LIMIT 1) SELECT COUNT(*), TOTAL(q) FROM (%1)")
                           .arg(parti.join(QStringLiteral(" UNION ALL "))),
                       {QStringLiteral("#rows"), QStringLiteral("#quantity")});
        };
        cases.push_back(c);
    }
    {
        // The articles whose stock (CARICO, plus the purchase lines, minus the sales lines) is
        // under their SCORTA, against SQLite summing the same lines.
        Case c = screenCase(QStringLiteral("sottoscorta"), QStringLiteral("ARTICOLI -> Sottoscorta"), {pa, articoli},
                            QStringLiteral("FArcArticoli/BSottoscorta"), QStringLiteral("FDettaglio"));
        c.read = [] {
            return Figures{
                {QStringLiteral("#rows"), QString::number(gridRows(QStringLiteral("FDettaglio/gScorta")))}};
        };
        // The LEFT JOIN keeps articles that never moved. With CARICO 5, loads 10 and unloads 8 the
        // stock is 7, so the article is listed for a SCORTA of 10 but not for one of 7, as the
        // comparison is strict. A null SCORTA counts as 0, which lists the article only when its
        // stock is negative.
        c.yardstick = [](sqlite3 *s) {
            return one(s,
                       QStringLiteral("WITH s AS (SELECT c, TOTAL(q1) AS carichi, TOTAL(q2) AS scarichi FROM (%1)"
                                      " GROUP BY c) SELECT COUNT(*) FROM ARTICOLI a LEFT JOIN s"
                                      " ON s.c = CAST(a.CODICE AS INTEGER) WHERE IFNULL(a.CARICO, 0)"
                                      " + IFNULL(s.carichi, 0) - IFNULL(s.scarichi, 0) < IFNULL(a.SCORTA, 0)")
                           .arg(movimentiMagazzino()),
                       {QStringLiteral("#rows")});
        };
        cases.push_back(c);
    }
    // From here on no read or yardstick is assigned: these cases take whatever screenCase() sets
    // up and differ just in the steps, the button pressed and the screen awaited.
    cases.push_back(screenCase(QStringLiteral("inventario"), QStringLiteral("ARTICOLI -> Inventario"),
                               {pa, articoli}, QStringLiteral("FArcArticoli/BInventario"),
                               QStringLiteral("FInventario")));
    cases.push_back(screenCase(QStringLiteral("scheda-articolo"),
                               QStringLiteral("ARTICOLI -> Modifica (the article card)"), {pa, articoli},
                               QStringLiteral("FArcArticoli/BModifica"), QStringLiteral("Fcartella")));
    cases.push_back(screenCase(QStringLiteral("scheda-cliente"),
                               QStringLiteral("CLIENTI -> Modifica (the customer card)"),
                               {pa, clickStep(QStringLiteral("FArchivio/b12"))},
                               QStringLiteral("FClienti/RxSpeedButton6"), QStringLiteral("FCliente")));
    // The invoice is the one the archive stands on when it opens, as no step moves the current
    // row. The same holds for the article and customer cards above.
    cases.push_back(screenCase(QStringLiteral("fattura-modifica"),
                               QStringLiteral("FATTURE VENDITA -> Modifica (the invoice shown)"),
                               {pa, clickStep(QStringLiteral("FArchivio/b21"))},
                               QStringLiteral("FArcAcqVnd/BModifica"), QStringLiteral("FVendPage")));
}

// Cases are appended in the order written, and one of them starts as a copy of the case just
// before it, so a new case must not be put between those two.
inline std::vector<Case> allCases()
{
    std::vector<Case> cases;

    {
        // The real program on a real display, from its spawning to the main window drawn whole.
        Case c;
        c.id = QStringLiteral("startup");
        c.screen = QStringLiteral("start-up to the main window drawn (X)");
        c.startup = true;
        c.onX = true;
        c.target = 0.3;
        c.targetText = QStringLiteral("< 300 ms");
        // Both sides return no figures, so differences() has nothing to compare and the case is
        // judged on its time alone.
        c.read = [] { return Figures{}; };
        c.yardstick = [](sqlite3 *) { return Figures{}; };
        cases.push_back(c);
    }
    {
        // Then the rest of the start-up forms, the window showing the hourglass meanwhile.
        Case c;
        c.id = QStringLiteral("startup-ready");
        c.screen = QStringLiteral("start-up until every form is built");
        // A looser limit than for the drawn window, since this case runs on until the remaining
        // forms exist as well.
        c.target = 1;
        c.targetText = QStringLiteral("< 1 s, hourglass");
        c.startup = true;
        c.painted = QStringLiteral("FMain");
        // The name has no leading '#', so the panel is compared as exact text: one space more or
        // less is a difference.
        c.read = [] { return Figures{{QStringLiteral("company"), FMain->sbPanels[3]->text()}}; };
        c.yardstick = [](sqlite3 *s) {
            // Rebuilds the caption from its three fields: "A", "B" and "1" give "A B - P.IVA 1".
            // An empty CONFIG is replaced by three empty texts so that the indexing below stays in
            // range.
            const auto r = rows(s, QStringLiteral("SELECT RAGIONE, RAGION2, PIVA FROM CONFIG LIMIT 1"));
            const QStringList v = r.empty() ? QStringList{{}, {}, {}} : r[0];
            return Figures{{QStringLiteral("company"),
                            v[0] + QLatin1Char(' ') + v[1] + QStringLiteral(" - P.IVA ") + v[2]}};
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.id = QStringLiteral("articoli");
        c.screen = QStringLiteral("ARCHIVIO -> ARTICOLI, first of a session");
        c.before = {clickStep(QStringLiteral("FMain/pa"))};
        c.action = [](int) { click(QStringLiteral("FArchivio/b11")); };
        c.painted = QStringLiteral("FArcArticoli");
        // The rows, and the stock column summed over every row (the stock counted beside the
        // opening must be the whole count), against SQLite summing the same lines.
        c.read = [] {
            Figures f{{QStringLiteral("#rows"), QString::number(gridRows(QStringLiteral("FArcArticoli/gArticoli")))}};
            auto *g = qobject_cast<QAbstractItemView *>(need(QStringLiteral("FArcArticoli/gArticoli")));
            QAbstractItemModel *m = g ? g->model() : nullptr;
            // The stock column is found by its heading, not by position, so moving columns does no
            // harm. If the heading changes, #stock is never added and the comparison reports it as
            // not shown.
            for (int col = 0; m && col < m->columnCount(); ++col) {
                if (m->headerData(col, Qt::Horizontal).toString() != QLatin1String("Giacenza"))
                    continue;
                double totale = 0;
                for (int r = 0; r < m->rowCount(); ++r) {
                    bool ok = false;
                    const QString t = m->data(m->index(r, col)).toString();
                    const double v = screenNumber(t, &ok);
                    // Blank cells are skipped, matching the 0 the yardstick gives to codes outside
                    // its range. Any other text that is not a number ends the reading and is
                    // returned as the figure itself, so the mismatch printed shows the offending
                    // cell.
                    if (ok)
                        totale += v;
                    else if (!t.trimmed().isEmpty())
                        return Figures{{QStringLiteral("#stock"), QStringLiteral("unreadable: ") + t}};
                }
                // The sum goes back to Italian digits because screenNumber() will read it again
                // and strips dots as thousands separators: "1234.500" would become 1234500, while
                // "1234,500" reads as 1234.5.
                f.emplace_back(QStringLiteral("#stock"), QString::number(totale, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
            }
            return f;
        };
        // The stock is CARICO plus loads minus unloads: 5, 10 and 3 give 12. The fractional code
        // is tested first because the join is on the whole part of the code, so such an article
        // may be joined to the movements of another one.
        c.yardstick = [](sqlite3 *s) {
            // An article whose code is not a whole number shows its CARICO; one outside 0..29999 nothing.
            return one(s,
                       QStringLiteral("WITH s AS (SELECT c, TOTAL(q1) AS carichi, TOTAL(q2) AS scarichi FROM (%1)"
                                      " GROUP BY c) SELECT COUNT(*), TOTAL(CASE WHEN a.CODICE <> CAST(a.CODICE"
                                      " AS INTEGER) THEN IFNULL(a.CARICO, 0) WHEN CAST(a.CODICE AS INTEGER)"
                                      " BETWEEN 0 AND 29999 THEN IFNULL(a.CARICO, 0) + IFNULL(s.carichi, 0)"
                                      " - IFNULL(s.scarichi, 0) ELSE 0 END) FROM ARTICOLI a LEFT JOIN s"
                                      " ON s.c = CAST(a.CODICE AS INTEGER)")
                           .arg(movimentiMagazzino()),
                       {QStringLiteral("#rows"), QStringLiteral("#stock")});
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.id = QStringLiteral("vendite-anno");
        c.screen = QStringLiteral("ARTICOLI -> Vendite (statistics, Anno Corrente)");
        c.before = {clickStep(QStringLiteral("FMain/pa")), clickStep(QStringLiteral("FArchivio/b11"))};
        c.action = [](int) { click(QStringLiteral("FArcArticoli/BVendite")); };
        c.painted = QStringLiteral("FVendite");
        c.read = [] { return statisticsShown(QStringLiteral("FVendite")); };
        c.yardstick = [](sqlite3 *s) {
            // The year has to be that of the case's clock, which is left at its default in 2024,
            // because the screen works out its current year from the clock.
            return statisticsBySqlite(s, 0, QStringLiteral("20240101"), QStringLiteral("20241231"));
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.id = QStringLiteral("vendite-qualsiasi");
        c.screen = QStringLiteral("ARTICOLI -> Vendite -> < Qualsiasi >, ten years");
        c.target = 1.0;
        c.targetText = QStringLiteral("< 1 s, >= 5x SQLite");
        // Applies on top of the one-second target: if SQLite takes 2 s, the screen has to finish
        // in 0.4 s.
        c.fasterThan = 5;
        c.warmTarget = 0; // a choice on the open screen, not an opening
        c.before = {clickStep(QStringLiteral("FMain/pa")), clickStep(QStringLiteral("FArchivio/b11")),
                    clickStep(QStringLiteral("FArcArticoli/BVendite"))};
        c.action = [](int) { chooseIndex(QStringLiteral("FVendite/cdata"), 0); };
        // Waits for the grid and not the form, since the form has been open since the last untimed
        // step and its presence would prove nothing about the new choice.
        c.painted = QStringLiteral("FVendite/grid");
        c.read = [] { return statisticsShown(QStringLiteral("FVendite")); };
        c.yardstick = [](sqlite3 *s) {
            // Limits wide enough to hold any date written as "yyyymmdd" from the year 1000 to
            // 2999, so the same query serves without a date filter of its own.
            return statisticsBySqlite(s, 0, QStringLiteral("10000000"), QStringLiteral("30000000"));
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.id = QStringLiteral("vendite-vuoto");
        c.screen = QStringLiteral("ARTICOLI -> Vendite, Anno Corrente without sales (2026)");
        // Moves the program's clock, so the current year becomes 2026 and the yardstick's limits
        // below have to name that year too. With no lines the yardstick yields zeros, so the
        // labels must show a readable zero: an empty label would count as a difference.
        c.clock = QDate(2026, 12, 15);
        c.before = {clickStep(QStringLiteral("FMain/pa")), clickStep(QStringLiteral("FArchivio/b11"))};
        c.action = [](int) { click(QStringLiteral("FArcArticoli/BVendite")); };
        c.painted = QStringLiteral("FVendite");
        c.read = [] { return statisticsShown(QStringLiteral("FVendite")); };
        c.yardstick = [](sqlite3 *s) {
            return statisticsBySqlite(s, 0, QStringLiteral("20260101"), QStringLiteral("20261231"));
        };
        cases.push_back(c);
    }
    // One customer: the one with the most lines, chosen in the customer archive.
    const auto busiest = [](sqlite3 *s) {
        // Equal counts are settled by the lowest customer number. Without that second key two runs
        // of the query could name different customers, and both the argument and the yardsticks
        // depend on getting the same one.
        const auto r = rows(s, QStringLiteral("SELECT CAST(NUMCLI AS INTEGER) AS c FROM ARCART_V GROUP BY c"
                                              " ORDER BY COUNT(*) DESC, c LIMIT 1"));
        return r.empty() ? QString() : r[0][0];
    };
    {
        Case c;
        c.id = QStringLiteral("cliente-vendite");
        c.screen = QStringLiteral("CLIENTI -> Vendite, one customer (Anno Corrente)");
        c.target = 0.1;
        c.targetText = QStringLiteral("< 100 ms");
        // The parent computes the customer and the child finds it in g_argument. The step below
        // reads that variable when it runs, not when the case is built, and looks for a first cell
        // whose trimmed text equals the number.
        c.argument = busiest;
        c.before = {clickStep(QStringLiteral("FMain/pa")), clickStep(QStringLiteral("FArchivio/b12")),
                    [](int) { chooseRow(QStringLiteral("FClienti/g1"), 0, g_argument); }};
        c.action = [](int) { click(QStringLiteral("FClienti/bvendite")); };
        c.painted = QStringLiteral("FVendite");
        c.read = [] { return statisticsShown(QStringLiteral("FVendite")); };
        // Runs in the parent, so it asks the database for the customer again instead of relying on
        // g_argument, which is set for the child.
        c.yardstick = [busiest](sqlite3 *s) {
            return statisticsBySqlite(s, busiest(s).toInt(), QStringLiteral("20240101"),
                                      QStringLiteral("20241231"));
        };
        cases.push_back(c);
    }
    {
        // Copies the preceding case with its argument, targets, reader and untimed steps, and
        // changes only what follows.
        Case c = cases.back();
        c.id = QStringLiteral("cliente-vendite-qualsiasi");
        c.screen = QStringLiteral("CLIENTI -> Vendite -> < Qualsiasi >, one customer");
        c.warmTarget = 0; // a choice on the open screen, not an opening
        // The click that the copied case timed becomes one more untimed step, so that only the
        // change of period is measured.
        c.before.push_back(clickStep(QStringLiteral("FClienti/bvendite")));
        c.action = [](int) { chooseIndex(QStringLiteral("FVendite/cdata"), 0); };
        c.painted = QStringLiteral("FVendite/grid");
        c.yardstick = [busiest](sqlite3 *s) {
            return statisticsBySqlite(s, busiest(s).toInt(), QStringLiteral("10000000"),
                                      QStringLiteral("30000000"));
        };
        cases.push_back(c);
    }
    {
        // The chart opens on the first article in description order, this year, by month.
        Case c;
        c.id = QStringLiteral("grafico");
        c.screen = QStringLiteral("ARTICOLI -> Grafico, first article chart");
        c.before = {clickStep(QStringLiteral("FMain/pa")), clickStep(QStringLiteral("FArchivio/b11"))};
        c.action = [](int) { click(QStringLiteral("FArcArticoli/BGrafico")); };
        c.painted = QStringLiteral("FGrafico/paint");
        c.read = [] {
            return Figures{{QStringLiteral("article"),
                            qobject_cast<QLineEdit *>(need(QStringLiteral("FGrafico/Eart")))->text()},
                           {QStringLiteral("#sold"), labelText(QStringLiteral("FGrafico/LTotale"))}};
        };
        c.yardstick = [](sqlite3 *s) {
            // Takes the first article by description, as the chart does on opening; its code goes
            // into the queries below and its description is compared as text. ARTICOLI must hold
            // at least one row, since the first is used directly.
            const auto a = rows(
                s, QStringLiteral("SELECT DESCRIZION, CODICE FROM ARTICOLI ORDER BY DESCRIZION LIMIT 1"));
            QStringList parti;
            // Each line's quantity is rounded before the sum: two lines of 1.4 give 1 + 1 = 2, not
            // 3. The table name is also inserted as a quoted text, so the sign changes for TIPO
            // 'N' in ARCART_V alone and one template serves all four tables.
            for (const char *t : {"ARCART_D", "ARCART_V", "ARCART_B", "ARCART_F"})
                parti << QStringLiteral("SELECT (CASE WHEN '%1' = 'ARCART_V' AND TIPO = 'N' THEN -1 ELSE 1 "
                                        "END) * ROUND(QUANTITA) AS q"
                                        " FROM %1 WHERE CAST(CODICE AS INTEGER) = %2 AND CODICE IS NOT NULL"
                                        " AND DATAREG_K BETWEEN '20240101' AND '20241231'")
                             .arg(QLatin1String(t), a[0][1]);
            const auto q = rows(s, QStringLiteral("SELECT CAST(TOTAL(q) AS INTEGER) FROM (%1)")
                                       .arg(parti.join(QStringLiteral(" UNION ALL "))));
            return Figures{{QStringLiteral("article"), a[0][0]}, {QStringLiteral("#sold"), q[0][0]}};
        };
        cases.push_back(c);
    }
    {
        // The instalment list from the invoice archive: rebuilt at every opening, this year shown.
        Case c;
        c.id = QStringLiteral("rate");
        c.screen = QStringLiteral("FATTURE VENDITA -> Pagamenti (instalment list)");
        c.before = {clickStep(QStringLiteral("FMain/pa")), clickStep(QStringLiteral("FArchivio/b21"))};
        c.action = [](int) { click(QStringLiteral("FArcAcqVnd/BArcRiba")); };
        c.painted = QStringLiteral("FArcPagam");
        c.read = [] {
            return Figures{
                {QStringLiteral("#rows"), QString::number(gridRows(QStringLiteral("FArcPagam/g1")))},
                {QStringLiteral("#count"), labelText(QStringLiteral("FArcPagam/pnumero"))},
                {QStringLiteral("#total"), labelText(QStringLiteral("FArcPagam/ptotale"))}};
        };
        c.yardstick = [](sqlite3 *s) {
            QStringList parti;
            // An invoice holds up to four instalments side by side in numbered columns, so one
            // SELECT for each number turns them into rows. An invoice with three flagged
            // instalments due this year counts as three, each judged by its own date.
            for (int k = 1; k <= 4; ++k)
                parti << QStringLiteral(
                             "SELECT TIPO, PRATA%1 AS p FROM VENDITE WHERE LRATA%1 = 1 AND ISACCONTI = 0"
                             " AND DRATA%1 BETWEEN '20240101' AND '20241231'")
                             .arg(k);
            // Types 'N' and 'R' are subtracted from the total but still counted: instalments of
            // 100 and, for an 'N', 50 give two rows and a total of 50. The aggregate returns one
            // row even with no instalments, so r[0] exists.
            const auto r = rows(
                s, QStringLiteral("SELECT COUNT(*), TOTAL(CASE WHEN TIPO IN ('N', 'R') THEN -p ELSE p END)"
                                  " FROM (%1)")
                       .arg(parti.join(QStringLiteral(" UNION ALL "))));
            // One count stands against two places, the grid's rows and the number written in the
            // panel, so a panel out of step with its grid is noticed.
            return Figures{{QStringLiteral("#rows"), r[0][0]},
                           {QStringLiteral("#count"), r[0][0]},
                           {QStringLiteral("#total"), r[0][1]}};
        };
        cases.push_back(c);
    }
    {
        // An order confirmation of this year not yet converted, the one with the most lines,
        // turned into an invoice from its archive; each run takes its conversion back afterwards.
        Case c;
        c.id = QStringLiteral("conversione");
        c.screen = QStringLiteral("CONFERME D'ORDINE -> Fattura -> Si, to the open editor");
        c.changesData = true;
        c.warmTarget = 0; // each run converts the same order once
        c.argument = [](sqlite3 *s) {
            // The result has to read like the third cell of the grid row: number 12 with suffix
            // "A" gives "12A". The cast drops any decimals of the number, and IFNULL is needed
            // because joining a text to null gives null in SQL.
            const auto r = rows(
                s, QStringLiteral("SELECT CAST(o.NUMFAT AS INTEGER) || IFNULL(o.SUFFISSO, '') FROM ORDINICL o"
                                  " JOIN ARCART_L l ON l.NUMREG = o.NUMREG WHERE o.PAGATO = 0"
                                  " AND CAST(o.MYDATA AS INTEGER) BETWEEN 20240101 AND 20241231"
                                  " GROUP BY o.NUMREG ORDER BY COUNT(*) DESC, o.NUMFAT LIMIT 1"));
            return r.empty() ? QString() : r[0][0];
        };
        c.before = {clickStep(QStringLiteral("FMain/pa")), clickStep(QStringLiteral("FArchivio/b25")),
                    [](int) { chooseRow(QStringLiteral("FArcOrdCl/g1"), 2, g_argument); }};
        c.action = [](int) { click(QStringLiteral("FArcOrdCl/SpeedButton2")); };
        // The click raises a question before the conversion starts; the answer is set up
        // beforehand so that the timed step runs through to the editor without waiting for anyone.
        c.dialogs = [](plat::ScriptedDialogs &d) { d.expectConfirm(QStringLiteral("in Fattura?"), true); };
        c.painted = QStringLiteral("FVendPage");
        c.read = [] {
            // The texts are copied into `f` before the editor is deleted, because the line edits
            // go with it. The pointer is cleared right after, so nothing later finds a destroyed
            // form through it.
            Figures f{{QStringLiteral("#taxable"),
                       qobject_cast<QLineEdit *>(need(QStringLiteral("FVendPage/dbimponibile")))->text()},
                      {QStringLiteral("#total"),
                       qobject_cast<QLineEdit *>(need(QStringLiteral("FVendPage/dbtotale")))->text()}};
            delete FVendPage; // the conversion is taken back: the next run converts the same order
            FVendPage = nullptr;
            ConversioneAperta::risolvi();
            return f;
        };
        // Chooses the order with the same conditions, grouping and sorting as the argument above;
        // the two queries have to change together, or the child converts one order and is compared
        // with another. The invoice is expected to carry over the order's taxable amount and total
        // unchanged.
        c.yardstick = [](sqlite3 *s) {
            return one(
                s,
                QStringLiteral(
                    "SELECT o.IMPONIBILE, o.TOTALE FROM ORDINICL o JOIN ARCART_L l ON l.NUMREG = o.NUMREG"
                    " WHERE o.PAGATO = 0 AND CAST(o.MYDATA AS INTEGER) BETWEEN 20240101 AND 20241231"
                    " GROUP BY o.NUMREG ORDER BY COUNT(*) DESC, o.NUMFAT LIMIT 1"),
                {QStringLiteral("#taxable"), QStringLiteral("#total")});
        };
        cases.push_back(c);
    }
    // The helpers only append, so the cases above keep their places in the list.
    addArchives(cases);
    addPrintsAndEditors(cases);
    addCardsAndLists(cases);
    return cases;
}

} // namespace bench::screens
