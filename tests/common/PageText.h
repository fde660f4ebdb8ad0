#pragma once

// Printed pages as text for the golden files: one row per word or drawn text, with its page and
// place, so a moved column shows up as a changed line.

#include "../platform/PdfWords.h"
#include "platform/RecordingCanvas.h"

#include <QString>
#include <QStringList>

#include <vector>

// The words pdftotext found, each with its page and top-left corner rounded to `decimals`.
inline QString pdfWordsText(const std::vector<std::vector<PdfWord>> &pages, int decimals)
{
    QString out;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const PdfWord &w : pages[p])
            out += QStringLiteral("%1 %2 %3 %4\n")
                       .arg(p + 1)
                       .arg(w.xMin, 0, 'f', decimals)
                       .arg(w.yMin, 0, 'f', decimals)
                       .arg(w.text);
    return out;
}

// The words of page `p` as pdftotext found them, joined by blanks.
inline QString pdfPageWords(const std::vector<std::vector<PdfWord>> &pages, size_t p)
{
    QStringList w;
    for (const PdfWord &x : pages[p])
        w << x.text;
    return w.join(QLatin1Char(' '));
}

// The words pdftotext found, each with its page and whole box to a tenth of a point.
inline QString pdfBoxesText(const std::vector<std::vector<PdfWord>> &pages)
{
    QString out;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const PdfWord &w : pages[p])
            out += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(p + 1)
                       .arg(w.xMin, 0, 'f', 1)
                       .arg(w.yMin, 0, 'f', 1)
                       .arg(w.xMax, 0, 'f', 1)
                       .arg(w.yMax, 0, 'f', 1)
                       .arg(w.text);
    return out;
}

// The texts drawn on the recording canvas, each with its page, place, font size and boldness.
inline QString recordedText(const std::vector<plat::RecordedPage> &pages)
{
    QString out;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const plat::RecordedText &t : pages[p].texts)
            out += QStringLiteral("%1 %2 %3 %4%5 %6\n")
                       .arg(p + 1)
                       .arg(t.x)
                       .arg(t.y)
                       .arg(t.font.size)
                       .arg(t.font.bold ? QStringLiteral("b") : QString())
                       .arg(t.text);
    return out;
}
