/*
 * Works out the balances of customer or supplier accounts and prints their list. SaldiConti takes
 * a copy of the accumulators filled by CalcolaSaldi, and then answers for single rows by their
 * CODICE; calcola must therefore run before saldo. TotaliInVista adds those answers over the rows
 * the table's cursor walks, while DisegnaElencoConti works from rows already gathered by its
 * caller and only lays them out on pages.
 */
#include "foundation/accounts/ArchivioConti.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/FittedColumn.h"
#include "platform/QuietCursor.h"

#include <algorithm>
#include <array>

bool SaldiConti::calcola(db::Database &db, bool IsCliente)
{
    bool ok = true;
    try {
        CalcolaSaldi(db, IsCliente);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        ok = false;
    }
    if (ok) {
        // CalcolaSaldi leaves its results in shared arrays; the copy keeps these balances
        // unchanged when the arrays are filled again, for instance for the other kind of account.
        m_fatturato.assign(std::begin(Accum2), std::end(Accum2));
        m_pagato.assign(std::begin(Accum1), std::end(Accum1));
    } else {
        // After a failure the balances are zeros, not those of an earlier calculation.
        m_fatturato.assign(AccumSize, 0.0);
        m_pagato.assign(AccumSize, 0.0);
    }
    return ok;
}

// False means the row has no balance to count (codes from 30000 up). A missing, unreadable or
// negative code gives true with both amounts zero. Otherwise the opening amount in column
// `apertura` is added to the invoiced total: 100 at opening and 50 accumulated give 150. Codes
// beyond the arrays keep the opening amount alone.
bool SaldiConti::saldo(db::Table &riga, const QString &apertura, double &fatturato, double &pagato) const
{
    fatturato = 0;
    pagato = 0;
    qint64 codice = 0;
    if (!LeggiIntero(riga.fieldByName(QStringLiteral("CODICE")).asString(), codice) || codice < 0)
        return true;
    if (codice >= 30000)
        return false;
    fatturato = riga.fieldByName(apertura).asFloat();
    if (codice < qint64(m_fatturato.size()))
        fatturato += m_fatturato[size_t(codice)];
    if (codice < qint64(m_pagato.size()))
        pagato = m_pagato[size_t(codice)];
    return true;
}

db::Filter FiltroConti(const QString &nome, const QString &codice)
{
    db::Filter f;
    if (!nome.isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("NOME"), nome);
    if (!codice.isEmpty()) {
        qint64 n = 0;
        // A code that is not a whole number matches no row, instead of being ignored and showing
        // them all.
        f = f && (LeggiIntero(codice, n) ? db::Filter::eq(QStringLiteral("CODICE"), n) : db::Filter::none());
    }
    return f;
}

// The callback gets the table itself, placed on the current row. It must not move the cursor, or
// rows would be skipped or repeated.
void PerOgniRigaInVista(db::Table &tabella, const std::function<void(db::Table &)> &fai)
{
    if (!tabella.active())
        return;
    plat::QuietCursor quieto(&tabella);
    for (tabella.first(); !tabella.eof(); tabella.next())
        fai(tabella);
}

void DisegnaElencoConti(plat::Canvas &canvas, const ElencoConti &e)
{
    const int W = canvas.pageWidth() - 200;
    const int x0 = 100;
    const int fondo = canvas.pageHeight() * 97 / 100;
    // Widths are whole multiples of this unit: 9 for the name, `larghezza` for the second column
    // and 3 for each of the three amounts. With `larghezza` 12 that makes 30, so `unita` 30 fills
    // the width. `unita` must not be zero.
    const int c = W / e.unita;
    const int col2 = x0 + 9 * c;
    const int fineCol2 = col2 + e.larghezza * c;
    const int fineDare = fineCol2 + 3 * c;
    const int fineAvere = fineDare + 3 * c;
    const int fine = fineAvere + 3 * c;

    plat::CanvasFont font;
    font.name = Carattere;
    auto imposta = [&](int punti, bool grassetto, bool corsivo) {
        font.size = punti;
        font.bold = grassetto;
        font.italic = corsivo;
        canvas.setFont(font);
        return canvas.textHeight(QStringLiteral("X"));
    };
    auto centrato = [&](int y, const QString &testo) {
        canvas.textOut(W / 2 - canvas.textWidth(testo) / 2, y, testo);
    };

    int pagina = 1;
    int h = imposta(12, true, false);
    int y = RigheDitta(canvas, W / 2, 70, e.ragione, e.ragion2);
    imposta(10, false, false);
    y += h;
    centrato(y, e.titolo);
    y += 2 * h;

    // Starts a page at the current y, so after newPage() y must be reset first. It writes the page
    // number below `fondo` and leaves the 9-point type set for the rows.
    auto intestazioni = [&] {
        h = imposta(8, false, true);
        canvas.textOut(x0 + 10, y, QStringLiteral("Ragione Sociale"));
        canvas.textOut(col2 + 10, y, e.colonna);
        rightText(canvas, fineDare, y, QStringLiteral("Dare"));
        rightText(canvas, fineAvere, y, QStringLiteral("Avere"));
        rightText(canvas, fine, y, e.differenza);
        y += h + 5;
        canvas.line(x0, y, fine, y);
        y += 10;
        imposta(9, false, false);
        centrato(fondo + h, QStringLiteral("- %1 -").arg(pagina));
        ++pagina;
    };
    // Every text whole: a column too narrow for its amounts or names takes a smaller type for all
    // of its rows (the totals apart), a name still too wide a second line.
    const auto testi = [&](double dare, double avere) {
        // The sign of the difference follows `avereMenoDare`: dare 100 and avere 30 give 70, or
        // -70 when it is set.
        return std::array<QString, 3>{FormatImporto(false, dare), FormatImporto(false, avere),
                                      FormatImporto(false, e.avereMenoDare ? avere - dare : dare - avere)};
    };
    const plat::FittedColumn colonne[3] = {{fineCol2, fineDare}, {fineDare, fineAvere}, {fineAvere, fine}};
    plat::FittedColumn righe[3] = {colonne[0], colonne[1], colonne[2]};
    auto importi = [&](plat::FittedColumn(&c)[3], double dare, double avere) {
        const std::array<QString, 3> t = testi(dare, avere);
        for (int i = 0; i < 3; ++i)
            c[i].right(canvas, y, t[size_t(i)]);
    };

    plat::FittedColumn nome(x0, col2, 10, plat::FittedColumn::Kind::Text),
        colonna(col2, fineCol2, 10, plat::FittedColumn::Kind::Text);
    intestazioni();
    // A first pass measures every row before any is drawn, so that the type size chosen holds from
    // the first row to the last.
    for (const RigaElenco &r : e.righe) {
        const std::array<QString, 3> t = testi(r.dare, r.avere);
        for (int i = 0; i < 3; ++i)
            righe[i].fit(canvas, t[size_t(i)]);
        nome.fit(canvas, r.nome);
        colonna.fit(canvas, r.colonna);
    }
    double totDare = 0, totAvere = 0;
    for (const RigaElenco &r : e.righe) {
        totDare += r.dare;
        totAvere += r.avere;
        h = canvas.textHeight(QStringLiteral("X"));
        // The tallest cell decides the row's height, so the rule below it clears any second line.
        int oltre = std::max(nome.extraHeight(canvas, r.nome), colonna.extraHeight(canvas, r.colonna));
        const std::array<QString, 3> cifre = testi(r.dare, r.avere);
        for (int i = 0; i < 3; ++i)
            oltre = std::max(oltre, righe[i].extraHeight(canvas, cifre[size_t(i)]));
        // The check after each row leaves room for a single line only, so a taller row is tested
        // again before drawing. With y 900, h 40, `oltre` 40 and `fondo` 970, it would reach 980
        // and moves to a new page.
        if (oltre > 0 && y + h + oltre >= fondo) {
            canvas.newPage();
            y = 70;
            intestazioni();
        }
        nome.left(canvas, y, r.nome);
        colonna.left(canvas, y, r.colonna);
        importi(righe, r.dare, r.avere);
        y += h + oltre;
        canvas.line(x0, y, fine, y);
        y += 7;
        // Done after the last row as well, so the totals always find room for a line, if need be
        // under fresh headings.
        if (y + h >= fondo) {
            canvas.newPage();
            y = 70;
            intestazioni();
        }
    }
    y += h / 2;
    imposta(10, true, false);
    canvas.textOut(x0 + 10, y, QStringLiteral("TOTALI"));
    // Fitted apart from the rows, so a wide total does not shrink the type of the whole list.
    plat::FittedColumn totali[3] = {colonne[0], colonne[1], colonne[2]};
    const std::array<QString, 3> t = testi(totDare, totAvere);
    for (int i = 0; i < 3; ++i)
        totali[i].fit(canvas, t[size_t(i)]);
    importi(totali, totDare, totAvere);
}

void TotaliInVista(db::Table &tabella, const SaldiConti &saldi, const QString &apertura, double &fatturato,
                   double &pagato)
{
    // Cleared first, so a closed table gives zero totals. Rows for which saldo() returns false are
    // left out.
    fatturato = pagato = 0;
    PerOgniRigaInVista(tabella, [&](db::Table &t) {
        double f = 0, p = 0;
        if (saldi.saldo(t, apertura, f, p)) {
            fatturato += f;
            pagato += p;
        }
    });
}
