#pragma once

// Texts that must stay whole (figures, dates, numbers, codes) in a printed column that may be too
// narrow for them at the row's type. Every text of a column takes one size: the largest, no larger
// than the row's type, at which each of them fits between the column's insets; a text in a
// smaller type stands on the row's baseline, so the row still reads as one line. A print measures
// a column's texts first (fit), then draws them (right, left, centred).

#include <QString>

namespace plat {

class Canvas;

// The largest size, from the canvas's down to 4 points, at which `text` is no wider than `width`
// in the canvas's face and weight; the canvas keeps its font.
int pointsToFit(Canvas &canvas, const QString &text, int width);

// `text` at x in `points` of the canvas's face and weight, its baseline on the baseline of the
// canvas's type for a row whose top is y; the canvas keeps its font.
void textOnBaseline(Canvas &canvas, int x, int y, const QString &text, int points);

class FittedColumn {
  public:
    static constexpr int Unfitted = 1000;

    FittedColumn() = default;
    // The column from x = left to x = right; texts keep `inset` pixels from each edge.
    FittedColumn(int left, int right, int inset = 10) : m_left(left), m_right(right), m_inset(inset) {}

    // Makes the column's size one at which `text` fits too, measured in the canvas's current font
    // (its size is the largest the column takes).
    void fit(Canvas &canvas, const QString &text);
    // The size a text of the column takes on a row of the canvas's current type.
    int points(const Canvas &canvas) const;

    // `text` at the column's size on a row whose top is y: right-aligned `inset` pixels inside the
    // right edge, left-aligned `inset` pixels inside the left edge, or centred.
    void right(Canvas &canvas, int y, const QString &text) const;
    void left(Canvas &canvas, int y, const QString &text) const;
    void centred(Canvas &canvas, int y, const QString &text) const;

    int leftEdge() const { return m_left; }
    int rightEdge() const { return m_right; }
    int room() const { return m_right - m_left - 2 * m_inset; }

  private:
    int width(Canvas &canvas, const QString &text) const;
    int m_left = 0, m_right = 0, m_inset = 10;
    int m_points = Unfitted;
};

// A text that may be shortened (a name, a description): cut from its end until it is no wider
// than `width` in the canvas's current font.
QString shortened(const Canvas &canvas, QString text, int width);

} // namespace plat
