#pragma once

// What a grid's captions and cells need to be shown whole, measured the way the view draws them:
// the header's section in the style's own size (bold when the header highlights its sections),
// a cell through the delegate that draws it.

#include "platform/DBGrid.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <algorithm>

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
