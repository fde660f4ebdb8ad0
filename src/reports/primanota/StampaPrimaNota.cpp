#include "StampaPrimaNota.h"

#include "CostruisciPrimaNota.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/FittedColumn.h"

#include <algorithm>

namespace {

using plat::FittedColumn;

const char *const Importi[6] = {"BANK0E", "BANK0U", "BANK1E", "BANK1U", "BANK3E", "BANK3U"};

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
        for (int i = 0; i < 6; ++i) {
            FittedColumn titolo(x[2 + i], x[3 + i], 5);
            titolo.fit(c, titoli[i]);
            titolo.centred(c, y, titoli[i]);
        }
        y += h + 5;
        c.line(x[0], y, x[8], y);
        y += 10;
        c.setFontSize(8);
        c.setBold(false);
        return h;
    }
};

bool rigaRiassunto(const QString &chiave)
{
    return chiave == QLatin1String(MyDataRiporto) || chiave == QLatin1String(MyDataPeriodo);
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

    // Thirteen units: the date one, the description six, each amount one.
    for (int i = 0; i < 9; ++i)
        p.x[i] = L + (i < 2 ? i : i + 5) * u;
    int *x = p.x;

    db::Field data = primanota.fieldByName("DATA"), descr = primanota.fieldByName("DESCRIZION"),
              mydata = primanota.fieldByName("MYDATA");
    db::Field colonne[6];
    for (int i = 0; i < 6; ++i)
        colonne[i] = primanota.fieldByName(Importi[i]);

    // The amounts keep their columns whole: a column whose figures are too wide for it takes a
    // smaller type for all of them. The two summary rows, whose figures run to nine digits on a
    // shop with years behind it, take theirs apart, so the movements keep the page's type.
    // A figure ends 10 pixels inside its column's right edge and may start 3 pixels inside its left.
    // The descriptions whole as well: in one smaller type where one is too wide, on a second line
    // where one is still too wide, ending 10 pixels before the amounts.
    // An amount column whose widest figure would not fit even at 6 points takes the room it needs
    // from the description, as long as the description keeps half of its six units; only then do
    // such figures take a second line.
    FittedColumn date, movimenti[6], riassunti[6], descrizioni;
    const auto colonneDaX = [&] {
        date = FittedColumn(x[0], x[1], 5);
        descrizioni = FittedColumn(x[1], x[2], 10, FittedColumn::Kind::Text);
        for (int i = 0; i < 6; ++i)
            movimenti[i] = riassunti[i] = FittedColumn(x[2 + i] - 7, x[3 + i]);
    };
    // Each column's widest figures, found from their characters: those of the largest weight, a
    // few of them, as a pair of ones set closer ("11") makes one of them narrower than the others.
    QStringList larghe[6];
    int pesi[6] = {};
    const auto adatta = [&](bool cercaLarghe) {
        canvas.setFontSize(8);
        canvas.setBold(false);
        for (primanota.first(); !primanota.eof(); primanota.next()) {
            date.fit(canvas, data.asString());
            descrizioni.fit(canvas, descr.asString());
            FittedColumn *importi = rigaRiassunto(mydata.asString()) ? riassunti : movimenti;
            for (int i = 0; i < 6; ++i)
                if (const double v = colonne[i].asFloat(); v != 0) {
                    const QString t = FormatNumero(v, 2);
                    importi[i].fit(canvas, t);
                    if (cercaLarghe) {
                        // A digit is about twice as wide as a separator, the sign a little wider.
                        int peso = 0;
                        for (const QChar ch : t)
                            peso += ch.isDigit() ? 20 : ch == QLatin1Char('-') ? 12 : 10;
                        if (peso > pesi[i]) {
                            pesi[i] = peso;
                            larghe[i] = {t};
                        } else if (peso == pesi[i] && larghe[i].size() < 32 && !larghe[i].contains(t)) {
                            larghe[i] << t;
                        }
                    }
                }
        }
    };
    colonneDaX();
    adatta(true);
    {
        canvas.setFontSize(6);
        int extra[6] = {}, tutto = 0;
        for (int i = 0; i < 6; ++i) {
            // A figure starts 3 pixels inside its column and ends 10 pixels before its right edge.
            int serve = 0;
            for (const QString &t : larghe[i])
                serve = std::max(serve, canvas.textWidth(t) + 13);
            extra[i] = std::max(0, serve - (x[3 + i] - x[2 + i]));
            tutto += extra[i];
        }
        canvas.setFontSize(8);
        if (tutto > 0 && tutto <= 3 * u) {
            int spostamento = tutto;
            x[2] -= spostamento;
            for (int i = 0; i < 6; ++i) {
                spostamento -= extra[i];
                x[3 + i] -= spostamento;
            }
            colonneDaX();
            adatta(false);
        }
    }

    int y = 70;
    canvas.setFontSize(10);
    canvas.setBold(true);
    canvas.textOut(L + 10, y,
                   QStringLiteral("PRIMA NOTA - DAL ") + testi.da + QStringLiteral(" AL ") + testi.al +
                       QStringLiteral(" - ") + testi.ragione + QLatin1Char(' ') + testi.rigaPIva);
    y += p.altezzaX() + 30;
    p.intestazione(y);
    int h = p.altezzaX();

    primanota.first();
    while (!primanota.eof()) {
        const QString chiave = mydata.asString();
        const QString descrizione = descr.asString();
        int oltre = descrizioni.extraHeight(canvas, descrizione);
        {
            // A figure too wide even at 6 points takes further lines too.
            const FittedColumn *importi = rigaRiassunto(chiave) ? riassunti : movimenti;
            for (int i = 0; i < 6; ++i)
                if (const double v = colonne[i].asFloat(); v != 0)
                    oltre = std::max(oltre, importi[i].extraHeight(canvas, FormatNumero(v, 2)));
        }
        if (chiave == QLatin1String(MyDataPeriodo)) {
            // The period's totals sit at the foot of the page.
            y = B - h - 10 - oltre;
            canvas.line(x[0], y, x[8], y);
            y += 3;
        } else if (oltre > 0 && y + h + oltre + 20 >= B) {
            canvas.newPage();
            y = 70;
            h = p.intestazione(y);
        }
        date.centred(canvas, y, data.asString());
        descrizioni.left(canvas, y, descrizione);
        const FittedColumn *importi = rigaRiassunto(chiave) ? riassunti : movimenti;
        for (int i = 0; i < 6; ++i)
            if (const double v = colonne[i].asFloat(); v != 0)
                importi[i].right(canvas, y, FormatNumero(v, 2));
        y += h + oltre;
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
    // Each balance centred on its account's two columns and moved 10 pixels left.
    for (int i = 0; i < 3; ++i) {
        FittedColumn saldo(x[2 + 2 * i] - 10, x[4 + 2 * i] - 10);
        saldo.fit(canvas, testi.saldi[i]);
        saldo.centred(canvas, y, testi.saldi[i]);
    }
}
