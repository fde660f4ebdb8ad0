/*
 * Works out what one customer or supplier owes once down payments are taken off, as plain sums and
 * as a printed movement list. Both jobs pick their rows through the same three filters, so the
 * sums and the list cover the same documents, receipts and down payments. Printing takes two steps
 * in a fixed order: PreparaMovimenti fills the scratch table TABLE2 and returns the opening
 * figures, then DisegnaMovimenti reads TABLE2 back by date. The second step must be given the
 * opening figures of the first, or its running balance starts from the wrong amount.
 */
#include "salesarchives/acconti/ContoAcconti.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/FittedColumn.h"

#include <array>

namespace {

QString tabellaDocumenti(bool IsCliente)
{
    return IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI");
}

// Tells whether a document lowers the debit: type N on the sales side, R on the purchase side. The
// letter depends on the table, so IsCliente must be the value that chose the table in
// tabellaDocumenti.
bool negativo(db::Table &t, bool IsCliente)
{
    return t.fieldByName("TIPO").asString() == (IsCliente ? QLatin1String("N") : QLatin1String("R"));
}

// Runs `fai` on the rows that pass the filter, through a table object of its own, so the cursor of
// a grid on the same table is not moved. `fai` receives the cursor that drives the loop and must
// only read from it: moving it would skip or repeat rows.
template <class F> void perOgni(db::Database &db, const QString &tabella, const db::Filter &f, F fai)
{
    db::Table t(&db, tabella);
    t.setReadOnly(true);
    t.open();
    t.setFilter(f);
    for (t.first(); !t.eof(); t.next())
        fai(t);
}

} // namespace

db::Filter FiltroDocumentiAcconti(bool IsCliente, int Codice)
{
    return db::Filter::eq(IsCliente ? QStringLiteral("NUMCLI") : QStringLiteral("NUMFOR"), Codice) &&
           db::Filter::isTrue(QStringLiteral("ISACCONTI"));
}

db::Filter FiltroRicevuteAcconti(int Codice)
{
    return db::Filter::eq(QStringLiteral("NUMCLI"), Codice);
}

db::Filter FiltroAcconti(bool IsCliente, int Codice)
{
    // ACCONTI keeps both sides under the one column NUMCLI, so the code alone is ambiguous and the
    // flag, negated for a supplier, decides the side.
    const db::Filter lato = db::Filter::isTrue(QStringLiteral("ISCLIENTE"));
    return db::Filter::eq(QStringLiteral("NUMCLI"), Codice) && db::Filter::ne(QStringLiteral("ACCONTO"), 0) &&
           (IsCliente ? lato : !lato);
}

// Sums the rows afresh at each call and stores nothing. With invoices of 1000, a credit note of
// 200, receipts of 50 and down payments of 300, `documenti` is 800 and saldo() gives 800 + 50 -
// 300 = 550.
ContoAcconti CalcolaContoAcconti(db::Database &db, bool IsCliente, int Codice)
{
    ContoAcconti c;
    perOgni(db, tabellaDocumenti(IsCliente), FiltroDocumentiAcconti(IsCliente, Codice), [&](db::Table &t) {
        const double totale = t.fieldByName("TOTALE").asFloat();
        c.documenti += negativo(t, IsCliente) ? -totale : totale;
    });
    // For a supplier `ricevute` stays 0, so saldo() works for both sides with one formula.
    if (IsCliente) {
        perOgni(db, QStringLiteral("RICEVUTE"), FiltroRicevuteAcconti(Codice),
                [&](db::Table &t) { c.ricevute += t.fieldByName("TOTALE").asFloat(); });
    }
    perOgni(db, QStringLiteral("ACCONTI"), FiltroAcconti(IsCliente, Codice),
            [&](db::Table &t) { c.acconti += t.fieldByName("ACCONTO").asFloat(); });
    return c;
}

SituazionePrima PreparaMovimenti(db::Database &db, bool IsCliente, int Codice, const QString &chiaveInizio,
                                 bool buoni)
{
    SituazionePrima p;
    db::Table m(&db, QStringLiteral("TABLE2"));
    m.open();
    db::SaveScope salva(
        db, QStringLiteral("movimenti acconti")); // the scratch table emptied and filled in one save
    m.emptyTable();
    // Adds one movement to TABLE2. An amount of 0 leaves its column unset, and a number longer
    // than 10 characters is cut.
    const auto riga = [&](const QString &descr, const QString &numero, const QString &data,
                          const QString &chiave, double dare, double avere) {
        m.append();
        m["CLIENTE"].setString(descr);
        m["NUMERO"].setString(numero.left(10));
        m["DATA"].setString(data);
        m["MYDATA"].setString(chiave);
        if (dare != 0)
            m["PREZZOV"].setFloat(dare);
        if (avere != 0)
            m["PREZZOA"].setFloat(avere);
        m.post();
    };
    perOgni(db, tabellaDocumenti(IsCliente), FiltroDocumentiAcconti(IsCliente, Codice), [&](db::Table &t) {
        const double totale = t.fieldByName("TOTALE").asFloat();
        const bool neg = negativo(t, IsCliente);
        const QString chiave = t.fieldByName("MYDATA").asString();
        // Keys in yyyymmdd form compare as text in date order: with a start of 20260301, a
        // document of 20260228 goes into the opening debit and one of 20260301 becomes a row. A
        // document with an empty key sorts before a start date and so counts as earlier.
        if (chiave < chiaveInizio) {
            p.dare += neg ? -totale : totale;
            return;
        }
        const bool differita = t.fieldByName("TIPO").asString() == QLatin1String("S");
        QString descr, numero;
        if (IsCliente) {
            numero = TestoNumero(t.fieldByName("NUMFAT").asFloat()) + t.fieldByName("SUFFISSO").asString();
            descr = neg ? QStringLiteral("Nota d'Accredito")
                        : (differita ? QStringLiteral("Fattura") : QStringLiteral("Fattura Immediata"));
        } else {
            numero =
                neg ? TestoNumero(t.fieldByName("NUMFAT").asFloat()) : t.fieldByName("NUMERO").asString();
            descr =
                neg ? QStringLiteral("Reso Merce")
                    : (differita ? QStringLiteral("Fattura Differita") : QStringLiteral("Fattura Immediata"));
        }
        // A credit note or return stays in the debit column with a minus sign instead of moving to
        // the credit one. The opening debit above follows the same rule, so moving the start date
        // does not change the final balance.
        riga(descr, numero, t.fieldByName("DATAFAT").asString(), chiave, neg ? -totale : totale, 0);
    });
    if (IsCliente) {
        const QString descr =
            buoni ? QStringLiteral("BUONO DI CONSEGNA") : QStringLiteral("RICEVUTA FISCALE");
        perOgni(db, QStringLiteral("RICEVUTE"), FiltroRicevuteAcconti(Codice), [&](db::Table &t) {
            const double totale = t.fieldByName("TOTALE").asFloat();
            const QString chiave = t.fieldByName("MYDATA").asString();
            if (chiave < chiaveInizio)
                p.dare += totale;
            else
                riga(descr, TestoNumero(t.fieldByName("NUMERO").asFloat()), t.fieldByName("DATA").asString(),
                     chiave, totale, 0);
        });
    }
    perOgni(db, QStringLiteral("ACCONTI"), FiltroAcconti(IsCliente, Codice), [&](db::Table &t) {
        const double acconto = t.fieldByName("ACCONTO").asFloat();
        const QString chiave = t.fieldByName("MYDATA").asString();
        if (chiave < chiaveInizio)
            p.avere += acconto;
        else
            riga(t.fieldByName("COMMENTO").asString(), QString(), t.fieldByName("DATA").asString(), chiave, 0,
                 acconto);
    });
    // The commit follows the last of the three sources, so the emptying and the new rows are saved
    // together.
    salva.commit();
    return p;
}

void DisegnaMovimenti(plat::Canvas &c, db::Database &db, const IntestazioneMovimenti &in,
                      const SituazionePrima &prima)
{
    const int W = c.pageWidth() - 100;
    const int x0 = 50;
    // The division comes first and drops the remainder: a page height of 3507 gives 35 * 97 = 3395
    // as the lower limit.
    const int B = (c.pageHeight() / 100) * 97;
    const int u = W / 17;
    // The six widths add up to 17 units whatever the rounding, because the quarter added to c2 is
    // the one taken from c3. With u = 100 they are 800, 125, 175, 200, 200 and 200.
    const int c1 = 8 * u, c2 = u + u / 4, c3 = 2 * u - u / 4, c4 = 2 * u, c5 = 2 * u, c6 = 2 * u;
    const auto centrato = [&](int y, const QString &t) { c.textOut(W / 2 - c.textWidth(t) / 2, y, t); };
    const auto finisceA = [&](int x, int y, const QString &t) { c.textOut(x - c.textWidth(t), y, t); };
    c.setFontName(Carattere.isEmpty() ? QStringLiteral("Arial") : Carattere);
    c.setFontSize(10);
    c.setBold(true);
    int h10 = c.textHeight(QStringLiteral("X"));
    int y = 100;
    centrato(y, in.ragione);
    y += h10;
    centrato(y, in.ragion2);
    y += h10 / 2 + h10;
    c.setBold(false);
    centrato(y, QStringLiteral("- LISTA MOVIMENTI -"));
    y += (3 * h10) / 2;
    centrato(y, (in.cliente ? QStringLiteral("Cliente: ") : QStringLiteral("Fornitore: ")) + in.nome);
    y += 2 * h10;
    // Draws the column headings at the current `y`, moves `y` below them and sets the type back to
    // 10 points for the rows. It changes `y` by reference, so after a page break `y` must be set
    // before the call.
    const auto testa = [&] {
        c.setFontSize(7);
        const int h7 = c.textHeight(QStringLiteral("X"));
        const int bordi[] = {x0,
                             x0 + c1,
                             x0 + c1 + c2,
                             x0 + c1 + c2 + c3,
                             x0 + c1 + c2 + c3 + c4,
                             x0 + c1 + c2 + c3 + c4 + c5,
                             x0 + c1 + c2 + c3 + c4 + c5 + c6};
        const QString titoli[] = {QStringLiteral("Descrizione"),
                                  in.cliente ? QStringLiteral("Numero") : QStringLiteral("Num. Doc."),
                                  QStringLiteral("Data"),
                                  QStringLiteral("Dare"),
                                  QStringLiteral("Avere"),
                                  QStringLiteral("Saldo")};
        c.setBrushStyle(Qt::NoBrush);
        for (int i = 0; i < 6; ++i) {
            c.rectangle(bordi[i], y - 10, bordi[i + 1], y + h7 + 10);
            c.textOut(bordi[i] + 10, y, titoli[i]);
        }
        y += h7 + 30;
        c.setFontSize(10);
    };
    testa();
    int h = c.textHeight(QStringLiteral("X"));
    // Every text whole: a column too narrow for its numbers, dates, amounts or descriptions takes
    // a smaller type for all of its rows, a description still too wide a second line.
    const int bordi[] = {
        x0 + c1,    x0 + c1 + c2, x0 + c1 + c2 + c3, x0 + c1 + c2 + c3 + c4, x0 + c1 + c2 + c3 + c4 + c5,
        x0 + 17 * u};
    plat::FittedColumn colonne[5];
    for (int i = 0; i < 5; ++i)
        colonne[i] = plat::FittedColumn(bordi[i], bordi[i + 1]);
    // Opened on the MYDATA index: the running balance makes sense only if the rows come in date
    // order, and PreparaMovimenti writes them source by source.
    db::Table m(&db, QStringLiteral("TABLE2"), QStringLiteral("MYDATA"));
    m.setReadOnly(true);
    m.open();
    // Each row's texts: number, date, debit, credit, balance (empty where nothing is printed).
    double saldo = prima.dare - prima.avere;
    // Builds the texts of the current row from the balance so far: 500 with a credit of 200 gives
    // 300. With `avanza` false the stored balance stays put, so a row can be measured first and
    // printed later with the same figures.
    const auto riga = [&](bool avanza) {
        const double dare = m.fieldByName("PREZZOV").asFloat();
        const double avere = m.fieldByName("PREZZOA").asFloat();
        const double nuovo = saldo + dare - avere;
        if (avanza)
            saldo = nuovo;
        return std::array<QString, 5>{m.fieldByName("NUMERO").asString(), m.fieldByName("DATA").asString(),
                                      dare != 0 ? FormatImporto(false, dare) : QString(),
                                      avere != 0 ? FormatImporto(false, avere) : QString(),
                                      Arrotonda(nuovo, DecTot) != 0 ? FormatImporto(false, nuovo)
                                                                    : QString()};
    };
    const std::array<QString, 5> testaPrima = {QString(), QString(), FormatImporto(false, prima.dare),
                                               FormatImporto(false, prima.avere),
                                               FormatImporto(false, saldo)};
    plat::FittedColumn descrizione(x0, x0 + c1, 10, plat::FittedColumn::Kind::Text);
    const QString situazione = QStringLiteral("SITUAZIONE PRIMA DEL ") + in.dataInizio;
    descrizione.fit(c, situazione);
    for (int i = 2; i < 5; ++i)
        colonne[i].fit(c, testaPrima[size_t(i)]);
    // First pass, for measuring only: the columns must know their widest text before anything is
    // drawn. The balance is carried along here too, since its texts depend on the rows before.
    for (m.first(); !m.eof(); m.next()) {
        const std::array<QString, 5> t = riga(true);
        for (int i = 0; i < 5; ++i)
            if (!t[size_t(i)].isEmpty())
                colonne[i].fit(c, t[size_t(i)]);
        descrizione.fit(c, m.fieldByName("CLIENTE").asString());
    }
    // The measuring pass left the closing balance here, so the printing pass must start again from
    // the opening one.
    saldo = prima.dare - prima.avere;
    descrizione.left(c, y, situazione);
    for (int i = 2; i < 5; ++i)
        colonne[i].right(c, y, testaPrima[size_t(i)]);
    y += 20 + descrizione.extraHeight(c, situazione);
    for (m.first(); !m.eof(); m.next()) {
        y += h;
        c.line(x0, y, x0 + 17 * u, y);
        y += 7;
        const QString nome = m.fieldByName("CLIENTE").asString();
        // Extra height the row needs beyond one line, the largest among its description and
        // figures.
        int oltre = descrizione.extraHeight(c, nome);
        {
            const std::array<QString, 5> t = riga(false);
            for (int i = 0; i < 5; ++i) // a figure too wide even at 6 points takes lines too
                if (!t[size_t(i)].isEmpty())
                    oltre = std::max(oltre, colonne[i].extraHeight(c, t[size_t(i)]));
        }
        // A row of several lines is moved whole to a new page when it would pass the lower limit.
        // Rows of one line skip this test, as the check at the end of the loop has already turned
        // the page for them.
        if (oltre > 0 && y + h + oltre >= B - 5) {
            c.newPage();
            y = 150;
            testa();
        }
        descrizione.left(c, y, nome);
        // Read again with `avanza` true, and only once per printed row: a second such call would
        // count the movement twice.
        const std::array<QString, 5> t = riga(true);
        for (int i = 0; i < 5; ++i)
            if (!t[size_t(i)].isEmpty())
                colonne[i].right(c, y, t[size_t(i)]);
        y += oltre;
        if (y + h >= B - 5) {
            c.newPage();
            y = 150;
            testa();
        }
    }
    y += h;
    c.line(x0, y, x0 + 17 * u, y);
    y += h;
    c.textOut(x0 + 10, y, QStringLiteral("SALDO AL ") + in.oggi);
    c.setBold(true);
    // Without movements this equals the opening balance; a balance of 0 is printed here, while the
    // rows leave it blank.
    finisceA(x0 + c1 - 10, y, FormatImporto(false, saldo));
}
