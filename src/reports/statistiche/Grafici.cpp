/*
 * Adds up sales, purchases and article quantities into slots for months or days and paints them as
 * charts on a canvas. A sum routine fills 12 or 31 slots plus their peak and total, a size routine
 * gives picture measures that fit that number of columns, and a draw routine paints the result.
 * Both sums place a row by its date through posizione. Both drawings use the same axis, grid and
 * column helpers, which work with a grey pen that the column painters must put back after use.
 */
#include "reports/statistiche/Grafici.h"

#include "db/NumberText.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/ImageCanvas.h"
#include "reports/statistiche/IndiceRighe.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

const QColor ColoriGrafico[12] = {{0, 255, 255},   {255, 0, 255},   {0, 128, 0},   {0, 255, 0},
                                  {192, 192, 192}, {128, 0, 0},     {128, 128, 0}, {128, 0, 128},
                                  {255, 0, 0},     {192, 192, 192}, {0, 128, 128}, {255, 255, 0}};
const char *const MesiBrevi[12] = {"GEN", "FEB", "MAR", "APR", "MAG", "GIU",
                                   "LUG", "AGO", "SET", "OTT", "NOV", "DIC"};
const char *const NomiMesiGrafico[12] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                         "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                         "Settembre", "Ottobre",  "Novembre", "Dicembre"};

namespace {

const QColor Grigio(128, 128, 128);

// The slot of a key "yyyymmdd" in the view, or -1 when it is outside.
int posizione(const QString &chiave, int anno, int mese)
{
    // The year is compared as text, padded to four digits, so a key that is too short or starts
    // with anything else is outside the view.
    if (chiave.size() < 8 || chiave.left(4) != QString::number(anno).rightJustified(4, QLatin1Char('0')))
        return -1;
    bool ok = false;
    const int m = chiave.mid(4, 2).toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return -1;
    // In the year view the day is not looked at: "20260315" goes to slot 2 whatever its last two
    // digits are.
    if (mese == 0)
        return m - 1;
    if (m != mese)
        return -1;
    // The day is held to 1..31 because the caller uses the result directly as an index into 31
    // slots; the real length of the month is not tested.
    const int g = chiave.mid(6, 2).toInt(&ok);
    if (!ok || g < 1 || g > 31)
        return -1;
    return g - 1;
}

} // namespace

// Makes one pass over the document table and, for collected amounts, a second one over ACCONTI,
// adding into the same slots. Peak and total are taken only at the end, from the finished slots.
Valori SommaIstogramma(db::Database &db, const SceltaIstogramma &s)
{
    Valori v;
    // A month view has 31 slots whatever the month, to match the largest index posizione can
    // return.
    v.valori.assign(s.mese == 0 ? 12 : 31, 0.0);
    // Counter sales have no counterpart column here, so modo 2 ignores codice and opens the table
    // without a tag.
    const bool tutti = s.codice == 0 || s.modo == 2;
    const QString tabella = s.modo == 0   ? QStringLiteral("VENDITE")
                            : s.modo == 1 ? QStringLiteral("ACQUISTI")
                                          : QStringLiteral("BANCO");
    const QString tag = s.modo == 0   ? QStringLiteral("NUMCLI")
                        : s.modo == 1 ? QStringLiteral("NUMFOR")
                                      : QString();
    const bool incassato = s.rif == 1 && s.modo != 2;
    {
        db::Table t(&db, tabella, tutti ? QString() : tag);
        t.setReadOnly(true);
        t.open();
        // The range works on the tag the table was opened with, so it is set only when that tag is
        // NUMCLI or NUMFOR.
        if (!tutti)
            t.setRange(QString::number(s.codice), QString::number(s.codice));
        for (t.first(); !t.eof(); t.next()) {
            const QString tipo = s.modo == 2 ? QString() : t.fieldByName("TIPO").asString();
            // Documents of TIPO N and R count as negative, for their instalments as well as for
            // their totals.
            const double segno = (tipo == QLatin1String("N") || tipo == QLatin1String("R")) ? -1.0 : 1.0;
            if (incassato) {
                // Up to four instalments are placed by their own dates, not the document's: one
                // dated January 2026 on a December 2025 document counts in 2026.
                for (int k = 1; k <= 4; ++k) {
                    const QString n = QString::number(k);
                    if (!t.fieldByName(QStringLiteral("SRATA") + n).asBoolean())
                        continue;
                    // An instalment without a readable date belongs to no month.
                    const int i = posizione(
                        DataToMyData(t.fieldByName(QStringLiteral("DRATA") + n).asString()), s.anno, s.mese);
                    if (i >= 0)
                        v.valori[size_t(i)] += segno * t.fieldByName(QStringLiteral("PRATA") + n).asFloat();
                }
                continue;
            }
            const int i = posizione(t.fieldByName("MYDATA").asString(), s.anno, s.mese);
            if (i < 0)
                continue;
            const double importo = t.fieldByName(s.rif == 2 ? "UTILE" : "TOTALE").asFloat();
            v.valori[size_t(i)] += segno * importo;
        }
    }
    if (incassato) {
        db::Table acc(&db, QStringLiteral("ACCONTI"), QStringLiteral("NUMCLI"));
        acc.setReadOnly(true);
        acc.open();
        if (!tutti)
            acc.setRange(QString::number(s.codice), QString::number(s.codice));
        for (acc.first(); !acc.eof(); acc.next()) {
            // The range selects by number alone, so the flag is what separates customers from
            // suppliers having the same number; with codice 0 it is the only filter.
            if (acc.fieldByName("ISCLIENTE").asBoolean() != s.isCliente)
                continue;
            const int i = posizione(acc.fieldByName("MYDATA").asString(), s.anno, s.mese);
            if (i >= 0)
                v.valori[size_t(i)] += acc.fieldByName("ACCONTO").asFloat();
        }
    }
    // The peak starts at 0, so a view with only negative slots keeps massimo 0, while the total
    // still takes the negative amounts in.
    for (double x : v.valori) {
        v.totale += x;
        v.massimo = std::max(v.massimo, x);
    }
    return v;
}

QString legendaIstogramma(int modo, int rif)
{
    if (modo == 0)
        return rif == 1   ? QStringLiteral("Incassato (€)")
               : rif == 2 ? QStringLiteral("Utile (€)")
                          : QStringLiteral("Fatturato (€)");
    if (modo == 1)
        return rif == 0 ? QStringLiteral("Acquisti (€)") : QStringLiteral("Pagamenti (€)");
    return QStringLiteral("Venduto (€)");
}

// The width is a whole number of columns plus two margins of 50, so that colonne divides it
// without remainder: 12 columns give 41 * 12 + 100 = 592, and 31 give 16 * 31 + 100 = 596. The
// height leaves 390 pixels, ten grid steps of 39. n must not be 0.
QSize misuraIstogramma(int n)
{
    return QSize((500 / n) * n + 100, 490);
}

namespace {

void etichettaColonna(plat::Canvas &c, int n, int k, int x, int y)
{
    // Twelve columns can only be the year view, since a month has 31 slots; k counts from 1, hence
    // the k - 1.
    const QString testo = n == 12 ? QString::fromLatin1(MesiBrevi[k - 1]) : QString::number(k);
    c.textOut(x - c.textWidth(testo) / 2, y, testo);
}

void cornice(plat::Canvas &c, int W, int H)
{
    c.setFontName(Carattere);
    c.setBold(false);
    c.setItalic(false);
    c.setFontSize(8);
    c.setPen({Qt::black, 2});
    c.setBrush({Qt::white});
    c.rectangle(0, 0, W, H);
}

// The frame and the two axes, `m` pixels in from the left and the bottom, the upright one from
// `cima`, the level one to `fine` pixels short of the right edge; then the grey pen of the grid.
// The step between the ten grid lines.
int assi(plat::Canvas &c, int W, int H, int m, int cima, int fine)
{
    cornice(c, W, H);
    c.line(m, cima, m, H - m);
    c.line(m, H - m, W - fine, H - m);
    // The pen stays grey on return: griglia and colonne set none of their own and draw with this
    // one.
    c.setPen({Grigio, 1});
    return (H - 2 * m) / 10;
}

// The ten grid lines, each with its figure: `massimo` on the top one, `unita` less on each below.
void griglia(plat::Canvas &c, int W, int m, int step, long long massimo, long long unita)
{
    const int half = c.textHeight(QStringLiteral("X")) / 2;
    // Line i = 0 is the top of the scale and i = 9 the lowest line; the level axis below it
    // carries no figure.
    for (int i = 9; i >= 0; --i) {
        const int y = m + i * step;
        c.line(m - 5, y, W - m, y);
        const QString et = QString::number(massimo - i * unita);
        c.textOut(m - 7 - c.textWidth(et), y - half, et);
    }
}

// The `n` upright lines with their labels; `valore` draws column k (from 1) at `x`, `col` wide.
template <class Valore> void colonne(plat::Canvas &c, int W, int H, int m, int n, Valore valore)
{
    const int col = (W - 2 * m) / n;
    for (int k = 1; k <= n; ++k) {
        // Column k stands on its upright line, not between two lines, so the first is one full
        // column away from the upright axis.
        const int x = m + k * col;
        c.line(x, m, x, H - m + 5);
        etichettaColonna(c, n, k, x, H - m + 7);
        // The painter runs after the line and label of its column, so a bar covers its own grid
        // line. It must leave the pen grey for the next column.
        valore(k, x, col);
    }
}

} // namespace

void DisegnaIstogramma(plat::Canvas &c, const Valori &v, const TestiIstogramma &t)
{
    const int W = c.pageWidth(), H = c.pageHeight();
    c.setPen({Qt::black, 1});
    c.setBrush({Qt::white});
    c.roundRect(0, 0, W, H, 5, 5);
    // This call also sets the font through cornice, so it has to come before the text widths
    // measured below.
    const int step = assi(c, W, H, 50, 36, 30);
    // The figure at the top is the peak rounded up to a whole number: 1234.6 rounds to 1235 and
    // stays, 1234.3 rounds to 1234 and is raised to 1235.
    long long top = std::llround(v.massimo);
    if (double(top) < v.massimo)
        ++top;
    c.textOut(50 - c.textWidth(t.legenda) / 2, 10, t.legenda);
    c.textOut(W - c.textWidth(t.titolo) - 20, 5, t.titolo);
    c.textOut(W - c.textWidth(t.periodo) - 20, c.textHeight(QStringLiteral("X")) + 5, t.periodo);
    griglia(c, W, 50, step, top, top / 10);
    colonne(c, W, H, 50, int(v.valori.size()), [&](int k, int x, int col) {
        const double valore = v.valori[size_t(k - 1)];
        // Negative and empty slots get no bar. This also protects the division below, since a
        // positive slot means massimo is above 0.
        if (valore <= 0)
            return;
        // Bars are scaled to the exact peak, so the largest one is ten steps high: with a step of
        // 39 and a peak of 1000, a value of 500 gives 195 pixels.
        const int b = int(std::lround(valore * 10 * step / v.massimo));
        if (b <= 0)
            return; // too small to show at this scale
        c.setPen({Qt::black, 1});
        c.setBrush({ColoriGrafico[k % 12]});
        c.rectangle(x - col / 2, H - 50 - b, x + col / 2 + 1, H - 50);
        c.setPen({Grigio, 1});
        c.setBrush({Qt::white});
    });
}

QImage ImmagineIstogramma(const Valori &v, const TestiIstogramma &t)
{
    plat::ImageCanvas c(misuraIstogramma(int(v.valori.size())));
    DisegnaIstogramma(c, v, t);
    return c.image();
}

// Raises the leading digit by one and fills with zeros: 250 has three digits, so p is 1000 and the
// result is 100 * (2500 / 1000 + 1) = 300; 999 gives 1000. The result is above picco and divides
// by ten exactly, which keeps the grid figures whole.
long long ScalaGrafico(long long picco)
{
    if (picco < 0)
        picco = 0;
    const int d = int(QString::number(picco).size());
    long long p = 1;
    for (int i = 0; i < d; ++i)
        p *= 10;
    const long long m = (p / 10) * ((picco * 10) / p + 1);
    return m < 10 ? 10 : m;
}

// Takes each table by one of two ways: through the index of codes when the code is plain digits,
// or else with a cursor over every row. Both apply the same date, sign and rounding rules, so the
// result does not depend on the way taken.
ValoriArticolo SommaGrafico(db::Database &db, const QString &codice, int anno, int mese, bool preventivi)
{
    ValoriArticolo v;
    v.valori.assign(mese == 0 ? 12 : 31, 0);
    // Follows the running sums row by row, so it is never below a final slot, even when a later
    // credit note lowers that slot again.
    long long picco = 0;
    QStringList tabelle = {QStringLiteral("ARCART_V"), QStringLiteral("ARCART_B")};
    if (preventivi)
        tabelle << QStringLiteral("ARCART_P");
    tabelle << QStringLiteral("ARCART_D") << QStringLiteral("ARCART_F");
    // A code of plain digits stands for one value of the numeric column; a line holding that value
    // is confirmed by its text as the cursor gives it.
    const bool cifre =
        !codice.isEmpty() && codice.size() <= 15 &&
        std::all_of(codice.begin(), codice.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    const double valoreCodice = cifre ? codice.toDouble() : 0;
    const QChar punto = QLocale().decimalPoint().at(0);
    // The order matters: the index is built on the first column, and conta reaches date, quantity
    // and type as c[1], c[2] and c[3].
    static constexpr std::array<righe::Colonna, 4> colonne = {
        {{"CODICE", true}, {"DATAREG", false}, {"QUANTITA", true}, {"TIPO", false}}};
    for (const QString &nome : tabelle) {
        const bool note = nome == QLatin1String("ARCART_V");
        if (cifre) {
            // Neighbouring rows often carry the same date, so the slot of the last one is
            // remembered and its raw bytes compared before converting again. Both variables start
            // afresh for each table.
            QByteArray ultimaData;
            int posto = -1;
            // Only the article's rows, through the index of the codes kept from an earlier
            // chart while the file has not changed since.
            const auto conta = [&](const char *riga, const auto &c, double cod) {
                // The index only proposes candidates. The text test also keeps codes with leading
                // zeros apart: "007" has the value 7, but the row reads "7" and does not match.
                if (cod != valoreCodice || db::numtext::shortest(cod, punto) != codice)
                    return;
                const char *d = riga + c[1]->offset;
                // The length is compared first; it differs on the first row, when nothing is
                // remembered, and keeps memcmp within the stored bytes.
                if (ultimaData.size() != c[1]->width ||
                    std::memcmp(ultimaData.constData(), d, size_t(c[1]->width)) != 0) {
                    ultimaData = QByteArray(d, c[1]->width);
                    posto = posizione(DataToMyData(db::cell::text(riga, *c[1])), anno, mese);
                }
                if (posto < 0)
                    return;
                const long long q = std::llrint(db::cell::number(riga, *c[2]));
                v.valori[size_t(posto)] +=
                    (note && db::cell::text(riga, *c[3]) == QLatin1String("N")) ? -q : q;
                picco = std::max(picco, v.valori[size_t(posto)]);
            };
            // A false result means conta was never called, so the cursor below can read the same
            // table without counting a row twice.
            if (righe::PerRigheConValore(db, nome, colonne, uint64_t(valoreCodice), conta))
                continue;
        }
        db::Table t(&db, nome);
        t.setReadOnly(true);
        t.open();
        const db::Field fCod = t.fieldByName("CODICE"), fData = t.fieldByName("DATAREG"),
                        fQta = t.fieldByName("QUANTITA"), fTipo = t.fieldByName("TIPO");
        for (t.first(); !t.eof(); t.next()) {
            if (fCod.asString() != codice)
                continue;
            const int i = posizione(DataToMyData(fData.asString()), anno, mese);
            if (i < 0)
                continue;
            const long long q = std::llrint(fQta.asFloat()); // halves to the even neighbour
            v.valori[size_t(i)] += (note && fTipo.asString() == QLatin1String("N")) ? -q : q;
            picco = std::max(picco, v.valori[size_t(i)]);
        }
    }
    for (long long x : v.valori)
        v.totale += x;
    v.massimo = ScalaGrafico(picco);
    return v;
}

// Same scheme with margins of 40: 12 columns give 36 * 12 + 80 = 512, and 31 give 14 * 31 + 80 =
// 514. The height again leaves ten steps of 39.
QSize misuraGrafico(int n)
{
    return QSize((434 / n) * n + 80, 470);
}

void DisegnaGrafico(plat::Canvas &c, const ValoriArticolo &v, bool barre)
{
    const int W = c.pageWidth(), H = c.pageHeight();
    const int step = assi(c, W, H, 40, 41, 40);
    griglia(c, W, 40, step, v.massimo, v.massimo / 10);
    bool primo = true;
    int px = 0, py = 0;
    colonne(c, W, H, 40, int(v.valori.size()), [&](int k, int x, int col) {
        const long long valore = v.valori[size_t(k - 1)];
        // A slot of zero or less is skipped without touching px and py, so the line runs straight
        // from the last drawn point to the next positive one.
        if (valore <= 0)
            return;
        // Measured down from the top: at height 470, a value of 250 on a scale of 300 gives 430 -
        // 325 = 105.
        const int yk = int(std::lround(H - 40 - double(valore) * 10 * step / double(v.massimo)));
        if (barre) {
            c.setPen({Qt::black, 1});
            c.setBrush({ColoriGrafico[k % 12]});
            c.rectangle(x - col / 2, yk, x + col / 2 + 1, H - 40);
        } else {
            c.setPen({QColor(255, 0, 0), 1});
            c.setBrush({QColor(255, 0, 0)});
            c.roundRect(x - 3, yk - 3, x + 4, yk + 4, 7, 7);
            if (!primo)
                c.line(px, py, x, yk);
        }
        primo = false;
        px = x;
        py = yk;
        // The next upright line is drawn with whatever pen is left here, so the grey one is put
        // back.
        c.setPen({Grigio, 1});
        c.setBrush({Qt::white});
    });
}

QImage ImmagineGrafico(const ValoriArticolo &v, bool barre)
{
    plat::ImageCanvas c(misuraGrafico(int(v.valori.size())));
    DisegnaGrafico(c, v, barre);
    return c.image();
}

void StampaGrafico(plat::Canvas &c, const QImage &picture, const QStringList &righe)
{
    const int PW = c.pageWidth();
    // Keeps the picture's proportions at full page width; the max avoids dividing by the zero
    // width of an empty image.
    const int th = picture.height() * PW / std::max(1, picture.width());
    c.stretchDraw(QRect(0, 0, PW, th), picture);
    c.setFontName(Carattere);
    c.setFontSize(12);
    c.setBold(false);
    c.setItalic(false);
    const int h = c.textHeight(QStringLiteral("X"));
    // The text starts one page width down, not at th. The chart pictures are wider than tall, so
    // their stretched height stays below PW and the lines fall under them.
    int y = PW + h;
    for (const QString &riga : righe) {
        c.textOut(100, y, riga);
        y += h;
    }
}
