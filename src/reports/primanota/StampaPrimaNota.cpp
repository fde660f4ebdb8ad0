#include "StampaPrimaNota.h"

#include "CostruisciPrimaNota.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"

namespace {

struct Pagina {
    plat::Canvas &c;
    int L = 50, B = 0, u = 0;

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
        centrato(L + 8 * u, y, QStringLiteral("CASSA"));
        centrato(L + 10 * u, y, QStringLiteral("BANCA"));
        centrato(L + 12 * u, y, QStringLiteral("VARIE"));
        y += h + 5;
        const int bordi[9] = {L,          L + u,      L + 7 * u,  L + 8 * u, L + 9 * u,
                              L + 10 * u, L + 11 * u, L + 12 * u, L + 13 * u};
        for (int i = 0; i < 8; ++i)
            c.rectangle(bordi[i], y, bordi[i + 1], B);
        y += 10;
        c.textOut(L + 10, y, QStringLiteral("DATA"));
        c.textOut(L + u + 10, y, QStringLiteral("OPERAZIONE"));
        const QString titoli[6] = {QStringLiteral("Entrate"),    QStringLiteral("Uscite"),
                                   QStringLiteral("Versamenti"), QStringLiteral("Prelievi"),
                                   QStringLiteral("Entrate"),    QStringLiteral("Uscite")};
        for (int i = 0; i < 6; ++i)
            c.textOut(L + (7 + i) * u + (u - c.textWidth(titoli[i])) / 2, y, titoli[i]);
        y += h + 5;
        c.line(L, y, L + 13 * u, y);
        y += 10;
        c.setFontSize(8);
        c.setBold(false);
        return h;
    }
};

} // namespace

void DisegnaPrimaNota(plat::Canvas &canvas, db::Table &primanota, const TestiPrimaNota &testi)
{
    Pagina p{canvas};
    const int W = canvas.pageWidth(), H = canvas.pageHeight();
    p.B = H * 93 / 100;
    p.u = (W - 100) / 13;
    const int L = p.L, u = p.u, B = p.B;
    canvas.setFontName(Carattere);
    canvas.setBrushStyle(Qt::NoBrush);
    int y = 70;
    canvas.setFontSize(10);
    canvas.setBold(true);
    canvas.textOut(L + 10, y,
                   QStringLiteral("PRIMA NOTA - DAL ") + testi.da + QStringLiteral(" AL ") + testi.al +
                       QStringLiteral(" - ") + testi.ragione + QLatin1Char(' ') + testi.rigaPIva);
    y += p.altezzaX() + 30;
    p.intestazione(y);
    int h = p.altezzaX();

    static const char *importi[6] = {"BANK0E", "BANK0U", "BANK1E", "BANK1U", "BANK3E", "BANK3U"};
    db::Field data = primanota.fieldByName("DATA"), descr = primanota.fieldByName("DESCRIZION"),
              mydata = primanota.fieldByName("MYDATA");
    db::Field colonne[6];
    for (int i = 0; i < 6; ++i)
        colonne[i] = primanota.fieldByName(importi[i]);

    primanota.first();
    while (!primanota.eof()) {
        const QString chiave = mydata.asString();
        if (chiave == QLatin1String(MyDataPeriodo)) {
            // The period's totals sit at the foot of the page.
            y = B - h - 10;
            canvas.line(L, y, L + 13 * u, y);
            y += 3;
        }
        const QString d = data.asString();
        canvas.textOut(L + (u - canvas.textWidth(d)) / 2, y, d);
        QString testo = descr.asString();
        while (!testo.isEmpty() && canvas.textWidth(testo) > 6 * u)
            testo.chop(1);
        canvas.textOut(L + u + 10, y, testo);
        for (int i = 0; i < 6; ++i) {
            const double v = colonne[i].asFloat();
            if (v == 0)
                continue;
            const QString t = FormatNumero(v, 2);
            canvas.textOut(L + (8 + i) * u - canvas.textWidth(t) - 10, y, t);
        }
        y += h;
        if (chiave == QLatin1String(MyDataRiporto)) {
            y += 5;
            canvas.line(L, y, L + 13 * u + 1, y);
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
    canvas.rectangle(L + 7 * u, top, L + 9 * u, bottom);
    canvas.rectangle(L + 9 * u, top, L + 11 * u, bottom);
    canvas.rectangle(L + 11 * u, top, L + 13 * u, bottom);
    y += 25;
    canvas.textOut(L + u + 10, y, QStringLiteral("TOTALI"));
    for (int i = 0; i < 3; ++i)
        canvas.textOut(L + (8 + 2 * i) * u - canvas.textWidth(testi.saldi[i]) / 2 - 10, y, testi.saldi[i]);
}
