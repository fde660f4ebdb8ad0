#include "StampaPrimaNota.h"

#include "CostruisciPrimaNota.h"
#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"

#include <algorithm>

namespace {

struct Pagina {
    plat::Canvas &c;
    int L = 50, B = 0;
    // Column edges: date [x[0], x[1]), description [x[1], x[2]), then the six amounts.
    int x[9] = {};

    int altezzaX() const { return c.textHeight(QStringLiteral("X")); }
    void centrato(int centro, int y, const QString &testo)
    {
        c.textOut(centro - c.textWidth(testo) / 2, y, testo);
    }

    // The column heading; returns the height of X in its type.
    int intestazione(int &y)
    {
        c.setFontSize(7);
        c.setBold(true);
        const int h = altezzaX();
        centrato(x[3], y, QStringLiteral("CASSA"));
        centrato(x[5], y, QStringLiteral("BANCA"));
        centrato(x[7], y, QStringLiteral("VARIE"));
        y += h + 5;
        for (int i = 0; i < 8; ++i)
            c.rectangle(x[i], y, x[i + 1], B);
        y += 10;
        c.textOut(x[0] + 10, y, QStringLiteral("DATA"));
        c.textOut(x[1] + 10, y, QStringLiteral("OPERAZIONE"));
        const QString titoli[6] = {QStringLiteral("Entrate"),    QStringLiteral("Uscite"),
                                   QStringLiteral("Versamenti"), QStringLiteral("Prelievi"),
                                   QStringLiteral("Entrate"),    QStringLiteral("Uscite")};
        for (int i = 0; i < 6; ++i)
            c.textOut(x[2 + i] + (x[3 + i] - x[2 + i] - c.textWidth(titoli[i])) / 2, y, titoli[i]);
        y += h + 5;
        c.line(x[0], y, x[8], y);
        y += 10;
        c.setFontSize(8);
        c.setBold(false);
        return h;
    }
};

const char *const Importi[6] = {"BANK0E", "BANK0U", "BANK1E", "BANK1U", "BANK3E", "BANK3U"};

// The widest amount of the journal in the rows' type.
int importoPiuLargo(plat::Canvas &canvas, db::Table &primanota)
{
    db::Field colonne[6];
    for (int i = 0; i < 6; ++i)
        colonne[i] = primanota.fieldByName(Importi[i]);
    int massimo = 0;
    for (primanota.first(); !primanota.eof(); primanota.next())
        for (const db::Field &f : colonne)
            if (const double v = f.asFloat(); v != 0)
                massimo = std::max(massimo, canvas.textWidth(FormatNumero(v, 2)));
    return massimo;
}

} // namespace

void DisegnaPrimaNota(plat::Canvas &canvas, db::Table &primanota, const TestiPrimaNota &testi)
{
    Pagina p{canvas};
    const int W = canvas.pageWidth(), H = canvas.pageHeight();
    p.B = H * 93 / 100;
    const int u = (W - 100) / 13;
    const int L = p.L, B = p.B;
    canvas.setFontName(Carattere);
    canvas.setBrushStyle(Qt::NoBrush);

    // Thirteen units: the date one, the description six, each amount one. A shop with years
    // behind it carries totals of nine digits: the amounts then widen to hold the widest one,
    // taking from the description down to four units; what is still too wide (see below) takes a
    // smaller type.
    canvas.setFontSize(8);
    canvas.setBold(false);
    const int importo = std::clamp(importoPiuLargo(canvas, primanota) + 20, u, (12 * u - 4 * u) / 6);
    p.x[0] = L;
    p.x[1] = L + u;
    p.x[2] = L + 13 * u - 6 * importo;
    for (int i = 3; i < 9; ++i)
        p.x[i] = p.x[i - 1] + importo;
    const int *x = p.x;

    int y = 70;
    canvas.setFontSize(10);
    canvas.setBold(true);
    canvas.textOut(L + 10, y,
                   QStringLiteral("PRIMA NOTA - DAL ") + testi.da + QStringLiteral(" AL ") + testi.al +
                       QStringLiteral(" - ") + testi.ragione + QLatin1Char(' ') + testi.rigaPIva);
    y += p.altezzaX() + 30;
    p.intestazione(y);
    int h = p.altezzaX();

    db::Field data = primanota.fieldByName("DATA"), descr = primanota.fieldByName("DESCRIZION"),
              mydata = primanota.fieldByName("MYDATA");
    db::Field colonne[6];
    for (int i = 0; i < 6; ++i)
        colonne[i] = primanota.fieldByName(Importi[i]);

    primanota.first();
    while (!primanota.eof()) {
        const QString chiave = mydata.asString();
        if (chiave == QLatin1String(MyDataPeriodo)) {
            // The period's totals sit at the foot of the page.
            y = B - h - 10;
            canvas.line(x[0], y, x[8], y);
            y += 3;
        }
        const QString d = data.asString();
        canvas.textOut(x[0] + (x[1] - x[0] - canvas.textWidth(d)) / 2, y, d);
        // Every text inside its column: the description shortened to end 10 pixels before the
        // amounts, an amount still too wide for its column in a smaller type.
        QString testo = descr.asString();
        while (!testo.isEmpty() && canvas.textWidth(testo) > x[2] - x[1] - 20)
            testo.chop(1);
        canvas.textOut(x[1] + 10, y, testo);
        for (int i = 0; i < 6; ++i) {
            const double v = colonne[i].asFloat();
            if (v == 0)
                continue;
            rightTextInColumn(canvas, x[2 + i], x[3 + i], y, FormatNumero(v, 2));
        }
        y += h;
        if (chiave == QLatin1String(MyDataRiporto)) {
            y += 5;
            canvas.line(x[0], y, x[8] + 1, y);
            y += 5;
        }
        primanota.next();
        if (y + h + 20 >= B && !primanota.eof()) {
            canvas.newPage();
            y = 70;
            h = p.intestazione(y); // later pages step by the heading's height of X
        }
    }
    primanota.first();
    const int top = std::min(y + h + 50, B), bottom = std::max(y + h + 50, B);
    canvas.rectangle(x[2], top, x[4], bottom);
    canvas.rectangle(x[4], top, x[6], bottom);
    canvas.rectangle(x[6], top, x[8], bottom);
    y += 25;
    canvas.textOut(x[1] + 10, y, QStringLiteral("TOTALI"));
    for (int i = 0; i < 3; ++i)
        canvas.textOut(x[3 + 2 * i] - canvas.textWidth(testi.saldi[i]) / 2 - 10, y, testi.saldi[i]);
}
