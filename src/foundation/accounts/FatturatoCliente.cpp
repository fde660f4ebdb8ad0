/*
 * Prints a customer's turnover: each sales document of the period with its article rows and total,
 * then the sum of them all. DisegnaFatturato reads the documents and Pagine draws them, keeping
 * the current height `y` and line height `h` that every step moves on from. Column positions are
 * fixed once from the page width. Rows, headings and totals check the space left and go to a new
 * page, so a drawing step must leave `y` at the next free line.
 */
#include "foundation/accounts/FatturatoCliente.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "db/Table.h"
#include "platform/Canvas.h"

namespace {

class Pagine {
  public:
    explicit Pagine(plat::Canvas &canvas) : c(canvas)
    {
        font.name = Carattere;
        W = c.pageWidth() - 100;
        fondo = c.pageHeight() * 97 / 100;
        // The code and description share the left half, and the other columns split the right half
        // into twelfths: 1 + 2 + 3 + 3 + 1 + 1 + 1. For a page 2500 wide, W is 2400 and u is 100,
        // so xUm is 1250, xPrezzo 1550, xImporto 1850, xSco 2150 and R 2450.
        const int half = W / 2;
        const int codice = half / 4;
        const int u = half / 12;
        xDescr = x0 + codice;
        xUm = xDescr + (half - codice);
        xQta = xUm + u;
        xPrezzo = xQta + 2 * u;
        xImporto = xPrezzo + 3 * u;
        xSco = xImporto + 3 * u;
        xIva = xSco + u;
        xPrv = xIva + u;
        R = xPrv + u;
    }

    // Returns the height of the new font but does not store it in `h`: callers that ignore the
    // result keep the line step they had.
    int imposta(int punti, bool grassetto, bool corsivo)
    {
        font.size = punti;
        font.bold = grassetto;
        font.italic = corsivo;
        c.setFont(font);
        return c.textHeight(QStringLiteral("X"));
    }
    void centrato(int yy, const QString &t) { c.textOut(W / 2 - c.textWidth(t) / 2, yy, t); }
    void inColonna(int da, int a, const QString &t)
    {
        c.textOut(da + (a - da) / 2 - c.textWidth(t) / 2, y, t);
    }

    void intestazioniRighe()
    {
        h = imposta(8, false, true);
        c.textOut(x0 + 10, y, QStringLiteral("Codice"));
        c.textOut(xDescr + 10, y, QStringLiteral("Descrizione"));
        c.textOut(xUm + 10, y, QStringLiteral("U.M."));
        // Amounts are aligned on the right edge of their column, which is where the next one
        // starts; hence xPrezzo for the quantity.
        rightText(c, xPrezzo, y, QStringLiteral("Quantità"));
        rightText(c, xImporto, y, QStringLiteral("Prezzo"));
        rightText(c, xSco, y, QStringLiteral("Importo"));
        c.textOut(xSco + 10, y, QStringLiteral("Sco"));
        c.textOut(xIva + 10, y, QStringLiteral("IVA"));
        c.textOut(xPrv + 10, y, QStringLiteral("Prv"));
        y += h;
        c.line(x0, y, R, y);
        y += 7;
        imposta(8, false, false);
    }

    // Draws the rows of one document, found by its registration number, from whichever article
    // table is named. A document without rows draws nothing.
    void righe(db::Database &db, const QString &tabella, double numreg)
    {
        db::Table t(&db, tabella, QStringLiteral("NUMREG"));
        t.open();
        t.setRange(numreg, numreg);
        for (; !t.eof(); t.next()) {
            h = c.textHeight(QStringLiteral("X"));
            c.textOut(x0 + 10, y, t.fieldByName("BARCODE").asString());
            c.textOut(xDescr + 10, y, t.fieldByName("DESCRIZION").asString());
            inColonna(xUm, xQta, t.fieldByName("MISURA").asString());
            rightText(c, xPrezzo, y, FormatNumero(t.fieldByName("QUANTITA").asFloat(), 2).rightJustified(10));
            rightText(c, xImporto, y, FormatImporto(true, t.fieldByName("PREZZO").asFloat()));
            rightText(c, xSco, y, FormatImporto(true, t.fieldByName("IMPORTO").asFloat()));
            // An empty or "0" discount leaves the cell blank; the same holds for PROVVIGIO below.
            const QString sconto = t.fieldByName("SCONTO").asString();
            if (!sconto.isEmpty() && sconto != QLatin1String("0"))
                inColonna(xSco, xIva, sconto);
            inColonna(xIva, xPrv, t.fieldByName("IVA").asString());
            const QString provvigione = t.fieldByName("PROVVIGIO").asString();
            if (!provvigione.isEmpty() && provvigione != QLatin1String("0"))
                inColonna(xPrv, R, provvigione);
            const int prima = y;
            y += h;
            // Breaks when another line would not fit: with `fondo` 3000 and h 40, a row drawn at
            // 2920 gives 2920 + 80 = 3000 and the next row starts a new page. The column titles
            // are not repeated there.
            if (prima + 2 * h >= fondo) {
                c.newPage();
                y = 50;
            }
        }
    }

    // Document heads and totals start a new page too when they would reach the bottom limit, so
    // nothing is drawn past the paper.
    void spazio(int righe)
    {
        // Works with the current `h`, so the font height must be stored before the call. For two
        // lines of 40 and a limit of 3000, y = 2919 stays and 2920 moves on.
        if (y + righe * h >= fondo) {
            c.newPage();
            y = 50;
        }
    }

    void totale(bool bolla, const QString &testo, double importo)
    {
        // The space is checked before the rule is drawn, so the rule and its amount stay on the
        // same page.
        spazio(2);
        font.bold = true;
        c.setFont(font);
        // A delivery note gets a short rule and its number at the right; a whole document gets a
        // rule across the page and a larger TOTALE.
        if (bolla) {
            c.line(xImporto, y, R, y);
            y += 7;
            rightText(c, R, y, QStringLiteral("DDT N° ") + testo);
        } else {
            c.line(x0, y, R, y);
            y += 7;
            imposta(9, true, false);
            c.textOut(xPrezzo, y, QStringLiteral("TOTALE"));
        }
        rightText(c, xSco, y, FormatImporto(false, importo));
        y += h;
        // Back to the plain font, because article rows may follow a delivery note's total and
        // righe does not set the font itself.
        imposta(8, false, false);
    }

    plat::Canvas &canvas() { return c; }
    plat::Canvas &c;
    plat::CanvasFont font;
    int W, fondo, h = 0, y = 50;
    const int x0 = 50;
    int xDescr, xUm, xQta, xPrezzo, xImporto, xSco, xIva, xPrv, R;
};

} // namespace

// Goes through the customer's sales in index order and keeps those in the period. The dates are
// used as given: if `dal` falls after `al`, no document matches and only the headings and a zero
// total are printed.
void DisegnaFatturato(plat::Canvas &canvas, db::Database &db, const QString &codice, const QString &nome,
                      const QString &dal, const QString &al, const QString &ragione, const QString &ragion2)
{
    const QString chiaveDal = MakeMyData(dal);
    const QString chiaveAl = MakeMyData(al);
    Pagine p(canvas);
    p.h = p.imposta(12, true, false);
    p.y = RigheDitta(canvas, p.W / 2, p.y, ragione, ragion2);
    p.centrato(p.y, QStringLiteral("Fatturato cliente: ") + nome);
    p.imposta(9, false, true);
    p.y += p.h;
    p.centrato(p.y, QStringLiteral("dal ") + dal + QStringLiteral(" al ") + al);
    p.y += 2 * p.h;
    p.imposta(9, false, false);

    double totale = 0;
    db::Table vendite(&db, QStringLiteral("VENDITE"), QStringLiteral("NUMCLI"));
    vendite.open();
    vendite.setRange(codice, codice);
    for (; !vendite.eof(); vendite.next()) {
        const QString chiave = vendite.fieldByName("MYDATA").asString();
        // The range on the table selects the customer only; the period is tested here, with both
        // end dates included.
        if (chiave < chiaveDal || chiave > chiaveAl)
            continue;
        const QString tipo = vendite.fieldByName("TIPO").asString();
        const double numreg = vendite.fieldByName("NUMREG").asFloat();
        const double importo = vendite.fieldByName("TOTALE").asFloat();
        QString testo = QStringLiteral("Fattura Immediata N° ");
        if (tipo == QLatin1String("S"))
            testo = QStringLiteral("Fattura N° ");
        else if (tipo == QLatin1String("N"))
            testo = QStringLiteral("Nota Accredito N° ");
        p.y += p.h;
        // Asks for five lines so that a document's title does not stand alone at the foot of a
        // page.
        p.spazio(5);
        p.imposta(9, true, false);
        p.canvas().textOut(p.x0 + 10, p.y,
                           testo + vendite.fieldByName("NUMFAT").asString() +
                               vendite.fieldByName("SUFFISSO").asString() + QStringLiteral(" del ") +
                               vendite.fieldByName("DATAFAT").asString());
        p.y += p.h + p.h / 2;
        // A credit note lowers the grand total, while its own total prints as stored: an invoice
        // of 500 and a note of 80 show 500 and 80, and 420 at the end.
        totale += tipo == QLatin1String("N") ? -importo : importo;
        p.intestazioniRighe();
        // An "S" invoice lists its delivery notes first, each with rows and subtotal, found
        // through the invoice's registration number; its own rows in ARCART_S come after them.
        if (tipo == QLatin1String("S")) {
            db::Table bolle(&db, QStringLiteral("BOLLE"), QStringLiteral("NRIFPERBOL"));
            bolle.open();
            bolle.setRange(numreg, numreg);
            for (; !bolle.eof(); bolle.next()) {
                p.righe(db, QStringLiteral("ARCART_B"), bolle.fieldByName("NUMREG").asFloat());
                p.totale(true,
                         bolle.fieldByName("NUMFAT").asString() + bolle.fieldByName("SUFFISSO").asString(),
                         bolle.fieldByName("TOTALE").asFloat());
                p.y += 10;
            }
            p.righe(db, QStringLiteral("ARCART_S"), numreg);
        } else {
            p.righe(db, QStringLiteral("ARCART_V"), numreg);
            if (tipo == QLatin1String("N"))
                p.righe(db, QStringLiteral("ARCART_S"), numreg);
        }
        // The amount is the TOTALE stored with the document, not a sum of the rows drawn above.
        p.totale(false, QString(), importo);
    }
    p.y += 2 * p.h;
    p.spazio(1);
    p.canvas().textOut(p.x0 + 10, p.y, QStringLiteral("TOTALE FATTURE ") + FormatImporto(false, totale));
}
