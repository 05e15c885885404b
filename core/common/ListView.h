#pragma once
// A report-form list of many rows: a tree view without branches over a
// ListModel (ListModel.h), rows reached by their shown position. The row
// signals give that position; a tick by the user is checkedByUser, a tick set
// by the program sends nothing of the kind.

#include "core/common/ListModel.h"

#include <QList>
#include <QTreeView>

namespace quendal {

class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);

    ListModel *listModel() const { return m_model; }

    int rowCount() const { return m_model->rows(); }
    int columnCount() const { return m_model->columns(); }
    QString text(int row, int column) const { return m_model->text(row, column); }
    QString key(int row) const { return m_model->key(row); }
    QString caption(int column) const { return m_model->caption(column); }
    bool isChecked(int row) const { return m_model->isChecked(row); }
    void setChecked(int row, bool on) { m_model->setChecked(row, on); }
    void clearRows() { m_model->clearRows(); }

    // The current row, or -1.
    int currentRow() const;
    // The selected rows in shown order.
    QList<int> selectedRows() const;
    // Makes the row current and selects it (with the rest of the selection
    // kept); the list scrolls to it only when `scroll` is set.
    void selectRow(int row, bool scroll = true);

signals:
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    void checkedByUser(int row);

private:
    ListModel *m_model;
};

} // namespace quendal
