#pragma once
// Collections of candidate ids: membership and the quoted id-list text.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace quendal {

// True when some entry equals the value's text exactly (case counts); a null
// value is in no collection.
bool IsInCollection(const QVariant &value, const QStringList &collection);

// "('a','b')": each id as an SQL text literal (apostrophes doubled), in the
// collection's order. An empty collection gives "(" alone, which is no valid
// list: callers make sure there is at least one id. Queries bind the ids with
// platform::db::bindInList; this text is what the output objects carry.
QString GetSqlInList(const QStringList &ids);

} // namespace quendal
