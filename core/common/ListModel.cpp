/*
 * Keeps a list's texts in one buffer and answers the views from it. A stored row takes columns() +
 * 1 strings, its key and then its cells, so a cell's place in m_offsets follows from its row and
 * column alone. A fill runs from beginFill through appendRow and appendCell to endFill; rows
 * appended later are stored at once but stay out of m_order, and so unseen, until showAddedRows.
 * Sorting rearranges only m_order, and ticks are kept by stored row, so neither texts nor ticks
 * move.
 */
#include "core/common/ListModel.h"

#include <algorithm>

namespace quendal {

namespace {

Qt::Alignment columnAlignment(int column)
{
    return (column == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}

} // namespace

ListModel::ListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ListModel::setColumns(const QStringList &captions)
{
    beginFill(captions);
    endFill();
}

void ListModel::clearRows()
{
    beginFill(m_captions);
    endFill();
}

void ListModel::beginFill(const QStringList &captions)
{
    beginResetModel();
    m_filling = true;
    m_captions = captions;
    m_text.clear();
    m_offsets.assign(1, 0);
    m_order.clear();
    m_checked.clear();
    m_owed = 0;
    m_sortColumn = -1;
}

// The end of one string is the start of the next: after "K7" and "Ann" the offsets are 0, 2, 5.
// The view must not point into m_text, which may move as it grows.
void ListModel::appendString(QStringView text)
{
    m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
    m_offsets.push_back(quint32(m_text.size()));
}

// A missing cell becomes an empty string, its end offset equal to its start, which keeps all rows
// at the same number of strings.
void ListModel::finishRow()
{
    for (; m_owed > 0; --m_owed)
        m_offsets.push_back(quint32(m_text.size()));
}

void ListModel::appendRow(QStringView key)
{
    // Comes before anything of the new row is stored: otherwise its key would land in a cell the
    // last row still owes.
    finishRow();
    m_checked.push_back(false);
    appendString(key);
    m_owed = columns();
}

void ListModel::appendCell(QStringView text)
{
    // A cell too many is dropped, as it would shift the strings of the rows after it.
    if (m_owed <= 0)
        return;
    appendString(text);
    --m_owed;
}

void ListModel::endFill()
{
    finishRow();
    for (int row = rows(); row < storedRows(); ++row)
        m_order.push_back(quint32(row));
    squeeze();
    m_filling = false;
    endResetModel();
}

void ListModel::showAddedRows()
{
    // Pads a row still being filled, so cells that come for it after this call are dropped.
    finishRow();
    const int first = rows();
    if (first >= storedRows())
        return;
    // Qt wants the insertion announced before the row count changes, and the count is the size of
    // m_order.
    beginInsertRows(QModelIndex(), first, storedRows() - 1);
    for (int row = first; row < storedRows(); ++row)
        m_order.push_back(quint32(row));
    endInsertRows();
    if (m_sortColumn < 0 || first == 0)
        return;
    // The shown rows are in order already: the new ones are sorted and merged in.
    changeOrder([&] {
        const auto less = [this](quint32 a, quint32 b) { return lessThan(a, b); };
        const auto middle = m_order.begin() + first;
        std::stable_sort(middle, m_order.end(), less);
        // Among equal texts the rows shown earlier stay first: B and D shown, then D and A added,
        // give A, B, D, D with the older D ahead.
        std::inplace_merge(m_order.begin(), middle, m_order.end(), less);
    });
}

void ListModel::squeeze()
{
    // A fill's vectors grow by doubling; a long list keeps only what it holds.
    m_text.shrink_to_fit();
    m_offsets.shrink_to_fit();
    m_order.shrink_to_fit();
    m_checked.shrink_to_fit();
}

void ListModel::reserveRows(int rows)
{
    const size_t have = size_t(storedRows());
    if (have == 0 || size_t(rows) <= have)
        return;
    // A quarter more than the rows so far hold, for longer texts further on.
    const size_t textPerRow = m_text.size() / have + m_text.size() / have / 4 + 1;
    // With 100 rows of 5000 characters in all, a row counts 50 + 12 + 1 = 63, so 1000 rows reserve
    // 63000.
    m_text.reserve(size_t(rows) * textPerRow);
    m_offsets.reserve(size_t(rows) * (size_t(columns()) + 1) + 1);
    m_order.reserve(size_t(rows));
    m_checked.reserve(size_t(rows));
}

// The view points into m_text, so it holds only until rows are appended or the buffer is emptied
// or squeezed.
QStringView ListModel::cell(size_t stringIndex) const
{
    const quint32 begin = m_offsets[stringIndex];
    return QStringView(m_text.data() + begin, qsizetype(m_offsets[stringIndex + 1] - begin));
}

QStringView ListModel::textView(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= columns())
        return {};
    // With 3 columns, stored row 2 begins at string 2 * 4 = 8 with its key, and its column 1 is
    // string 8 + 1 + 1 = 10.
    return cell(size_t(stored(row)) * (columns() + 1) + 1 + column);
}

QStringView ListModel::keyView(int row) const
{
    if (row < 0 || row >= rows())
        return {};
    return cell(size_t(stored(row)) * (columns() + 1));
}

int ListModel::findKey(QStringView key) const
{
    // Goes by the shown order, so among equal keys a sort can change which row is found.
    for (int row = 0; row < rows(); ++row)
        if (keyView(row).compare(key, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void ListModel::setCheckBoxes(bool on)
{
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    if (rows() > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, 0), {Qt::CheckStateRole});
}

void ListModel::setChecked(int row, bool on)
{
    if (row < 0 || row >= rows() || m_checked[stored(row)] == on)
        return;
    m_checked[stored(row)] = on;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void ListModel::setAllChecked(bool on)
{
    std::fill(m_checked.begin(), m_checked.end(), on);
    if (rows() > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, 0), {Qt::CheckStateRole});
}

int ListModel::checkedCount() const { return int(std::count(m_checked.begin(), m_checked.end(), true)); }

int ListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows(); }

int ListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns(); }

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows() || index.column() >= columns())
        return {};
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole: return int(columnAlignment(index.column()));
    case Qt::CheckStateRole:
        if (m_checkBoxes && index.column() == 0)
            return int(isChecked(index.row()) ? Qt::Checked : Qt::Unchecked);
        return {};
    case ListKeyRole: return index.column() == 0 ? QVariant(key(index.row())) : QVariant();
    default: return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns())
        return {};
    switch (role) {
    case Qt::DisplayRole: return m_captions.at(section);
    case Qt::TextAlignmentRole: return int(columnAlignment(section));
    case ListKeyRole: return QStringLiteral("K%1").arg(section + 1);
    // A click on another column sorts it ascending whatever the last order was.
    case Qt::InitialSortOrderRole: return int(Qt::AscendingOrder);
    default: return {};
    }
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkBoxes && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !m_checkBoxes || !index.isValid() || index.column() != 0 || index.row() >= rows())
        return false;
    const bool on = value.toInt() == int(Qt::Checked);
    if (isChecked(index.row()) == on)
        return true;
    setChecked(index.row(), on);
    // Sent after setChecked, so a receiver reads the new tick.
    emit checkedByUser(index.row());
    return true;
}

bool ListModel::lessThan(quint32 a, quint32 b) const
{
    const size_t stride = size_t(columns()) + 1;
    const QStringView left = cell(a * stride + 1 + m_sortColumn);
    const QStringView right = cell(b * stride + 1 + m_sortColumn);
    // Descending swaps the sides instead of negating the result, so equal texts are less in
    // neither direction and a stable sort keeps their order.
    return m_sortOrder == Qt::AscendingOrder ? left.compare(right) < 0 : right.compare(left) < 0;
}

template <typename Reorder>
void ListModel::changeOrder(Reorder reorder)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The current row and the selection follow their rows.
    const QModelIndexList before = persistentIndexList();
    // Kept as stored rows, since a shown row number may mean another row once reorder has run.
    std::vector<quint32> storedBefore;
    storedBefore.reserve(before.size());
    for (const QModelIndex &i : before)
        storedBefore.push_back(stored(i.row()));

    reorder();

    // The inverse of m_order: from {2, 0, 1} comes {1, 2, 0}, so an index on stored row 0 moves to
    // shown row 1.
    std::vector<quint32> position(m_order.size());
    for (size_t row = 0; row < m_order.size(); ++row)
        position[m_order[row]] = quint32(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(int(position[storedBefore[size_t(i)]]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columns())
        return;
    // Rows added later go to their place in this sort.
    m_sortColumn = column;
    m_sortOrder = order;
    if (rows() < 2)
        return;
    // As the sort starts from the order shown, sorting by one column and then by another leaves
    // rows equal in the second in the order of the first.
    changeOrder([&] {
        std::stable_sort(m_order.begin(), m_order.end(), [this](quint32 a, quint32 b) { return lessThan(a, b); });
    });
}

} // namespace quendal
