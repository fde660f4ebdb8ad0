/*
 * Collects an agent's sales headers for a period, sums them with credit notes negative, and draws
 * the commission statement from such a list. StampaProvvigioni sorts a copy of the documents it is
 * given, measures their texts, draws the rows and ends with TotaleProvvigioni over the same copy,
 * so the totals agree with what was printed. The drawing helpers share one Pagina, whose y is the
 * current height on the page: each moves it down and the next step starts from there. The canvas
 * font is shared in the same way, so a helper can leave another size behind.
 */
#include "reports/statistiche/Provvigioni.h"

#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/FittedColumn.h"

#include <algorithm>
#include <array>
#include <cmath>

// The index on NUMAGE narrows the cursor to one agent and the period is then checked row by row,
// so the cost follows the agent's whole history, not the length of the period. An agent without
// sales gives an empty vector.
std::vector<DocumentoAgente> DocumentiAgente(db::Database &db, int numage, const QString &da,
                                             const QString &a)
{
    std::vector<DocumentoAgente> out;
    db::Table t(&db, QStringLiteral("VENDITE"), QStringLiteral("NUMAGE"));
    t.setReadOnly(true);
    t.open();
    t.setRange(numage, numage);
    // Both ends must be empty to lift the filter. With only `da` empty the lower test excludes
    // nothing, since no text sorts before an empty one, while `a` still cuts the end.
    const bool tutte = da.isEmpty() && a.isEmpty();
    for (; !t.eof(); t.next()) {
        const QString mydata = t.fieldByName("MYDATA").asString();
        // A plain text comparison: it follows the calendar only if MYDATA and the two keys are
        // written in the same fixed-width form, larger units first.
        if (!tutte && (mydata < da || mydata > a))
            continue;
        DocumentoAgente d;
        d.numreg = t.fieldByName("NUMREG").asInteger();
        d.numfat = t.fieldByName("NUMFAT").asFloat();
        d.tipo = t.fieldByName("TIPO").asString();
        d.cliente = t.fieldByName("CLIENTE").asString();
        d.datafat = t.fieldByName("DATAFAT").asString();
        d.mydata = mydata;
        d.imponibile = t.fieldByName("IMPONIBILE").asFloat();
        d.imposta = t.fieldByName("IMPOSTA").asFloat();
        d.totale = t.fieldByName("TOTALE").asFloat();
        d.provvigio = t.fieldByName("PROVVIGIO").asFloat();
        out.push_back(d);
    }
    return out;
}

// An invoice of 122 with tax 22 and commission 10, and a credit note of 61 with 11 and 5, give
// totale 61, imposta 11 and provvigioni 5, hence imponibile() 50. An empty list gives zeros.
TotaliProvvigioni TotaleProvvigioni(const std::vector<DocumentoAgente> &documenti)
{
    TotaliProvvigioni t;
    for (const DocumentoAgente &d : documenti) {
        t.totale += d.segno() * d.totale;
        t.imposta += d.segno() * d.imposta;
        t.provvigioni += d.segno() * d.provvigio;
    }
    return t;
}

namespace {

// StampaProvvigioni gives the first four members in this order and sets the column edges
// afterwards. The canvas is held by reference, so a Pagina must not outlive it.
struct Pagina {
    plat::Canvas &c;
    int W, B, y = 30;
    int x0 = 100, b = 0;
    int colNumero = 0, colData = 0, colImp = 0, colPrv = 0, colTd = 0; // left edges
    int xl = 250, a = 0;
    std::vector<int> colRiga = {}; // left edges of the nine line columns, and the right edge last
};

// Leaves the type at 8 points, upright: whoever draws rows next must set 10 again.
void intestazioneDocumenti(Pagina &p)
{
    p.c.setFontSize(8);
    p.c.setItalic(true);
    p.c.setBold(false);
    p.c.textOut(p.x0 + 10, p.y, QStringLiteral("Cliente"));
    p.c.textOut(p.colNumero + 10, p.y, QStringLiteral("Numero"));
    p.c.textOut(p.colData + 10, p.y, QStringLiteral("Data"));
    p.c.textOut(p.colImp + 10, p.y, QStringLiteral("Imponibile"));
    p.c.textOut(p.colPrv + 10, p.y, QStringLiteral("Provvigione"));
    p.c.textOut(p.colTd + 10, p.y, QStringLiteral("T.D."));
    p.y += p.c.textHeight(QStringLiteral("X")) + 15;
    p.c.setItalic(false);
}

// Whole quantities lose their decimals: 3 is formatted with none, 2.5 with two. fabs makes the
// test hold for negative quantities too, whose fractional part is below zero.
QString testoQuantita(double q)
{
    const bool frazione = std::fabs(q - std::trunc(q)) > 0;
    return FormatNumero(q, frazione ? 2 : 0);
}

// Leaves p.y under the last line printed, or unchanged when nothing matches, and the type at 7
// points for the caller.
void righe(Pagina &p, db::Database &db, const QString &tabella, int numreg, const QString &tipo)
{
    db::Table t(&db, tabella, QStringLiteral("NUMREG"));
    t.setReadOnly(true);
    t.open();
    t.setRange(numreg, numreg);
    p.c.setFontSize(7);
    const int h = p.c.textHeight(QStringLiteral("X"));
    for (; !t.eof(); t.next()) {
        // The range covers NUMREG alone, so lines with that number under another TIPO are passed
        // over here.
        if (t.fieldByName("TIPO").asString() != tipo)
            continue;
        // k[i] is the left edge of column i and the right edge of the one before: the quantity,
        // column 3, is aligned on k[4], and the last, column 8, on k[9].
        const auto &k = p.colRiga;
        p.c.textOut(p.xl + 20, p.y, t.fieldByName("BARCODE").asString());
        p.c.textOut(k[1] + 5, p.y, t.fieldByName("DESCRIZION").asString());
        p.c.textOut(k[2] + 5, p.y, t.fieldByName("MISURA").asString());
        rightText(p.c, k[4], p.y, testoQuantita(t.fieldByName("QUANTITA").asFloat()));
        rightText(p.c, k[5], p.y, FormatImporto(true, t.fieldByName("PREZZO").asFloat()));
        rightText(p.c, k[6], p.y, FormatImporto(true, t.fieldByName("IMPORTO").asFloat()));
        const QString sconto = t.fieldByName("SCONTO").asString();
        if (sconto != QLatin1String("0"))
            rightText(p.c, k[7], p.y, sconto);
        rightText(p.c, k[8], p.y, t.fieldByName("IVA").asString());
        rightText(p.c, k[9], p.y, t.fieldByName("PROVVIGIO").asString());
        p.y += h;
        // Checked after each line, so the next one has room. The new page gets no column heads
        // here.
        if (p.y + h >= p.B - 5) {
            p.c.newPage();
            p.y = 30;
        }
    }
}

} // namespace

void StampaProvvigioni(plat::Canvas &canvas, db::Database &db, const StatementProvvigioni &s)
{
    Pagina p{canvas, canvas.pageWidth() - 200, (canvas.pageHeight() / 100) * 97, 30};

    // Integer divisions throughout: a page 2000 wide gives W 1800 and b 900, so the number starts
    // at 1000, the date at 1150, the taxable amount at 1337, the commission at 1537 and the type
    // at 1737, before the rules' right end at W + 100 = 1900.
    p.b = p.W / 2;
    p.colNumero = p.x0 + p.b;
    p.colData = p.colNumero + p.b / 6;
    p.colImp = p.colData + p.b / 6 + (p.b / 6) / 4;
    const int larg = p.b / 3 - (p.b / 3) / 3;
    p.colPrv = p.colImp + larg;
    p.colTd = p.colPrv + larg;
    p.a = (p.W - 100) / 2;
    const int a = p.a;
    // With W 1800, a is 850 and the widths are 212, 638, 85, three of 141 and three of 85.
    // Starting from xl 250 the last edge falls at 1863, still short of 1900.
    const int larghezze[] = {a / 4, a - a / 4, a / 10, a / 6, a / 6, a / 6, a / 10, a / 10, a / 10};
    int x = p.xl;
    for (int w : larghezze) {
        p.colRiga.push_back(x);
        x += w;
    }
    p.colRiga.push_back(x);

    canvas.setFontName(Carattere);
    canvas.setFontSize(10);
    canvas.setItalic(true);
    canvas.setBold(false);
    int h = canvas.textHeight(QStringLiteral("X"));
    QString titolo = QStringLiteral("Calcolo Provvigioni");
    if (!s.periodo.isEmpty())
        titolo += QStringLiteral(" - ") + s.periodo;
    for (const QString &riga : {s.ragione, s.ragion2, titolo}) {
        canvas.textOut(p.W / 2 - canvas.textWidth(riga) / 2, p.y, riga);
        p.y += h;
    }
    canvas.setItalic(false);
    const QString agente = QStringLiteral("Agente: ") + s.agente;
    canvas.textOut(p.W / 2 - canvas.textWidth(agente) / 2, p.y, agente);
    p.y += h + h / 2;
    canvas.line(100, p.y, p.W + 100, p.y);
    p.y += h / 2;
    intestazioneDocumenti(p);

    // The statement is const, so ordering needs a copy. The sort is stable: documents with equal
    // numfat keep the order they came in.
    std::vector<DocumentoAgente> documenti = s.documenti;
    std::stable_sort(documenti.begin(), documenti.end(),
                     [](const DocumentoAgente &l, const DocumentoAgente &r) { return l.numfat < r.numfat; });
    // Every text whole: a column too narrow for its customers, numbers, dates or figures takes a
    // smaller type for all of its rows, a customer still too wide a second line.
    const auto testi = [](const DocumentoAgente &d) {
        return std::array<QString, 4>{FormatNumero(d.numfat, 0), d.datafat,
                                      FormatImporto(false, d.segno() * d.imponibile),
                                      FormatImporto(false, d.segno() * d.provvigio)};
    };
    plat::FittedColumn colonne[4] = {
        {p.colNumero, p.colData}, {p.colData, p.colImp}, {p.colImp, p.colPrv}, {p.colPrv, p.colTd}};
    plat::FittedColumn clienti(p.x0, p.colNumero, 10, plat::FittedColumn::Kind::Text);
    canvas.setFontSize(10);
    canvas.setItalic(false);
    // The whole list is measured before the first row is drawn, because a wide figure in the last
    // document also decides the type of the first.
    for (const DocumentoAgente &d : documenti) {
        const std::array<QString, 4> t = testi(d);
        for (int i = 0; i < 4; ++i)
            colonne[i].fit(canvas, t[i]);
        clienti.fit(canvas, d.cliente);
    }
    for (const DocumentoAgente &d : documenti) {
        canvas.setFontSize(10);
        canvas.setItalic(false);
        h = canvas.textHeight(QStringLiteral("X"));
        // The largest extra height among the cells, not their sum, since they grow downwards side
        // by side.
        int oltre = clienti.extraHeight(canvas, d.cliente);
        {
            const std::array<QString, 4> t = testi(d);
            for (int i = 0; i < 4; ++i) // a figure too wide even at 6 points takes lines too
                oltre = std::max(oltre, colonne[i].extraHeight(canvas, t[size_t(i)]));
        }
        // A plain row already has its room from the check that closes the loop; only one with
        // extra lines is tested again. With y 2700, h 40, oltre 80 and B 2813, 2820 passes the
        // limit of 2808 and the row goes whole to a new page.
        if (oltre > 0 && p.y + h + oltre >= p.B - 5) {
            canvas.newPage();
            p.y = 30;
            intestazioneDocumenti(p);
            canvas.setFontSize(10);
            canvas.setItalic(false);
        }
        clienti.left(canvas, p.y, d.cliente);
        const std::array<QString, 4> t = testi(d);
        colonne[0].right(canvas, p.y, t[0]);
        colonne[1].left(canvas, p.y, t[1]);
        colonne[2].right(canvas, p.y, t[2]);
        colonne[3].right(canvas, p.y, t[3]);
        canvas.textOut(p.colTd + 10, p.y, d.tipo);
        p.y += oltre;
        if (s.completa) {
            p.y += h + h / 2;
            canvas.setFontSize(7);
            canvas.setItalic(true);
            const QString titoli[] = {
                QStringLiteral("Codice"),   QStringLiteral("Descrizione"), QStringLiteral("U.M."),
                QStringLiteral("Quantità"), QStringLiteral("Prezzo"),      QStringLiteral("Importo"),
                QStringLiteral("Sc."),      QStringLiteral("IVA"),         QStringLiteral("Prvg")};
            for (int i = 0; i < 9; ++i)
                canvas.textOut(p.colRiga[size_t(i)] + 10, p.y, titoli[i]);
            canvas.setItalic(false);
            // From here h is the height of the 7-point type, and the spacing down to the next
            // document uses it.
            h = canvas.textHeight(QStringLiteral("X"));
            p.y += h + 2;
            canvas.line(250, p.y, p.W + 100, p.y);
            p.y += 3;
            // Type S takes its lines through BOLLE: if numreg is 40 and records 7 and 9 have
            // NRIFPERBOL 40, the ARCART_B lines of 7 and 9 are printed. Other types have their
            // lines in ARCART_V under their own number and type.
            if (d.tipo == QLatin1String("S")) {
                db::Table bolle(&db, QStringLiteral("BOLLE"), QStringLiteral("NRIFPERBOL"));
                bolle.setReadOnly(true);
                bolle.open();
                bolle.setRange(d.numreg, d.numreg);
                for (; !bolle.eof(); bolle.next()) {
                    righe(p, db, QStringLiteral("ARCART_B"), bolle.fieldByName("NUMREG").asInteger(),
                          QStringLiteral("B"));
                    p.y += h / 2;
                }
            } else {
                righe(p, db, QStringLiteral("ARCART_V"), d.numreg, d.tipo);
                p.y += h / 2;
            }
        }
        p.y += h;
        // Runs after the last document too, so the totals can end up on a new page under fresh
        // heads.
        if (p.y + h >= p.B - 5) {
            canvas.newPage();
            p.y = 30;
            intestazioneDocumenti(p);
        }
    }

    // The taxable total comes from imponibile(), total less tax, not from adding up the printed
    // column.
    const TotaliProvvigioni tot = TotaleProvvigioni(documenti);
    canvas.setFontSize(10);
    h = canvas.textHeight(QStringLiteral("X"));
    p.y += h + h / 2;
    canvas.line(100, p.y, p.W + 100, p.y);
    p.y += h / 2;
    const std::pair<QString, double> totali[] = {{QStringLiteral("TOTALE IMPONIBILE"), tot.imponibile()},
                                                 {QStringLiteral("TOTALE FATTURE"), tot.totale},
                                                 {QStringLiteral("TOTALE PROVVIGIONI"), tot.provvigioni}};
    for (const auto &[testo, valore] : totali) {
        canvas.textOut(p.x0 + 10, p.y, testo);
        rightText(canvas, p.x0 + p.b, p.y, FormatImporto(false, valore));
        p.y += h;
    }
}
