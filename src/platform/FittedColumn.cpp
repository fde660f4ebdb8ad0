#include "FittedColumn.h"

#include "Canvas.h"

#include <algorithm>

namespace plat {

namespace {

constexpr int SmallestPoints = 4;
constexpr int SmallestTextPoints = 6;

// Where a line may end inside a text: after a blank, or after a mark that ends a part of an
// address, a number or a name; before a dash, which at the end of a line would read as a word
// broken in two.
bool breaksAfter(QChar c)
{
    return c.isSpace() || c == QLatin1Char('@') || c == QLatin1Char('.') || c == QLatin1Char('/') ||
           c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('_');
}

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

QStringList brokenLines(const Canvas &canvas, const QString &text, int width)
{
    if (canvas.textWidth(text) <= width)
        return {text};
    // The pieces between break opportunities, each with the mark that ends it.
    QStringList pieces;
    int from = 0;
    for (int i = 0; i < text.size(); ++i)
        if (breaksAfter(text[i]) || (text[i] == QLatin1Char('-') && i > from)) {
            const int end = text[i] == QLatin1Char('-') ? i : i + 1;
            pieces << text.mid(from, end - from);
            from = end;
        }
    if (from < text.size())
        pieces << text.mid(from);
    QStringList out;
    QString line;
    const auto fits = [&](const QString &s) { return canvas.textWidth(s.trimmed()) <= width; };
    const auto close = [&] {
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
        line.clear();
    };
    for (QString piece : pieces) {
        if (fits(line + piece)) {
            line += piece;
            continue;
        }
        close();
        // A word wider than a whole line: as many characters on each line as it holds.
        while (!fits(piece)) {
            const QString p = piece.trimmed();
            int n = 1;
            while (n < p.size() && canvas.textWidth(p.left(n + 1)) <= width)
                ++n;
            out << p.left(n);
            piece = p.mid(n);
        }
        line = piece;
    }
    close();
    return out;
}

void FittedColumn::fit(Canvas &canvas, const QString &text)
{
    const int was = canvas.font().size;
    if (m_points < was)
        canvas.setFontSize(m_points);
    int points = pointsToFit(canvas, text, room());
    if (m_kind == Kind::Text)
        points = std::max(points, std::min(canvas.font().size, SmallestTextPoints));
    m_points = points;
    canvas.setFontSize(was);
}

int FittedColumn::points(const Canvas &canvas) const
{
    return std::min(canvas.font().size, m_points);
}

QStringList FittedColumn::lines(Canvas &canvas, const QString &text) const
{
    if (m_kind == Kind::Figure)
        return {text};
    const int was = canvas.font().size;
    canvas.setFontSize(points(canvas));
    QStringList out = brokenLines(canvas, text, room());
    canvas.setFontSize(was);
    return out;
}

int FittedColumn::extraHeight(Canvas &canvas, const QString &text) const
{
    const int n = int(lines(canvas, text).size());
    if (n <= 1)
        return 0;
    const int was = canvas.font().size;
    canvas.setFontSize(points(canvas));
    const int h = canvas.textHeight(QStringLiteral("X"));
    canvas.setFontSize(was);
    return (n - 1) * h;
}

int FittedColumn::width(Canvas &canvas, const QString &text) const
{
    const int was = canvas.font().size;
    canvas.setFontSize(points(canvas));
    const int w = canvas.textWidth(text);
    canvas.setFontSize(was);
    return w;
}

template <class Place> void FittedColumn::draw(Canvas &canvas, int y, const QString &text, Place place) const
{
    const QStringList all = lines(canvas, text);
    const int p = points(canvas);
    const int was = canvas.font().size;
    canvas.setFontSize(p);
    const int step = canvas.textHeight(QStringLiteral("X"));
    canvas.setFontSize(was);
    for (int i = 0; i < int(all.size()); ++i)
        textOnBaseline(canvas, place(width(canvas, all[i])), y + i * step, all[i], p);
}

void FittedColumn::right(Canvas &canvas, int y, const QString &text) const
{
    draw(canvas, y, text, [this](int w) { return m_right - m_inset - w; });
}

void FittedColumn::left(Canvas &canvas, int y, const QString &text) const
{
    draw(canvas, y, text, [this](int) { return m_left + m_inset; });
}

void FittedColumn::centred(Canvas &canvas, int y, const QString &text) const
{
    draw(canvas, y, text, [this](int w) { return (m_left + m_right) / 2 - w / 2; });
}

} // namespace plat
