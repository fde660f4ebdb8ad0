#include "FittedColumn.h"

#include "Canvas.h"

#include "db/Dbf.h"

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

QStringList brokenLines(const Canvas &canvas, const QString &text, int width, bool figure)
{
    if (canvas.textWidth(text) <= width)
        return {text};
    // The pieces between break opportunities, each with the mark that ends it.
    QStringList pieces;
    int from = 0;
    for (int i = 0; i < text.size(); ++i)
        // A figure keeps its decimals with its whole part.
        if (!(figure && text[i] == QLatin1Char(',')) &&
            (breaksAfter(text[i]) || (text[i] == QLatin1Char('-') && i > from))) {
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

namespace {

// A character of the code page a text can hold: not a control character nor one of the five
// bytes the code page leaves undefined.
bool Printable(int b)
{
    return b >= 0x20 && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
}

// A text whose estimate is below this share of the widest one's cannot be the widest.
constexpr double KeptShare = 0.85;
// Texts kept as candidates at most, the widest first.
constexpr size_t KeptCandidates = 64;

} // namespace

int FittedColumn::estimate(Canvas &canvas, const QString &text)
{
    // Advances in sixteenths of a pixel, from sixteen of the character in a row: whole pixels
    // alone would add up to several percent on a page of screen resolution.
    int w = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 256) {
            int &a = m_advance[u];
            if (a == 0)
                a = canvas.textWidth(QString(16, ch)) + 1; // + 1: 0 is "not measured yet"
            w += a - 1;
        } else {
            w += canvas.textWidth(QString(16, ch));
        }
    }
    return w / 16;
}

void FittedColumn::useFont(Canvas &canvas)
{
    const CanvasFont f = canvas.font();
    if (!m_hasFont || !(f == m_font)) {
        settle(canvas);
        m_font = f;
        m_hasFont = true;
        m_widest = 0;
        m_widestAdvance = 0;
        m_advance.fill(0);
        m_byteAdvance.fill(0);
    }
    // The column is never larger than the type it is fitted in.
    m_points = std::min(m_points, f.size);
}

int FittedColumn::byteAdvance(Canvas &canvas, unsigned char byte)
{
    int &a = m_byteAdvance[byte];
    if (a == 0) {
        const char b = char(byte);
        a = canvas.textWidth(db::fromCodepage(&b, 1).repeated(16)) + 1;
    }
    return a - 1;
}

template <class Text> void FittedColumn::consider(int e, Text text)
{
    // Fits at the fit font with room to spare for what the sum of advances leaves out (rounding,
    // kerning): nothing to measure.
    if (e <= room() * 97 / 100)
        return;
    // Too wide even at 6 points, with room for the estimate's error: a figure takes further lines
    // at the column's size, a text takes the column to 6 points.
    const int size = m_font.size;
    const int atSmallest = size > SmallestTextPoints ? room() * size / SmallestTextPoints : room();
    if (size > SmallestTextPoints && e > atSmallest * 11 / 10) {
        m_tooWide = true;
        return;
    }
    // Only a text near the widest can decide the column's size.
    const auto kept = [this, atSmallest] { return int(std::min(m_widest, atSmallest) * KeptShare); };
    if (e < kept())
        return;
    m_candidates.push_back({e, text()});
    if (e > m_widest) {
        m_widest = e;
        const int below = kept();
        std::erase_if(m_candidates, [below](const Candidate &c) { return c.estimate < below; });
    }
    if (m_candidates.size() > 2 * KeptCandidates) {
        std::stable_sort(m_candidates.begin(), m_candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.estimate > b.estimate; });
        m_candidates.resize(KeptCandidates);
    }
}

void FittedColumn::fit(Canvas &canvas, const QString &text)
{
    useFont(canvas);
    if (text.isEmpty())
        return;
    consider(estimate(canvas, text), [&text] { return text; });
}

void FittedColumn::fit(Canvas &canvas, std::span<const QByteArrayView> pieces)
{
    useFont(canvas);
    int w = 0;
    for (const QByteArrayView piece : pieces)
        for (const char b : piece) {
            const int a = m_byteAdvance[static_cast<unsigned char>(b)];
            w += a != 0 ? a - 1 : byteAdvance(canvas, static_cast<unsigned char>(b));
        }
    if (w == 0)
        return;
    consider(w / 16, [pieces] {
        QByteArray bytes;
        for (const QByteArrayView piece : pieces)
            bytes += piece;
        return db::fromCodepage(bytes.constData(), int(bytes.size()));
    });
}

bool FittedColumn::holdsAny(Canvas &canvas, int characters)
{
    useFont(canvas);
    if (m_widestAdvance == 0)
        for (int b = 0x20; b < 256; ++b)
            if (Printable(b))
                m_widestAdvance = std::max(m_widestAdvance, byteAdvance(canvas, static_cast<unsigned char>(b)));
    return qint64(characters) * m_widestAdvance / 16 <= room() * 97 / 100;
}

void FittedColumn::settle(Canvas &canvas) const
{
    if (!m_hasFont || (m_candidates.empty() && !m_tooWide))
        return;
    const CanvasFont was = canvas.font();
    canvas.setFont(m_font);
    const int floor = std::min(m_font.size, SmallestTextPoints);
    int p = std::min(m_points, m_font.size);
    if (m_kind == Kind::Text && m_tooWide)
        p = std::min(p, floor);
    for (const Candidate &c : m_candidates) {
        canvas.setFontSize(p);
        const int q = pointsToFit(canvas, c.text, room());
        if (q >= floor)
            p = std::min(p, q);
        else if (m_kind == Kind::Text)
            p = std::min(p, floor);
        // A figure that needs less than 6 points takes further lines instead.
    }
    m_points = p;
    m_candidates.clear();
    m_tooWide = false;
    canvas.setFont(was);
}

int FittedColumn::points(Canvas &canvas) const
{
    settle(canvas);
    return std::min(canvas.font().size, m_points);
}

QStringList FittedColumn::lines(Canvas &canvas, const QString &text) const
{
    const int was = canvas.font().size;
    canvas.setFontSize(points(canvas));
    QStringList out = brokenLines(canvas, text, room(), m_kind == Kind::Figure);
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
