#pragma once

// What a grid's captions and cells need to be shown whole, measured the way the view draws them:
// the header's section in the style's own size (bold when the header highlights its sections),
// a cell through the delegate that draws it.

#include "platform/DBGrid.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

inline int SpazioTitolo(const QTableView *g, int colonna)
{
    const QHeaderView *h = g->horizontalHeader();
    QStyleOptionHeader o;
    o.initFrom(h);
    o.section = colonna;
    o.text = g->model()->headerData(colonna, Qt::Horizontal, Qt::DisplayRole).toString();
    QFont f = h->font();
    f.setBold(h->highlightSections() ||
              g->model()->headerData(colonna, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    o.fontMetrics = QFontMetrics(f);
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &o, QSize(), h).width();
}

inline int SpazioCella(const QTableView *g, int riga, int colonna)
{
    QStyleOptionViewItem o;
    o.initFrom(g);
    o.font = g->font();
    o.fontMetrics = g->fontMetrics();
    const QModelIndex cella = g->model()->index(riga, colonna);
    return g->itemDelegateForIndex(cella)->sizeHint(o, cella).width();
}

// Every caption of a shown column is whole.
inline void TitoliInteri(const QTableView *g)
{
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) {
            EXPECT_GE(g->columnWidth(c), SpazioTitolo(g, c))
                << g->objectName().toStdString() << ": "
                << g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
        }
}

// Where the last shown column ends, in the viewport's pixels.
inline int FineColonne(const QTableView *g)
{
    int fine = 0;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c))
            fine = std::max(fine, g->columnViewportPosition(c) + g->columnWidth(c));
    return fine;
}

// The text a grid shows when the owner points at a cell, empty when it shows none.
inline QString SuggerimentoCella(QTableView *g, int riga, int colonna)
{
    QToolTip::hideText();
    QCoreApplication::processEvents();
    const QModelIndex i = g->model()->index(riga, colonna);
    const QRect r = g->visualRect(i);
    QHelpEvent e(QEvent::ToolTip, r.center(), g->viewport()->mapToGlobal(r.center()));
    QStyleOptionViewItem o;
    o.initFrom(g);
    const bool mostrato = g->itemDelegateForIndex(i)->helpEvent(&e, g, o, i);
    return mostrato && QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Every cell of a grid's rows reads whole in the type it is drawn in, except a text of a name
// column (`nomi`) that cannot be whole even in the smallest type: that one shows whole when
// pointed at, and is cut only where every other column keeps no more than it needs itself (its
// caption, its usual text of `usuali` in the list's type, its texts in the smallest type). A
// name read whole shows no tooltip. Returns how many cells are cut.
inline int CelleIntere(QTableView *g, const std::set<int> &nomi, const std::map<int, QString> &usuali)
{
    QFont piccolo = g->font();
    piccolo.setPointSizeF(6);
    const int margini = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 1;
    const int righe = g->model()->rowCount(), colonne = g->model()->columnCount();
    int tagliate = 0;
    for (int r = 0; r < righe; ++r)
        for (int c = 0; c < colonne; ++c) {
            if (g->isColumnHidden(c))
                continue;
            const QString testo = g->model()->index(r, c).data(Qt::DisplayRole).toString();
            const QString titolo = g->model()->headerData(c, Qt::Horizontal).toString();
            if (SpazioCella(g, r, c) <= g->columnWidth(c)) {
                if (nomi.count(c)) {
                    EXPECT_EQ(SuggerimentoCella(g, r, c), QString()) << titolo.toStdString() << ": "
                                                                      << testo.toStdString();
                }
                continue;
            }
            ++tagliate;
            EXPECT_TRUE(nomi.count(c)) << titolo.toStdString() << ", row " << r << ": " << testo.toStdString();
            EXPECT_EQ(SuggerimentoCella(g, r, c), testo) << titolo.toStdString() << ", row " << r;
        }
    if (tagliate > 0)
        for (int c = 0; c < colonne; ++c) {
            if (g->isColumnHidden(c) || nomi.count(c))
                continue;
            int proprio = SpazioTitolo(g, c);
            if (const auto u = usuali.find(c); u != usuali.end())
                proprio = std::max(proprio, g->fontMetrics().horizontalAdvance(u->second) + margini);
            for (int r = 0; r < righe; ++r) {
                const QString testo = g->model()->index(r, c).data(Qt::DisplayRole).toString();
                proprio = std::max(proprio, int(std::ceil(QFontMetricsF(piccolo).horizontalAdvance(testo))) + margini);
            }
            EXPECT_LE(g->columnWidth(c), proprio + 2)
                << g->model()->headerData(c, Qt::Horizontal).toString().toStdString() << " keeps room a cut name needs";
        }
    return tagliate;
}
