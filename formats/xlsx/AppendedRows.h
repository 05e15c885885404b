#pragma once
// Rows written below the last row a sheet's XML holds, kept as plain cells rather than
// XML elements: a list filled row by row lands here, cell after cell, and becomes XML text
// only when the sheet is written out, or XML elements when an operation needs the rows as
// elements (row moves, copies, heights). Not part of the public interface.

#include "formats/xlsx/CellArea.h"

#include <QByteArray>
#include <QtGlobal>
#include <vector>

namespace xlsx::detail {

class AppendedRows {
public:
    enum class Kind : quint8 { Empty, Shared, Number };
    struct Cell {
        int column = 0;
        int style = -1; // the cell's own format, -1 when it follows its column
        Kind kind = Kind::Empty;
        int shared = 0; // the index of its text among the shared texts
        double number = 0;
    };
    struct Row {
        int number = 0;
        double height = 0;       // points; 0 for the sheet's default height
        std::vector<Cell> cells; // in column order
    };

    bool isEmpty() const { return m_rows.empty(); }
    int firstRow() const { return m_rows.empty() ? 0 : m_rows.front().number; }
    const std::vector<Row> &rows() const { return m_rows; }
    void clear();

    // The row or the cell, or nullptr.
    const Row *findRow(int row) const;
    const Cell *find(int row, int column) const;
    // The row, added without cells when missing.
    Row &ensureRow(int row);
    // The cell, added without a value or format when missing. Rows and cells are
    // mostly written in order, so the search starts at the end.
    Cell &ensure(int row, int column);
    // Removes the values in the area; the cells keep their formats.
    void clearValues(const CellArea &area);

    // Column widths noted as values are written, so that fitting the columns need not
    // read every cell back. A value replaced or removed makes the notes an upper bound
    // only; then fitting measures the cells again.
    void noteWidth(int column, double width);
    void noteValueReplaced() { m_widthsExact = false; }
    bool widthsExact() const { return m_widthsExact; }
    double notedWidth(int column) const;

    // The used columns, {0, 0} when no row has a cell.
    std::pair<int, int> columnSpan() const;
    // The rows as sheetData children, elements named with prefix ("" or "x:").
    void writeXml(QByteArray &out, const QByteArray &prefix) const;

private:
    std::vector<Row> m_rows;      // in row order
    std::vector<double> m_widths; // by column - 1
    bool m_widthsExact = true;
};

// A cell's reference as a cell element carries it ("B7").
QByteArray cellReference(int row, int column);

} // namespace xlsx::detail
