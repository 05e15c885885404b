#include "core/common/ElidedTextToolTip.h"

#include "platform/CleanText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace quendal {

namespace {

// No column is wide enough to show more of a text on one line; a longer deeds
// text would only cost the style time to lay out on every paint.
constexpr qsizetype kMaxShownChars = 1000;

} // namespace

void ElidedTextToolTip::install(QAbstractItemView *view)
{
    if (!qobject_cast<ElidedTextToolTip *>(view->itemDelegate()))
        view->setItemDelegate(new ElidedTextToolTip(view));
}

void ElidedTextToolTip::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > kMaxShownChars)
        option->text = option->text.left(kMaxShownChars) + QStringLiteral("…");
    option->text = platform::oneLine(option->text);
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
    const QString whole = displayText(index.data(Qt::DisplayRole), option.locale);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // What the cell shows on its one line is not the whole text when the text
    // had lines of its own or was longer than a line can show.
    const bool cut = cell.text != whole || isElided(cell);
    if (!cut) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), platform::withLineFeeds(whole), view->viewport(), option.rect);
    return true;
}

} // namespace quendal
