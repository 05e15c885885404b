#pragma once
// The checks a panel runs when the user leaves a field: the field's value rule
// from the metadata, and the lookup of a typed text in the field's code table.

#include "editor/DossoraExport.h"
#include "editor/cFieldItem.h"

#include <QSqlDatabase>
#include <QString>

namespace dossora {

// Checks the text against the item's rule ("L 15,18": one of these lengths;
// "B min,max": within the range, compared as text, the upper bound of a year or
// date style being the current year or today from platform::Clock). Returns the
// message, or the empty text when the value passes or the rule does not apply.
// Shows nothing.
DOSSORA_EXPORT QString CheckFieldRule(const cFieldItem &item, const QString &value);

// Looks the typed text up in the item's code table among the selectable codes:
// first as an exact code, caption or shorthand, then as characters occurring in
// this order in a caption or shorthand. When exactly one code is found, sets the
// item's Dmcod and Dmcpt and returns the caption; otherwise returns the empty
// text and leaves the item alone. A database error is shown in a box titled
// "信息校对" and gives the empty text.
DOSSORA_EXPORT QString FindCodeValue(const QSqlDatabase &db, cFieldItem &item, const QString &text);

} // namespace dossora
