#pragma once
// One worksheet of a Workbook: its cells, rows, merges, page breaks, column formats and
// widths, its page set-up, the selected cell and protection. Rows and columns count from 1.
//
// An operation that cannot be done returns false (or an invalid result), leaves the
// sheet as it was and says why in errorString(). Row insertion and deletion refuse to
// move a formula, a table or a drawing, since their references would not follow.
// Elements the sheet does not know are kept, and the sheet is written back with its
// elements in the order readers require.

#include "formats/xlsx/AppendedRows.h"
#include "formats/xlsx/CellAlignment.h"
#include "formats/xlsx/CellArea.h"
#include "formats/xlsx/PageSetup.h"
#include "formats/xlsx/SheetProtection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace xlsx {

class Workbook;

class Worksheet {
public:
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;
    ~Worksheet();

    // 1-based position in the workbook, and the name on its tab.
    int number() const { return m_number; }
    QString name() const { return m_name; }
    QString errorString() const { return m_error; }

    // --- cells ---
    // A number as a double, a boolean as a bool, a text (shared, inline or a formula's
    // text result) as a QString, an error value as its text ("#N/A"); a null QVariant for
    // an empty or missing cell.
    QVariant cellValue(int row, int column) const;
    // The values of columns 1 to lastColumn of a row, as cellValue gives them, read in one
    // pass over the row.
    QList<QVariant> rowValues(int row, int lastColumn) const;
    // Writes text as text, never as a formula, whatever its first character. False over
    // kMaxCellText characters. The cell keeps its format, or with an xf other than 0 takes
    // that one as its own in the same step.
    bool setText(int row, int column, const QString &text, int xf = 0);
    bool setNumber(int row, int column, double value, int xf = 0);
    // Writes text as typed input goes in, with the cell found once: asNumber is given the
    // format the cell shows it in (see cellStyle) and tells whether it goes in as that
    // number; otherwise as text. That format becomes the cell's own.
    bool setTyped(int row, int column, const QString &text,
                  const std::function<std::optional<double>(int xf)> &asNumber);
    // Removes the value (and any formula) of each cell in the area; formats stay.
    bool clearContents(const CellArea &area);
    // The cell's format index in the workbook's cellXfs: its own, else its row's, else
    // its column's, else 0.
    int cellStyle(int row, int column) const;
    bool setCellStyle(int row, int column, int xf);
    // The cell's format with the text number format "@", so typed digits stay text.
    bool setCellTextFormat(int row, int column);
    bool setCellAlignment(int row, int column, const CellAlignment &alignment);
    // Every cell of the area, made when missing, gets a thin line on each side and the
    // alignment's settings, values and other formats staying.
    bool boxCells(const CellArea &area, const CellAlignment &alignment);

    // --- rows ---
    // Height in points, 0 when the row has the sheet's default height.
    double rowHeight(int row) const;
    bool setRowHeight(int row, double points);
    // The row's own format (row s with customFormat), -1 when it has none.
    int rowStyle(int row) const;
    // Inserts count empty rows before row, moving it and everything below down. Each
    // new row takes the format and height of the row above and each of its cells' formats.
    bool insertRows(int row, int count = 1);
    // Deletes rows first to last, moving everything below up. Merges inside the band go,
    // merges across it shrink.
    bool deleteRows(int first, int last);
    // Copies rows first to last (values, formats, heights, merges inside them) to the
    // workbook's row buffer, which is never the system clipboard.
    bool copyRows(int first, int last);
    // Writes the buffered rows over the rows from row on.
    bool pasteRows(int row);
    // Gives rows first to last the height the texts of columns 1 to lastColumn take as the
    // workbook's font sets them (see CellText.h): a text whose format wraps wraps at its
    // column's width, any other takes a line per line break. A row is never made lower than
    // it is nor higher than the tallest row (kMaxRowHeight). With cutOverflow a wrapped text
    // that needs more is cut to what that row shows and ends in "…"; without, it stays whole
    // and the row shows its beginning.
    bool fitRowHeights(int first, int last, int lastColumn, bool cutOverflow);
    // Sets the text of each cell of a column, rows first to last, no smaller than smallest
    // points but as large as keeps its words whole at the column's width (a word wider than
    // the column even at that size breaks at any size): a name is not split inside a word
    // that a smaller size would hold. Run before fitRowHeights, which counts the lines at the
    // size set.
    bool keepWordsWhole(int first, int last, int column, double smallest);

    // --- merges and page breaks ---
    // Merges an area of at least two cells; with clearContents every value in it is
    // removed first. Refused when it overlaps a merge already there.
    bool mergeCells(const CellArea &area, bool clearContents = false);
    QList<CellArea> mergedAreas() const;
    // A manual page break above row (row 2 and below).
    bool addRowBreak(int row);
    // The rows that have a page break above them, in order.
    QList<int> rowBreaks() const;

    // --- columns ---
    // Width in character units; 0 when the column has the default width.
    double columnWidth(int column) const;
    bool setColumnWidth(int column, double width);
    // Sets each column from first to last that holds a value to the width its longest
    // shown text needs (see columnWidthFor), at most fit.maxWidth; empty columns keep their
    // width. When the fitted columns together are wider than fit.totalWidth, the widest give
    // way: they are narrowed to one common width, no narrower than the columns that keep
    // theirs, and together take fit.totalWidth.
    struct ColumnFit {
        double maxWidth = 255;
        double totalWidth = 0; // 0: no limit
    };
    bool fitColumns(int first, int last, const ColumnFit &fit);
    bool fitColumns(int first, int last) { return fitColumns(first, last, ColumnFit{}); }
    // The column's format, -1 when it has none.
    int columnStyle(int column) const;
    // Gives the column the text number format "@", and every cell already in it.
    bool setColumnTextFormat(int column);

    // --- printing ---
    // The orientation and fitting the sheet prints with; false for a negative page count.
    bool setPageSetup(const PageSetup &setup);
    PageSetup pageSetup() const;
    bool setPageMargins(const PageMargins &margins);
    PageMargins pageMargins() const;

    // --- view and protection ---
    // The active cell of the sheet's view, {0, 0} when none is recorded.
    std::pair<int, int> selectedCell() const;
    bool setSelectedCell(int row, int column);
    bool protect(const SheetProtection &protection);
    void unprotect();
    bool isProtected() const;

    // The sheet as it is written: dimension brought up to date, elements in order.
    QByteArray bytes() const;
    bool isChanged() const { return m_changed; }

private:
    friend class Workbook;
    struct Cell;

    Worksheet(Workbook *book, int number, const QString &name, const QString &partName);
    bool load(const QByteArray &bytes);
    bool fail(const QString &text) const;
    bool checkCell(int row, int column) const;
    bool checkRowsMovable(int row);
    bool checkNoFormula(int first, int last);

    // The last row the XML holds.
    int lastXmlRow() const { return m_rows.empty() ? 0 : m_rows.rbegin()->first; }
    // Whether a row is a plain one: any row below the XML's last, or while inserted rows are
    // held plain, each of those and no other.
    bool isAppended(int row) const
    {
        return m_insertedFirst ? row >= m_insertedFirst && row <= m_insertedLast : row > lastXmlRow();
    }
    // Makes the plain rows XML rows, for the operations that work on elements.
    void materializeAppendedRows();
    // Inserts count plain rows before row, each a copy of the XML row above; false, with
    // nothing done, when that row's look cannot be held plain.
    bool insertPlainRows(int row, int count);
    // The format of an XML cell (null when missing) of a row with format rowXf (-1 for
    // none), as cellStyle gives it.
    int xmlCellStyle(const pugi::xml_node &c, int rowXf, int column) const;
    double shownColumnWidth(int column) const;
    // The format of a plain cell of a row (either nullptr when missing), as cellStyle gives it.
    int plainCellStyle(const detail::AppendedRows::Row *row, const detail::AppendedRows::Cell *cell, int column) const;
    const detail::AppendedRows::Cell *appendedCell(int row, int column) const;
    // Sets a value of an appended cell and notes its shown width.
    void setAppendedValue(int row, int column, int xf, detail::AppendedRows::Kind kind, int shared, double number,
                          const QString &shown);
    bool checkFormat(int xf) const;
    QVariant appendedValue(const detail::AppendedRows::Cell *cell) const;
    QVariant valueOf(const pugi::xml_node &c) const;
    pugi::xml_node valueCell(int row, int column, int xf, pugi::xml_node found = {});
    bool putText(int row, int column, const QString &text, int xf, pugi::xml_node found);
    bool putNumber(int row, int column, double value, int xf, pugi::xml_node found);

    pugi::xml_node rowNode(int row) const;
    pugi::xml_node ensureRow(int row);
    pugi::xml_node cellNode(int row, int column) const;
    pugi::xml_node ensureCell(int row, int column);
    void clearValue(pugi::xml_node cell);
    pugi::xml_node ensureChild(const char *local);
    void renumberRow(pugi::xml_node row, int to);
    void moveRows(int from, int delta);
    void shiftReferences(int row, int delta);
    pugi::xml_node columnNode(int column);
    pugi::xml_node columnAt(int column) const;
    void writeMerges(const QList<CellArea> &areas);
    void writeRowBreaks(const QList<int> &rows);

    Workbook *m_book = nullptr;
    int m_number = 0;
    QString m_name;
    QString m_partName;
    pugi::xml_document m_doc;
    pugi::xml_node m_root;
    pugi::xml_node m_sheetData;
    std::map<int, pugi::xml_node> m_rows;
    // Plain rows: below the XML's last row, or the rows inserted from m_insertedFirst to
    // m_insertedLast (0 when none) between XML rows. Kept as plain cells until the sheet is
    // written.
    detail::AppendedRows m_appended;
    int m_insertedFirst = 0;
    int m_insertedLast = 0;
    // The node the inserted rows go before, as the XML's own rows would have; none for the
    // end of the sheet's rows.
    pugi::xml_node m_insertedBefore;
    // Each column's format (-1 for none) as the cols elements give it; empty when it
    // has to be read again.
    mutable std::vector<int> m_columnStyles;
    // The sheet's comments part, once looked up; empty when it has none.
    std::optional<QString> m_commentsPart;
    bool m_changed = false;
    mutable QString m_error;
};

} // namespace xlsx
