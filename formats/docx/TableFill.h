#pragma once
// Tables filled row by row from the cell of a bookmark; not part of the public interface.

#include "formats/docx/BookmarkRange.h"

#include <QList>
#include <QStringList>

namespace docx::detail {

// Where a bookmark's cell stands: its table, row r0 and cell c0 in it.
struct CellPosition {
    pugi::xml_node table;
    pugi::xml_node row;
    qsizetype rowIndex = -1;
    qsizetype cellIndex = -1;
};

// The position of the cell that holds the whole range; false, with the reason in error,
// when the range is not inside one cell.
bool cellOf(const Wml &w, const BookmarkRange &range, CellPosition *position, QString *error);

// Record i goes to row r0 + i, its values to cells c0, c0 + 1, ... (values beyond the
// row's cells are left out). The first templateRows rows from r0 (at least one) are the
// table's own; every further record gets a copy of the row written last, inserted after
// it with its formatting and without its text, bookmarks and ids.
void fillRows(const Wml &w, const CellPosition &position, const QList<QStringList> &records, int templateRows);

// The whole text of a cell becomes text in one paragraph and one run, formatted as its
// first run was (else as its first paragraph mark); bookmarks and other markers in it stay,
// before the text.
void setCellText(const Wml &w, pugi::xml_node cell, const QString &text);

// The texts of the rows from the position's row down, each from its cell c0 on.
QList<QStringList> cellTexts(const Wml &w, const CellPosition &position);

} // namespace docx::detail
