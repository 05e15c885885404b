#pragma once
// List views are QTreeWidgets in report form: one top-level item per row, the
// row's key on column 0 under ListKeyRole, each column's key ("K1", "K2", ...)
// on the header item under the same role, and a check box per row when the
// list has check boxes.

#include <QString>
#include <QStringList>
#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

namespace quendal {

inline constexpr int ListKeyRole = Qt::UserRole + 1;

// Gives the list check boxes (every row, present and future) or takes them away.
void setListCheckBoxes(QTreeWidget *lv, bool on);
bool listHasCheckBoxes(const QTreeWidget *lv);

// Lets the user sort by a column: the first click on a column header sorts
// its shown texts ascending, a further click on it reverses the order. Until
// the first click rows stay in the order they were added; a refill keeps the
// chosen column and order.
void setListColumnSorting(QTreeWidget *lv);

QString listItemKey(const QTreeWidgetItem *item);
void setListItemKey(QTreeWidgetItem *item, const QString &key);
bool listItemChecked(const QTreeWidgetItem *item);
void setListItemChecked(QTreeWidgetItem *item, bool checked);
QString listColumnKey(const QTreeWidget *lv, int column);

// Appends the key of every ticked row, in row order, to the collection. False
// when a key is already in it (keys compare without regard to case), with the
// keys added up to then left in place; nothing is shown.
bool GetCheckedKeys(const QTreeWidget *lv, QStringList &collection);

} // namespace quendal
