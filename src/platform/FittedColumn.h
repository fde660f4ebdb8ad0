#pragma once

// The one rule of a printed column: every text whole, one type size per column, one baseline per
// row, nothing below 6 points. Every text of a column takes one size: the largest, no larger than
// the row's type, at which each of them fits between the column's insets, but no smaller than 6
// points; a text in a smaller type stands on the row's baseline, so the row still reads as one
// line. A figure (an amount, a date, a number, a code) that would need less than 6 points leaves
// the column's size alone and takes further lines at it, broken after a group separator; a text
// (a name, an address, an e-mail, a note) takes the column down to 6 points, and one still too
// wide takes further lines under the first, broken at a blank, after a mark (@ . / ,) or before a
// dash, inside a word only when the word alone is wider than the column: nothing loses a
// character. A print measures a column's texts first (fit), then draws them (right, left,
// centred), its row as tall as its lines need.
//
// Fitting a column does not lay out every text: each is first sized from the advances of its
// characters, and only those that may be the widest of the column are measured whole, when the
// column's size is first asked for. A text may come as the bytes of its pieces in the tables' code
// page: it is then sized from its bytes and decoded only when it may be the widest, and a column
// whose texts are all short enough to fit whatever their characters need not see them at all.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "Canvas.h"

#include <array>
#include <span>
#include <vector>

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
// wide. Nothing but the blanks at a break is left out. A `figure` breaks after its group
// separators, never between its whole part and its decimals.
QStringList brokenLines(const Canvas &canvas, const QString &text, int width, bool figure = false);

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
    // (its size is the largest the column takes), no smaller than 6 points.
    void fit(Canvas &canvas, const QString &text);
    // As fit() for the text made of these pieces, one after the other, each given as its bytes in
    // the tables' code page (Windows-1252).
    void fit(Canvas &canvas, std::span<const QByteArrayView> pieces);
    // True when any text of at most `characters` characters of the code page fits the column in the
    // canvas's current font, whichever characters they are: such texts need no fitting.
    bool holdsAny(Canvas &canvas, int characters);
    // The size a text of the column takes on a row of the canvas's current type.
    int points(Canvas &canvas) const;

    // The lines `text` takes at the column's size on a row of the canvas's current type.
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
    struct Candidate {
        int estimate;
        QString text;
    };
    int width(Canvas &canvas, const QString &text) const;
    // The canvas's font becomes the one the texts are fitted in (the texts fitted in another one
    // settled first).
    void useFont(Canvas &canvas);
    // The width of `text` in the fit font as the sum of its characters' advances.
    int estimate(Canvas &canvas, const QString &text);
    // The advance of the code page's character `byte`, in sixteenths of a pixel.
    int byteAdvance(Canvas &canvas, unsigned char byte);
    // A text of estimated width `e` is taken into account; `text` gives it when it must be kept.
    template <class Text> void consider(int e, Text text);
    // The column's size from the texts kept as candidates for the widest.
    void settle(Canvas &canvas) const;
    // Every line of `text`, each at the x `place` gives for its width.
    template <class Place> void draw(Canvas &canvas, int y, const QString &text, Place place) const;
    int m_left = 0, m_right = 0, m_inset = 10;
    Kind m_kind = Kind::Figure;
    mutable int m_points = Unfitted;
    mutable std::vector<Candidate> m_candidates;
    mutable bool m_tooWide = false; // a text that needs less than 6 points was fitted
    int m_widest = 0;               // the largest estimate among the texts fitted
    bool m_hasFont = false;
    CanvasFont m_font; // the font the texts are fitted in
    std::array<int, 256> m_advance{};     // by character, in sixteenths of a pixel + 1; 0: not measured
    std::array<int, 256> m_byteAdvance{}; // the same by code-page byte
    int m_widestAdvance = 0;              // the largest of the code page's, once measured
};

} // namespace plat
