#pragma once
// A grid of text cells addressed by row and column, with a title over each
// column: the grid the ordering window shows its candidates in.
//
// The texts live in one buffer and the cells in one array of places in it, so
// that a grid of tens of thousands of rows is a few allocations rather than one
// object per cell: a long list opens in about the time its query takes. Rows,
// columns and the current cell count from 0 here; FillFlxFromArray gives the
// flex-grid view of them (row 0 the titles).

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTableView>

#include <vector>

namespace quendal {

class TextGridModel;

class TextGrid : public QTableView {
    Q_OBJECT
public:
    explicit TextGrid(QWidget *parent = nullptr);

    // Removes every row and makes one column per title.
    void setTitles(const QStringList &titles);
    QString title(int column) const;

    int rowCount() const;
    int columnCount() const;
    // Rows added at the end are empty; rows removed take their texts along.
    void setRowCount(int rows);

    // An empty text for a cell never written.
    QString text(int row, int column) const;
    // A cell written again keeps its alignment.
    void setText(int row, int column, QStringView text);
    // Rows row and other exchange their texts (and alignments) in every column
    // but `keptColumn`.
    void exchangeRows(int row, int other, int keptColumn);

    // Appends rows in one go: each row is begun with next() and its cells
    // written with set(); views hear of the new rows once, when the appender
    // ends. Nothing else may change the grid meanwhile.
    class Appender {
    public:
        explicit Appender(TextGrid &grid);
        ~Appender();
        Appender(const Appender &) = delete;
        Appender &operator=(const Appender &) = delete;
        void next();
        // A centred text is drawn in the middle of its cell.
        void set(int column, QStringView text, bool centred);

    private:
        TextGridModel &m_model;
        int m_first;
    };

    int currentRow() const;
    int currentColumn() const;
    // Row -1 leaves no cell current. Moves the selection as a click does.
    void setCurrentCell(int row, int column);
    // Selects the cells of one row from `first` to `last` column.
    void selectCells(int row, int first, int last);

signals:
    void currentCellChanged(int row, int column);
    void cellClicked(int row, int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    TextGridModel *m_model;
};

} // namespace quendal
