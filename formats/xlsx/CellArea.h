#pragma once
// Cell references as a sheet writes them ("B7", "$A$1:$C$3", "1:3", "A:C") and how a
// reference moves when rows are inserted or deleted above or inside it.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
// The tallest row a sheet allows, in points.
inline constexpr double kMaxRowHeight = 409;

// A rectangle of cells, 1-based and inclusive. A column of 0 on both ends means whole
// rows ("1:3"); a row of 0 on both ends means whole columns ("A:C").
struct CellArea {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool wholeRows() const { return firstColumn == 0 && lastColumn == 0; }
    bool wholeColumns() const { return firstRow == 0 && lastRow == 0; }
    bool contains(int row, int column) const;
    bool intersects(const CellArea &other) const;
    bool operator==(const CellArea &) const = default;
};

// "A" for 1, "XFD" for 16384; empty outside that range.
QString columnName(int column);
// The letters of a column within the sheet (1 is "A") written at out, for writing XML;
// the end of what was written. At most three letters.
char *writeColumnName(char *out, int column);
// The same appended to out.
void appendColumnName(QByteArray &out, int column);
// 1 for "A" or "a"; 0 for anything that is not one to three letters within the sheet.
int columnNumber(QStringView letters);
// "B7" for row 7, column 2.
QString cellName(int row, int column);
// A single cell, "$" marks allowed; false when text is no cell of a sheet.
bool parseCellName(QStringView text, int *row, int *column);
// A cell, a range of cells, whole rows or whole columns, "$" marks allowed.
std::optional<CellArea> parseArea(QStringView text);
// The area as a sheet stores it in a range list: "A1", "A1:C3", "1:3", "A:C".
QString areaName(const CellArea &area);

// Where an area lies after rows move. delta > 0 inserts delta rows before row: parts at
// or below row move down, so an area spanning row grows. delta < 0 deletes the rows from
// row to row - delta - 1: parts below move up, an area loses its rows inside the band
// and is gone (nullopt) when nothing of it is left. Whole-column areas never move.
std::optional<CellArea> shiftArea(const CellArea &area, int row, int delta);
// The same for a blank-separated range list (a merge's or a validation's sqref); areas
// that are gone are dropped, so the result may be empty.
QString shiftAreaList(const QString &list, int row, int delta);
// The same for the references to one sheet inside a formula (a defined name's text):
// "Sheet1!$A$1:$C$9" or "'My sheet'!$1:$2". A reference that is gone becomes "#REF!";
// references to other sheets and everything else stay as written.
QString shiftFormulaRows(const QString &formula, const QString &sheetName, int row, int delta);

// The sheet name as a formula writes it before "!": quoted when it needs to be.
QString quotedSheetName(const QString &name);

} // namespace xlsx
