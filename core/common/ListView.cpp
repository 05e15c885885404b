#include "core/common/ListView.h"

#include "core/common/ElidedTextToolTip.h"

#include <QEvent>
#include <QItemSelectionModel>

#include <utility>

namespace quendal {

namespace {
// A slice short enough that scrolling and clicks stay smooth while a list fills, and long
// enough that the list is not repainted after every few hundred rows.
constexpr int kIdleSliceMs = 40;
// How long the slices wait for a list on screen to paint its first rows.
constexpr int kFirstPaintWaitMs = 250;
// How often the rows a long fill has added are shown while it goes on: often enough
// that the scroll bar and the count grow as the rows come.
constexpr int kShowRowsEveryMs = 250;
} // namespace

ListView::ListView(QWidget *parent) : QTreeView(parent), m_model(new ListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Every row is one line high: the view need not measure rows it does not show.
    // The delegate keeps a cell to one line whatever its text holds and shows a
    // text it cuts whole in a tooltip.
    setUniformRowHeights(true);
    ElidedTextToolTip::install(this);
    // A zero timer fires each time round the event loop: input and painting are
    // handled between the slices.
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &ListView::addIdleSlice);
    m_paintWait.setSingleShot(true);
    m_paintWait.setInterval(kFirstPaintWaitMs);
    connect(&m_paintWait, &QTimer::timeout, this, &ListView::stopWaitingForPaint);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &ListView::dropPendingRows);
    connect(m_model, &ListModel::checkedByUser, this, &ListView::checkedByUser);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { emit rowClicked(i.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowDoubleClicked(i.row()); });
}

ListView::~ListView() = default;

void ListView::setPendingRows(std::unique_ptr<PendingRows> rows)
{
    dropPendingRows();
    m_pending = std::move(rows);
    if (m_pending) {
        m_awaitingPaint = true;
        m_sinceShown.start();
        m_idle.start();
    }
}

void ListView::dropPendingRows()
{
    m_idle.stop();
    m_paintWait.stop();
    m_awaitingPaint = false;
    m_pending.reset();
}

void ListView::addIdleSlice()
{
    // A slice before the first paint would keep the first rows off the screen.
    if (m_awaitingPaint && isVisible()) {
        m_idle.stop();
        if (!m_paintWait.isActive())
            m_paintWait.start();
        return;
    }
    m_awaitingPaint = false;
    const bool show = m_sinceShown.elapsed() >= kShowRowsEveryMs;
    if (!m_pending || !m_pending->addSome(kIdleSliceMs, show))
        endPendingRows();
    else if (show)
        m_sinceShown.start();
}

void ListView::stopWaitingForPaint()
{
    m_paintWait.stop();
    if (!std::exchange(m_awaitingPaint, false))
        return;
    if (m_pending)
        m_idle.start();
}

bool ListView::viewportEvent(QEvent *event)
{
    const bool handled = QTreeView::viewportEvent(event);
    if (event->type() == QEvent::Paint && m_awaitingPaint)
        stopWaitingForPaint();
    return handled;
}

void ListView::finishRows()
{
    m_idle.stop();
    m_paintWait.stop();
    if (m_pending)
        m_pending->addSome(-1);
    endPendingRows();
}

bool ListView::addRowsUntil(const std::function<bool()> &found)
{
    while (!found()) {
        if (!m_pending)
            return false;
        if (!m_pending->addSome(kIdleSliceMs)) {
            endPendingRows();
            return found();
        }
    }
    return true;
}

void ListView::endPendingRows()
{
    m_idle.stop();
    m_paintWait.stop();
    m_awaitingPaint = false;
    // Held here: what the end shows or starts (a message box, a new fill) may
    // set other rows pending meanwhile.
    const std::unique_ptr<PendingRows> ended = std::move(m_pending);
    if (!ended)
        return;
    ended->finish();
    emit rowsComplete();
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
