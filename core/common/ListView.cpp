#include "core/common/ListView.h"

#include <QItemSelectionModel>

namespace quendal {

ListView::ListView(QWidget *parent) : QTreeView(parent), m_model(new ListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Every row is one line high: the view need not measure rows it does not show.
    setUniformRowHeights(true);
    connect(m_model, &ListModel::checkedByUser, this, &ListView::checkedByUser);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { emit rowClicked(i.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowDoubleClicked(i.row()); });
}

int ListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> ListView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ListView::selectRow(int row, bool scroll)
{
    if (row < 0 || row >= rowCount())
        return;
    const bool autoScrolling = hasAutoScroll();
    setAutoScroll(scroll);
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (scroll)
        scrollTo(index);
    setAutoScroll(autoScrolling);
}

} // namespace quendal
