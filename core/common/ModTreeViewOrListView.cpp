/*
 * Free functions that pass check box and header settings on to a list's model and view, and gather
 * the keys of ticked rows by walking the rows in shown order.
 */
#include "core/common/ModTreeViewOrListView.h"

#include <QHeaderView>
#include <QSet>

namespace quendal {

void setListCheckBoxes(ListView *lv, bool on) { lv->listModel()->setCheckBoxes(on); }

bool listHasCheckBoxes(const ListView *lv) { return lv->listModel()->hasCheckBoxes(); }

void setListColumnSorting(ListView *lv)
{
    // No sort column yet: switching sorting on sorts nothing until a click.
    lv->header()->setSortIndicator(-1, Qt::AscendingOrder);
    lv->setSortingEnabled(true);
}

QString listColumnKey(const ListView *lv, int column)
{
    return lv->model()->headerData(column, Qt::Horizontal, ListKeyRole).toString();
}

bool GetCheckedKeys(const ListView *lv, QStringList &collection)
{
    // Lower-case copies serve the comparison only; the collection receives the keys as written.
    QSet<QString> held;
    for (const QString &key : std::as_const(collection))
        held.insert(key.toLower());
    for (int i = 0; i < lv->rowCount(); ++i) {
        if (!lv->isChecked(i))
            continue;
        const QString key = lv->key(i);
        if (held.contains(key.toLower()))
            return false;
        // Remembering new keys too catches duplicates among the rows: with A1 and a1 ticked, A1 is
        // appended and a1 ends the run.
        held.insert(key.toLower());
        collection.append(key);
    }
    return true;
}

} // namespace quendal
