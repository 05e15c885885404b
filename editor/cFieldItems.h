#pragma once
// An ordered collection of field items with optional text keys. Keys compare
// without regard to case and are unique; positions count from 1 in the order
// of adding. A missing key, a position out of range or a duplicate key throws
// FieldModelError.

#include "editor/DossoraExport.h"
#include "editor/cFieldItem.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace dossora {

class DOSSORA_EXPORT cFieldItems {
public:
    cFieldItems();
    ~cFieldItems();
    cFieldItems(cFieldItems &&) noexcept;
    cFieldItems &operator=(cFieldItems &&) noexcept;
    cFieldItems(const cFieldItems &) = delete;
    cFieldItems &operator=(const cFieldItems &) = delete;

    // Appends the item, under the key unless it is empty; the collection owns it from now on.
    cFieldItem &Add(std::unique_ptr<cFieldItem> objNewMember, const QString &sKey = QString());

    cFieldItem &Item(const QString &key) const;
    cFieldItem &Item(int position) const; // 1-based
    // The item under the key, or nullptr: for callers that treat a missing key as no field.
    cFieldItem *find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }

    int Count() const { return int(m_items.size()); }
    void remove(const QString &key);
    void remove(int position); // 1-based

    // The items in the order of adding.
    QList<cFieldItem *> NewEnum() const;

private:
    struct Entry {
        QString key; // as given; empty for an item added without a key
        std::unique_ptr<cFieldItem> item;
    };
    int indexOf(const QString &key) const; // 0-based, -1 when absent
    int checkedPosition(int position) const;

    std::vector<Entry> m_items;
};

} // namespace dossora
