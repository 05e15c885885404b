#include "formats/xlsx/AppendedRows.h"

#include "formats/xlsx/CellText.h"
#include "formats/xlsx/SheetXml.h"

#include <QString>
#include <algorithm>

namespace xlsx::detail {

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
}

const AppendedRows::Row *AppendedRows::findRow(int row) const
{
    const auto r =
        std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row &a, int number) { return a.number < number; });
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
    if (r->number != row)
        r = m_rows.insert(r, Row{row, 0, {}});
    return *r;
}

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
    if (c->column != column)
        c = cells.insert(c, added);
    return *c;
}

void AppendedRows::clearValues(const CellArea &area)
{
    for (Row &row : m_rows) {
        if (row.number < area.firstRow || row.number > area.lastRow)
            continue;
        for (Cell &cell : row.cells) {
            if (cell.column < area.firstColumn || cell.column > area.lastColumn || cell.kind == Kind::Empty)
                continue;
            cell.kind = Kind::Empty;
            m_widthsExact = false;
        }
    }
}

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
        first = first ? std::min(first, row.cells.front().column) : row.cells.front().column;
        last = std::max(last, row.cells.back().column);
    }
    return {first, last};
}

void AppendedRows::writeXml(QByteArray &out, const QByteArray &prefix) const
{
    const QByteArray rowOpen = '<' + prefix + "row r=\"";
    const QByteArray rowClose = "</" + prefix + "row>";
    const QByteArray cellOpen = '<' + prefix + "c r=\"";
    const QByteArray valueOpen = '<' + prefix + "v>";
    const QByteArray valueClose = "</" + prefix + "v></" + prefix + "c>";
    // About the size of a cell holding a shared text, so the text grows in one step.
    qsizetype cells = 0;
    for (const Row &row : m_rows)
        cells += qsizetype(row.cells.size());
    out.reserve(out.size() + cells * (32 + 3 * prefix.size()) + qsizetype(m_rows.size()) * 24);
    for (const Row &row : m_rows) {
        out += rowOpen;
        appendNumber(out, row.number);
        if (row.height > 0) {
            out += "\" ht=\"";
            out += numberText(row.height).toLatin1();
            out += "\" customHeight=\"1";
        }
        out += "\">";
        for (const Cell &cell : row.cells) {
            out += cellOpen;
            appendColumnName(out, cell.column);
            appendNumber(out, row.number);
            out += '"';
            if (cell.style >= 0) {
                out += " s=\"";
                appendNumber(out, cell.style);
                out += '"';
            }
            switch (cell.kind) {
            case Kind::Empty: out += "/>"; continue;
            case Kind::Shared:
                out += " t=\"s\">";
                out += valueOpen;
                appendNumber(out, cell.shared);
                break;
            case Kind::Number:
                out += '>';
                out += valueOpen;
                out += numberText(cell.number).toLatin1();
                break;
            }
            out += valueClose;
        }
        out += rowClose;
    }
}

} // namespace xlsx::detail
