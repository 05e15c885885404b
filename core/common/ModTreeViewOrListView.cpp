#include "core/common/ModTreeViewOrListView.h"

#include <QHeaderView>
#include <QSet>
#include <QTreeWidget>

namespace quendal {

namespace {
const char *const kCheckBoxes = "quendalCheckBoxes";
}

void setListCheckBoxes(QTreeWidget *lv, bool on)
{
    lv->setProperty(kCheckBoxes, on);
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lv->topLevelItem(i);
        if (on)
            item->setCheckState(0, item->checkState(0));
        else
            item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

bool listHasCheckBoxes(const QTreeWidget *lv) { return lv->property(kCheckBoxes).toBool(); }

void setListColumnSorting(QTreeWidget *lv)
{
    // No sort column yet: switching sorting on sorts nothing until a click.
    lv->header()->setSortIndicator(-1, Qt::AscendingOrder);
    lv->setSortingEnabled(true);
}

QString listItemKey(const QTreeWidgetItem *item) { return item->data(0, ListKeyRole).toString(); }

void setListItemKey(QTreeWidgetItem *item, const QString &key) { item->setData(0, ListKeyRole, key); }

bool listItemChecked(const QTreeWidgetItem *item) { return item->checkState(0) == Qt::Checked; }

void setListItemChecked(QTreeWidgetItem *item, bool checked)
{
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

QString listColumnKey(const QTreeWidget *lv, int column)
{
    return lv->headerItem()->data(column, ListKeyRole).toString();
}

bool GetCheckedKeys(const QTreeWidget *lv, QStringList &collection)
{
    QSet<QString> held;
    for (const QString &key : std::as_const(collection))
        held.insert(key.toLower());
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lv->topLevelItem(i);
        if (!listItemChecked(item))
            continue;
        const QString key = listItemKey(item);
        if (held.contains(key.toLower()))
            return false;
        held.insert(key.toLower());
        collection.append(key);
    }
    return true;
}

} // namespace quendal
