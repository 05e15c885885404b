#pragma once
// An item delegate that shows a cell's whole text in a tooltip when the cell
// is too narrow for it, so that unit names and other long texts cut by a
// column or tree width can still be read. Cells with a tooltip of their own
// keep it.

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace quendal {

class ElidedTextToolTip : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Gives the view this delegate unless it already has one.
    static void install(QAbstractItemView *view);

    // True when the cell's text does not fit the width the view gives it.
    static bool isElided(const QStyleOptionViewItem &option);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace quendal
