/*
 * Runs pdftotext and picks the page and word tags out of its output with one regular expression,
 * giving one vector of words per page in the order printed. The other helpers each work on one of
 * those page vectors, to join its text or look up a word. Output without such tags gives no pages.
 */
#pragma once

// The words of a PDF with their boxes in points, page by page, as pdftotext -bbox finds them.

#include "Peers.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>

#include <vector>

struct PdfWord {
    double xMin, yMin, xMax, yMax;
    QString text;
};

inline std::vector<std::vector<PdfWord>> pdfWords(const QString &pdf)
{
    const peers::Result r =
        peers::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<std::vector<PdfWord>> pages;
    const QString html = QString::fromUtf8(r.out);
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.emplace_back();
            continue;
        }
        // A word met before the first page tag opens a page itself, since back() on an empty
        // vector is undefined.
        if (pages.empty())
            pages.emplace_back();
        // The text is still HTML, so "&amp;" has to become "&" before it can be compared.
        pages.back().push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                m.captured(4).toDouble(),
                                QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText()});
    }
    return pages;
}

// The words of one page joined by blanks, for "contains" checks of whole phrases.
inline QString pageText(const std::vector<PdfWord> &words)
{
    QStringList all;
    for (const PdfWord &w : words)
        all << w.text;
    return all.join(QLatin1Char(' '));
}

// The first exact match wins. The pointer leads into the caller's vector and lasts only while that
// vector lives unchanged.
inline const PdfWord *findWord(const std::vector<PdfWord> &words, const QString &text)
{
    for (const PdfWord &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}
