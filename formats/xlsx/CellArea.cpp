/*
 * Turns cell references into numbers and back, and moves them when rows are inserted or deleted.
 * Text goes through parseEnd, once for each side of a colon, and parseArea joins the ends into an
 * ordered rectangle in which 0 stands for a row or column the text does not name. shiftArea does
 * the row arithmetic on that rectangle. shiftAreaList and shiftFormulaRows run pieces of a longer
 * text through parseArea and shiftArea, and copy through whatever does not parse.
 */
#include "formats/xlsx/CellArea.h"

#include <QRegularExpression>
#include <QStringList>

namespace xlsx {

namespace {

// ASCII letters only, because columnNumber subtracts 'A' from the upper-case letter and needs a
// result from 0 to 25.
bool isLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// One end of a reference: a column, a row or both, each optionally with "$".
struct RefEnd {
    int row = 0;
    int column = 0;
};

// Reads an optional "$", letters, another optional "$" and digits, and refuses text with anything
// left over. "$B$7" gives column 2, row 7; "B" leaves the row at 0, so callers decide whether half
// a cell will do.
std::optional<RefEnd> parseEnd(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == QLatin1Char('$'))
        ++i;
    const qsizetype lettersFrom = i;
    while (i < text.size() && isLetter(text[i]))
        ++i;
    RefEnd end;
    if (i > lettersFrom) {
        end.column = columnNumber(text.mid(lettersFrom, i - lettersFrom));
        if (end.column == 0)
            return std::nullopt;
    } else if (lettersFrom > 0) {
        // "$" then a row: an absolute whole-row end such as "$3".
        i = 0;
    }
    // For "$3" the index was just set back to 0, so the same "$" is taken here as the row's mark.
    // "$$3" still fails, as its second "$" is no digit.
    if (i < text.size() && text[i] == QLatin1Char('$'))
        ++i;
    const qsizetype digitsFrom = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    if (i > digitsFrom) {
        // Seven digits are enough for kMaxRows and cannot overflow toInt. A leading zero is
        // refused, so "A01" is no cell.
        if (i - digitsFrom > 7 || text[digitsFrom] == QLatin1Char('0'))
            return std::nullopt;
        end.row = text.mid(digitsFrom).toInt();
        if (end.row < 1 || end.row > kMaxRows)
            return std::nullopt;
    }
    if (end.row == 0 && end.column == 0)
        return std::nullopt;
    return end;
}

// The row of one end after the move; 0 when that row is deleted.
int movedRow(int r, int row, int delta)
{
    if (delta > 0)
        return r >= row ? r + delta : r;
    // The last deleted row: with row 5 and delta -3 it is 7, so rows 5 to 7 go and row 8 becomes
    // row 5.
    const int last = row - delta - 1;
    if (r > last)
        return r + delta;
    return r >= row ? 0 : r;
}

} // namespace

bool CellArea::contains(int row, int column) const
{
    // Whole columns carry rows 0 to 0, which no real row would match, so that direction counts as
    // unbounded.
    const bool rowIn = wholeColumns() || (row >= firstRow && row <= lastRow);
    const bool columnIn = wholeRows() || (column >= firstColumn && column <= lastColumn);
    return rowIn && columnIn;
}

bool CellArea::intersects(const CellArea &other) const
{
    const auto overlap = [](int a1, int a2, int b1, int b2) {
        if ((a1 == 0 && a2 == 0) || (b1 == 0 && b2 == 0))
            return true;
        return a1 <= b2 && b1 <= a2;
    };
    return overlap(firstRow, lastRow, other.firstRow, other.lastRow) &&
           overlap(firstColumn, lastColumn, other.firstColumn, other.lastColumn);
}

char *writeColumnName(char *out, int column)
{
    char letters[3];
    int n = 0;
    // Column names have no zero digit, hence the 1 taken off before both the remainder and the
    // division. Column 28 gives 'B', then 'A', stored last letter first and reversed below to
    // "AB".
    for (; column > 0 && n < 3; column = (column - 1) / 26)
        letters[n++] = char('A' + (column - 1) % 26);
    while (n > 0)
        *out++ = letters[--n];
    return out;
}

void appendColumnName(QByteArray &out, int column)
{
    char letters[3];
    out.append(letters, writeColumnName(letters, column) - letters);
}

QString columnName(int column)
{
    if (column < 1 || column > kMaxColumns)
        return QString();
    QByteArray name;
    appendColumnName(name, column);
    return QString::fromLatin1(name);
}

int columnNumber(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (const QChar c : letters) {
        if (!isLetter(c))
            return 0;
        // The reverse of writeColumnName: "AB" is 1 * 26 + 2 = 28. Three letters reach at most
        // 18278, so the sheet's limit still has to be checked afterwards.
        n = n * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    return n <= kMaxColumns ? n : 0;
}

QString cellName(int row, int column) { return columnName(column) + QString::number(row); }

bool parseCellName(QStringView text, int *row, int *column)
{
    const std::optional<RefEnd> end = parseEnd(text);
    if (!end || end->row == 0 || end->column == 0)
        return false;
    *row = end->row;
    *column = end->column;
    return true;
}

std::optional<CellArea> parseArea(QStringView text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const std::optional<RefEnd> first = parseEnd(colon < 0 ? text : text.left(colon));
    const std::optional<RefEnd> last = colon < 0 ? first : parseEnd(text.mid(colon + 1));
    if (!first || !last)
        return std::nullopt;
    // Both ends must be of one kind: cells, rows or columns.
    const auto kind = [](const RefEnd &e) { return (e.row ? 1 : 0) + (e.column ? 2 : 0); };
    // The kind is 1 for a row, 2 for a column and 3 for both. Without a colon only a full cell
    // passes: "B" is refused while "B:B" is a whole column.
    if (kind(*first) != kind(*last) || (colon < 0 && kind(*first) != 3))
        return std::nullopt;
    // The ends may come in any order: "C1:A3" becomes rows 1 to 3, columns 1 to 3.
    CellArea area{qMin(first->row, last->row), qMin(first->column, last->column), qMax(first->row, last->row),
                  qMax(first->column, last->column)};
    return area;
}

QString areaName(const CellArea &area)
{
    if (area.wholeRows())
        return QStringLiteral("%1:%2").arg(area.firstRow).arg(area.lastRow);
    if (area.wholeColumns())
        return columnName(area.firstColumn) + QLatin1Char(':') + columnName(area.lastColumn);
    const QString first = cellName(area.firstRow, area.firstColumn);
    if (area.firstRow == area.lastRow && area.firstColumn == area.lastColumn)
        return first;
    return first + QLatin1Char(':') + cellName(area.lastRow, area.lastColumn);
}

std::optional<CellArea> shiftArea(const CellArea &area, int row, int delta)
{
    if (area.wholeColumns() || delta == 0)
        return area;
    CellArea moved = area;
    if (delta > 0) {
        moved.firstRow = movedRow(area.firstRow, row, delta);
        moved.lastRow = movedRow(area.lastRow, row, delta);
        return moved;
    }
    const int last = row - delta - 1;
    // This has to come before the ends are adjusted: with rows 5 to 7 deleted, an area on rows 6
    // to 7 would otherwise end up with first row 5 and last row 4.
    if (area.firstRow >= row && area.lastRow <= last)
        return std::nullopt;
    // An end inside the deleted band comes to rest on the nearest row that stays.
    moved.firstRow = area.firstRow >= row && area.firstRow <= last ? row : movedRow(area.firstRow, row, delta);
    // With rows 5 to 7 deleted, rows 2 to 6 become 2 to 4, and rows 6 to 10 become 5 to 7.
    moved.lastRow = area.lastRow >= row && area.lastRow <= last ? row - 1 : movedRow(area.lastRow, row, delta);
    return moved;
}

QString shiftAreaList(const QString &list, int row, int delta)
{
    QStringList kept;
    for (const QString &part : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const std::optional<CellArea> area = parseArea(part);
        if (!area) {
            kept << part;
            continue;
        }
        if (const std::optional<CellArea> moved = shiftArea(*area, row, delta))
            kept << areaName(*moved);
    }
    return kept.join(QLatin1Char(' '));
}

QString quotedSheetName(const QString &name)
{
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_\\x{80}-\\x{FFFF}][A-Za-z0-9_.\\x{80}-\\x{FFFF}]*$"));
    // A name that reads as a cell ("A1", "R1C1") would be taken for one.
    const bool looksLikeCell = parseArea(name).has_value() || name.startsWith(QLatin1Char('R'), Qt::CaseInsensitive);
    if (plain.match(name).hasMatch() && !looksLikeCell)
        return name;
    QString quoted = name;
    // An apostrophe inside a quoted name is doubled; shiftFormulaRows undoes this before it
    // compares names.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shiftFormulaRows(const QString &formula, const QString &sheetName, int row, int delta)
{
    // Every part of the reference is optional here, so the pattern also matches things that are no
    // reference; parseArea makes the decision.
    static const QRegularExpression reference(
        QStringLiteral("('(?:[^']|'')+'|[A-Za-z0-9_.\\x{80}-\\x{FFFF}]+)!"
                       "(\\$?[A-Za-z]{0,3}\\$?[0-9]{0,7}(?::\\$?[A-Za-z]{0,3}\\$?[0-9]{0,7})?)"));
    QString out;
    qsizetype at = 0;
    // Carried from match to match, since a string literal may hold several. A doubled quote inside
    // a literal flips it twice and so changes nothing.
    bool inString = false;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(formula); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Text inside a string literal is no reference.
        for (qsizetype i = at; i < m.capturedStart(); ++i)
            if (formula[i] == QLatin1Char('"'))
                inString = !inString;
        out += formula.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        QString sheet = m.captured(1);
        if (sheet.startsWith(QLatin1Char('\'')))
            sheet = sheet.mid(1, sheet.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        const QString ref = m.captured(2);
        const std::optional<CellArea> area = parseArea(ref);
        if (inString || !area || sheet.compare(sheetName, Qt::CaseInsensitive) != 0) {
            out += m.captured(0);
            continue;
        }
        const std::optional<CellArea> moved = shiftArea(*area, row, delta);
        if (!moved) {
            out += m.captured(1) + QLatin1String("!#REF!");
            continue;
        }
        // Only the row digits change; columns and "$" marks stay as written.
        QString rewritten;
        const QStringList ends = ref.split(QLatin1Char(':'));
        const int rows[2] = {moved->firstRow, moved->lastRow};
        for (qsizetype e = 0; e < ends.size(); ++e) {
            QString end = ends[e];
            qsizetype digits = end.size();
            while (digits > 0 && isDigit(end[digits - 1]))
                --digits;
            // Inserting 2 rows before row 4 turns "$A$1:$C$9" into "$A$1:$C$11". An end without
            // digits, as in "$A:$C", is left alone.
            if (digits < end.size())
                end = end.left(digits) + QString::number(rows[ends.size() == 1 ? 0 : e]);
            rewritten += (e ? QStringLiteral(":") : QString()) + end;
        }
        out += m.captured(1) + QLatin1Char('!') + rewritten;
    }
    out += formula.mid(at);
    return out;
}

} // namespace xlsx
