#include "FittedColumn.h"

#include "Canvas.h"

#include <algorithm>

namespace plat {

namespace {

constexpr int SmallestPoints = 4;

} // namespace

int pointsToFit(Canvas &canvas, const QString &text, int width)
{
    const int was = canvas.font().size;
    int points = was;
    while (points > SmallestPoints && canvas.textWidth(text) > width)
        canvas.setFontSize(--points);
    canvas.setFontSize(was);
    return points;
}

void textOnBaseline(Canvas &canvas, int x, int y, const QString &text, int points)
{
    const int was = canvas.font().size;
    if (points == was) {
        canvas.textOut(x, y, text);
        return;
    }
    const int baseline = y + canvas.textAscent();
    canvas.setFontSize(points);
    canvas.textOut(x, baseline - canvas.textAscent(), text);
    canvas.setFontSize(was);
}

void FittedColumn::fit(Canvas &canvas, const QString &text)
{
    const int was = canvas.font().size;
    if (m_points < was)
        canvas.setFontSize(m_points);
    m_points = pointsToFit(canvas, text, room());
    canvas.setFontSize(was);
}

int FittedColumn::points(const Canvas &canvas) const
{
    return std::min(canvas.font().size, m_points);
}

int FittedColumn::width(Canvas &canvas, const QString &text) const
{
    const int was = canvas.font().size;
    canvas.setFontSize(points(canvas));
    const int w = canvas.textWidth(text);
    canvas.setFontSize(was);
    return w;
}

void FittedColumn::right(Canvas &canvas, int y, const QString &text) const
{
    textOnBaseline(canvas, m_right - m_inset - width(canvas, text), y, text, points(canvas));
}

void FittedColumn::left(Canvas &canvas, int y, const QString &text) const
{
    textOnBaseline(canvas, m_left + m_inset, y, text, points(canvas));
}

void FittedColumn::centred(Canvas &canvas, int y, const QString &text) const
{
    textOnBaseline(canvas, (m_left + m_right) / 2 - width(canvas, text) / 2, y, text, points(canvas));
}

QString shortened(const Canvas &canvas, QString text, int width)
{
    while (!text.isEmpty() && canvas.textWidth(text) > width)
        text.chop(1);
    return text;
}

} // namespace plat
