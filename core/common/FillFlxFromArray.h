#pragma once
// Fills and rearranges a grid of text cells (a TextGrid) in flex-grid terms:
// row 0 is the title row (the grid's header), data rows run from 1, column 0
// carries the running number.

#include "core/common/TextGrid.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace quendal {

// One grid column: title and width in units of 720 twips (0 hides the column,
// which still carries its data).
struct GridTitle {
    QString title;
    double width = 1;
};

// Appends rows to a grid as a source gives them, one at a time, and leaves the
// grid as FillGridTexts leaves it: column 0 numbers each row, the texts set in
// columns 1.. are shown as they are, centred, and when the appender ends its
// last row is current. A long list goes into the grid without being held twice.
class GridRowAppender {
public:
    explicit GridRowAppender(TextGrid *grid);
    ~GridRowAppender();
    GridRowAppender(const GridRowAppender &) = delete;
    GridRowAppender &operator=(const GridRowAppender &) = delete;

    void next();
    // Column from 1 to the grid's last; any other is a subscript error.
    void set(int column, QStringView text);

private:
    TextGrid *m_grid;
    std::optional<TextGrid::Appender> m_cells;
    int m_rows = 0;
    int m_lastColumn = 0;
};

class FillFlxFromArray {
public:
    // Resets the grid to the title row alone with one column per title.
    static void FillGridtitle(TextGrid *grid, const QVector<GridTitle> &titles);

    // Appends a data row and makes it current: column 0 its row number,
    // columns 1.. the values through GetFieldStr mode 0, centred. A failure
    // (more values than columns) is reported through ReportError
    // ("FillControl:"); what was written stays.
    static void FillGrid(TextGrid *grid, const QVariantList &values);

    // Appends the rows as FillGrid would one call at a time, ending in the
    // same rows, current cell and selection, but makes the last row current
    // once: moving the current row along a long grid costs a pass over all
    // its rows each time. With a row of more values than columns every row
    // goes through FillGrid, failure reports included.
    static void FillGrid(TextGrid *grid, const QVector<QVariantList> &rows);

    // The same for rows of texts already as GetFieldStr mode 0 gives them
    // (trimmed, a blank one " "): they are shown as they are.
    static void FillGridTexts(TextGrid *grid, const QVector<QStringList> &rows);

    // Exchanges the current data row with the one above (below) in every
    // column but `fixedColumn`, which keeps its values in row order; with
    // `renumber` column 0 keeps showing the row numbers. The moved row stays
    // current. Nothing happens on the first (last) data row or with fewer than
    // two data rows.
    static void FlxCurRowUp(TextGrid *grid, bool renumber, int fixedColumn);
    static void FlxCurRowDown(TextGrid *grid, bool renumber, int fixedColumn);

private:
    static void swapRows(TextGrid *grid, int row, int other, bool renumber, int fixedColumn);
};

// Flex-grid coordinates over the table: rows including the title row, the
// current row (0 when none), and cell texts with row 0 as the titles.
int flxRows(const TextGrid *grid);
int flxCols(const TextGrid *grid);
int flxRow(const TextGrid *grid);
void flxSetRow(TextGrid *grid, int row);
QString flxText(const TextGrid *grid, int row, int column);
void flxSetText(TextGrid *grid, int row, int column, const QString &text);

} // namespace quendal
