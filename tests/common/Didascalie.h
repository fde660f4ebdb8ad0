#pragma once

// Whether the captions of a screen read whole as the screen draws them: every caption, button, check
// box and option button in view no narrower than it needs and inside its window. A caption is
// drawn by itself, as wide as it likes, with its letter underlined, and the columns its ink covers
// are compared with the room it has, so a caption squeezed by its row or drawn wider than it was
// measured ("Telefonc") is found.

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

#include <algorithm>

// The columns from the caption's left edge to the end of its ink, and where the ink starts, the
// caption drawn alone at its own left with room to spare.
inline std::pair<int, int> InchiostroDidascalia(const QLabel *l)
{
    QLabel copia(l->text());
    copia.setFont(l->font());
    copia.setTextFormat(l->textFormat());
    copia.setIndent(l->indent());
    copia.setMargin(l->margin());
    copia.setContentsMargins(l->contentsMargins());
    copia.setBuddy(l->buddy()); // a letter shows as an underline only with a control to go to
    copia.setAlignment(Qt::AlignLeft | (l->alignment() & Qt::AlignVertical_Mask));
    QPalette p = copia.palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    copia.setPalette(p);
    copia.setAutoFillBackground(true);
    copia.resize(copia.sizeHint().width() + 40, std::max(l->height(), copia.sizeHint().height()));
    QImage img(copia.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    copia.render(&img);
    int sinistra = img.width(), destra = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 160) {
                sinistra = std::min(sinistra, x);
                destra = std::max(destra, x + 1);
            }
    return {sinistra, destra};
}

// The captions of `schermo` in view that do not read whole, each with what it has and needs.
inline QStringList DidascalieTagliate(const QWidget *schermo)
{
    QStringList out;
    const QWidget *finestra = schermo->window();
    for (const QWidget *w : schermo->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString testo;
        int ha = w->width(), serve = 0;
        if (const auto *l = qobject_cast<const QLabel *>(w)) {
            if (l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap() ||
                l->textFormat() == Qt::RichText)
                continue;
            testo = l->text();
            const auto [sinistra, destra] = InchiostroDidascalia(l);
            if (destra == 0)
                continue;
            // Drawn from its left, the ink may reach its right edge; else the ink must fit its room.
            if ((l->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft ||
                !(l->alignment() & Qt::AlignHorizontal_Mask)) {
                serve = destra;
            } else {
                serve = destra - sinistra;
                ha = l->contentsRect().width();
            }
        } else if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
            if (b->text().isEmpty())
                continue;
            testo = b->text();
            // A push button's caption with its margins (its usual least width aside); any other
            // button as it asks.
            if (qobject_cast<const QPushButton *>(b))
                serve = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() +
                        2 * (b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                             b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
            else
                serve = b->sizeHint().width();
        } else {
            continue;
        }
        if (ha < serve)
            out << QStringLiteral("\"%1\" %2 of %3 pixels").arg(testo).arg(ha).arg(serve);
        const int fine = w->mapTo(finestra, QPoint(w->width(), 0)).x();
        if (w->mapTo(finestra, QPoint(0, 0)).x() < 0 || fine > finestra->width())
            out << QStringLiteral("\"%1\" out of its window (to %2 of %3)")
                       .arg(testo)
                       .arg(fine)
                       .arg(finestra->width());
    }
    return out;
}
