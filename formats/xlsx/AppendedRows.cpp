/*
 * Keeps sheet rows in memory and writes them out as row and cell XML. Rows are sorted by number
 * and the cells of a row by column; lookups use binary search on that order, and the spans read
 * just the ends. Filling from top to bottom and left to right takes short paths that append. A
 * cell holds its column but not its row, so renumbering a row moves its cells too. Column widths
 * are noted beside the rows and only grow, with a flag that drops when a removed value may have
 * set one.
 */
#include "formats/xlsx/AppendedRows.h"

#include "formats/xlsx/CellText.h"
#include "formats/xlsx/SheetXml.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace xlsx::detail {

// The arguments come row first, but the text has the column first: row 7, column 2 gives B7.
QByteArray cellReference(int row, int column)
{
    QByteArray reference;
    appendColumnName(reference, column);
    appendNumber(reference, row);
    return reference;
}

void AppendedRows::clear()
{
    m_rows.clear();
    m_widths.clear();
    m_widthsExact = true;
    m_look = RowLook();
}

// Rows must arrive in rising order; the assert checks this in debug builds only. The cells must
// already be sorted by column, as find() and ensure() search them that way. Use the returned
// reference before the next change to the rows, which can move them.
AppendedRows::Row &AppendedRows::appendCopied(int row, double height, std::vector<Cell> cells)
{
    Q_ASSERT(m_rows.empty() || m_rows.back().number < row);
    m_rows.push_back(Row{row, height, std::move(cells), true, false});
    return m_rows.back();
}

void AppendedRows::removeRows(int first, int last)
{
    const auto byNumber = [](const Row &a, int number) { return a.number < number; };
    const auto from = std::lower_bound(m_rows.begin(), m_rows.end(), first, byNumber);
    const auto to = std::lower_bound(from, m_rows.end(), last + 1, byNumber);
    // Rows below the gap move up, and this must come before erase(), which invalidates `to`.
    // Removing 3 to 5 from rows 2, 3, 5, 8 turns 8 into 5, then drops the old 3 and 5, leaving 2
    // and 5.
    for (auto r = to; r != m_rows.end(); ++r)
        r->number -= last - first + 1;
    // The removed rows may have held the widest value of a column. If no stored row fell in the
    // range, the widths still hold.
    if (from != to)
        m_widthsExact = false;
    m_rows.erase(from, to);
}

const AppendedRows::Row *AppendedRows::findRow(int row) const
{
    // A list asks for the row it is writing, the last one, for every cell.
    if (!m_rows.empty() && m_rows.back().number == row)
        return &m_rows.back();
    const auto r =
        std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row &a, int number) { return a.number < number; });
    // lower_bound gives the first row not below the number asked for, which may be a later row, so
    // the number is compared again.
    return r == m_rows.end() || r->number != row ? nullptr : &*r;
}

const AppendedRows::Cell *AppendedRows::find(int row, int column) const
{
    const Row *r = findRow(row);
    if (!r)
        return nullptr;
    const auto c = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                                    [](const Cell &a, int number) { return a.column < number; });
    return c == r->cells.end() || c->column != column ? nullptr : &*c;
}

AppendedRows::Row &AppendedRows::ensureRow(int row)
{
    if (m_rows.empty() || m_rows.back().number < row) {
        m_rows.push_back(Row{row, 0, {}});
        return m_rows.back();
    }
    if (m_rows.back().number == row)
        return m_rows.back();
    auto r =
        std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row &a, int number) { return a.number < number; });
    // The last row's number is greater than `row` here, so the search cannot return end().
    // Inserting at the found place keeps the order.
    if (r->number != row)
        r = m_rows.insert(r, Row{row, 0, {}});
    return *r;
}

// Creates the row and the cell if they are missing. The reference holds only until another cell or
// row is added or removed.
AppendedRows::Cell &AppendedRows::ensure(int row, int column)
{
    std::vector<Cell> &cells = ensureRow(row).cells;
    Cell added;
    added.column = column;
    if (cells.empty() || cells.back().column < column) {
        cells.push_back(added);
        return cells.back();
    }
    auto c = std::lower_bound(cells.begin(), cells.end(), column,
                              [](const Cell &a, int number) { return a.column < number; });
    // As with rows, the last cell is at or past `column`, so `c` points to a real cell.
    if (c->column != column)
        c = cells.insert(c, added);
    return *c;
}

void AppendedRows::clearValues(const CellArea &area)
{
    // A list clears its empty cells one by one: only the rows of the area are visited.
    auto row = std::lower_bound(m_rows.begin(), m_rows.end(), area.firstRow,
                                [](const Row &a, int number) { return a.number < number; });
    for (; row != m_rows.end() && row->number <= area.lastRow; ++row) {
        for (Cell &cell : row->cells) {
            if (cell.column < area.firstColumn || cell.column > area.lastColumn || cell.kind == Kind::Empty)
                continue;
            // The cell stays in its row with its style and is still written, without a value.
            // Cells already empty are skipped above, so clearing them again does not mark the
            // widths as inexact.
            cell.kind = Kind::Empty;
            m_widthsExact = false;
        }
    }
}

// Columns count from 1 and sit at index column - 1, so `column` must be at least 1. Columns
// skipped over when the list grows get 0, the same answer notedWidth() gives for a column it does
// not know.
void AppendedRows::noteWidth(int column, double width)
{
    if (column > int(m_widths.size()))
        m_widths.resize(column, 0.0);
    m_widths[column - 1] = std::max(m_widths[column - 1], width);
}

double AppendedRows::notedWidth(int column) const
{
    return column >= 1 && column <= int(m_widths.size()) ? m_widths[column - 1] : 0.0;
}

std::pair<int, int> AppendedRows::columnSpan() const
{
    int first = 0, last = 0;
    for (const Row &row : m_rows) {
        if (row.cells.empty())
            continue;
        // 0 stands for "none yet", which works because columns start at 1. Rows with cells in 3 to
        // 7 and 2 to 4 give {2, 7}; with no cells the result is {0, 0}. Cells without a value
        // count as well.
        first = first ? std::min(first, row.cells.front().column) : row.cells.front().column;
        last = std::max(last, row.cells.back().column);
    }
    return {first, last};
}

std::pair<int, int> AppendedRows::rowSpan() const
{
    const auto holds = [](const Row &row) { return !row.cells.empty(); };
    const auto first = std::find_if(m_rows.begin(), m_rows.end(), holds);
    if (first == m_rows.end())
        return {0, 0};
    // The search from the back must succeed, since a row with cells was found from the front.
    return {first->number, std::find_if(m_rows.rbegin(), m_rows.rend(), holds)->number};
}

namespace {

// Writes straight into a buffer sized beforehand: this runs for every cell of a list.
struct RawWriter {
    char *p;
    void put(const QByteArray &text)
    {
        std::memcpy(p, text.constData(), std::size_t(text.size()));
        p += text.size();
    }
    template<std::size_t N>
    void put(const char (&text)[N])
    {
        // N counts the literal's closing zero byte, which must not go into the XML.
        std::memcpy(p, text, N - 1);
        p += N - 1;
    }
    // The longest qint64 takes 20 characters, so 24 are enough. to_chars adds no zero byte.
    void number(qint64 n) { p = std::to_chars(p, p + 24, n).ptr; }
    void column(int column) { p = writeColumnName(p, column); }
};

} // namespace

// Works out an upper bound for the size, grows `out` once, writes through a raw pointer and cuts
// off the rest. RawWriter checks no bounds, so whatever is added to the output below must also be
// added to perRow or perCell.
void AppendedRows::writeXml(QByteArray &out, const QByteArray &prefix) const
{
    const QByteArray rowOpen = '<' + prefix + "row r=\"";
    const QByteArray rowClose = "</" + prefix + "row>";
    const QByteArray cellOpen = '<' + prefix + "c r=\"";
    const QByteArray valueOpen = '<' + prefix + "v>";
    const QByteArray valueClose = "</" + prefix + "v></" + prefix + "c>";
    // The most a row or a cell can take; numbers are written as Latin-1 texts of at most
    // 32 characters.
    const qsizetype perRow = rowOpen.size() + rowClose.size() + 11 + 6 + 32 + 17 + 2 + 32 + 6 + m_look.style.size() +
                             17 + m_look.customFormat.size() + 17 + m_look.customHeight.size();
    const qsizetype perCell = cellOpen.size() + 3 + 11 + 1 + 4 + 11 + 1 + 7 + valueOpen.size() + 32 + valueClose.size();
    qsizetype most = 0;
    for (const Row &row : m_rows)
        most += perRow + perCell * qsizetype(row.cells.size());
    const qsizetype start = out.size();
    out.resize(start + most);
    // The pointer is taken after resize(), and `out` must not be resized again until the writing
    // is done.
    RawWriter w{out.data() + start};
    const auto latin1 = [&](double value) {
        const QString text = numberText(value);
        for (const QChar c : text)
            *w.p++ = char(c.unicode());
    };
    for (const Row &row : m_rows) {
        // rowOpen ends inside the quotes of r. Each attribute that follows therefore begins by
        // closing the quote before it, and the last one is closed together with the tag.
        w.put(rowOpen);
        w.number(row.number);
        if (row.copied) {
            // The attributes in the order the copy made them.
            if (m_look.spans && !row.cells.empty()) {
                w.put("\" spans=\"");
                w.number(row.cells.front().column);
                *w.p++ = ':';
                w.number(row.cells.back().column);
            }
            if (!m_look.style.isEmpty()) {
                w.put("\" s=\"");
                w.put(m_look.style);
            }
            if (!m_look.customFormat.isEmpty()) {
                w.put("\" customFormat=\"");
                w.put(m_look.customFormat);
            }
        }
        if (row.height > 0 || row.heightSet) {
            w.put("\" ht=\"");
            latin1(row.height);
        }
        // A copied row whose height was not set anew repeats the customHeight it was copied with,
        // if there was one. A height set anew, or one on a row that is not copied, is marked with
        // 1.
        if (row.copied ? row.heightSet || !m_look.customHeight.isEmpty() : row.height > 0) {
            w.put("\" customHeight=\"");
            if (row.copied && !row.heightSet)
                w.put(m_look.customHeight);
            else
                *w.p++ = '1';
        }
        w.put("\">");
        for (const Cell &cell : row.cells) {
            w.put(cellOpen);
            w.column(cell.column);
            w.number(row.number);
            *w.p++ = '"';
            // A negative style means none; style 0 is written.
            if (cell.style >= 0) {
                w.put(" s=\"");
                w.number(cell.style);
                *w.p++ = '"';
            }
            switch (cell.kind) {
            // `continue` goes to the next cell, past the valueClose below, because this tag is
            // already closed.
            case Kind::Empty: w.put("/>"); continue;
            case Kind::Shared:
                // t="s" says the number is an index into the shared strings; a cell without t
                // holds the number itself.
                w.put(" t=\"s\">");
                w.put(valueOpen);
                w.number(cell.shared);
                break;
            case Kind::Number:
                *w.p++ = '>';
                w.put(valueOpen);
                latin1(cell.number);
                break;
            }
            w.put(valueClose);
        }
        w.put(rowClose);
    }
    // Drops the unused part of the estimate; what stood in `out` before the call is kept.
    out.truncate(w.p - out.constData());
}

} // namespace xlsx::detail
