#pragma once
// A list view's rows for tests: put in by hand, and reached one by one as a
// user sees them.

#include "core/common/ListView.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>

struct HandRow {
    QString key;
    QStringList texts;
    bool checked = false;
};

// Replaces the list's columns and rows; a row's tick counts when the list has check boxes.
inline void fillByHand(quendal::ListView &lv, const QStringList &captions, const QList<HandRow> &rows)
{
    quendal::ListModel *model = lv.listModel();
    model->beginFill(captions);
    for (const HandRow &row : rows) {
        model->appendRow(row.key);
        for (const QString &text : row.texts)
            model->appendCell(text);
    }
    model->endFill();
    for (int i = 0; i < rows.size(); ++i)
        lv.setChecked(i, rows[i].checked);
}

// One row of a list in the order shown, reached as a tree item is: row->text(c).
struct ShownRow {
    const quendal::ListView *lv = nullptr;
    int row = -1;

    const ShownRow *operator->() const { return this; }
    QString text(int column) const { return lv->text(row, column); }
    Qt::CheckState checkState(int column) const { return Qt::CheckState(data(column, Qt::CheckStateRole).toInt()); }
    QVariant data(int column, int role) const { return lv->model()->index(row, column).data(role); }
    // The user's click on the row's check box.
    void setCheckState(int column, Qt::CheckState state) const
    {
        lv->model()->setData(lv->model()->index(row, column), int(state), Qt::CheckStateRole);
    }
};

inline ShownRow shownRow(const quendal::ListView *lv, int row) { return {lv, row}; }
inline QString listItemKey(const ShownRow &r) { return r.lv->key(r.row); }
inline bool listItemChecked(const ShownRow &r) { return r.lv->isChecked(r.row); }
