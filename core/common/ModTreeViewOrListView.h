#pragma once
// Helpers of the report lists (ListView.h): check boxes, column sorting, the
// columns' keys ("K1", "K2", ...) and the keys of the ticked rows.

#include "core/common/ListView.h"

#include <QString>
#include <QStringList>

namespace quendal {

// Gives the list check boxes (every row, present and future) or takes them away.
void setListCheckBoxes(ListView *lv, bool on);
bool listHasCheckBoxes(const ListView *lv);

// Lets the user sort by a column: the first click on a column header sorts
// its shown texts ascending, a further click on it reverses the order. Until
// the first click rows stay in the order they were added; a refill keeps the
// chosen column and order.
void setListColumnSorting(ListView *lv);

QString listColumnKey(const ListView *lv, int column);

// Appends the key of every ticked row, in row order, to the collection. False
// when a key is already in it (keys compare without regard to case), with the
// keys added up to then left in place; nothing is shown.
bool GetCheckedKeys(const ListView *lv, QStringList &collection);

} // namespace quendal
