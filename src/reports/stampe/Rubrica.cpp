/*
 * Lists the customer or supplier archive, either as drawn pages or as tab-separated export lines.
 * ApriRubrica runs the query that fixes archive and order; DisegnaRubrica and RigheExportRubrica
 * then walk the table they are given as it stands, so they need the same `fornitori` choice it was
 * opened with. Drawing passes over the rows twice, first to size each column and then to print.
 * The cursor is shared by all these walks, so each starts from the first row and both outputs
 * leave it there.
 */
#include "reports/stampe/Rubrica.h"

#include "db/Query.h"
#include "db/Table.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/ListReport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>

namespace {

QString Testo(db::Table &t, const char *colonna)
{
    return t.fieldByName(QLatin1String(colonna)).asString();
}

// Customers have a second name column, joined with a blank that stays even when CLIENT1 is empty:
// "ALFA" and "" give "ALFA ". MisuraRubrica repeats this composition in pieces, so a change here
// belongs there too.
QString Nome(db::Table &t, bool fornitori)
{
    return fornitori ? Testo(t, "NOME") : Testo(t, "NOME") + QLatin1Char(' ') + Testo(t, "CLIENT1");
}

// The postal code as stored: the suppliers keep it as a number.
QString Cap(db::Table &t)
{
    return TestoChiave(t, QStringLiteral("CAP"));
}

// The separators are kept for empty numbers, so the position tells which one it is: a row with
// only TELEFONO "123" gives "123 -  - ".
QString Telefoni(db::Table &t)
{
    return Testo(t, "TELEFONO") + QStringLiteral(" - ") + Testo(t, "MOBILE") + QStringLiteral(" - ") +
           Testo(t, "FAX");
}

QString Banca(db::Table &t)
{
    return Testo(t, "BANCA") + QLatin1Char('/') + Testo(t, "ABI") + QLatin1Char('/') + Testo(t, "CAB");
}

QString Titolo(bool fornitori)
{
    return fornitori ? QStringLiteral("ARCHIVIO FORNITORI") : QStringLiteral("ARCHIVIO CLIENTI");
}

// A piece of a printed text: a character column's bytes, or a text of its own.
struct Pezzo {
    // One of the two pointers is set: a null `colonna` means the piece is the fixed text in
    // `testo`.
    const char *colonna; // or
    const char *testo;
    bool spazi = false; // the column's blanks cut on both sides
};

// The bytes of a column's text as the row holds them.
QByteArrayView Bytes(const db::CurrentRow &r, const db::Field &f, bool spazi)
{
    QByteArrayView b = r.bytes(f);
    if (spazi) {
        // As QString::trimmed on the code page's characters.
        const auto spazio = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\xA0'; };
        // Both loops test for empty first, so a column of blanks only ends as an empty view
        // instead of reading past its ends.
        while (!b.isEmpty() && spazio(b.front()))
            b = b.sliced(1);
        while (!b.isEmpty() && spazio(b.back()))
            b.chop(1);
    }
    return b;
}

// Every column's type from the texts of every row. A text made of character columns and texts of
// its own is sized from its bytes; a column whose stored widths cannot overflow it, whatever their
// characters, is not looked at; any other column through the row's own text (`riga`).
template <class Riga>
void MisuraRubrica(plat::ListPage &p, db::Table &t, const SceltaRubrica &s, const Riga &riga, int colonne)
{
    // Indexed by column number, in the order of the enum in DisegnaRubrica, and composed as its
    // `riga` composes the texts; if the two differ, a column is sized for a text other than the
    // one printed. An empty list sends the column through `riga`.
    const std::vector<std::vector<Pezzo>> pezzi = {
        s.fornitori ? std::vector<Pezzo>{{"NOME", nullptr}}
                    : std::vector<Pezzo>{{"NOME", nullptr}, {nullptr, " "}, {"CLIENT1", nullptr}},
        {{"ADDRESS", nullptr}},
        s.fornitori ? std::vector<Pezzo>{} // the postal code as a figure, made whole
                    : std::vector<Pezzo>{{"CAP", nullptr, true},
                                         {nullptr, " - "},
                                         {"CITTA", nullptr},
                                         {nullptr, " ("},
                                         {"PROV", nullptr},
                                         {nullptr, ")"}},
        {{"TELEFONO", nullptr}, {nullptr, " - "}, {"MOBILE", nullptr}, {nullptr, " - "}, {"FAX", nullptr}},
        {{"EMAIL", nullptr}},
        {{"PIVACF", nullptr}},
        {{"PAGAMENTO", nullptr}},
        {{"BANCA", nullptr}, {nullptr, "/"}, {"ABI", nullptr}, {nullptr, "/"}, {"CAB", nullptr}},
    };
    struct Colonna {
        int colonna;
        std::vector<Pezzo> pezzi;
        std::vector<db::Field> campi; // of the pieces that are columns, in order
    };
    // Columns end in one of three ways: sized from bytes, sized through `riga`, or left out of
    // both because they fit anyway.
    std::vector<Colonna> perByte;
    std::vector<int> altre;
    for (int c = 0; c < colonne; ++c) {
        Colonna k{c, pezzi[size_t(c)], {}};
        bool byte = !k.pezzi.empty();
        int caratteri = 0;
        for (const Pezzo &z : k.pezzi) {
            // Fixed text counts towards the longest possible width: widths of 30, 5 and 5 for
            // BANCA, ABI and CAB with two slashes make 42 characters.
            if (!z.colonna) {
                caratteri += int(std::strlen(z.testo));
                continue;
            }
            const db::Field f = t.fieldByName(QLatin1String(z.colonna));
            // One column that is not character type rules out the bytes for the whole text, since
            // its stored form need not be the printed one. The width test below is then skipped
            // too, as `caratteri` counts stored widths.
            byte = byte && f.type() == db::FieldType::Character;
            caratteri += f.def().width;
            k.campi.push_back(f);
        }
        if (byte && p.holdsAny(size_t(c), caratteri))
            continue;
        if (byte)
            perByte.push_back(std::move(k));
        else
            altre.push_back(c);
    }
    for (t.first(); !t.eof(); t.next()) {
        const db::CurrentRow r = t.row();
        for (const Colonna &k : perByte) {
            // Eight places cover the longest list above, the customers' city with six pieces; a
            // longer one needs a larger array.
            std::array<QByteArrayView, 8> testo;
            size_t n = 0, campo = 0;
            // `campo` advances only on column pieces, which keeps it in step with `campi`, where
            // fixed texts have no entry.
            for (const Pezzo &z : k.pezzi)
                testo[n++] = z.colonna ? Bytes(r, k.campi[campo++], z.spazi) : QByteArrayView(z.testo);
            p.fit(size_t(k.colonna), std::span(testo.data(), n));
        }
        // `riga` builds the texts of all columns at each call, so it is run only when some column
        // needs it, and the others are dropped by number.
        if (!altre.empty())
            riga([&p, &altre](int colonna, const QString &testo) {
                if (std::find(altre.begin(), altre.end(), colonna) != altre.end())
                    p.fit(size_t(colonna), testo);
            });
    }
}

} // namespace

// Ordering by city uses the name to order rows within the same city. The table is closed before
// the query fills it again, and is left on its first row.
void ApriRubrica(const SceltaRubrica &s, db::Query &q, db::Table &righe)
{
    righe.close();
    q.clear();
    if (s.fornitori) {
        q.add(QStringLiteral("Select * from Fornitor"));
        q.add(s.perCitta ? QStringLiteral("Order by Fornitor.CITTA, Fornitor.NOME")
                         : QStringLiteral("Order by Fornitor.NOME"));
    } else {
        q.add(QStringLiteral("Select * from Clienti"));
        q.add(s.perCitta ? QStringLiteral("Order by Clienti.CITTA, Clienti.NOME")
                         : QStringLiteral("Order by Clienti.NOME"));
    }
    q.open(righe);
    righe.first();
}

int DisegnaRubrica(plat::Canvas &c, db::Table &t, const SceltaRubrica &s, const DittaStampe &ditta,
                   const QDate &oggi)
{
    enum { Nom, Ind, Cit, Tel, Ema, Piv, Pag, Ban };
    plat::ListPage p(c, ditta.carattere, 8, 100,
                     {{QStringLiteral("Ragione Sociale"), 6, true},
                      {QStringLiteral("Indirizzo"), 4, s.indirizzo},
                      {QStringLiteral("Città"), 5, s.citta},
                      {QStringLiteral("Telefono/Cellulare/Fax"), 4, s.telefoni},
                      {QStringLiteral("E-Mail"), 3, s.email},
                      {QStringLiteral("Partita Iva"), 2, s.piva, true},
                      {QStringLiteral("Tipo Pagamento"), 3, s.pagamento},
                      {QStringLiteral("Banca/ABI/CAB"), 4, s.banca}});
    // Every row's texts, measured first so each column takes one type for all of them.
    const auto riga = [&](const std::function<void(int, const QString &)> &cella) {
        cella(Nom, Nome(t, s.fornitori));
        cella(Ind, Testo(t, "ADDRESS"));
        // The suppliers' numeric code goes through FormatCap and has no province after it; a
        // customer's is printed as stored, as in "00100 - ROMA (RM)".
        cella(Cit, s.fornitori ? FormatCap(Cap(t)) + QStringLiteral(" - ") + Testo(t, "CITTA")
                               : Cap(t) + QStringLiteral(" - ") + Testo(t, "CITTA") + QStringLiteral(" (") +
                                     Testo(t, "PROV") + QLatin1Char(')'));
        cella(Tel, Telefoni(t));
        cella(Ema, Testo(t, "EMAIL"));
        cella(Piv, Testo(t, "PIVACF"));
        cella(Pag, Testo(t, "PAGAMENTO"));
        cella(Ban, Banca(t));
    };
    // Ban + 1 is the number of columns, 8. A new column needs its place in the enum, the page's
    // list, `riga` and the pieces of MisuraRubrica alike.
    MisuraRubrica(p, t, s, riga, Ban + 1);
    p.titleBlock(ditta.ragione, ditta.ragion2, oggi);
    // With a line height of 20 the title goes 30 below the title block, and the heading 40 below
    // the title.
    p.y += p.h / 2 + p.h;
    p.centred(Titolo(s.fornitori));
    p.y += 2 * p.h;
    p.heading();
    // Measuring left the cursor past the last row, so the walk has to start again. An empty table
    // prints the titles and heading alone.
    for (t.first(); !t.eof(); t.next()) {
        riga([&p](int colonna, const QString &testo) { p.text(size_t(colonna), testo); });
        p.endRow();
    }
    t.first();
    return c.pageNumber();
}

QStringList RigheExportRubrica(db::Table &t, const SceltaRubrica &s, const QDate &oggi)
{
    QStringList righe{Titolo(s.fornitori) + QLatin1Char(' ') + oggi.toString(QStringLiteral("dd/MM/yyyy")),
                      QStringLiteral(" ")};
    QStringList testa{QStringLiteral("RAGIONE SOCIALE")};
    // The order here must be that of the cells added per row below, as nothing else ties a heading
    // to its column.
    const std::pair<bool, const char *> colonne[] = {{s.indirizzo, "INDIRIZZO"},  {s.citta, "CITTA"},
                                                     {s.telefoni, "TEL/CEL/FAX"}, {s.email, "EMAIL"},
                                                     {s.piva, "PARTITA IVA"},     {s.pagamento, "PAGAMENTO"},
                                                     {s.banca, "BANCA/ABI/CAB"}};
    for (const auto &[usata, titolo] : colonne)
        if (usata)
            testa << QLatin1String(titolo);
    testa << QString(); // the heading always ends with a tab
    righe << RigaExport(testa);
    for (t.first(); !t.eof(); t.next()) {
        QStringList celle{Nome(t, s.fornitori)};
        if (s.indirizzo)
            celle << Testo(t, "ADDRESS");
        // Unlike the printed list, customers' codes also pass through FormatCap here and the
        // province is left out.
        if (s.citta)
            celle << FormatCap(Cap(t)) + QStringLiteral(" - ") + Testo(t, "CITTA");
        // The leading apostrophe is the spreadsheet mark for text, so the numbers are not taken
        // for a value or formula.
        if (s.telefoni)
            celle << QStringLiteral("'") + Telefoni(t);
        if (s.email)
            celle << Testo(t, "EMAIL");
        if (s.piva)
            celle << Testo(t, "PIVACF");
        if (s.pagamento)
            celle << Testo(t, "PAGAMENTO");
        // Without the bank an empty cell closes the row, so name alone gives two cells, as in the
        // heading; with the bank the heading has one cell more than the row.
        celle << (s.banca ? Banca(t) : QString());
        righe << RigaExport(celle);
    }
    t.first();
    return righe;
}
