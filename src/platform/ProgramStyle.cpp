/*
 * Draws captions with an underlined letter in two steps: the whole text without its marks, then a
 * thin filled bar under the letter. drawItemText first strips the marks and notes the letter's
 * position; texts with no such letter, or drawn without showing it, go to the base style
 * unchanged. The rest finds the letter's line and its x and y from font metrics.
 */
#include "ProgramStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace plat {

ProgramStyle::ProgramStyle() = default;

void ProgramStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    // The text without its marks ("&&" is one "&"), and where its underlined letter stands.
    QString testo;
    // Index into testo, not text: "Sal&va" gives "Salva" and 3. Only the first marked letter
    // counts, and -1 means none.
    int lettera = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&') && lettera < 0)
                lettera = int(testo.size());
        }
        testo += text[i];
    }
    if (!(flags & Qt::TextShowMnemonic) || lettera < 0 || testo == text) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // The marks are already gone, so an "&" left from "&&" must now be drawn as a plain character.
    const int senza = flags & ~(Qt::TextShowMnemonic | Qt::TextHideMnemonic);
    QProxyStyle::drawItemText(painter, rect, senza, palette, enabled, testo, textRole);
    // The underline under its letter, on the line that holds it, as the line is aligned.
    const QFontMetricsF fm(painter->font());
    const QStringList righe = testo.split(QLatin1Char('\n'));
    const QRectF tutto = fm.boundingRect(QRectF(rect), senza, testo);
    int riga = 0, inizio = 0;
    while (riga + 1 < righe.size() && lettera > inizio + int(righe[riga].size())) {
        inizio += int(righe[riga].size()) + 1;
        ++riga;
    }
    const QString &linea = righe[riga];
    const Qt::Alignment h =
        QStyle::visualAlignment(painter->layoutDirection(), Qt::Alignment(flags)) & Qt::AlignHorizontal_Mask;
    const double larga = fm.horizontalAdvance(linea);
    double x = tutto.left();
    // tutto is as wide as the widest line, so a shorter line is placed within it by its own width.
    if (h & Qt::AlignRight)
        x = tutto.right() - larga;
    else if (h & Qt::AlignHCenter)
        x = tutto.center().x() - larga / 2;
    x += fm.horizontalAdvance(linea.left(lettera - inizio));
    const double y = tutto.top() + riga * fm.lineSpacing() + fm.ascent() + fm.underlinePos();
    const QColor colore = textRole == QPalette::NoRole
                              ? painter->pen().color()
                              : palette.color(enabled ? QPalette::Normal : QPalette::Disabled, textRole);
    // The bar is at least one pixel thick, so it stays visible with fonts whose line width is
    // smaller.
    painter->fillRect(
        QRectF(x, y, fm.horizontalAdvance(linea.mid(lettera - inizio, 1)), std::max(1.0, fm.lineWidth())),
        colore);
}

void InstallaStile()
{
    // QApplication takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new ProgramStyle);
}

} // namespace plat
