#pragma once
// The rows of a list view (ListView.h): a table of texts with a key per row,
// an optional check box in the first column, and a shown order that a column
// sort changes. The texts of all rows live in one buffer with an offset per
// cell, so a list of thousands of candidates costs a few hundred bytes a row
// and no object per cell; the views ask for a cell's text only when they draw
// it.
//
// Rows are numbered in the order shown (after a sort, row 0 is the first row
// on screen). Until a sort, the shown order is the order the rows were added.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace quendal {

// The role of a row's key (on its first column) and of a column's key ("K1",
// "K2", ...) in the header.
inline constexpr int ListKeyRole = Qt::UserRole + 1;

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QObject *parent = nullptr);

    // Takes away every row and sets the columns' captions (column keys "K1",
    // "K2", ...; the first column left-aligned, the others centred).
    void setColumns(const QStringList &captions);
    QString caption(int column) const { return m_captions.value(column); }
    // Takes away every row; the columns stay.
    void clearRows();

    // Rows are added between beginFill and endFill, which reset the model: the
    // old rows and columns go, each row begins with its key and takes its cells
    // in column order. A row given fewer cells than columns keeps the rest empty.
    void beginFill(const QStringList &captions);
    void appendRow(QStringView key);
    void appendCell(QStringView text);
    void endFill();
    bool filling() const { return m_filling; }
    // Rows appended after endFill wait until showAddedRows, which inserts them
    // after the rows shown (in a sorted list, each at its place in the sort).
    void showAddedRows();
    // Gives back what a fill's growing took beyond what the rows hold.
    void squeeze();
    // Makes room for `rows` rows in all, their texts as long as those of the rows
    // so far: a long fill then never moves the texts it holds. Room never written
    // takes no memory.
    void reserveRows(int rows);

    int rows() const { return int(m_order.size()); }
    int columns() const { return int(m_captions.size()); }
    QString text(int row, int column) const { return textView(row, column).toString(); }
    QStringView textView(int row, int column) const;
    QString key(int row) const { return keyView(row).toString(); }
    QStringView keyView(int row) const;
    // The first row whose key matches without regard to case, or -1.
    int findKey(QStringView key) const;

    // Whether the rows show a check box in their first column.
    void setCheckBoxes(bool on);
    bool hasCheckBoxes() const { return m_checkBoxes; }
    bool isChecked(int row) const { return m_checked[stored(row)]; }
    // A tick set by the program: no checkedByUser.
    void setChecked(int row, bool on);
    void setAllChecked(bool on);
    int checkedCount() const;

    // QAbstractItemModel.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the check state can be set, and only by the view: a user's tick.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A stable sort of the shown order by the column's texts (compared as
    // Qt compares strings, with regard to case), starting from the order
    // shown now. A column out of range leaves the order as it is.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The user ticked or unticked a row's check box.
    void checkedByUser(int row);

private:
    quint32 stored(int row) const { return m_order[size_t(row)]; }
    int storedRows() const { return int(m_checked.size()); }
    // Runs `reorder` on the shown order and moves the current row and the
    // selection with their rows.
    template <typename Reorder>
    void changeOrder(Reorder reorder);
    bool lessThan(quint32 a, quint32 b) const;
    QStringView cell(size_t stringIndex) const;
    void finishRow();
    void appendString(QStringView text);

    QStringList m_captions;
    std::vector<char16_t> m_text;      // every row's key and cells, one after the other
    std::vector<quint32> m_offsets{0}; // where each string starts; one more for the end
    std::vector<quint32> m_order;      // shown row -> stored row
    std::vector<bool> m_checked;       // by stored row
    bool m_checkBoxes = false;
    bool m_filling = false;
    int m_sortColumn = -1; // the column of the last sort, -1 while unsorted
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_owed = 0; // cells the row being filled has not had yet
};

} // namespace quendal
