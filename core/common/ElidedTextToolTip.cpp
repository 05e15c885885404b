#include "core/common/ElidedTextToolTip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace quendal {

void ElidedTextToolTip::install(QAbstractItemView *view)
{
    if (!qobject_cast<ElidedTextToolTip *>(view->itemDelegate()))
        view->setItemDelegate(new ElidedTextToolTip(view));
}

bool ElidedTextToolTip::isElided(const QStyleOptionViewItem &option)
{
    if (option.text.isEmpty())
        return false;
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The same room the style gives the text when it draws the cell.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QFontMetrics metrics(option.font);
    const QRect needed = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, option.text);
    return needed.width() > textRect.width() - 2 * margin || needed.height() > textRect.height();
}

bool ElidedTextToolTip::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid() ||
        index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (!isElided(cell)) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), cell.text, view->viewport(), option.rect);
    return true;
}

} // namespace quendal
