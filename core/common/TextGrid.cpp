/*
 * Backs a table view with text cells whose characters sit in one shared string; a row-major array
 * records where each cell's text starts and how long it is. The view's calls go to the model,
 * which changes this storage and tells the views. Writing a text appends it and moves the cell's
 * start, so replaced texts stay behind as waste until a later setText rebuilds the string. Bulk
 * appending grows the array past the row count the views know, and the appender's destructor
 * publishes those rows in one insertion.
 */
#include "core/common/TextGrid.h"

#include <QAbstractTableModel>
#include <QItemSelection>

#include <limits>
#include <stdexcept>
#include <utility>

namespace quendal {

namespace {

constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

// A cell's text as a place in the grid's buffer.
struct Cell {
    quint32 start = 0;
    quint32 length : 31 = 0;
    quint32 centred : 1 = 0;
};
// Length and flag share one 32-bit word, so a cell costs 8 bytes.
static_assert(sizeof(Cell) == 8);

// Cell::start has 32 bits, so a text beginning further on could not be pointed at.
constexpr qsizetype kMostText = std::numeric_limits<quint32>::max();

} // namespace

class TextGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const Cell &c = cell(index.row(), index.column());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return textOf(c).toString();
        case Qt::TextAlignmentRole: return c.centred ? QVariant::fromValue(kCentred) : QVariant();
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (role) {
        case Qt::DisplayRole: return m_titles[section];
        case Qt::TextAlignmentRole: return QVariant::fromValue(kCentred);
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    void setTitles(const QStringList &titles)
    {
        beginResetModel();
        m_titles = titles;
        m_rows = 0;
        // Cells are found by row times column count, so cells kept across a change of titles would
        // turn up in the wrong places.
        m_cells.clear();
        m_cells.shrink_to_fit();
        m_text.clear();
        m_text.squeeze();
        m_live = 0;
        endResetModel();
    }
    QString title(int column) const { return m_titles.value(column); }

    void setRowCount(int rows)
    {
        rows = std::max(rows, 0);
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_cells.resize(size_t(rows) * columns());
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            // Removed texts stay in the buffer but stop counting as live, which brings the next
            // compaction nearer.
            for (auto c = m_cells.begin() + qsizetype(rows) * columns(); c != m_cells.end(); ++c)
                m_live -= c->length;
            m_cells.resize(size_t(rows) * columns());
            m_rows = rows;
            endRemoveRows();
        }
    }

    // The result points into the buffer, and the next write or compaction can leave it dangling: a
    // text to be kept must be copied.
    QStringView textOf(const Cell &c) const { return QStringView(m_text).sliced(c.start, c.length); }
    // With 4 columns, row 2 column 1 is at 2 * 4 + 1 = 9. Nothing is checked here; during an
    // append, rows from m_rows up are reached this way too.
    const Cell &cell(int row, int column) const { return m_cells[size_t(row) * columns() + column]; }
    Cell &cell(int row, int column) { return m_cells[size_t(row) * columns() + column]; }

    void setText(int row, int column, QStringView text)
    {
        Cell &c = cell(row, column);
        if (textOf(c) == text)
            return;
        write(c, text);
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
        compactIfWasteful();
    }

    void exchangeRows(int row, int other, int keptColumn)
    {
        // Only the places are swapped, so no character moves and m_live stays right. A keptColumn
        // outside the grid, such as -1, swaps whole rows.
        for (int column = 0; column < columns(); ++column)
            if (column != keptColumn)
                std::swap(cell(row, column), cell(other, column));
        // The range needs its upper row first, whichever way the rows were given: 7 and 2 report
        // rows 2 to 7. No roles are named, because alignments move with the texts.
        emit dataChanged(index(std::min(row, other), 0), index(std::max(row, other), columns() - 1));
    }

    // The appender's side: rows written past the rows the views know.
    void appendStorageRow() { m_cells.resize(m_cells.size() + size_t(columns())); }
    // Counted from the array, not m_rows: 12 cells in 3 columns are 4 rows. Without columns the
    // division would be by zero.
    int storedRows() const { return columns() ? int(m_cells.size() / size_t(columns())) : 0; }
    void setStored(int row, int column, QStringView text, bool centred)
    {
        Cell &c = cell(row, column);
        write(c, text);
        c.centred = centred;
    }
    void showStoredRows()
    {
        const int stored = storedRows();
        if (stored <= m_rows)
            return;
        beginInsertRows({}, m_rows, stored - 1);
        m_rows = stored;
        endInsertRows();
    }

    int columns() const { return int(m_titles.size()); }

private:
    // Texts are appended to the buffer; the place a cell held before is
    // given back only when the buffer is compacted.
    void write(Cell &c, QStringView text)
    {
        m_live -= c.length;
        if (text.isEmpty()) {
            // An empty text points at 0, a valid position in any buffer, even an empty one.
            c.start = 0;
            c.length = 0;
            return;
        }
        if (m_text.size() + text.size() > kMostText)
            throw std::length_error("the grid's texts are too long");
        c.start = quint32(m_text.size());
        c.length = quint32(text.size());
        m_text.append(text);
        m_live += c.length;
    }

    // Moves that write texts again (saves after many changes) would let the
    // buffer grow without end: past twice what the cells hold it is rebuilt.
    void compactIfWasteful()
    {
        // Below 65536 characters waste is tolerated. Above that, with 50000 live, a buffer of
        // 99999 stays and one of 100000 is rebuilt to 50000.
        if (m_text.size() < 65536 || m_text.size() < 2 * m_live)
            return;
        QString kept;
        kept.reserve(m_live);
        for (Cell &c : m_cells) {
            // Found through the old start, so this must come before start is overwritten; m_text
            // stays whole until the last cell is copied.
            const QStringView text = textOf(c);
            c.start = text.isEmpty() ? 0 : quint32(kept.size());
            kept.append(text);
        }
        m_text = std::move(kept);
    }

    QStringList m_titles;
    int m_rows = 0;
    std::vector<Cell> m_cells;
    QString m_text;
    // The sum of the cells' lengths; m_text.size() less this is the waste. Code that drops or
    // rewrites a cell must keep it in step.
    qsizetype m_live = 0;
};

TextGrid::TextGrid(QWidget *parent) : QTableView(parent), m_model(new TextGridModel(this))
{
    setModel(m_model);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { emit cellClicked(index.row(), index.column()); });
}

void TextGrid::setTitles(const QStringList &titles) { m_model->setTitles(titles); }

QString TextGrid::title(int column) const { return m_model->title(column); }

int TextGrid::rowCount() const { return m_model->rowCount(); }

int TextGrid::columnCount() const { return m_model->columnCount(); }

void TextGrid::setRowCount(int rows) { m_model->setRowCount(rows); }

QString TextGrid::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_model->textOf(m_model->cell(row, column)).toString();
}

void TextGrid::setText(int row, int column, QStringView text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw std::out_of_range("no such cell in the grid");
    m_model->setText(row, column, text);
}

void TextGrid::exchangeRows(int row, int other, int keptColumn)
{
    if (row < 0 || row >= rowCount() || other < 0 || other >= rowCount())
        throw std::out_of_range("no such row in the grid");
    m_model->exchangeRows(row, other, keptColumn);
}

TextGrid::Appender::Appender(TextGrid &grid) : m_model(*grid.m_model), m_first(grid.rowCount()) {}

// Runs during unwinding too, so rows begun before an exception still reach the views.
TextGrid::Appender::~Appender() { m_model.showStoredRows(); }

void TextGrid::Appender::next() { m_model.appendStorageRow(); }

void TextGrid::Appender::set(int column, QStringView text, bool centred)
{
    const int row = m_model.storedRows() - 1;
    // Before the first next(), the last stored row is an old one: with 5 rows at the start, row is
    // 4 and m_first 5, so it is refused rather than overwritten.
    if (row < m_first || column < 0 || column >= m_model.columns())
        throw std::out_of_range("no such cell in the grid");
    m_model.setStored(row, column, text, centred);
}

int TextGrid::currentRow() const { return currentIndex().row(); }

int TextGrid::currentColumn() const { return currentIndex().column(); }

void TextGrid::setCurrentCell(int row, int column) { setCurrentIndex(m_model->index(row, column)); }

void TextGrid::selectCells(int row, int first, int last)
{
    selectionModel()->select(QItemSelection(m_model->index(row, first), m_model->index(row, last)),
                             QItemSelectionModel::Select);
}

void TextGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    emit currentCellChanged(current.row(), current.column());
}

} // namespace quendal
