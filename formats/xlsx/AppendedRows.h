#pragma once
// Rows kept as plain cells rather than XML elements: the rows written below the last row a
// sheet's XML holds (a list filled row by row lands here, cell after cell), or the rows a
// table inserts between the XML's rows. They become XML text only when the sheet is written
// out, or XML elements when an operation needs the rows as elements (row moves, copies).
// Not part of the public interface.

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
    // The attributes inserted rows copy from the row above them, as that row had them.
    struct RowLook {
        bool spans = false;      // written again as the row's first and last column
        QByteArray style;        // s, empty when none
        QByteArray customFormat; // empty when none
        QByteArray customHeight; // empty when none; the row has a height then
        int rowStyle = -1;       // the row's format when customFormat gives it one
    };
    struct Row {
        int number = 0;
        double height = 0;       // points; 0 for the sheet's default height
        std::vector<Cell> cells; // in column order
        bool copied = false;     // it carries the look
        bool heightSet = false;  // its height was set after it was copied
    };

    bool isEmpty() const { return m_rows.empty(); }
    const std::vector<Row> &rows() const { return m_rows; }
    void clear();
    // The look of the copied rows.
    const RowLook &look() const { return m_look; }
    void setLook(const RowLook &look) { m_look = look; }
    // Adds a copied row below the last one.
    Row &appendCopied(int row, double height, std::vector<Cell> cells);
    // Removes the rows first to last and moves the rows below them up.
    void removeRows(int first, int last);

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

    // The used columns, and the first and last row that holds a cell; {0, 0} when no row
    // has a cell.
    std::pair<int, int> columnSpan() const;
    std::pair<int, int> rowSpan() const;
    // The rows as sheetData children, elements named with prefix ("" or "x:").
    void writeXml(QByteArray &out, const QByteArray &prefix) const;

private:
    std::vector<Row> m_rows;      // in row order
    std::vector<double> m_widths; // by column - 1
    bool m_widthsExact = true;
    RowLook m_look;
};

// A cell's reference as a cell element carries it ("B7").
QByteArray cellReference(int row, int column);

} // namespace xlsx::detail
