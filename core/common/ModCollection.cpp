/*
 * Tests candidate ids for membership and builds their quoted SQL text, both working on plain
 * string lists.
 */
#include "core/common/ModCollection.h"

namespace quendal {

bool IsInCollection(const QVariant &value, const QStringList &collection)
{
    if (!value.isValid() || value.isNull())
        return false;
    return collection.contains(value.toString(), Qt::CaseSensitive);
}

QString GetSqlInList(const QStringList &ids)
{
    QString list = QStringLiteral("(");
    for (QString id : ids)
        list += u'\'' + id.replace(u'\'', QStringLiteral("''")) + QStringLiteral("',");
    // The comma left after the last id becomes the closing bracket: a and b'c give ('a','b''c').
    if (list.endsWith(u','))
        list.back() = u')';
    return list;
}

} // namespace quendal
