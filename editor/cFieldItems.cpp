/*
 * Keeps field items in a vector of key and owner pairs, found by linear search on the key or by
 * position. Text lookups go through indexOf and numeric ones through checkedPosition, which both
 * yield the 0-based index the vector needs.
 */
#include "editor/cFieldItems.h"

#include "editor/FieldModelError.h"

namespace dossora {

cFieldItems::cFieldItems() = default;
cFieldItems::~cFieldItems() = default;
cFieldItems::cFieldItems(cFieldItems &&) noexcept = default;
cFieldItems &cFieldItems::operator=(cFieldItems &&) noexcept = default;

// Both checks come before the append, so a refused item leaves the collection unchanged. The
// returned reference survives later growth of the vector, because the item itself lives on the
// heap.
cFieldItem &cFieldItems::Add(std::unique_ptr<cFieldItem> objNewMember, const QString &sKey)
{
    if (!objNewMember)
        throw FieldModelError(QStringLiteral("不能向字段集合加入空的字段项"));
    if (!sKey.isEmpty() && indexOf(sKey) >= 0)
        throw FieldModelError(QStringLiteral("字段集合中已有关键字 %1").arg(sKey));
    m_items.push_back(Entry{sKey, std::move(objNewMember)});
    return *m_items.back().item;
}

// Items added without a key are never matched here; they are reached by position or through
// NewEnum.
int cFieldItems::indexOf(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].key.isEmpty() && m_items[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int cFieldItems::checkedPosition(int position) const
{
    if (position < 1 || position > Count())
        throw FieldModelError(QStringLiteral("字段集合中没有第 %1 项").arg(position));
    return position - 1;
}

cFieldItem *cFieldItems::find(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : m_items[size_t(i)].item.get();
}

cFieldItem &cFieldItems::Item(const QString &key) const
{
    cFieldItem *item = find(key);
    if (!item)
        throw FieldModelError(QStringLiteral("字段集合中没有关键字 %1").arg(key));
    return *item;
}

cFieldItem &cFieldItems::Item(int position) const { return *m_items[size_t(checkedPosition(position))].item; }

// Destroys the item, so pointers from find or NewEnum to it dangle, and later items move down one
// position.
void cFieldItems::remove(const QString &key)
{
    const int i = indexOf(key);
    if (i < 0)
        throw FieldModelError(QStringLiteral("字段集合中没有关键字 %1").arg(key));
    m_items.erase(m_items.begin() + i);
}

void cFieldItems::remove(int position) { m_items.erase(m_items.begin() + checkedPosition(position)); }

QList<cFieldItem *> cFieldItems::NewEnum() const
{
    QList<cFieldItem *> items;
    items.reserve(qsizetype(m_items.size()));
    for (const Entry &e : m_items)
        items.append(e.item.get());
    return items;
}

} // namespace dossora
