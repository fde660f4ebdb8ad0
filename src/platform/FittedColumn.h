#pragma once

// The one rule of a printed column: every text whole, one type size per column, one baseline per
// row. Every text of a column takes one size: the largest, no larger than the row's type, at which
// each of them fits between the column's insets; a text in a smaller type stands on the row's
// baseline, so the row still reads as one line. A figure (an amount, a date, a number, a code)
// goes down to 4 points and is never broken; a text (a name, an address, an e-mail, a note) goes
// down to 6 points, and one still too wide at its column's size takes further lines under the
// first, broken at a blank, after a mark (@ . / ,) or before a dash, inside a word only when the
// word alone is wider than the column: it never loses a character. A print measures a column's
// texts first (fit), then draws them (right, left, centred), its row as tall as its lines need.

#include <QString>
#include <QStringList>

namespace plat {

class Canvas;

// The largest size, from the canvas's down to 4 points, at which `text` is no wider than `width`
// in the canvas's face and weight; the canvas keeps its font.
int pointsToFit(Canvas &canvas, const QString &text, int width);

// `text` at x in `points` of the canvas's face and weight, its baseline on the baseline of the
// canvas's type for a row whose top is y; the canvas keeps its font.
void textOnBaseline(Canvas &canvas, int x, int y, const QString &text, int points);

// `text` as lines no wider than `width` in the canvas's current font: the text itself when it
// fits, else broken at blanks and after marks, inside a word only where the word alone is too
// wide. Nothing but the blanks at a break is left out.
QStringList brokenLines(const Canvas &canvas, const QString &text, int width);

class FittedColumn {
  public:
    static constexpr int Unfitted = 1000;
    enum class Kind { Figure, Text };

    FittedColumn() = default;
    // The column from x = left to x = right; texts keep `inset` pixels from each edge.
    FittedColumn(int left, int right, int inset = 10, Kind kind = Kind::Figure)
        : m_left(left), m_right(right), m_inset(inset), m_kind(kind)
    {
    }

    // Makes the column's size one at which `text` fits too, measured in the canvas's current font
    // (its size is the largest the column takes), a text column no smaller than 6 points.
    void fit(Canvas &canvas, const QString &text);
    // The size a text of the column takes on a row of the canvas's current type.
    int points(const Canvas &canvas) const;

    // The lines `text` takes at the column's size on a row of the canvas's current type: one for
    // a figure.
    QStringList lines(Canvas &canvas, const QString &text) const;
    // How far below its row's first line `text` reaches with its further lines: 0 for one line.
    int extraHeight(Canvas &canvas, const QString &text) const;

    // `text` at the column's size on a row whose top is y: right-aligned `inset` pixels inside the
    // right edge, left-aligned `inset` pixels inside the left edge, or centred; its further lines,
    // each aligned alike, under the first.
    void right(Canvas &canvas, int y, const QString &text) const;
    void left(Canvas &canvas, int y, const QString &text) const;
    void centred(Canvas &canvas, int y, const QString &text) const;

    int leftEdge() const { return m_left; }
    int rightEdge() const { return m_right; }
    int room() const { return m_right - m_left - 2 * m_inset; }
    Kind kind() const { return m_kind; }

  private:
    int width(Canvas &canvas, const QString &text) const;
    // Every line of `text`, each at the x `place` gives for its width.
    template <class Place> void draw(Canvas &canvas, int y, const QString &text, Place place) const;
    int m_left = 0, m_right = 0, m_inset = 10;
    Kind m_kind = Kind::Figure;
    int m_points = Unfitted;
};

} // namespace plat
