#include "WholeFigureDelegate.h"

#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace plat {

WholeFigureDelegate::WholeFigureDelegate(QTableView *view) : QStyledItemDelegate(view), m_view(view) {}

int cellMargins(const QTableView *view)
{
    // The text margin of each side as the item view lays a cell out, and the grid line.
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
}

QFont WholeFigureDelegate::fitted(const QFont &font, const QString &text, int width)
{
    QFont f = font;
    if (f.pointSizeF() <= 0)
        f.setPointSizeF(QFontInfo(font).pointSizeF());
    // Measured as the view lays the text out, to the fraction of a pixel: a text a fraction wider
    // than its room is elided.
    while (QFontMetricsF(f).horizontalAdvance(text) > width && f.pointSizeF() - 0.5 >= SmallestPoints)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

void WholeFigureDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int room = m_view->columnWidth(index.column()) - cellMargins(m_view);
    if (option->text.isEmpty() || QFontMetricsF(option->font).horizontalAdvance(option->text) <= room)
        return;
    option->font = fitted(option->font, option->text, room);
    option->fontMetrics = QFontMetrics(option->font);
}

bool WholeFigureDelegate::showCutText(QHelpEvent *event, QAbstractItemView *view, const QModelIndex &index,
                                      const QFont &font, int room)
{
    if (!event || event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty() || QFontMetricsF(fitted(font, text, room)).horizontalAdvance(text) <= room)
        return false;
    QToolTip::showText(event->globalPos(), text, view->viewport(), view->visualRect(index));
    return true;
}

bool WholeFigureDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (showCutText(event, view, index, m_view->font(), m_view->columnWidth(index.column()) - cellMargins(m_view)))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace plat
