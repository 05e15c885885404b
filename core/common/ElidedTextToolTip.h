#pragma once
// The item delegate of the program's lists, grids and trees. Every row is one
// line tall whatever its texts hold: a cell shows the line breaks of its text
// as blanks, and the views need not measure rows one by one (a list of
// thousands of candidates keeps uniform row heights). A cell whose text the
// view cuts (too narrow a column, a text of several lines) shows its whole text
// in a tooltip, so that unit names, deeds and other long texts can still be
// read. Cells with a tooltip of their own keep it.

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace quendal {

class ElidedTextToolTip : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Gives the view this delegate unless it already has one.
    static void install(QAbstractItemView *view);

    // True when the cell's text does not fit the room the view gives it.
    static bool isElided(const QStyleOptionViewItem &option);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace quendal
