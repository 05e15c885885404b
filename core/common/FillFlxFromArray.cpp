/*
 * Writes rows of text into a TextGrid and moves its current row, translating between row numbers
 * that count the titles as 0 and the table's zero-based rows. FillGridtitle comes first, as its
 * titles set the column count that bounds the values of a row. The fills then go through
 * GridRowAppender, which numbers the rows and makes the last one current when it is destroyed.
 * FlxCurRowUp and FlxCurRowDown check the edges and leave the exchange to swapRows.
 */
#include "core/common/FillFlxFromArray.h"

#include "core/common/ElidedTextToolTip.h"
#include "core/common/PublicFunction.h"
#include "core/common/TextGrid.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "platform/FailureBox.h"

#include <QApplication>
#include <QHeaderView>

#include <algorithm>
#include <cmath>

namespace quendal {

namespace {

// Only data rows pass, so the titles cannot be written through here: with 3 data rows flxRows is 4
// and rows 1 to 3 are accepted.
void checkCell(const TextGrid *grid, int row, int column)
{
    if (row < 1 || row >= flxRows(grid) || column < 0 || column >= grid->columnCount())
        throw RunError(ErrSubscript);
}

} // namespace

int flxRows(const TextGrid *grid) { return grid->rowCount() + 1; }

int flxCols(const TextGrid *grid) { return grid->columnCount(); }

int flxRow(const TextGrid *grid) { return grid->currentRow() + 1; }

void flxSetRow(TextGrid *grid, int row) { grid->setCurrentCell(row - 1, std::max(grid->currentColumn(), 0)); }

QString flxText(const TextGrid *grid, int row, int column)
{
    return row == 0 ? grid->title(column) : grid->text(row - 1, column);
}

void flxSetText(TextGrid *grid, int row, int column, const QString &text)
{
    checkCell(grid, row, column);
    grid->setText(row - 1, column, text);
}

GridRowAppender::GridRowAppender(TextGrid *grid) : m_grid(grid), m_cells(std::in_place, *grid) {}

GridRowAppender::~GridRowAppender()
{
    // The inner appender has to end first: the row count read below must already include the new
    // rows.
    m_cells.reset();
    if (m_rows == 0)
        return;
    m_grid->setCurrentCell(m_grid->rowCount() - 1, m_lastColumn);
    m_grid->viewport()->update();
}

void GridRowAppender::next()
{
    m_cells->next();
    ++m_rows;
    m_lastColumn = 0;
    // Counts on the grid's own row count staying as it was while rows are appended: with 5 rows
    // there, the first new row gets 5 + 1 = 6, the second 5 + 2 = 7.
    m_cells->set(0, QString::number(m_grid->rowCount() + m_rows), false);
}

void GridRowAppender::set(int column, QStringView text)
{
    // Column 0 is refused because next() has put the running number there, and nothing can be set
    // before the first next().
    if (m_rows == 0 || column < 1 || column >= m_grid->columnCount())
        throw RunError(ErrSubscript);
    m_cells->set(column, text, true);
    m_lastColumn = std::max(m_lastColumn, column);
}

void FillFlxFromArray::FillGridtitle(TextGrid *grid, const QVector<GridTitle> &titles)
{
    grid->setUpdatesEnabled(false);
    QStringList texts;
    for (const GridTitle &title : titles)
        texts << title.title;
    grid->setTitles(texts);

    QFont font = grid->font();
    font.setPointSize(10);
    grid->setFont(font);
    grid->verticalHeader()->hide();
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    grid->setPalette(palette);
    grid->setShowGrid(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Columns keep their widths; a text they cut shows whole in a tooltip.
    ElidedTextToolTip::install(grid);

    for (int c = 0; c < titles.size(); ++c) {
        const int width = twipsToPixels(std::nearbyint(titles[c].width * 720));
        // Also shows a column again that an earlier set of titles had hidden.
        grid->setColumnHidden(c, width <= 0);
        if (width > 0)
            grid->setColumnWidth(c, width);
    }
    grid->setUpdatesEnabled(true);
    grid->viewport()->update();
}

void FillFlxFromArray::FillGrid(TextGrid *grid, const QVariantList &values)
{
    const int columns = grid->columnCount();
    {
        // The appender ends with this block, so the row is current before a failure is reported
        // below.
        GridRowAppender cells(grid);
        cells.next();
        for (int i = 1; i <= values.size() && i < columns; ++i)
            cells.set(i, GetFieldStr(values[i - 1], FieldStrMode::Trimmed));
    }
    // Column 0 takes the number, so 4 columns hold 3 values; of 4 values the first three are
    // written and the fourth causes the report.
    if (values.size() >= columns)
        ReportError(QStringLiteral("FillControl:"), RunError(ErrSubscript));
}

namespace {

// Rows of more values than columns go in one at a time, so that each is
// reported where one-by-one filling reports it.
template <typename Row>
bool fitsAtOnce(const TextGrid *grid, const QVector<Row> &rows)
{
    const int columns = grid->columnCount();
    return std::all_of(rows.cbegin(), rows.cend(), [columns](const Row &values) { return values.size() < columns; });
}

} // namespace

void FillFlxFromArray::FillGrid(TextGrid *grid, const QVector<QVariantList> &rows)
{
    if (!fitsAtOnce(grid, rows)) {
        for (const QVariantList &values : rows)
            FillGrid(grid, values);
        return;
    }
    GridRowAppender cells(grid);
    for (const QVariantList &values : rows) {
        cells.next();
        for (int i = 0; i < values.size(); ++i)
            cells.set(i + 1, GetFieldStr(values[i], FieldStrMode::Trimmed));
    }
}

void FillFlxFromArray::FillGridTexts(TextGrid *grid, const QVector<QStringList> &rows)
{
    if (!fitsAtOnce(grid, rows)) {
        // This way the texts pass through GetFieldStr as well, so both ways agree only for texts
        // already in its trimmed form.
        for (const QStringList &texts : rows)
            FillGrid(grid, QVariantList(texts.cbegin(), texts.cend()));
        return;
    }
    GridRowAppender cells(grid);
    for (const QStringList &texts : rows) {
        cells.next();
        for (int i = 0; i < texts.size(); ++i)
            cells.set(i + 1, texts[i]);
    }
}

void FillFlxFromArray::FlxCurRowUp(TextGrid *grid, bool renumber, int fixedColumn)
{
    const int row = flxRow(grid);
    if (flxRows(grid) < 3 || row <= 1)
        return;
    swapRows(grid, row, row - 1, renumber, fixedColumn);
}

void FillFlxFromArray::FlxCurRowDown(TextGrid *grid, bool renumber, int fixedColumn)
{
    const int row = flxRow(grid);
    // With 3 data rows flxRows is 4: row 2 can still move down, row 3 cannot.
    if (flxRows(grid) < 3 || row < 1 || row >= flxRows(grid) - 1)
        return;
    swapRows(grid, row, row + 1, renumber, fixedColumn);
}

void FillFlxFromArray::swapRows(TextGrid *grid, int row, int other, bool renumber, int fixedColumn)
{
    try {
        grid->exchangeRows(row - 1, other - 1, fixedColumn);
        // The exchange carries the numbers along with their rows unless column 0 is the fixed one,
        // so both are written anew.
        if (renumber) {
            flxSetText(grid, row, 0, QString::number(row));
            flxSetText(grid, other, 0, QString::number(other));
        }
        grid->viewport()->update();
        // Comes last, so a failed exchange leaves the current row where it was.
        flxSetRow(grid, other);
    } catch (const std::exception &e) {
        platform::showFailure(e);
    }
}

} // namespace quendal
