#include "core/common/FillFlxFromArray.h"

#include "core/common/ElidedTextToolTip.h"
#include "core/common/PublicFunction.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "platform/FailureBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quendal {

namespace {

constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

QTableWidgetItem *cell(QTableWidget *grid, int row, int column)
{
    if (row < 1 || row >= flxRows(grid) || column < 0 || column >= grid->columnCount())
        throw RunError(ErrSubscript);
    QTableWidgetItem *item = grid->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row - 1, column, item);
    }
    return item;
}

} // namespace

int flxRows(const QTableWidget *grid) { return grid->rowCount() + 1; }

int flxCols(const QTableWidget *grid) { return grid->columnCount(); }

int flxRow(const QTableWidget *grid) { return grid->currentRow() + 1; }

void flxSetRow(QTableWidget *grid, int row) { grid->setCurrentCell(row - 1, std::max(grid->currentColumn(), 0)); }

QString flxText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = row == 0 ? grid->horizontalHeaderItem(column) : grid->item(row - 1, column);
    return item ? item->text() : QString();
}

void flxSetText(QTableWidget *grid, int row, int column, const QString &text)
{
    cell(grid, row, column)->setText(text);
}

void FillFlxFromArray::FillGridtitle(QTableWidget *grid, const QVector<GridTitle> &titles)
{
    grid->setUpdatesEnabled(false);
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(int(titles.size()));

    QFont font = grid->font();
    font.setPointSize(10);
    grid->setFont(font);
    grid->verticalHeader()->hide();
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    grid->setPalette(palette);
    grid->setShowGrid(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Columns keep their widths; a text they cut shows whole in a tooltip.
    ElidedTextToolTip::install(grid);

    for (int c = 0; c < titles.size(); ++c) {
        const int width = twipsToPixels(std::nearbyint(titles[c].width * 720));
        grid->setColumnHidden(c, width <= 0);
        if (width > 0)
            grid->setColumnWidth(c, width);
        auto *title = new QTableWidgetItem(titles[c].title);
        title->setTextAlignment(kCentred);
        grid->setHorizontalHeaderItem(c, title);
    }
    grid->setUpdatesEnabled(true);
    grid->viewport()->update();
}

void FillFlxFromArray::FillGrid(QTableWidget *grid, const QVariantList &values)
{
    const int row = flxRows(grid);
    grid->setRowCount(grid->rowCount() + 1);
    // The cells are written first and the row made current once: moving the
    // current cell along every column made long lists slow to fill.
    const int columns = grid->columnCount();
    int last = 0;
    flxSetText(grid, row, 0, QString::number(row));
    for (int i = 1; i <= values.size(); ++i) {
        if (i >= columns) {
            grid->setCurrentCell(row - 1, last);
            ReportError(QStringLiteral("FillControl:"), RunError(ErrSubscript));
            grid->viewport()->update();
            return;
        }
        auto *item = new QTableWidgetItem(GetFieldStr(values[i - 1], FieldStrMode::Trimmed));
        item->setTextAlignment(kCentred);
        grid->setItem(row - 1, i, item);
        last = i;
    }
    grid->setCurrentCell(row - 1, last);
    grid->viewport()->update();
}

namespace {

// A filled cell that keeps its text (and, in the value columns, its centring)
// in itself rather than in the item's list of roles: a long grid holds tens of
// thousands of cells, most of them never changed, and a list of roles costs each
// an allocation and a copy. The first change of any role moves the two into the
// list, and from then on the cell is a plain item.
class FilledCell : public QTableWidgetItem {
public:
    FilledCell(QString text, bool centred) : m_text(std::move(text)), m_centred(centred) {}

    QTableWidgetItem *clone() const override { return new FilledCell(*this); }

    QVariant data(int role) const override
    {
        if (!m_held)
            return QTableWidgetItem::data(role);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_text;
        case Qt::TextAlignmentRole: return m_centred ? QVariant::fromValue(kCentred) : QVariant();
        default: return {};
        }
    }

    void setData(int role, const QVariant &value) override
    {
        if (m_held) {
            // As a plain item, a role set to the value it has changes nothing.
            const int own = role == Qt::EditRole ? int(Qt::DisplayRole) : role;
            if ((own == Qt::DisplayRole && value == QVariant(m_text)) ||
                (own == Qt::TextAlignmentRole && m_centred && value == QVariant::fromValue(kCentred)))
                return;
            m_held = false;
            QTableWidgetItem::setData(Qt::DisplayRole, std::exchange(m_text, QString()));
            if (m_centred)
                QTableWidgetItem::setTextAlignment(kCentred);
        }
        QTableWidgetItem::setData(role, value);
    }

private:
    QString m_text;
    bool m_centred = false;
    bool m_held = true;
};

// Appends `count` rows at once, the cell texts given by `textAt(row, column)`
// (column from 1, at most `sizeOf(row)` of them, all fitting the grid), as
// FillGrid one row at a time would leave the grid.
template <typename SizeOf, typename TextAt>
void appendFittingRows(QTableWidget *grid, int count, SizeOf sizeOf, TextAt textAt)
{
    if (count == 0)
        return;
    const int columns = grid->columnCount();
    const int first = grid->rowCount();
    grid->setRowCount(first + count);
    {
        // Every new cell would tell the view on its own; the view hears of the
        // new rows' cells once, below.
        const QSignalBlocker quiet(grid->model());
        // A cell whose text equals that of the last cell written to its left
        // or above shares that cell's text: long lists repeat sexes and numbers.
        std::vector<QString> last(columns);
        for (int r = 0; r < count; ++r) {
            grid->setItem(first + r, 0, new FilledCell(QString::number(first + r + 1), false));
            const int size = int(sizeOf(r));
            for (int i = 1; i <= size; ++i) {
                QString text = textAt(r, i);
                if (i > 1 && text == last[i - 1])
                    text = last[i - 1];
                else if (text == last[i])
                    text = last[i];
                grid->setItem(first + r, i, new FilledCell(text, true));
                last[i] = std::move(text);
            }
        }
    }
    QAbstractItemModel *model = grid->model();
    emit model->dataChanged(model->index(first, 0), model->index(grid->rowCount() - 1, columns - 1));
    grid->setCurrentCell(grid->rowCount() - 1, int(sizeOf(count - 1)));
    grid->viewport()->update();
}

// A sorted grid moves rows as their cells arrive: only the one-by-one fill
// says where they end.
template <typename Row>
bool fitsAtOnce(const QTableWidget *grid, const QVector<Row> &rows)
{
    const int columns = grid->columnCount();
    return !grid->isSortingEnabled() &&
           std::all_of(rows.cbegin(), rows.cend(), [columns](const Row &values) { return values.size() < columns; });
}

} // namespace

void FillFlxFromArray::FillGrid(QTableWidget *grid, const QVector<QVariantList> &rows)
{
    if (!fitsAtOnce(grid, rows)) {
        for (const QVariantList &values : rows)
            FillGrid(grid, values);
        return;
    }
    appendFittingRows(
        grid, int(rows.size()), [&](int r) { return rows[r].size(); },
        [&](int r, int i) { return GetFieldStr(rows[r][i - 1], FieldStrMode::Trimmed); });
}

void FillFlxFromArray::FillGridTexts(QTableWidget *grid, const QVector<QStringList> &rows)
{
    if (!fitsAtOnce(grid, rows)) {
        for (const QStringList &texts : rows)
            FillGrid(grid, QVariantList(texts.cbegin(), texts.cend()));
        return;
    }
    appendFittingRows(
        grid, int(rows.size()), [&](int r) { return rows[r].size(); }, [&](int r, int i) { return rows[r][i - 1]; });
}

void FillFlxFromArray::FlxCurRowUp(QTableWidget *grid, bool renumber, int fixedColumn)
{
    const int row = flxRow(grid);
    if (flxRows(grid) < 3 || row <= 1)
        return;
    swapRows(grid, row, row - 1, renumber, fixedColumn);
}

void FillFlxFromArray::FlxCurRowDown(QTableWidget *grid, bool renumber, int fixedColumn)
{
    const int row = flxRow(grid);
    if (flxRows(grid) < 3 || row < 1 || row >= flxRows(grid) - 1)
        return;
    swapRows(grid, row, row + 1, renumber, fixedColumn);
}

void FillFlxFromArray::swapRows(QTableWidget *grid, int row, int other, bool renumber, int fixedColumn)
{
    try {
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (c == fixedColumn)
                continue;
            const QString text = flxText(grid, row, c);
            flxSetText(grid, row, c, flxText(grid, other, c));
            flxSetText(grid, other, c, text);
        }
        if (renumber) {
            flxSetText(grid, row, 0, QString::number(row));
            flxSetText(grid, other, 0, QString::number(other));
        }
        grid->viewport()->update();
        flxSetRow(grid, other);
    } catch (const std::exception &e) {
        platform::showFailure(e);
    }
}

} // namespace quendal
