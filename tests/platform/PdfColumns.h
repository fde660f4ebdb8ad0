#pragma once

// The column rules a printed page draws, found on the page as pdftoppm renders it, and the checks
// a reader of the page makes: every word of pdftotext -bbox between two rules and clear of every
// other word.

#include "PdfWords.h"
#include "Peers.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

// A vertical line of the page, in points from its top-left corner.
struct PdfRule {
    double x, yTop, yBottom;
};

// The vertical lines of page `page` (from 1) at least `minLength` points long: a line of glyphs is
// shorter than the rules of a column heading. Rendered at 300 dpi without smoothing, so a hairline
// is one dark pixel wide.
inline std::vector<PdfRule> pdfVerticalRules(const QString &pdf, int page, double minLength)
{
    constexpr int dpi = 300;
    QTemporaryDir tmp;
    const QString base = tmp.filePath(QStringLiteral("pagina"));
    const QString n = QString::number(page);
    peers::run(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-aa"),
                QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"),
                n, QStringLiteral("-l"), n, QStringLiteral("-singlefile"), pdf, base});
    const QImage img(base + QStringLiteral(".pgm"));
    const double pt = 72.0 / dpi;
    const int minRun = int(minLength / pt);
    struct Run {
        int x, top, bottom;
    };
    std::vector<Run> runs;
    for (int x = 0; x < img.width(); ++x) {
        int start = -1;
        for (int y = 0; y <= img.height(); ++y) {
            const bool dark = y < img.height() && qGray(img.pixel(x, y)) < 128;
            if (dark && start < 0)
                start = y;
            if (!dark && start >= 0) {
                if (y - start >= minRun)
                    runs.push_back({x, start, y - 1});
                start = -1;
            }
        }
    }
    // A line a few pixels wide is one rule, at its middle.
    std::vector<PdfRule> rules;
    std::vector<bool> taken(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        if (taken[i])
            continue;
        int first = runs[i].x, last = runs[i].x, top = runs[i].top, bottom = runs[i].bottom;
        for (size_t j = i + 1; j < runs.size(); ++j) {
            if (taken[j] || runs[j].x > last + 1)
                continue;
            if (runs[j].x == last + 1 && runs[j].top <= bottom && runs[j].bottom >= top) {
                taken[j] = true;
                last = runs[j].x;
                top = std::min(top, runs[j].top);
                bottom = std::max(bottom, runs[j].bottom);
            }
        }
        rules.push_back({(first + last + 1) / 2.0 * pt, top * pt, (bottom + 1) * pt});
    }
    return rules;
}

// The words that run across a rule at their own height (the rule's x strictly inside the word).
inline QStringList wordsAcrossRules(const std::vector<PdfWord> &words, const std::vector<PdfRule> &rules)
{
    QStringList out;
    for (const PdfWord &w : words) {
        const double middle = (w.yMin + w.yMax) / 2;
        for (const PdfRule &r : rules)
            if (r.yTop <= middle && middle <= r.yBottom && w.xMin < r.x - 0.2 && w.xMax > r.x + 0.2)
                out << QStringLiteral("\"%1\" (%2 - %3) across the rule at %4")
                           .arg(w.text)
                           .arg(w.xMin)
                           .arg(w.xMax)
                           .arg(r.x);
    }
    return out;
}

// Pairs of words of one page whose boxes overlap: printed over each other, or run together.
inline QStringList overlappingWords(const std::vector<PdfWord> &words)
{
    QStringList out;
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const PdfWord &a = words[i], &b = words[j];
            const double dx = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double dy = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (dx > 0.2 && dy > 0.5 * std::min(a.yMax - a.yMin, b.yMax - b.yMin))
                out << QStringLiteral("\"%1\" over \"%2\"").arg(a.text, b.text);
        }
    return out;
}

// A column of a printed page by its edges, in points from the page's left edge.
struct PdfColumn {
    double left, right;
};

// Where the printable area of `pdf`'s first page begins, in points from the page's left edge: the
// page as pdfinfo measures it less the area of `printableWidth` printer pixels of `dpi`, centred.
inline double pdfLeftMargin(const QString &pdf, int printableWidth, int dpi = 600)
{
    const peers::Result info = peers::run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(info.out));
    return m.hasMatch() ? (m.captured(1).toDouble() - printableWidth * 72.0 / dpi) / 2 : 0;
}

// The columns between consecutive `edges` of a layout in printer pixels of `dpi` whose printable
// area begins `margin` points from the page's left edge, as points.
inline std::vector<PdfColumn> pdfColumns(const std::vector<int> &edges, double margin, int dpi = 600)
{
    std::vector<PdfColumn> out;
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        out.push_back({margin + edges[i] * 72.0 / dpi, margin + edges[i + 1] * 72.0 / dpi});
    return out;
}

// The words of `words` between `top` and `bottom` (their middle) that start in one of `columns`
// but do not end in it: a text run out of its column, or a word printed over a neighbour's.
inline QStringList wordsOutOfTheirColumns(const std::vector<PdfWord> &words,
                                          const std::vector<PdfColumn> &columns, double top, double bottom)
{
    QStringList out;
    for (const PdfWord &w : words) {
        const double middle = (w.yMin + w.yMax) / 2;
        if (middle < top || middle > bottom)
            continue;
        const PdfColumn *own = nullptr;
        for (const PdfColumn &c : columns)
            if (w.xMin >= c.left - 0.2 && w.xMin < c.right)
                own = &c;
        if (own && w.xMax > own->right + 0.2)
            out << QStringLiteral("\"%1\" (%2 - %3) past its column (%4 - %5)")
                       .arg(w.text)
                       .arg(w.xMin)
                       .arg(w.xMax)
                       .arg(own->left)
                       .arg(own->right);
    }
    return out;
}

// Where a word's baseline lies: pdftotext's box runs from the font's ascent above it to its
// descent below, in a ratio that is the same at every size of one face.
inline double pdfBaseline(const PdfWord &w, double ascentShare = 0.81)
{
    return w.yMin + ascentShare * (w.yMax - w.yMin);
}

// The words of one printed line: those whose middle lies within half a height of `word`'s.
inline std::vector<PdfWord> lineOf(const std::vector<PdfWord> &words, const PdfWord &word)
{
    std::vector<PdfWord> out;
    const double middle = (word.yMin + word.yMax) / 2, half = (word.yMax - word.yMin) / 2;
    for (const PdfWord &w : words)
        if (std::abs((w.yMin + w.yMax) / 2 - middle) <= half)
            out.push_back(w);
    return out;
}

// What a reader finds wrong with the columns of a page from `top` down: a word run out of its
// column, words printed over each other.
inline QStringList columnFaults(const std::vector<PdfWord> &words, const std::vector<PdfColumn> &columns,
                                double top)
{
    return wordsOutOfTheirColumns(words, columns, top, 1e9) + overlappingWords(words);
}

// Two words of one column printed in different sizes, and the words of either's line that do not
// stand on its baseline.
inline QStringList sizeAndBaselineFaults(const std::vector<PdfWord> &words, const PdfWord &a,
                                         const PdfWord &b)
{
    QStringList out;
    if (std::abs((a.yMax - a.yMin) - (b.yMax - b.yMin)) > 0.05)
        out << QStringLiteral("\"%1\" and \"%2\" in different sizes").arg(a.text, b.text);
    for (const PdfWord *w : {&a, &b})
        for (const PdfWord &v : lineOf(words, *w))
            if (std::abs(pdfBaseline(v) - pdfBaseline(*w)) > 0.3)
                out << QStringLiteral("\"%1\" off the baseline of \"%2\"").arg(v.text, w->text);
    return out;
}

// The words of `column` from `top` down (those that start in it), line by line from the top and
// left to right, run together without the blanks between them: what a reader of the column finds.
inline QString columnStream(const std::vector<PdfWord> &words, const PdfColumn &column, double top)
{
    std::vector<PdfWord> in;
    for (const PdfWord &w : words)
        if ((w.yMin + w.yMax) / 2 >= top && w.xMin >= column.left - 0.2 && w.xMin < column.right)
            in.push_back(w);
    const auto middle = [](const PdfWord &w) { return (w.yMin + w.yMax) / 2; };
    std::sort(in.begin(), in.end(),
              [&](const PdfWord &a, const PdfWord &b) { return middle(a) < middle(b); });
    // One line: the words whose middles lie within half a height of its first word's.
    QString out;
    for (size_t i = 0; i < in.size();) {
        size_t j = i + 1;
        while (j < in.size() && middle(in[j]) - middle(in[i]) <= (in[i].yMax - in[i].yMin) / 2)
            ++j;
        std::sort(in.begin() + long(i), in.begin() + long(j),
                  [](const PdfWord &a, const PdfWord &b) { return a.xMin < b.xMin; });
        for (size_t k = i; k < j; ++k)
            out += in[k].text;
        i = j;
    }
    return out;
}

// The texts of `texts` a reader does not find whole in `column` from `top` down (in one line or
// on the lines under it, blanks aside), each with what the column holds.
inline QStringList textsNotWhole(const std::vector<PdfWord> &words, const PdfColumn &column, double top,
                                 const QStringList &texts)
{
    const QString stream = columnStream(words, column, top);
    QStringList out;
    for (QString t : texts) {
        t.remove(QLatin1Char(' '));
        if (!stream.contains(t))
            out << QStringLiteral("\"%1\" not whole in its column (%2 - %3): %4")
                       .arg(t)
                       .arg(column.left)
                       .arg(column.right)
                       .arg(stream);
    }
    return out;
}
