#pragma once
// A report-form list of many rows: a tree view without branches over a
// ListModel (ListModel.h), rows reached by their shown position. The row
// signals give that position; a tick by the user is checkedByUser, a tick set
// by the program sends nothing of the kind.

#include "core/common/ListModel.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace quendal {

// The rest of a long fill, added to a list's model while the program is idle
// (clsFillDataToListView).
class PendingRows {
public:
    virtual ~PendingRows() = default;
    // Adds rows for about `budgetMs` milliseconds (all of them for a negative
    // budget); false once no row is left or the filling failed. The rows added
    // are shown now when `show` is set or none is left, else with a later call.
    virtual bool addSome(int budgetMs, bool show = true) = 0;
    // The end: the rows are in; a failure on the way is shown now.
    virtual void finish() = 0;
};

class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

    ListModel *listModel() const { return m_model; }

    int rowCount() const { return m_model->rows(); }
    int columnCount() const { return m_model->columns(); }
    QString text(int row, int column) const { return m_model->text(row, column); }
    QString key(int row) const { return m_model->key(row); }
    QString caption(int column) const { return m_model->caption(column); }
    bool isChecked(int row) const { return m_model->isChecked(row); }
    void setChecked(int row, bool on) { m_model->setChecked(row, on); }
    void clearRows() { m_model->clearRows(); }

    // Rows still to come: they are added in short slices while the program is
    // idle, then rowsComplete is sent. A list has one fill at a time: a new fill,
    // or anything else that resets the model, drops the rows the old one has not
    // added yet.
    void setPendingRows(std::unique_ptr<PendingRows> rows);
    bool rowsPending() const { return bool(m_pending); }
    void dropPendingRows();
    // Adds every row still to come now (for what needs the whole list).
    void finishRows();
    // Adds rows still to come until `found` holds or none is left; whether it holds.
    bool addRowsUntil(const std::function<bool()> &found);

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
    // The last rows of a fill are in (also when it failed on the way); not
    // sent for a fill dropped unfinished.
    void rowsComplete();

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void addIdleSlice();
    void endPendingRows();
    void stopWaitingForPaint();

    ListModel *m_model;
    std::unique_ptr<PendingRows> m_pending;
    QTimer m_idle;
    // A list on screen shows its first rows before the rest fill in: the slices wait
    // for its first paint after the fill, or for this timer should none come.
    bool m_awaitingPaint = false;
    QTimer m_paintWait;
    // Since the rows of the fill were last shown: each showing lays out and repaints
    // the list, so that the slices show theirs only now and then.
    QElapsedTimer m_sinceShown;
};

} // namespace quendal
