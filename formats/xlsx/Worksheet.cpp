/*
 * Edits one worksheet's XML tree in place, with m_rows as a sorted index from row number to row
 * node beside it. Rows that a list appends below the XML, or that a table inserts into it, are
 * held as plain cells in m_appended instead, and isAppended tells which store a row is in. load()
 * has to succeed first, because the later steps rely on the explicit numbers it gives rows and
 * cells. Edits that need real nodes first turn the plain rows into XML; otherwise they stay plain
 * until bytes() settles ranges and child order and streams them into the output.
 */
#include "formats/xlsx/Worksheet.h"

#include "formats/xlsx/CellText.h"
#include "formats/xlsx/SheetXml.h"
#include "formats/xlsx/Styles.h"
#include "formats/xlsx/Workbook.h"
#include "formats/xlsx/WorkbookState.h"

#include "formats/ooxml/Package.h"
#include "formats/ooxml/Xml.h"

#include <QRandomGenerator>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace xlsx {

using namespace detail;
using detail::AppendedRows;

namespace {

// The children of a worksheet in the order readers require; anything else stays after
// the element it followed.
constexpr const char *kWorksheetOrder[] = {
    "sheetPr",
    "dimension",
    "sheetViews",
    "sheetFormatPr",
    "cols",
    "sheetData",
    "sheetCalcPr",
    "sheetProtection",
    "protectedRanges",
    "scenarios",
    "autoFilter",
    "sortState",
    "dataConsolidate",
    "customSheetViews",
    "mergeCells",
    "phoneticPr",
    "conditionalFormatting",
    "dataValidations",
    "hyperlinks",
    "printOptions",
    "pageMargins",
    "pageSetup",
    "headerFooter",
    "rowBreaks",
    "colBreaks",
    "customProperties",
    "cellWatches",
    "ignoredErrors",
    "smartTags",
    "drawing",
    "legacyDrawing",
    "legacyDrawingHF",
    "drawingHF",
    "picture",
    "oleObjects",
    "controls",
    "webPublishItems",
    "tableParts",
    "extLst",
};

// Gives the node's place in kWorksheetOrder, or -1 for text, comments and unknown elements. Since
// -1 is below every real place, ensureChild never takes such a node as the one to insert before.
int orderOf(const pugi::xml_node &node)
{
    if (node.type() != pugi::node_element)
        return -1;
    for (int i = 0; i < int(std::size(kWorksheetOrder)); ++i)
        if (isElement(node, kWorksheetOrder[i]))
            return i;
    return -1;
}

// The same place looked up by name. A name outside the table gives -1, and ensureChild would then
// put the new element before the first known child, so callers pass names from the table.
int orderOf(const char *local)
{
    for (int i = 0; i < int(std::size(kWorksheetOrder)); ++i)
        if (qstrcmp(kWorksheetOrder[i], local) == 0)
            return i;
    return -1;
}

// Stands in when sheetFormatPr has no defaultColWidth. shownColumnWidth and columnNode share it,
// so a column that gets its own col element keeps the width it was measured with before.
constexpr double kDefaultColumnWidth = 9.140625;

// No element of the sheet names its comments part, so checkRowsMovable has to find it by this
// relationship type.
const char kCommentsRelationship[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";

// The column of a cell from its reference, 0 when it has none that reads.
int cellColumn(const pugi::xml_node &c)
{
    // The reference is the first attribute of nearly every cell.
    pugi::xml_attribute reference = c.first_attribute();
    // Comparing two characters spares a search by name. A cell without attributes gives an empty
    // name here and falls through to the search, which finds nothing and leaves the column at 0.
    const char *name = reference.name();
    if (!(name[0] == 'r' && name[1] == '\0'))
        reference = c.attribute("r");
    const char *r = reference.value();
    int column = 0;
    // Letters count in base 26 with A as 1 and no zero digit: for "AB12", A gives 1, B gives 1 *
    // 26 + 2 = 28, and the digit 1 ends the loop.
    for (; *r >= 'A' && *r <= 'Z'; ++r)
        column = column * 26 + (*r - 'A' + 1);
    return column;
}

// The cell of column in row r, or null; then *after, when asked, is the nearest cell to its left. A row holds few
// cells; the search starts at the end nearer to the column, judged by the columns of the first and last cell.
pugi::xml_node findCell(const pugi::xml_node &r, int column, pugi::xml_node *after)
{
    // A row may end with an extLst or with text, so the last child need not be a cell.
    pugi::xml_node last = r.last_child();
    while (last && !isElement(last, "c"))
        last = last.previous_sibling();
    if (!last)
        return {};
    pugi::xml_node first = r.first_child();
    // Needs no test for null: a cell was found from the other end, so this walk meets one at the
    // latest there.
    while (!isElement(first, "c"))
        first = first.next_sibling();
    const int firstColumn = cellColumn(first);
    const int lastColumn = cellColumn(last);
    // A table's row holds a cell in every column: the cell sits as many places after the
    // first as its column lies to the right of the first's.
    if (column >= firstColumn && column <= lastColumn) {
        // For a row holding B to F and a wanted D, two steps from B (2 to 4) land on D. A gap in
        // the row or a child that is no cell makes the guess miss, which the column check below
        // catches before the scan takes over.
        pugi::xml_node guess = first;
        for (int i = firstColumn; i < column && guess; ++i)
            guess = guess.next_sibling();
        if (guess && isElement(guess, "c") && cellColumn(guess) == column)
            return guess;
    }
    // With cells from A to Z and column 3 wanted, 2 is less than 23 and the scan starts at the
    // left. A column left of the first cell also goes this way and stops at once; one right of the
    // last cell goes the other way and meets its left neighbour first.
    if (column - firstColumn < lastColumn - column) {
        pugi::xml_node left;
        for (pugi::xml_node c = first; c; c = c.next_sibling()) {
            if (!isElement(c, "c"))
                continue;
            const int at = cellColumn(c);
            if (at == column)
                return c;
            if (at > column)
                break;
            left = c;
        }
        // after stays untouched when no cell lies to the left, so the caller has to pass in a null
        // node and read null as "before the first cell".
        if (after && left)
            *after = left;
        return {};
    }
    for (pugi::xml_node c = last; c; c = c.previous_sibling()) {
        if (!isElement(c, "c"))
            continue;
        const int at = cellColumn(c);
        if (at == column)
            return c;
        // Walking leftwards, the first cell with a smaller column is the nearest one to the left,
        // so nothing further can match.
        if (at < column) {
            if (after)
                *after = c;
            break;
        }
    }
    return {};
}

// The text an inline string or a run list holds.
QString richText(const pugi::xml_node &is)
{
    // Only t elements and the t inside each r are joined; run properties and phonetic runs add
    // nothing to the text.
    QString text;
    for (pugi::xml_node c = is.first_child(); c; c = c.next_sibling()) {
        if (isElement(c, "t"))
            text += QString::fromUtf8(c.text().get());
        else if (isElement(c, "r"))
            text += QString::fromUtf8(child(c, "t").text().get());
    }
    return decodeCellText(text);
}

// A value as a cell shows it, for measuring.
QString shownText(const QVariant &value)
{
    // Numbers go through numberText, as they do when a plain cell notes its width, so both kinds
    // of row are measured by the same text.
    if (value.typeId() == QMetaType::Double)
        return numberText(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value.toString();
}

// Fifteen significant digits drop the noise of binary fractions: a sum of 0.1 and 0.2 is written
// as 0.3.
QString formatWidth(double width) { return QString::number(width, 'g', 15); }

} // namespace

// The tree stays empty until load(). The workbook's state owns its sheets, so the plain pointer
// back to the book is not owned here.
Worksheet::Worksheet(Workbook *book, int number, const QString &name, const QString &partName)
    : m_book(book), m_number(number), m_name(name), m_partName(partName)
{}

Worksheet::~Worksheet() = default;

// Always returns false, so a caller can end with "return fail(...)". Const methods report through
// it as well. Success does not clear the text, which therefore means something only after a false.
bool Worksheet::fail(const QString &text) const
{
    m_error = text;
    return false;
}

// Parses the sheet and fills m_rows in document order. After a false the tree may be only partly
// numbered and m_rows only partly filled, so the sheet is not to be used.
bool Worksheet::load(const QByteArray &bytes)
{
    QString why;
    if (!ooxml::parseXml(bytes, m_doc, &why))
        return fail(why);
    m_root = m_doc.document_element();
    if (!isElement(m_root, "worksheet"))
        return fail(QStringLiteral("根元素不是 worksheet"));
    m_sheetData = child(m_root, "sheetData");
    // Rows need a parent even in a sheet that came without one. Creating it through ensureChild
    // also marks the sheet as changed.
    if (!m_sheetData)
        m_sheetData = ensureChild("sheetData");
    // Rows and cells may leave out their numbers; they follow the one before. Each gets
    // its number here so that every later step can rely on it.
    int previousRow = 0;
    for (pugi::xml_node row = m_sheetData.first_child(); row; row = row.next_sibling()) {
        if (!isElement(row, "row"))
            continue;
        // Rows numbered 3, none, 7 become 3, 4, 7. A number that does not read gives 0 and is
        // refused by the next test.
        const int r = row.attribute("r") ? row.attribute("r").as_int() : previousRow + 1;
        // Strictly rising numbers keep the order of the nodes equal to the order of the map, on
        // which every insertion before "the next row" depends. Duplicates fail here too.
        if (r <= previousRow || r > kMaxRows)
            return fail(QStringLiteral("第 %1 行的行号不对").arg(previousRow + 1));
        setAttribute(row, "r", QString::number(r));
        int previousColumn = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isElement(c, "c"))
                continue;
            // Starting cr at the row's own number lets a cell without a reference pass the row
            // test below, in the column after its predecessor.
            int cr = r, column = previousColumn + 1;
            if (c.attribute("r") && !parseCellName(attribute(c, "r"), &cr, &column))
                return fail(QStringLiteral("第 %1 行有单元格引用不对").arg(r));
            if (cr != r || column <= previousColumn)
                return fail(QStringLiteral("第 %1 行的单元格次序不对").arg(r));
            // Written back even when present, as cellColumn and renumberRow read the letters
            // straight from the text and need them in cellName's form. This numbering does not set
            // m_changed.
            setAttribute(c, "r", cellName(r, column));
            previousColumn = column;
        }
        m_rows.emplace(r, row);
        previousRow = r;
    }
    return true;
}

// The shared gate for addresses counted from 1. The zeros that an area of whole rows or whole
// columns carries fail here as well.
bool Worksheet::checkCell(int row, int column) const
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        return fail(QStringLiteral("单元格（%1，%2）不在工作表范围内。").arg(row).arg(column));
    return true;
}

// --- nodes -----------------------------------------------------------------------------

pugi::xml_node Worksheet::rowNode(int row) const
{
    // A missing row and a row held as plain cells both give a null node. pugixml answers calls on
    // a null node with empty results, so callers may walk it without testing.
    const auto it = m_rows.find(row);
    return it == m_rows.end() ? pugi::xml_node() : it->second;
}

// Returns the XML node of the row, made in its sorted place if absent. Plain rows are turned into
// XML first when the number is one of theirs.
pugi::xml_node Worksheet::ensureRow(int row)
{
    // An XML row among the plain ones would break their order.
    if ((!m_appended.isEmpty() || m_insertedFirst) && isAppended(row))
        materializeAppendedRows();
    // lower_bound finds the row itself or the next one below: with rows 1, 4 and 9, asking for 6
    // finds 9, and the new node goes before it.
    const auto next = m_rows.lower_bound(row);
    if (next != m_rows.end() && next->first == row)
        return next->second;
    const pugi::xml_node before = next == m_rows.end() ? pugi::xml_node() : next->second;
    pugi::xml_node node = insertChildBefore(m_sheetData, "row", before);
    node.append_attribute("r") = row;
    // The map has to learn of the node at once, or the next request for this number would make a
    // second row element.
    m_rows.emplace(row, node);
    // A row right below the inserted plain ones goes after them.
    if (m_insertedFirst && row > m_insertedLast && before == m_insertedBefore)
        m_insertedBefore = node;
    return node;
}

// Finds XML cells only; for a row held as plain cells the answer is null, so callers look at
// isAppended first.
pugi::xml_node Worksheet::cellNode(int row, int column) const { return findCell(rowNode(row), column, nullptr); }

// Returns the cell, made if need be so that the row stays sorted by column, which findCell's scans
// rely on.
pugi::xml_node Worksheet::ensureCell(int row, int column)
{
    pugi::xml_node r = ensureRow(row);
    pugi::xml_node after;
    if (const pugi::xml_node found = findCell(r, column, &after))
        return found;
    pugi::xml_node cell;
    if (after) {
        // Reusing the neighbour's element name keeps its namespace prefix, if the file writes one.
        cell = r.insert_child_after(after.name(), after);
    } else {
        // Without a cell to the left the new one goes before the first cell; in a row without
        // cells it still has to come before an extLst, which must stay last.
        pugi::xml_node first = child(r, "c");
        cell = first ? insertChildBefore(r, "c", first) : insertChildBefore(r, "c", child(r, "extLst"));
    }
    // On a new cell this becomes the first attribute, the place where cellColumn looks first.
    cell.append_attribute("r") = cellReference(row, column).constData();
    return cell;
}

// Null when the plain row has no cell in that column; readers take that as an empty cell.
const AppendedRows::Cell *Worksheet::appendedCell(int row, int column) const { return m_appended.find(row, column); }

// The plain counterpart of valueCell and the writes after it. Callers have already checked the
// address, the format and the value.
void Worksheet::setAppendedValue(int row, int column, int xf, AppendedRows::Kind kind, int shared, double number,
                                 const QString &shown)
{
    AppendedRows::Cell &cell = m_appended.ensure(row, column);
    // Here 0 means "leave the format alone": the cell keeps the style it had, or -1 when it has
    // none of its own.
    if (xf != 0)
        cell.style = xf;
    // Each written value has its width noted, so a replaced one has to be reported too: fitColumns
    // uses the noted widths only while widthsExact() holds and otherwise measures the cells.
    if (cell.kind != AppendedRows::Kind::Empty)
        m_appended.noteValueReplaced();
    cell.kind = kind;
    cell.shared = shared;
    cell.number = number;
    m_appended.noteWidth(column, columnWidthFor(shown));
    m_changed = true;
}

// Turns the plain rows into nodes and m_rows entries, so that code which walks only the XML sees
// them. With nothing held it just resets the insertion markers.
void Worksheet::materializeAppendedRows()
{
    // The plain rows lie together, inserted between XML rows or below the last one.
    const pugi::xml_node before = m_insertedFirst ? m_insertedBefore : pugi::xml_node();
    // The place to insert was read one step earlier because these lines wipe it.
    m_insertedFirst = m_insertedLast = 0;
    m_insertedBefore = pugi::xml_node();
    if (m_appended.isEmpty())
        return;
    // The rows are taken out before the nodes are built, and the clear() that follows brings the
    // moved-from store back to a defined empty state.
    AppendedRows appended = std::move(m_appended);
    m_appended.clear();
    const AppendedRows::RowLook &look = appended.look();
    for (const AppendedRows::Row &row : appended.rows()) {
        // Each row goes before the same fixed node, which keeps them rising: 5, 6 and 7 placed in
        // turn before 8 give 5, 6, 7, 8.
        pugi::xml_node r = insertChildBefore(m_sheetData, "row", before);
        r.append_attribute("r") = row.number;
        if (row.copied) {
            // Brought up to date, or dropped for a row without cells, when the sheet is written.
            if (look.spans)
                r.append_attribute("spans") = "";
            if (!look.style.isEmpty())
                r.append_attribute("s") = look.style.constData();
            if (!look.customFormat.isEmpty())
                r.append_attribute("customFormat") = look.customFormat.constData();
        }
        // A height of 0 normally means "none", but one set on purpose on a copied row has to be
        // written, which is what heightSet records.
        if (row.height > 0 || row.heightSet)
            r.append_attribute("ht") = numberText(row.height).toLatin1().constData();
        // A copied row whose height was not touched keeps the customHeight text of its model, or
        // none if the model had none. A height set later, or one on a row that is no copy, is
        // marked with 1.
        if (row.copied && !row.heightSet && !look.customHeight.isEmpty())
            r.append_attribute("customHeight") = look.customHeight.constData();
        else if (row.heightSet || (!row.copied && row.height > 0))
            r.append_attribute("customHeight") = 1;
        m_rows.emplace(row.number, r);
        for (const AppendedRows::Cell &cell : row.cells) {
            pugi::xml_node c = appendChild(r, "c");
            c.append_attribute("r") = cellReference(row.number, cell.column).constData();
            // -1 stands for a cell without a format of its own and leaves the attribute out, so
            // the row's or the column's format keeps applying.
            if (cell.style >= 0)
                c.append_attribute("s") = cell.style;
            // An Empty cell matches neither branch and becomes an element with only its reference
            // and format.
            if (cell.kind == AppendedRows::Kind::Shared) {
                c.append_attribute("t") = "s";
                appendChild(c, "v").text().set(cell.shared);
            } else if (cell.kind == AppendedRows::Kind::Number) {
                appendChild(c, "v").text().set(numberText(cell.number).toLatin1().constData());
            }
        }
    }
}

// Empties the cell but leaves the element and its format, so that a value can be written into it
// or the styled cell can stay.
void Worksheet::clearValue(pugi::xml_node cell)
{
    for (pugi::xml_node n = cell.first_child(), next; n; n = next) {
        // Taken before the removal, since a removed node no longer leads to its sibling.
        next = n.next_sibling();
        if (isElement(n, "f") || isElement(n, "v") || isElement(n, "is"))
            cell.remove_child(n);
    }
    // A type left behind would change how the next value is read: with "s" still there, a number 5
    // would be taken as the index of a shared text. The metadata indexes cm and vm belonged to the
    // old content.
    cell.remove_attribute("t");
    cell.remove_attribute("cm");
    cell.remove_attribute("vm");
}

// Returns the first child of that name or creates it in its required place. A search that only
// reads uses child() instead, because creating an element marks the sheet as changed.
pugi::xml_node Worksheet::ensureChild(const char *local)
{
    if (pugi::xml_node found = child(m_root, local))
        return found;
    const int order = orderOf(local);
    pugi::xml_node before;
    for (pugi::xml_node c = m_root.first_child(); c; c = c.next_sibling()) {
        // The first child with a higher place marks the spot: mergeCells (14) in a sheet holding
        // sheetData (5) and pageMargins (20) goes before pageMargins.
        if (orderOf(c) > order) {
            before = c;
            break;
        }
    }
    m_changed = true;
    return insertChildBefore(m_root, local, before);
}

// --- cells -----------------------------------------------------------------------------

QVariant Worksheet::cellValue(int row, int column) const
{
    // Both stores answer alike: a number, a text or another value the cell holds, and an invalid
    // QVariant when there is no cell or no value.
    if (isAppended(row))
        return appendedValue(appendedCell(row, column));
    return valueOf(cellNode(row, column));
}

// Reads one row in a single walk. Entry 0 is column 1, gaps stay invalid, and the list always has
// the asked length.
QList<QVariant> Worksheet::rowValues(int row, int lastColumn) const
{
    // A negative lastColumn gives an empty list, and one beyond the sheet is cut to the sheet's
    // width.
    QList<QVariant> values(qBound(0, lastColumn, kMaxColumns));
    if (isAppended(row)) {
        for (int column = 1; column <= values.size(); ++column)
            values[column - 1] = appendedValue(appendedCell(row, column));
        return values;
    }
    for (pugi::xml_node c = rowNode(row).first_child(); c; c = c.next_sibling()) {
        // A child that is no cell counts as column 0 and fails the range test below.
        const int column = isElement(c, "c") ? cellColumn(c) : 0;
        if (column >= 1 && column <= values.size())
            values[column - 1] = valueOf(c);
    }
    return values;
}

QVariant Worksheet::appendedValue(const AppendedRows::Cell *cell) const
{
    if (!cell || cell->kind == AppendedRows::Kind::Empty)
        return {};
    if (cell->kind == AppendedRows::Kind::Number)
        return QVariant(cell->number);
    // Needs no range test, since the index came from strings.add when the cell was written.
    // valueOf has to test, as its index comes from the file.
    return QVariant(m_book->m_state->strings.text(cell->shared));
}

// Gives a double, a bool, a QString or an invalid QVariant. fitRowHeights depends on that type to
// tell texts from other values.
QVariant Worksheet::valueOf(const pugi::xml_node &c) const
{
    if (!c)
        return {};
    // Read for every cell when rows are fitted: the type and a shared text's index are
    // read from the bytes as they are.
    const QLatin1StringView type(c.attribute("t").value());
    const pugi::xml_node v = child(c, "v");
    // An inline string keeps its text in is and has no v, so it has to be handled before the test
    // for a missing v.
    if (type == QLatin1String("inlineStr")) {
        const pugi::xml_node is = child(c, "is");
        return is ? QVariant(richText(is)) : QVariant();
    }
    if (!v)
        return {};
    if (type == QLatin1String("s")) {
        bool ok = false;
        // fromRawData wraps the node's text without copying it, which holds because the node
        // outlives the expression. An index that does not read or lies outside the table gives no
        // value instead of a wrong text.
        const int index =
            QByteArray::fromRawData(v.text().get(), qsizetype(std::strlen(v.text().get()))).trimmed().toInt(&ok);
        return ok && index >= 0 && index < m_book->m_state->strings.count()
                   ? QVariant(m_book->m_state->strings.text(index))
                   : QVariant();
    }
    if (type.isEmpty() || type == QLatin1String("n")) {
        // A plain decimal, as numbers are mostly written, is read without making a text.
        const char *raw = v.text().get();
        const char *end = raw + std::strlen(raw);
        double number = 0;
        // from_chars would also accept words such as "inf", so only a digit or a minus may start
        // the quick path. "12.5" is read here, while " 12.5" with its blank goes on to the slower
        // reading below.
        if (raw != end && ((*raw >= '0' && *raw <= '9') || *raw == '-')) {
            const std::from_chars_result read = std::from_chars(raw, end, number);
            // The whole text has to be used up, so "12abc" is not taken for 12, and "-inf", which
            // passes the first test, is stopped by isfinite.
            if (read.ec == std::errc() && read.ptr == end && std::isfinite(number))
                return QVariant(number);
        }
    }
    const QString value = QString::fromUtf8(v.text().get());
    if (type == QLatin1String("b"))
        return QVariant(value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true"));
    if (type == QLatin1String("str"))
        return QVariant(decodeCellText(value));
    // Error values such as "#N/A" and ISO dates are handed out as the text they are stored as.
    if (type == QLatin1String("e") || type == QLatin1String("d"))
        return QVariant(value);
    // A blank v is an empty cell, not a text of spaces and not a zero.
    if (value.trimmed().isEmpty())
        return {};
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    // What claims to be a number but does not read as one is returned as text, so that its content
    // is not lost.
    return ok ? QVariant(number) : QVariant(value);
}

// Also catches the -1 that the Styles methods return for a format that does not exist, which is
// why setCellTextFormat and setCellAlignment can pass their results on unchecked.
bool Worksheet::checkFormat(int xf) const
{
    if (xf < 0 || xf >= m_book->m_state->styles.cellFormatCount())
        return fail(QStringLiteral("没有第 %1 号单元格格式。").arg(xf));
    return true;
}

// The cell of an XML row made ready for a new value, with xf as its own format unless 0;
// found, when given, is that cell.
pugi::xml_node Worksheet::valueCell(int row, int column, int xf, pugi::xml_node found)
{
    // found saves a second search. When given it has to be the very cell at row and column, as
    // nothing here compares them.
    pugi::xml_node c = found ? found : ensureCell(row, column);
    if (xf != 0) {
        pugi::xml_attribute s = c.attribute("s");
        if (!s)
            s = c.append_attribute("s");
        s.set_value(xf);
    }
    // The old content goes before the callers append theirs. They append a fresh t and v without
    // looking for earlier ones.
    clearValue(c);
    m_changed = true;
    return c;
}

// Writes typed text as a number or as text. asNumber is given the format the cell shows, which
// lets it treat a cell formatted as text differently, and an empty answer means "keep the text".
bool Worksheet::setTyped(int row, int column, const QString &text,
                         const std::function<std::optional<double>(int xf)> &asNumber)
{
    if (!checkCell(row, column))
        return false;
    if (isAppended(row)) {
        const int xf = cellStyle(row, column);
        const std::optional<double> number = asNumber(xf);
        return number ? setNumber(row, column, *number, xf) : setText(row, column, text, xf);
    }
    // As cellStyle, from the cell found here and handed on to be written.
    const pugi::xml_node c = cellNode(row, column);
    // The format found becomes the cell's own: a missing cell in a column with format 7 is created
    // with s="7".
    const int xf = xmlCellStyle(c, rowStyle(row), column);
    const std::optional<double> number = asNumber(xf);
    return number ? putNumber(row, column, *number, xf, c) : putText(row, column, text, xf, c);
}

// The empty node makes putText look the cell up itself.
bool Worksheet::setText(int row, int column, const QString &text, int xf) { return putText(row, column, text, xf, {}); }

// Stores the text once in the workbook's shared table and only its index in the cell. Address,
// format and length are tested before anything changes, so a refused text leaves the sheet as it
// was.
bool Worksheet::putText(int row, int column, const QString &text, int xf, pugi::xml_node found)
{
    if (!checkCell(row, column) || !checkFormat(xf))
        return false;
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() > kMaxCellText)
        return fail(QStringLiteral("单元格 %1 的文字有 %2 个字符，超过一个单元格能容纳的 %3 个。")
                        .arg(cellName(row, column))
                        .arg(text.size())
                        .arg(kMaxCellText));
    // Added only after the tests above, or a refused text would remain in the shared table.
    const int index = m_book->m_state->strings.add(text);
    if (isAppended(row)) {
        setAppendedValue(row, column, xf, AppendedRows::Kind::Shared, index, 0, text);
        return true;
    }
    pugi::xml_node c = valueCell(row, column, xf, found);
    c.append_attribute("t") = "s";
    appendChild(c, "v").text().set(index);
    return true;
}

bool Worksheet::setNumber(int row, int column, double value, int xf)
{
    return putNumber(row, column, value, xf, {});
}

// As putText, for a number. A cell without a type attribute holds a number, so none is written
// after valueCell has removed the old one.
bool Worksheet::putNumber(int row, int column, double value, int xf, pugi::xml_node found)
{
    if (!checkCell(row, column) || !checkFormat(xf))
        return false;
    // A cell value has no spelling for infinity or for "not a number".
    if (!std::isfinite(value))
        return fail(QStringLiteral("单元格 %1 不能保存这个数值。").arg(cellName(row, column)));
    if (isAppended(row)) {
        setAppendedValue(row, column, xf, AppendedRows::Kind::Number, 0, value, numberText(value));
        return true;
    }
    appendChild(valueCell(row, column, xf, found), "v").text().set(numberText(value).toLatin1().constData());
    return true;
}

// Removes values and formulas but keeps cells and formats. The area may reach over XML rows and
// plain rows alike, so both stores are cleared.
bool Worksheet::clearContents(const CellArea &area)
{
    if (area.wholeColumns() || area.wholeRows())
        return fail(QStringLiteral("只能清除单元格区域的内容。"));
    m_appended.clearValues(area);
    // Only rows that exist are visited, so a tall area over a sparse sheet costs little.
    for (auto it = m_rows.lower_bound(area.firstRow); it != m_rows.end() && it->first <= area.lastRow; ++it) {
        for (pugi::xml_node c = it->second.first_child(); c; c = c.next_sibling()) {
            const int column = isElement(c, "c") ? cellColumn(c) : 0;
            if (column >= area.firstColumn && column <= area.lastColumn)
                clearValue(c);
        }
    }
    m_changed = true;
    return true;
}

// The format the cell shows, not only its own: the cell's comes first, then the row's, then the
// column's, then 0. Both branches have to follow the same order, or a row would change its look
// when it turns from plain cells into XML.
int Worksheet::cellStyle(int row, int column) const
{
    if (isAppended(row))
        return plainCellStyle(m_appended.findRow(row), appendedCell(row, column), column);
    return xmlCellStyle(cellNode(row, column), rowStyle(row), column);
}

// With its own s="4" the cell gives 4; without one, a row format of 6 gives 6; with no row format
// (-1) a column format of 3 gives 3, and with none at all the answer is 0. An explicit s="0"
// counts as the cell's own.
int Worksheet::xmlCellStyle(const pugi::xml_node &c, int rowXf, int column) const
{
    if (c && c.attribute("s"))
        return c.attribute("s").as_int();
    return rowXf >= 0 ? rowXf : qMax(0, columnStyle(column));
}

// Here xf 0 takes the cell's own format away, unlike setText and setNumber, where 0 leaves it
// alone. cellStyle then answers with the row's or the column's format again.
bool Worksheet::setCellStyle(int row, int column, int xf)
{
    if (!checkCell(row, column) || !checkFormat(xf))
        return false;
    if (isAppended(row)) {
        // -1 is the plain cell's way of saying that the s attribute is missing.
        m_appended.ensure(row, column).style = xf == 0 ? -1 : xf;
        m_changed = true;
        return true;
    }
    // Creates the cell if it is absent, so an empty cell can carry a format.
    pugi::xml_node c = ensureCell(row, column);
    if (xf == 0)
        c.remove_attribute("s");
    else
        setAttribute(c, "s", QString::number(xf));
    m_changed = true;
    return true;
}

bool Worksheet::setCellTextFormat(int row, int column)
{
    // Tested before the format is derived, since neither cellStyle nor the derivation looks at the
    // address.
    if (!checkCell(row, column))
        return false;
    return setCellStyle(row, column, m_book->m_state->styles.withTextFormat(cellStyle(row, column)));
}

bool Worksheet::setCellAlignment(int row, int column, const CellAlignment &alignment)
{
    if (!checkCell(row, column))
        return false;
    // Derives from the format the cell shows, so a cell that followed its row or column keeps that
    // look and gains the alignment.
    return setCellStyle(row, column, m_book->m_state->styles.withAlignment(cellStyle(row, column), alignment));
}

// --- rows ------------------------------------------------------------------------------

double Worksheet::rowHeight(int row) const
{
    // 0 means the row has no height of its own; fitRowHeights then compares with the sheet's
    // default.
    if (isAppended(row)) {
        const AppendedRows::Row *r = m_appended.findRow(row);
        return r ? r->height : 0;
    }
    const pugi::xml_node r = rowNode(row);
    return r.attribute("ht") ? r.attribute("ht").as_double() : 0;
}

// Sets a height in points and marks it as set by hand. Which store takes it depends on whether
// plain rows are being held.
bool Worksheet::setRowHeight(int row, double points)
{
    if (!checkCell(row, 1))
        return false;
    // Written as a negated range so that "not a number", for which each comparison is false, is
    // refused too.
    if (!(points >= 0 && points <= kMaxRowHeight))
        return fail(QStringLiteral("行高 %1 磅不可用。").arg(points));
    // A list's rows stay plain cells.
    if (isAppended(row) && !m_appended.isEmpty()) {
        AppendedRows::Row &r = m_appended.ensureRow(row);
        r.height = points;
        // Only a copied row needs the mark: it tells the output not to repeat the customHeight of
        // the row it was copied from. For other plain rows a height above 0 is enough.
        r.heightSet = r.copied;
        m_changed = true;
        return true;
    }
    pugi::xml_node r = ensureRow(row);
    setAttribute(r, "ht", numberText(points));
    // Without this mark a reader may work out the height anew and drop the given one.
    setAttribute(r, "customHeight", QStringLiteral("1"));
    m_changed = true;
    return true;
}

// The plain rows' version of xmlCellStyle. row may be null for a number without a held row, and
// cell may be null for a gap.
int Worksheet::plainCellStyle(const AppendedRows::Row *row, const AppendedRows::Cell *cell, int column) const
{
    if (cell && cell->style >= 0)
        return cell->style;
    // A row below the XML's has no format of its own; an inserted one has its copy's.
    if (row && row->copied && m_appended.look().rowStyle >= 0)
        return m_appended.look().rowStyle;
    return qMax(0, columnStyle(column));
}

// The row's own format, or -1 when cells without one should follow their column.
int Worksheet::rowStyle(int row) const
{
    // Inserted plain rows are copies of one row, so a single stored look answers for each of them.
    if (m_insertedFirst && isAppended(row))
        return m_appended.look().rowStyle;
    const pugi::xml_node r = rowNode(row);
    // An s on a row counts only together with customFormat; without that mark it is ignored.
    return r.attribute("customFormat").as_bool() ? r.attribute("s").as_int() : -1;
}

// Rewrites the numbers inside one row and leaves m_rows alone, so the caller has to enter the node
// under its new number.
void Worksheet::renumberRow(pugi::xml_node row, int to)
{
    row.attribute("r").set_value(to);
    // The rows below a table move for every row it inserts: one buffer serves every cell.
    QByteArray reference;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
        if (!isElement(c, "c"))
            continue;
        pugi::xml_attribute r = c.attribute("r");
        const char *letters = r.value();
        const char *digits = letters;
        while (*digits >= 'A' && *digits <= 'Z')
            ++digits;
        // The letters stay and the digits are replaced: "AB12" moved to row 15 becomes "AB15".
        reference.truncate(0);
        reference.append(letters, digits - letters);
        appendNumber(reference, to);
        r.set_value(reference.constData());
    }
}

// Renumbers every row from `from` down by delta; the caller has made room.
void Worksheet::moveRows(int from, int delta)
{
    // The moved rows are lifted out of the map before any is put back. Shifting 5 and 6 by one in
    // place would find 6 still taken, and emplace would silently keep the old entry. The nodes
    // stay where they are, as a common shift does not change their order.
    std::vector<std::pair<int, pugi::xml_node>> moved(m_rows.lower_bound(from), m_rows.end());
    m_rows.erase(m_rows.lower_bound(from), m_rows.end());
    for (auto &[r, node] : moved) {
        renumberRow(node, r + delta);
        m_rows.emplace(r + delta, node);
    }
}

// Looks through the XML rows only; a plain cell holds nothing, a number or a shared text, never a
// formula.
bool Worksheet::checkNoFormula(int first, int last)
{
    for (auto it = m_rows.lower_bound(first); it != m_rows.end() && it->first <= last; ++it)
        for (pugi::xml_node c = it->second.first_child(); c; c = c.next_sibling())
            if (isElement(c, "c") && child(c, "f"))
                return fail(QStringLiteral("单元格 %1 有公式，公式的引用不会随行移动，不能进行这个行操作。")
                                .arg(attribute(c, "r")));
    return true;
}

// Formulas, tables, drawings and comments point at cells by address; moving rows under
// them would leave them pointing at the wrong cells.
bool Worksheet::checkRowsMovable(int row)
{
    // Called before any row moves, so a refusal leaves the rows as they are. Whatever lies wholly
    // above the row does not stand in the way.
    if (!checkNoFormula(row, kMaxRows))
        return false;
    const ooxml::Package &package = m_book->m_state->package;
    // arg(row) fills the first placeholder; the second stays open for the reason each refusal
    // below puts in.
    const QString refused = QStringLiteral("第 %1 行或以下有%2，不能插入或删除行。").arg(row);
    for (pugi::xml_node parts = child(m_root, "tableParts"), p = parts.first_child(); p; p = p.next_sibling()) {
        const QString part = package.targetPart(m_partName, relationshipId(p));
        pugi::xml_document table;
        // A table that cannot be read could lie anywhere, so it blocks the move.
        if (part.isEmpty() || !package.readXml(part, table))
            return fail(refused.arg(QStringLiteral("无法读取的表格")));
        const std::optional<CellArea> area = parseArea(attribute(table.document_element(), "ref"));
        // A table over A1:C10 stops an insertion at row 10 but not one at row 11.
        if (!area || area->lastRow >= row)
            return fail(refused.arg(QStringLiteral("表格")));
    }
    if (const pugi::xml_node drawing = child(m_root, "drawing")) {
        const QString part = package.targetPart(m_partName, relationshipId(drawing));
        pugi::xml_document doc;
        if (part.isEmpty() || !package.readXml(part, doc))
            return fail(refused.arg(QStringLiteral("无法读取的图形")));
        for (pugi::xml_node a = doc.document_element().first_child(); a; a = a.next_sibling()) {
            if (a.type() != pugi::node_element)
                continue;
            // Anchors count rows from 0; an absolute anchor may lie anywhere.
            int lowest = isElement(a, "absoluteAnchor") ? kMaxRows : -1;
            // The lower of the two corners decides. A stored row of 9 is row 10 of the sheet, so
            // this shape blocks row 10 and lets row 11 pass.
            for (const char *end : {"from", "to"})
                if (const pugi::xml_node e = child(a, end))
                    lowest = qMax(lowest, QString::fromUtf8(child(e, "row").text().get()).toInt() + 1);
            if (lowest >= row)
                return fail(refused.arg(QStringLiteral("图形")));
        }
    }
    // Asked for every row a table inserts; nothing here adds relationships to a sheet.
    if (!m_commentsPart)
        m_commentsPart = package.relatedPart(m_partName, QString::fromLatin1(kCommentsRelationship));
    const QString &comments = *m_commentsPart;
    if (!comments.isEmpty()) {
        pugi::xml_document doc;
        if (!package.readXml(comments, doc))
            return fail(refused.arg(QStringLiteral("无法读取的批注")));
        const pugi::xml_node list = child(doc.document_element(), "commentList");
        for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
            int r = 0, column = 0;
            // A comment whose address does not read blocks the move, like one at or below the row.
            if (!parseCellName(attribute(c, "ref"), &r, &column) || r >= row)
                return fail(refused.arg(QStringLiteral("批注")));
        }
    }
    return true;
}

// Opens a gap and gives the new rows the look of the row above. The quick way holds them as plain
// cells; when that would lose something, the second way builds nodes.
bool Worksheet::insertRows(int row, int count)
{
    if (row < 1 || row > kMaxRows || count < 1)
        return fail(QStringLiteral("不能在第 %1 行插入 %2 行。").arg(row).arg(count));
    // Only one block of plain rows can be held, and the checks below see XML rows only, so an
    // earlier block is turned into XML first.
    materializeAppendedRows();
    // Only rows at or below the insertion move, so the last used row counts only when it is among
    // them: with it at kMaxRows - 2, inserting 3 rows above it is refused.
    if (!m_rows.empty() && m_rows.rbegin()->first >= row && m_rows.rbegin()->first + count > kMaxRows)
        return fail(QStringLiteral("插入 %1 行会把内容移出工作表的最后一行。").arg(count));
    if (!checkRowsMovable(row))
        return false;
    if (insertPlainRows(row, count)) {
        shiftReferences(row, count);
        m_changed = true;
        return true;
    }
    // The gap has to be open before ensureRow runs below, or it would return the old rows under
    // these numbers.
    moveRows(row, count);
    // A new row looks like the row above: its format, its height and its cells' formats.
    const pugi::xml_node above = rowNode(row - 1);
    bool styledCells = false;
    for (pugi::xml_node c = above.first_child(); c; c = c.next_sibling())
        styledCells = styledCells || (isElement(c, "c") && c.attribute("s"));
    // When the row above has nothing to hand down, or there is none, no elements are made: the gap
    // in the numbers already is the empty rows.
    if (above && (above.attribute("s") || above.attribute("ht") || styledCells)) {
        // What each new row copies, gathered once for a table's many rows.
        std::vector<pugi::xml_attribute> rowAttributes;
        for (const char *a : {"spans", "s", "customFormat", "ht", "customHeight"})
            if (const pugi::xml_attribute found = above.attribute(a))
                rowAttributes.push_back(found);
        std::vector<std::pair<QByteArray, pugi::xml_attribute>> cells; // column letters, format
        for (pugi::xml_node c = above.first_child(); c; c = c.next_sibling()) {
            // Only formatted cells are repeated, and without their values, so the new rows start
            // empty.
            if (!isElement(c, "c") || !c.attribute("s"))
                continue;
            QByteArray letters;
            appendColumnName(letters, cellColumn(c));
            cells.emplace_back(letters, c.attribute("s"));
        }
        QByteArray reference;
        for (int i = 0; i < count; ++i) {
            pugi::xml_node r = ensureRow(row + i);
            for (const pugi::xml_attribute &a : rowAttributes)
                r.append_attribute(a.name()) = a.value();
            for (const auto &[letters, format] : cells) {
                pugi::xml_node copy = appendChild(r, "c");
                // The letters gathered once get each new row's number: "C" and 12 give "C12".
                reference = letters;
                appendNumber(reference, row + i);
                copy.append_attribute("r") = reference.constData();
                copy.append_attribute("s") = format.value();
            }
        }
    }
    shiftReferences(row, count);
    m_changed = true;
    return true;
}

// Rows a table inserts are filled before anything else happens to them: they are held as
// plain cells, each a copy of the row above as the XML would have copied it, and become XML
// text when the sheet is written.
bool Worksheet::insertPlainRows(int row, int count)
{
    const pugi::xml_node above = rowNode(row - 1);
    // A false from here sends insertRows to the node-building way. Nothing is changed before the
    // last refusal, so falling back needs no undoing.
    if (!above || !m_appended.isEmpty())
        return false;
    AppendedRows::RowLook look;
    double height = 0;
    for (pugi::xml_attribute a = above.first_attribute(); a; a = a.next_attribute()) {
        const QLatin1StringView name(a.name());
        QByteArray *kept = name == QLatin1String("s")              ? &look.style
                           : name == QLatin1String("customFormat") ? &look.customFormat
                           : name == QLatin1String("customHeight") ? &look.customHeight
                                                                   : nullptr;
        if (kept) {
            *kept = a.value();
            // In the look an empty text means that the attribute is missing, so an attribute that
            // is present but empty cannot be represented.
            if (kept->isEmpty())
                return false;
        } else if (name == QLatin1String("spans")) {
            look.spans = true;
        } else if (name == QLatin1String("ht")) {
            // Held as a number, so only a height written as this sheet writes numbers.
            height = a.as_double();
            if (!(height > 0) || numberText(height) != QLatin1StringView(a.value()))
                return false;
        }
    }
    if (!look.customHeight.isEmpty() && height <= 0)
        return false;
    // Uses the same rule as rowStyle, worked out once because the plain rows carry no row
    // attributes to ask later.
    look.rowStyle = above.attribute("customFormat").as_bool() ? above.attribute("s").as_int() : -1;
    std::vector<AppendedRows::Cell> cells;
    for (pugi::xml_node c = above.first_child(); c; c = c.next_sibling()) {
        if (!isElement(c, "c") || !c.attribute("s"))
            continue;
        AppendedRows::Cell cell;
        cell.column = cellColumn(c);
        cell.style = c.attribute("s").as_int();
        // The plain store needs rising columns and a format that is written back letter for
        // letter: "07" would come back as "7" and is therefore refused.
        if (cell.column < 1 || (!cells.empty() && cells.back().column >= cell.column) || cell.style < 0 ||
            QByteArray::number(cell.style) != c.attribute("s").value())
            return false;
        cells.push_back(cell);
    }
    // A row with nothing to copy gives empty rows, which the XML need not hold.
    if (look.style.isEmpty() && height <= 0 && cells.empty())
        return false;
    const auto next = m_rows.lower_bound(row);
    // The node that follows the plain block in the file, or null when the block ends the sheet. It
    // stays right through moveRows, which changes numbers and not nodes.
    m_insertedBefore = next == m_rows.end() ? pugi::xml_node() : next->second;
    moveRows(row, count);
    m_appended.setLook(look);
    for (int i = 0; i < count; ++i)
        m_appended.appendCopied(row + i, height, cells);
    // The markers name the block by its first and last row: 3 rows inserted at 5 give 5 and 7. A
    // first row of 0 means that no block is held.
    m_insertedFirst = row;
    m_insertedLast = row + count - 1;
    return true;
}

// Removes the band from both stores, closes the gap and then adjusts the references. Up to the
// check nothing is deleted, so a refusal costs no content.
bool Worksheet::deleteRows(int first, int last)
{
    if (first < 1 || last < first || last > kMaxRows)
        return fail(QStringLiteral("不能删除第 %1 至 %2 行。").arg(first).arg(last));
    // Inserted rows stay plain when the band begins among them or below them.
    if (!m_insertedFirst || first < m_insertedFirst)
        materializeAppendedRows();
    // Runs after the plain rows may have become XML, and before the first removal.
    if (!checkRowsMovable(first))
        return false;
    if (m_insertedFirst && first <= m_insertedLast) {
        m_appended.removeRows(first, last);
        // Only the part of the band inside the block counts: with rows 5 to 9 held and 7 to 12
        // deleted, 9 - 7 + 1 = 3 go and the block ends at 6.
        m_insertedLast -= qMin(last, m_insertedLast) - first + 1;
        // Deleting the whole block puts its end before its start (5 to 9 gives 4), and the markers
        // return to "none held".
        if (m_insertedLast < m_insertedFirst) {
            m_appended.clear();
            m_insertedFirst = m_insertedLast = 0;
            m_insertedBefore = pugi::xml_node();
        }
    }
    for (auto it = m_rows.lower_bound(first); it != m_rows.end() && it->first <= last;) {
        // The plain rows are placed before this node when written, so if it is deleted its
        // successor takes over. The successor has to be read before the node is removed.
        if (m_insertedFirst && it->second == m_insertedBefore)
            m_insertedBefore = it->second.next_sibling();
        m_sheetData.remove_child(it->second);
        it = m_rows.erase(it);
    }
    const int count = last - first + 1;
    // Deleting 5 to 7 moves the rows from 8 on by -3, so 8 becomes 5.
    moveRows(last + 1, -count);
    shiftReferences(first, -count);
    m_changed = true;
    return true;
}

// Brings the addresses kept outside the cells up to date after a move. row is the first inserted
// or first deleted row, and delta is the number of rows, negative for a deletion.
void Worksheet::shiftReferences(int row, int delta)
{
    // Merges: one that is gone or shrinks to a single cell is no merge any more.
    if (pugi::xml_node merges = child(m_root, "mergeCells")) {
        // Rows go in one at a time below a template's header: merges above them stay.
        bool changed = false;
        for (pugi::xml_node m = merges.first_child(), next; m; m = next) {
            next = m.next_sibling();
            if (!isElement(m, "mergeCell"))
                continue;
            const std::optional<CellArea> area = parseArea(attribute(m, "ref"));
            const std::optional<CellArea> moved = area ? shiftArea(*area, row, delta) : std::nullopt;
            // An untouched merge is skipped so that the list is rewritten only if something moved.
            // One whose address does not read is neither moved nor removed below.
            if (area && moved == area)
                continue;
            changed = true;
            // Deleting row 5 under a merge of B4:B5 leaves B4 alone, and the merge is removed;
            // after an insertion higher up the same merge would only move.
            if (moved && !(moved->firstRow == moved->lastRow && moved->firstColumn == moved->lastColumn))
                setAttribute(m, "ref", areaName(*moved));
            else if (area)
                merges.remove_child(m);
        }
        // The merges were moved where they are; only their count is left to bring up to date.
        int count = 0;
        for (pugi::xml_node m = merges.first_child(); m && changed; m = m.next_sibling())
            count += isElement(m, "mergeCell") ? 1 : 0;
        // The format wants at least one merge in the list, so an emptied list goes altogether.
        if (changed && count == 0)
            m_root.remove_child(merges);
        else if (changed)
            setAttribute(merges, "count", QString::number(count));
    }
    // A break above a deleted row goes with it.
    if (pugi::xml_node breaks = child(m_root, "rowBreaks")) {
        // The last deleted row: row 5 with a delta of -3 gives 7. Only the branches for deletions
        // use it.
        const int last = row - delta - 1;
        for (pugi::xml_node b = breaks.first_child(), next; b; b = next) {
            next = b.next_sibling();
            if (!isElement(b, "brk"))
                continue;
            // A break stores the row it follows, so an id of 9 is the break above row 10.
            // Inserting 2 rows at 10 makes it 10 + 2 - 1 = 11; deleting 5 to 7 instead makes it 10
            // - 3 - 1 = 6.
            const int above = b.attribute("id").as_int() + 1;
            if (delta > 0 && above >= row)
                b.attribute("id").set_value(above + delta - 1);
            else if (delta < 0 && above > last)
                b.attribute("id").set_value(above + delta - 1);
            else if (delta < 0 && above >= row)
                breaks.remove_child(b);
        }
        // The list is read again after the edits, so its counts match what is left.
        writeRowBreaks(rowBreaks());
    }
    // Range lists of formats, validations, links and the filter.
    const auto shiftList = [&](pugi::xml_node parent, const char *element, const char *attributeName) {
        for (pugi::xml_node e = parent.first_child(), next; e; e = next) {
            next = e.next_sibling();
            if (!isElement(e, element) || !e.attribute(attributeName))
                continue;
            // An entry whose last range was deleted has an empty list and is removed with it; next
            // was read beforehand for that case.
            const QString moved = shiftAreaList(attribute(e, attributeName), row, delta);
            if (moved.isEmpty())
                parent.remove_child(e);
            else
                setAttribute(e, attributeName, moved);
        }
    };
    // These two sit directly under the root, and a sheet may hold several conditionalFormatting
    // elements; the loop in shiftList goes through each of them.
    shiftList(m_root, "conditionalFormatting", "sqref");
    shiftList(m_root, "autoFilter", "ref");
    if (pugi::xml_node validations = child(m_root, "dataValidations")) {
        shiftList(validations, "dataValidation", "sqref");
        int n = 0;
        for (pugi::xml_node v = validations.first_child(); v; v = v.next_sibling())
            n += isElement(v, "dataValidation") ? 1 : 0;
        if (n == 0)
            m_root.remove_child(validations);
        else
            setAttribute(validations, "count", QString::number(n));
    }
    if (pugi::xml_node links = child(m_root, "hyperlinks")) {
        shiftList(links, "hyperlink", "ref");
        // A list of links carries no count, so it only has to go when no link is left.
        if (!child(links, "hyperlink"))
            m_root.remove_child(links);
    }
    // Names such as the print area live in the workbook, but their formulas hold rows of this
    // sheet.
    m_book->shiftDefinedNames(m_number, m_name, row, delta);
}

// Copies the rows with their values, formats and merges into a buffer of the workbook, so they can
// be pasted into another sheet of it: shared texts and formats have the same numbers there.
bool Worksheet::copyRows(int first, int last)
{
    if (first < 1 || last < first || last > kMaxRows)
        return fail(QStringLiteral("不能复制第 %1 至 %2 行。").arg(first).arg(last));
    materializeAppendedRows();
    // Tested before the buffer is emptied, so a refused copy leaves the earlier one ready for
    // pasting.
    if (!checkNoFormula(first, last))
        return false;
    Workbook::RowBuffer &buffer = m_book->rowBuffer();
    buffer.rows.reset();
    pugi::xml_node holder = buffer.rows.append_child("rows");
    for (auto it = m_rows.lower_bound(first); it != m_rows.end() && it->first <= last; ++it)
        holder.append_copy(it->second);
    buffer.first = first;
    // Counts the whole band, including rows that do not exist in the sheet, so a paste clears the
    // target rows that match those gaps.
    buffer.count = last - first + 1;
    buffer.merges.clear();
    for (const CellArea &merge : mergedAreas())
        if (merge.firstRow >= first && merge.lastRow <= last)
            buffer.merges << merge;
    return true;
}

// Replaces the target rows with the copied ones and shifts nothing, so references to rows outside
// the band stay true. The buffer is kept for further pastes.
bool Worksheet::pasteRows(int row)
{
    const Workbook::RowBuffer &buffer = m_book->rowBuffer();
    if (buffer.count == 0)
        return fail(QStringLiteral("没有复制过行，无法粘贴。"));
    const int last = row + buffer.count - 1;
    if (row < 1 || last > kMaxRows)
        return fail(QStringLiteral("不能粘贴到第 %1 行。").arg(row));
    materializeAppendedRows();
    // Zero columns stand for whole rows, so a merge in any column counts as touching the band.
    const CellArea band{row, 0, last, 0};
    QList<CellArea> kept;
    for (const CellArea &merge : mergedAreas()) {
        const bool inside = merge.firstRow >= row && merge.lastRow <= last;
        // Half of such a merge would be overwritten, so the paste stops before any row is removed.
        // Merges wholly inside the band vanish with the rows they belong to.
        if (merge.intersects(band) && !inside)
            return fail(QStringLiteral("合并区域 %1 跨过了粘贴的行，不能粘贴。").arg(areaName(merge)));
        if (!inside)
            kept << merge;
    }
    for (auto it = m_rows.lower_bound(row); it != m_rows.end() && it->first <= last;) {
        m_sheetData.remove_child(it->second);
        it = m_rows.erase(it);
    }
    for (pugi::xml_node source = buffer.rows.document_element().first_child(); source; source = source.next_sibling()) {
        // Rows keep their distance from the start of the copy: with 4 to 6 copied and pasted at
        // 10, row 5 lands on 10 + 5 - 4 = 11.
        const int to = row + source.attribute("r").as_int() - buffer.first;
        const auto next = m_rows.lower_bound(to);
        pugi::xml_node copy = next == m_rows.end()
                                  ? m_sheetData.insert_copy_before(source, child(m_sheetData, "extLst"))
                                  : m_sheetData.insert_copy_before(source, next->second);
        // Inserting before a null node yields nothing in pugixml, which happens when no row
        // follows and there is no extLst; the copy then goes to the end.
        if (!copy)
            copy = m_sheetData.append_copy(source);
        // The copy still carries its old numbers, so they are changed before the map gets to know
        // it.
        renumberRow(copy, to);
        m_rows.emplace(to, copy);
    }
    // Taken by value, so the shift does not reach the buffer and the next paste starts from the
    // original numbers again.
    for (CellArea merge : buffer.merges) {
        merge.firstRow += row - buffer.first;
        merge.lastRow += row - buffer.first;
        kept << merge;
    }
    writeMerges(kept);
    m_changed = true;
    return true;
}

// --- merges and breaks ----------------------------------------------------------------

QList<CellArea> Worksheet::mergedAreas() const
{
    QList<CellArea> areas;
    const pugi::xml_node merges = child(m_root, "mergeCells");
    // A missing mergeCells gives a null node, and the loop ends at once with an empty list.
    for (pugi::xml_node m = merges.first_child(); m; m = m.next_sibling())
        if (isElement(m, "mergeCell"))
            if (const std::optional<CellArea> area = parseArea(attribute(m, "ref")))
                areas << *area;
    return areas;
}

// Writes the list as a whole, in place of what was there, so callers pass the merges to keep as
// well as the new ones.
void Worksheet::writeMerges(const QList<CellArea> &areas)
{
    if (areas.isEmpty()) {
        if (pugi::xml_node merges = child(m_root, "mergeCells"))
            m_root.remove_child(merges);
        return;
    }
    pugi::xml_node merges = ensureChild("mergeCells");
    // Emptied rather than removed, which keeps the element in its place among the children.
    removeChildren(merges);
    for (const CellArea &area : areas)
        appendChild(merges, "mergeCell").append_attribute("ref") = areaName(area).toLatin1().constData();
    setAttribute(merges, "count", QString::number(areas.size()));
}

// Adds one merge after checking that it has more than one cell and touches no other, since
// overlapping merges make a file readers reject.
bool Worksheet::mergeCells(const CellArea &area, bool clearContents)
{
    if (area.wholeRows() || area.wholeColumns() || !checkCell(area.firstRow, area.firstColumn) ||
        !checkCell(area.lastRow, area.lastColumn))
        return fail(QStringLiteral("合并区域 %1 不可用。").arg(areaName(area)));
    if (area.firstRow == area.lastRow && area.firstColumn == area.lastColumn)
        return fail(QStringLiteral("合并区域 %1 只有一个单元格。").arg(areaName(area)));
    QList<CellArea> areas = mergedAreas();
    for (const CellArea &existing : areas)
        if (existing.intersects(area))
            return fail(
                QStringLiteral("合并区域 %1 与已有的合并区域 %2 重叠。").arg(areaName(area), areaName(existing)));
    if (clearContents)
        this->clearContents(area);
    areas << area;
    writeMerges(areas);
    m_changed = true;
    return true;
}

// Gives for each break the row that begins the new page, sorted, since the file's order is not
// relied on.
QList<int> Worksheet::rowBreaks() const
{
    QList<int> rows;
    const pugi::xml_node breaks = child(m_root, "rowBreaks");
    for (pugi::xml_node b = breaks.first_child(); b; b = b.next_sibling())
        if (isElement(b, "brk"))
            rows << b.attribute("id").as_int() + 1;
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Brings the counts of the break list up to date, or removes an empty list.
void Worksheet::writeRowBreaks(const QList<int> &rows)
{
    // The brk elements are already in place; the list serves only for the count and to tell
    // whether any is left.
    pugi::xml_node breaks = child(m_root, "rowBreaks");
    if (rows.isEmpty()) {
        if (breaks)
            m_root.remove_child(breaks);
        return;
    }
    int manual = 0;
    for (pugi::xml_node b = breaks.first_child(); b; b = b.next_sibling())
        manual += isElement(b, "brk") && b.attribute("man").as_bool() ? 1 : 0;
    // Readers expect both counts to agree with the elements, so this runs after each change to the
    // list.
    setAttribute(breaks, "count", QString::number(rows.size()));
    setAttribute(breaks, "manualBreakCount", QString::number(manual));
}

// Starts a new page at the given row. An existing break there is success without a change.
bool Worksheet::addRowBreak(int row)
{
    // Row 1 has nothing above it to break from.
    if (row < 2 || row > kMaxRows)
        return fail(QStringLiteral("不能在第 %1 行上方分页。").arg(row));
    if (rowBreaks().contains(row))
        return true;
    pugi::xml_node breaks = ensureChild("rowBreaks");
    pugi::xml_node before;
    // Keeps the breaks rising by row: the new one goes before the first that lies further down.
    for (pugi::xml_node b = breaks.first_child(); b && !before; b = b.next_sibling())
        if (isElement(b, "brk") && b.attribute("id").as_int() + 1 > row)
            before = b;
    pugi::xml_node brk = insertChildBefore(breaks, "brk", before);
    // A break above row 21 is stored as 20, the row it follows. max is the last column counted
    // from 0, so the break runs across the whole sheet.
    brk.append_attribute("id") = row - 1;
    brk.append_attribute("max") = kMaxColumns - 1;
    brk.append_attribute("man") = 1;
    writeRowBreaks(rowBreaks());
    m_changed = true;
    return true;
}

// --- columns ---------------------------------------------------------------------------

// A sheet may split its column list over several cols elements.
pugi::xml_node Worksheet::columnAt(int column) const
{
    for (pugi::xml_node cols = m_root.first_child(); cols; cols = cols.next_sibling()) {
        if (!isElement(cols, "cols"))
            continue;
        // A col element covers a range from min to max, so one element may answer for many
        // columns. The first that covers the column wins, as in columnStyle.
        for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling())
            if (isElement(c, "col") && c.attribute("min").as_int() <= column && c.attribute("max").as_int() >= column)
                return c;
    }
    return {};
}

// --- texts fitted -----------------------------------------------------------------------

// The width a column shows, its own or the sheet's default.
double Worksheet::shownColumnWidth(int column) const
{
    // A width of 0 counts as "none given", so a column stored with 0 is measured with the default
    // as well.
    const double own = columnWidth(column);
    if (own > 0)
        return own;
    const pugi::xml_node format = child(m_root, "sheetFormatPr");
    return format.attribute("defaultColWidth") ? format.attribute("defaultColWidth").as_double() : kDefaultColumnWidth;
}

// Raises rows until their wrapped texts fit; it never lowers one. With cutOverflow, a wrapping
// text too tall for the tallest row is shortened to what fits. XML rows come first, then plain
// rows, and the cuts are written last.
bool Worksheet::fitRowHeights(int first, int last, int lastColumn, bool cutOverflow)
{
    if (!checkCell(first, 1) || !checkCell(last, lastColumn) || last < first)
        return fail(QStringLiteral("不能调整第 %1 至 %2 行的行高。").arg(first).arg(last));
    Styles &styles = m_book->m_state->styles;
    // A column's width counts digits of the Normal font, each half an em.
    const double digit = styles.normalFontSize() / 2;
    const pugi::xml_node format = child(m_root, "sheetFormatPr");
    const double defaultHeight =
        format.attribute("defaultRowHeight") ? format.attribute("defaultRowHeight").as_double() : 15.0;
    // Indexed by column number, which leaves entry 0 unused.
    QList<double> columnPoints(lastColumn + 1, 0.0);
    for (int c = 1; c <= lastColumn; ++c)
        columnPoints[c] = shownColumnWidth(c) * digit;
    struct Cut {
        int row, column;
        QString text;
        int xf;
    };
    // Cuts are gathered and applied after both walks, because writing a text changes the very
    // cells and shared texts being read.
    QList<Cut> cuts;
    // The height a text needs in its cell; a text cut to the tallest row is noted.
    const auto needed = [&](int r, int c, const QString &text, int xf) {
        const Styles::TextSetting setting = styles.textSetting(xf);
        const double pitch = kLinePitchEm * setting.fontSize;
        // The room is counted in half ems of the cell's own font, so a larger font gets fewer
        // places in the same column.
        const double room = (columnPoints[c] - kCellPaddingPoints) / (setting.fontSize / 2);
        // At least one line is allowed, even for a font whose single line is taller than the
        // tallest row.
        const int shown = qMax(1, int((kMaxRowHeight - kRowMarginPoints) / pitch));
        if (setting.wrap && cutOverflow) {
            // One layout both counts the lines and cuts a text too tall, unless rounding
            // puts the tallest row between two counts of lines.
            QString cut;
            const int lines = wrappedLinesUpTo(text, room, shown, &cut);
            const double height = lines * pitch + kRowMarginPoints;
            // The two clear cases end here: all lines fit, or both the line count and the height
            // are too much. A disagreement between them falls through to the separate count below.
            if (lines <= shown && height <= kMaxRowHeight)
                return height;
            if (lines > shown && height > kMaxRowHeight) {
                cuts.append({r, c, cut, xf});
                return kMaxRowHeight;
            }
        }
        // Without wrapping only the text's own line breaks make lines, so "a\nb" needs two however
        // narrow the column is.
        const int lines = setting.wrap ? wrappedLineCount(text, room) : int(text.count(QLatin1Char('\n'))) + 1;
        const double height = lines * pitch + kRowMarginPoints;
        // May return more than a row can have, for a text that is not to be cut; fit brings it
        // down to the limit.
        if (height <= kMaxRowHeight || !cutOverflow || !setting.wrap)
            return height;
        cuts.append({r, c, textCutToLines(text, room, shown), xf});
        return kMaxRowHeight;
    };
    const auto fit = [&](int r, double height) {
        height = qMin(height, kMaxRowHeight);
        const double current = rowHeight(r);
        // A row already tall enough is left as it is and counts as success. A row without a height
        // and with a default of 15 is written only when it needs more than 15.
        return height <= (current > 0 ? current : defaultHeight) || setRowHeight(r, height);
    };
    // Inserted plain rows lie among these numbers but have no node; they are passed over here and
    // measured in the second loop.
    for (int r = first; r <= qMin(last, lastXmlRow()); ++r) {
        if (m_insertedFirst && isAppended(r))
            continue;
        // Each cell's value and format are read from its node as the row is walked.
        const pugi::xml_node row = rowNode(r);
        const int rowXf = rowStyle(r);
        double height = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            const int column = isElement(c, "c") ? cellColumn(c) : 0;
            if (column < 1 || column > lastColumn)
                continue;
            const QVariant value = valueOf(c);
            // Only texts wrap; numbers, truth values and empty cells do not make a row taller.
            if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
                continue;
            height = qMax(height, needed(r, column, value.toString(), xmlCellStyle(c, rowXf, column)));
        }
        if (!fit(r, height))
            return false;
    }
    // A list's rows, read as the plain cells they are.
    const SharedStrings &strings = m_book->m_state->strings;
    QHash<quint64, double> measured;
    // Walked by index, as fit leads to setRowHeight, which reaches into this same store.
    for (std::size_t i = 0; i < m_appended.rows().size(); ++i) {
        const AppendedRows::Row &row = m_appended.rows()[i];
        if (row.number < first || row.number > last)
            continue;
        double height = 0;
        for (const AppendedRows::Cell &cell : row.cells) {
            if (cell.column > lastColumn || cell.kind != AppendedRows::Kind::Shared)
                continue;
            const int xf = plainCellStyle(&row, &cell, cell.column);
            const QString text = strings.text(cell.shared);
            if (text.size() <= 8) {
                height = qMax(height, needed(row.number, cell.column, text, xf));
                continue;
            }
            // A list repeats its longer texts (units, posts): each is measured once a column.
            const quint64 key = quint64(cell.shared) << 32 | quint64(cell.column) << 16 | quint64(xf & 0xFFFF);
            auto known = measured.constFind(key);
            // A text that reached the tallest height is measured again for each row, because
            // needed also notes the cut for that row. The stored answer alone would leave later
            // rows uncut.
            if (known == measured.cend() || (cutOverflow && *known >= kMaxRowHeight))
                known = measured.insert(key, needed(row.number, cell.column, text, xf));
            height = qMax(height, *known);
        }
        if (!fit(row.number, height))
            return false;
    }
    // The format measured with is written along and becomes the cell's own, so the shortened text
    // keeps the look its lines were counted for.
    for (const Cut &cut : cuts)
        if (!setText(cut.row, cut.column, cut.text, cut.xf))
            return false;
    return true;
}

// Makes the font of wrapping texts smaller where a word would be broken at the cell's edge, but
// not below smallest. It changes formats only, so row heights are best fitted afterwards, when the
// sizes are final.
bool Worksheet::keepWordsWhole(int first, int last, int column, double smallest)
{
    if (!checkCell(first, column) || !checkCell(last, column) || last < first)
        return fail(QStringLiteral("不能调整第 %1 至 %2 行的字号。").arg(first).arg(last));
    Styles &styles = m_book->m_state->styles;
    // In points: a width of 10 with a Normal font of 11 gives 10 * 11 / 2 = 55.
    const double width = shownColumnWidth(column) * styles.normalFontSize() / 2;
    for (int r = first; r <= last; ++r) {
        const QVariant value = cellValue(r, column);
        if (value.typeId() != QMetaType::QString)
            continue;
        const int xf = cellStyle(r, column);
        const Styles::TextSetting setting = styles.textSetting(xf);
        // A text that does not wrap has no broken words, and one at or below the limit cannot
        // shrink further.
        if (!setting.wrap || setting.fontSize <= smallest)
            continue;
        const double size = sizeKeepingWordsWhole(value.toString(), width, setting.fontSize, smallest);
        if (size < setting.fontSize && !setCellStyle(r, column, styles.withFontSize(xf, size)))
            return false;
    }
    return true;
}

// Gives each cell of the area a thin border and the alignment, empty cells included, so that the
// grid has no holes. Whole rows and columns fail the address check.
bool Worksheet::boxCells(const CellArea &area, const CellAlignment &alignment)
{
    if (!checkCell(area.firstRow, area.firstColumn) || !checkCell(area.lastRow, area.lastColumn))
        return false;
    Styles &styles = m_book->m_state->styles;
    // A table has few formats: each is boxed once.
    QHash<int, int> boxed;
    const auto boxedStyle = [&](int xf) {
        auto found = boxed.constFind(xf);
        if (found == boxed.cend()) {
            const int bordered = styles.withThinBorder(xf);
            // A missing format is remembered as -1 and not passed on to withAlignment, and each
            // cell that uses it then gets the same refusal.
            found = boxed.insert(xf, bordered < 0 ? -1 : styles.withAlignment(bordered, alignment));
        }
        if (*found < 0)
            fail(QStringLiteral("单元格格式 %1 不存在。").arg(xf));
        return *found;
    };
    // Inserted plain rows are boxed cell by cell, as XML rows are.
    const int lastByCell = m_insertedFirst ? area.lastRow : qMin(area.lastRow, lastXmlRow());
    for (int r = area.firstRow; r <= lastByCell; ++r) {
        for (int c = area.firstColumn; c <= area.lastColumn; ++c) {
            const int xf = boxedStyle(cellStyle(r, c));
            if (xf < 0 || !setCellStyle(r, c, xf))
                return false;
        }
    }
    // A list's rows: their cells, and those the list left empty, as plain cells.
    const int firstAppended = qMax(area.firstRow, lastByCell + 1);
    for (int r = firstAppended; r <= area.lastRow; ++r) {
        std::vector<AppendedRows::Cell> &cells = m_appended.ensureRow(r).cells;
        const int span = area.lastColumn - area.firstColumn + 1;
        // Cells are held by rising column without duplicates, so the right count with both ends in
        // place proves there is no gap: B to D needs 3 cells, the first in 2 and the last in 4.
        if (int(cells.size()) == span && cells.front().column == area.firstColumn &&
            cells.back().column == area.lastColumn) {
            // Every cell of the row is there already.
            for (AppendedRows::Cell &cell : cells) {
                const int xf = boxedStyle(cell.style >= 0 ? cell.style : qMax(0, columnStyle(cell.column)));
                if (xf < 0)
                    return false;
                cell.style = xf;
            }
            continue;
        }
        // Missing cells are filled in one pass instead of by repeated insertions: a row with B, D
        // and G and an area of C to E gives B, C, D, E, G, where C and E are new and empty.
        std::vector<AppendedRows::Cell> merged;
        merged.reserve(cells.size() + std::size_t(area.lastColumn - area.firstColumn + 1));
        auto next = cells.begin();
        for (; next != cells.end() && next->column < area.firstColumn; ++next)
            merged.push_back(*next);
        for (int c = area.firstColumn; c <= area.lastColumn; ++c) {
            AppendedRows::Cell cell;
            cell.column = c;
            if (next != cells.end() && next->column == c)
                cell = *next++;
            // A list's row has no format of its own, so a cell without one starts from its
            // column's format.
            const int xf = boxedStyle(cell.style >= 0 ? cell.style : qMax(0, columnStyle(c)));
            if (xf < 0)
                return false;
            cell.style = xf;
            merged.push_back(cell);
        }
        // Cells to the right of the area follow unchanged, which keeps the row sorted.
        merged.insert(merged.end(), next, cells.end());
        cells.swap(merged);
    }
    m_changed = true;
    return true;
}

// The col element for exactly this column, split off a wider one or made new.
pugi::xml_node Worksheet::columnNode(int column)
{
    // The stored column formats are dropped before the change. A caller that sets a style on the
    // returned node has to do so before columnStyle is asked again, or the old style would be
    // stored once more.
    m_columnStyles.clear();
    if (pugi::xml_node found = columnAt(column)) {
        pugi::xml_node cols = found.parent();
        const int min = found.attribute("min").as_int();
        const int max = found.attribute("max").as_int();
        // The rest of a wider range goes on as copies with the same width and format: asking for 4
        // in a range of 2 to 6 leaves 2 to 3, 4 alone, and 5 to 6.
        if (min < column) {
            pugi::xml_node left = cols.insert_copy_before(found, found);
            left.attribute("max").set_value(column - 1);
        }
        if (max > column) {
            pugi::xml_node right = cols.insert_copy_after(found, found);
            right.attribute("min").set_value(column + 1);
        }
        found.attribute("min").set_value(column);
        found.attribute("max").set_value(column);
        return found;
    }
    pugi::xml_node cols = ensureChild("cols");
    pugi::xml_node before;
    // Ranges have to rise by column, so the new one goes before the first that begins further
    // right.
    for (pugi::xml_node c = cols.first_child(); c && !before; c = c.next_sibling())
        if (isElement(c, "col") && c.attribute("min").as_int() > column)
            before = c;
    pugi::xml_node col = insertChildBefore(cols, "col", before);
    col.append_attribute("min") = column;
    col.append_attribute("max") = column;
    // A col without a width would show as hidden in some readers.
    const pugi::xml_node format = child(m_root, "sheetFormatPr");
    const double width =
        format.attribute("defaultColWidth") ? format.attribute("defaultColWidth").as_double() : kDefaultColumnWidth;
    col.append_attribute("width") = formatWidth(width).toLatin1().constData();
    return col;
}

// The column's own width, with 0 for "none given"; shownColumnWidth adds the default.
double Worksheet::columnWidth(int column) const
{
    const pugi::xml_node c = columnAt(column);
    return c.attribute("width") ? c.attribute("width").as_double() : 0;
}

// Gives this one column its width. Neighbours that shared its col element keep theirs, because
// columnNode splits the range.
bool Worksheet::setColumnWidth(int column, double width)
{
    if (!checkCell(1, column))
        return false;
    // 255 is the widest column the format allows; the negated test also refuses "not a number".
    if (!(width >= 0 && width <= 255))
        return fail(QStringLiteral("列宽 %1 不可用。").arg(width));
    pugi::xml_node col = columnNode(column);
    setAttribute(col, "width", formatWidth(width));
    setAttribute(col, "customWidth", QStringLiteral("1"));
    m_changed = true;
    return true;
}

namespace {

// Narrows the widest of the widths to one common width, as far as needed for all of them
// to take total together; the others keep theirs.
void giveWay(QList<double> &widths, double total)
{
    double sum = 0;
    for (const double w : widths)
        sum += w;
    if (sum <= total)
        return;
    QList<double> sorted = widths;
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    double rest = sum; // the widths below the k widest together
    for (qsizetype k = 1; k <= sorted.size(); ++k) {
        rest -= sorted[k - 1];
        // With widths 30, 20, 10 and a total of 45, narrowing one column gives 45 - 30 = 15, below
        // the next width of 20, so two have to give way: (45 - 10) / 2 = 17.5, which is above 10.
        // The result is 17.5, 17.5, 10.
        const double common = (total - rest) / double(k);
        const double next = k < sorted.size() ? sorted[k] : 0;
        if (common >= next) {
            for (double &w : widths)
                w = qMin(w, qMax(common, 0.0));
            return;
        }
    }
}

} // namespace

// Measures the shown text of each cell, takes the widest per column, limits it and writes it.
// Columns without content keep the width they have.
bool Worksheet::fitColumns(int first, int last, const ColumnFit &fit)
{
    if (!checkCell(1, first) || !checkCell(1, last) || last < first)
        return fail(QStringLiteral("不能调整第 %1 至 %2 列的宽度。").arg(first).arg(last));
    QList<double> widths(last - first + 1, 0.0);
    for (const auto &[r, row] : m_rows) {
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            const int column = isElement(c, "c") ? cellColumn(c) : 0;
            if (column < first || column > last)
                continue;
            widths[column - first] = qMax(widths[column - first], columnWidthFor(shownText(cellValue(r, column))));
        }
    }
    // Noted widths spare measuring a long list again, but they hold only while no value was
    // replaced; otherwise a longer text no longer there could still count.
    if (m_appended.widthsExact()) {
        for (int column = first; column <= last; ++column)
            widths[column - first] = qMax(widths[column - first], m_appended.notedWidth(column));
    } else {
        for (const AppendedRows::Row &row : m_appended.rows())
            for (const AppendedRows::Cell &cell : row.cells)
                if (cell.column >= first && cell.column <= last && cell.kind != AppendedRows::Kind::Empty)
                    widths[cell.column - first] = qMax(widths[cell.column - first],
                                                       columnWidthFor(shownText(cellValue(row.number, cell.column))));
    }
    // Bound to 0 to 255 so that setColumnWidth below has nothing to refuse.
    for (double &w : widths)
        w = qMin(w, qBound(0.0, fit.maxWidth, 255.0));
    // Runs after the single limit, so columns already cut to maxWidth do not take more from the
    // others than they need. A totalWidth of 0 sets no limit.
    if (fit.totalWidth > 0)
        giveWay(widths, fit.totalWidth);
    for (int column = first; column <= last; ++column)
        if (widths[column - first] > 0)
            setColumnWidth(column, widths[column - first]);
    return true;
}

// The format of the column itself, or -1 when it has none; callers turn that into 0.
int Worksheet::columnStyle(int column) const
{
    if (column < 1 || column > kMaxColumns)
        return -1;
    // Asked for every cell a list writes; the col elements are read once until they change.
    if (m_columnStyles.empty()) {
        // Filled to its full size even in a sheet without cols, so an empty vector always means
        // "not read yet". Entry 0 is unused.
        m_columnStyles.assign(kMaxColumns + 1, -1);
        std::vector<bool> seen(kMaxColumns + 1, false);
        // The first col element that covers a column is the one that counts.
        for (pugi::xml_node cols = m_root.first_child(); cols; cols = cols.next_sibling()) {
            if (!isElement(cols, "cols"))
                continue;
            for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
                if (!isElement(c, "col"))
                    continue;
                const int style = c.attribute("style") ? c.attribute("style").as_int() : -1;
                // Ranges from the file are cut to the sheet, so an odd min or max cannot index
                // outside the two vectors.
                const int min = qMax(1, c.attribute("min").as_int());
                const int max = qMin(kMaxColumns, c.attribute("max").as_int());
                for (int k = min; k <= max; ++k) {
                    if (!seen[k])
                        m_columnStyles[k] = style;
                    // Marked even when the element names no format, so a later one that overlaps
                    // cannot supply its own. That keeps the answer in step with columnAt.
                    seen[k] = true;
                }
            }
        }
    }
    return m_columnStyles[column];
}

// Makes the column a text column, for cells still to come through the col element and for existing
// ones through their own formats.
bool Worksheet::setColumnTextFormat(int column)
{
    if (!checkCell(1, column))
        return false;
    const int xf = m_book->m_state->styles.withTextFormat(qMax(0, columnStyle(column)));
    if (xf < 0)
        return fail(QStringLiteral("第 %1 列的格式不存在。").arg(column));
    // The loop below goes through m_rows, so plain rows have to be there to have their cells
    // changed.
    materializeAppendedRows();
    setAttribute(columnNode(column), "style", QString::number(xf));
    for (const auto &[r, row] : m_rows)
        if (cellNode(r, column))
            setCellTextFormat(r, column);
    m_changed = true;
    return true;
}

// --- printing --------------------------------------------------------------------------

bool Worksheet::setPageSetup(const PageSetup &setup)
{
    // 0 is allowed and means as many pages as needed in that direction.
    if (setup.fitToWidth < 0 || setup.fitToHeight < 0)
        return fail(QStringLiteral("页数 %1 × %2 不可用。").arg(setup.fitToWidth).arg(setup.fitToHeight));
    // pageSetUpPr is the last child sheetPr may have.
    pugi::xml_node properties = ensureChild("sheetPr");
    pugi::xml_node fit = child(properties, "pageSetUpPr");
    if (!fit)
        fit = appendChild(properties, "pageSetUpPr");
    // The page counts below take effect only when this is on, so an off is written out too and
    // does not leave an earlier 1 standing.
    setAttribute(fit, "fitToPage", setup.fitToPage ? QStringLiteral("1") : QStringLiteral("0"));
    pugi::xml_node page = ensureChild("pageSetup");
    setAttribute(page, "orientation", setup.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    setAttribute(page, "fitToWidth", QString::number(setup.fitToWidth));
    setAttribute(page, "fitToHeight", QString::number(setup.fitToHeight));
    // 0 leaves a paper size already in the sheet as it is.
    if (setup.paperSize > 0)
        setAttribute(page, "paperSize", QString::number(setup.paperSize));
    m_changed = true;
    return true;
}

// Reads back what setPageSetup writes, with usable values for whatever is missing.
PageSetup Worksheet::pageSetup() const
{
    const auto flag = [](const QString &value) {
        return value == QLatin1String("1") || value == QLatin1String("true");
    };
    // A count that is missing, negative or unreadable becomes 1, the value the format assumes.
    const auto pages = [](const QString &value) {
        bool ok = false;
        const int n = value.toInt(&ok);
        return ok && n >= 0 ? n : 1;
    };
    const pugi::xml_node page = child(m_root, "pageSetup");
    PageSetup setup;
    setup.landscape = attribute(page, "orientation") == QLatin1String("landscape");
    setup.fitToPage = flag(attribute(child(child(m_root, "sheetPr"), "pageSetUpPr"), "fitToPage"));
    setup.fitToWidth = pages(attribute(page, "fitToWidth"));
    setup.fitToHeight = pages(attribute(page, "fitToHeight"));
    setup.paperSize = qMax(0, page.attribute("paperSize").as_int());
    return setup;
}

// Margins are in inches. Each is tested before the first is written, so a bad one does not leave a
// mixed set.
bool Worksheet::setPageMargins(const PageMargins &margins)
{
    for (const double m : {margins.left, margins.right, margins.top, margins.bottom, margins.header, margins.footer})
        if (!(m >= 0 && m < 50))
            return fail(QStringLiteral("页边距 %1 英寸不可用。").arg(m));
    // The format requires all six attributes, so they are always written together.
    pugi::xml_node node = ensureChild("pageMargins");
    setAttribute(node, "left", numberText(margins.left));
    setAttribute(node, "right", numberText(margins.right));
    setAttribute(node, "top", numberText(margins.top));
    setAttribute(node, "bottom", numberText(margins.bottom));
    setAttribute(node, "header", numberText(margins.header));
    setAttribute(node, "footer", numberText(margins.footer));
    m_changed = true;
    return true;
}

PageMargins Worksheet::pageMargins() const
{
    const pugi::xml_node node = child(m_root, "pageMargins");
    PageMargins margins;
    const auto read = [&](const char *name, double *value) {
        // A missing attribute leaves the default of PageMargins in place.
        if (node.attribute(name))
            *value = node.attribute(name).as_double();
    };
    read("left", &margins.left);
    read("right", &margins.right);
    read("top", &margins.top);
    read("bottom", &margins.bottom);
    read("header", &margins.header);
    read("footer", &margins.footer);
    return margins;
}

// The width between the side margins in points, with other paper than A4 taken as Letter. The
// margins are in inches, hence the 72: A4 in landscape with 0.7 on both sides leaves 841.89 -
// 100.8 = 741.09.
double printableWidth(const PageSetup &setup, const PageMargins &margins)
{
    // Width and height in points.
    double width = 612, height = 792;
    if (setup.paperSize == kPaperA4) {
        width = 595.28;
        height = 841.89;
    }
    return (setup.landscape ? height : width) - 72.0 * (margins.left + margins.right);
}

// --- view and protection ---------------------------------------------------------------

std::pair<int, int> Worksheet::selectedCell() const
{
    const pugi::xml_node view = child(child(m_root, "sheetViews"), "sheetView");
    int row = 0, column = 0;
    // A selection whose address does not read is passed over. {0, 0} says there is none, as real
    // addresses start at 1.
    for (pugi::xml_node s = view.first_child(); s; s = s.next_sibling())
        if (isElement(s, "selection") && parseCellName(attribute(s, "activeCell"), &row, &column))
            return {row, column};
    return {0, 0};
}

// Points the shown selection at one cell, creating the view and the selection when they are
// missing.
bool Worksheet::setSelectedCell(int row, int column)
{
    if (!checkCell(row, column))
        return false;
    pugi::xml_node views = ensureChild("sheetViews");
    pugi::xml_node view = child(views, "sheetView");
    if (!view) {
        view = appendChild(views, "sheetView");
        // The format requires a view to name its workbook window; 0 is the first.
        view.append_attribute("workbookViewId") = 0;
    }
    // With a split or frozen pane the selection of the active pane is the one shown.
    const pugi::xml_node pane = child(view, "pane");
    // An empty name means that there are no panes, so any selection fits. A pane that names no
    // active one means the top left, as the format defines it.
    const QString activePane =
        pane ? (pane.attribute("activePane") ? attribute(pane, "activePane") : QStringLiteral("topLeft")) : QString();
    pugi::xml_node selection;
    for (pugi::xml_node s = view.first_child(); s && !selection; s = s.next_sibling())
        if (isElement(s, "selection") && (activePane.isEmpty() || attribute(s, "pane") == activePane ||
                                          (!s.attribute("pane") && activePane == QLatin1String("topLeft"))))
            selection = s;
    if (!selection) {
        pugi::xml_node before;
        // The children of a view have a fixed order too: a selection comes after the pane and
        // before pivotSelection and extLst.
        for (pugi::xml_node s = view.first_child(); s && !before; s = s.next_sibling())
            if (isElement(s, "selection") || isElement(s, "pivotSelection") || isElement(s, "extLst"))
                before = s;
        selection = insertChildBefore(view, "selection", before);
        if (!activePane.isEmpty())
            setAttribute(selection, "pane", activePane);
    }
    const QString name = cellName(row, column);
    setAttribute(selection, "activeCell", name);
    // This index points into the list of selected ranges, which now has a single entry, so an old
    // index could point past it.
    selection.remove_attribute("activeCellId");
    setAttribute(selection, "sqref", name);
    m_changed = true;
    return true;
}

// Turns protection on, with or without a password. The settings replace earlier ones completely.
bool Worksheet::protect(const SheetProtection &protection)
{
    if (protection.hash == SheetProtection::Hash::Sha512 && protection.spinCount < 0)
        return fail(QStringLiteral("保护密码的迭代次数不可用。"));
    pugi::xml_node element = ensureChild("sheetProtection");
    // Old attributes go first, so that a former hash or flag does not remain beside the new ones.
    while (element.first_attribute())
        element.remove_attribute(element.first_attribute());
    if (!protection.password.isEmpty()) {
        if (protection.hash == SheetProtection::Hash::Legacy) {
            setAttribute(element, "password", legacyPasswordHash(protection.password));
        } else {
            QByteArray salt = protection.salt;
            if (salt.isEmpty()) {
                // Sixteen bytes filled as four 32-bit numbers; the size and the count of 4 have to
                // be changed together.
                salt.resize(16);
                QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
            }
            setAttribute(element, "algorithmName", QStringLiteral("SHA-512"));
            // The hash is worked out from exactly the salt and the spin count written beside it.
            // If either differed, the right password would no longer match.
            setAttribute(element, "hashValue",
                         QString::fromLatin1(sha512PasswordHash(protection.password, salt, protection.spinCount)));
            setAttribute(element, "saltValue", QString::fromLatin1(salt.toBase64()));
            setAttribute(element, "spinCount", QString::number(protection.spinCount));
        }
    }
    // This attribute is what switches protection on, and isProtected reads it; the hash alone
    // would not protect anything.
    setAttribute(element, "sheet", QStringLiteral("1"));
    if (protection.objects)
        setAttribute(element, "objects", QStringLiteral("1"));
    if (protection.scenarios)
        setAttribute(element, "scenarios", QStringLiteral("1"));
    m_changed = true;
    return true;
}

void Worksheet::unprotect()
{
    // A sheet without protection is not marked as changed.
    if (pugi::xml_node element = child(m_root, "sheetProtection")) {
        m_root.remove_child(element);
        m_changed = true;
    }
}

bool Worksheet::isProtected() const { return child(m_root, "sheetProtection").attribute("sheet").as_bool(); }

// --- output ----------------------------------------------------------------------------

QByteArray Worksheet::bytes() const
{
    // A pugixml node is a handle, so this const method still works on the sheet's own tree. Spans,
    // dimension and child order are put right in it, and a second call comes to the same result.
    // m_changed is left alone.
    pugi::xml_node root = m_root;
    // The used range and each row's column span, as readers size the sheet by them.
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    for (const auto &[r, row] : m_rows) {
        int rowFirst = 0, rowLast = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isElement(c, "c"))
                continue;
            const int column = cellColumn(c);
            // 0 means "no cell yet" for both ends: cells in C and F give 3 and 6.
            rowFirst = rowFirst ? qMin(rowFirst, column) : column;
            rowLast = qMax(rowLast, column);
        }
        pugi::xml_node node = row;
        // A row without cells, even one with a height, does not belong to the used range, and a
        // span would have nothing to name.
        if (rowLast == 0) {
            node.remove_attribute("spans");
            continue;
        }
        if (node.attribute("spans"))
            setAttribute(node, "spans", QStringLiteral("%1:%2").arg(rowFirst).arg(rowLast));
        // The map runs by rising number, so the first row with cells stays and the latest one seen
        // is the last.
        firstRow = firstRow ? firstRow : r;
        lastRow = r;
        firstColumn = firstColumn ? qMin(firstColumn, rowFirst) : rowFirst;
        lastColumn = qMax(lastColumn, rowLast);
    }
    // A first row of 0 means that no plain rows are held. Inserted ones may lie between XML rows,
    // so both ends are compared, not just the lower one.
    if (const auto [plainFirst, plainLast] = m_appended.rowSpan(); plainFirst) {
        const auto [spanFirst, spanLast] = m_appended.columnSpan();
        firstRow = firstRow ? qMin(firstRow, plainFirst) : plainFirst;
        lastRow = qMax(lastRow, plainLast);
        firstColumn = firstColumn ? qMin(firstColumn, spanFirst) : spanFirst;
        lastColumn = qMax(lastColumn, spanLast);
    }
    pugi::xml_node dimension = child(root, "dimension");
    if (!dimension) {
        // Placed by hand because ensureChild is not const and would mark the sheet as changed.
        pugi::xml_node before;
        for (pugi::xml_node c = root.first_child(); c && !before; c = c.next_sibling())
            if (orderOf(c) > orderOf("dimension"))
                before = c;
        dimension = insertChildBefore(root, "dimension", before);
    }
    setAttribute(dimension, "ref",
                 firstRow ? areaName({firstRow, firstColumn, lastRow, lastColumn}) : QStringLiteral("A1"));

    // Children in schema order; an element the order does not know keeps its place after
    // the element it followed.
    std::vector<std::pair<int, pugi::xml_node>> children;
    // Unknown elements take the key of the last known one before them: sheetData (5), an unknown
    // one and cols (4) get 5, 5, 4 and come out as cols, sheetData, unknown. Those before any
    // known element keep -1 and stay in front.
    int key = -1;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        const int order = orderOf(c);
        if (order >= 0)
            key = order;
        children.emplace_back(key, c);
    }
    // Has to be stable: equal keys are repeated elements such as conditionalFormatting, or unknown
    // ones tied to their predecessor, and their order has to last.
    std::stable_sort(children.begin(), children.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[k, node] : children)
        root.append_move(node);
    if (m_appended.isEmpty())
        return ooxml::xmlBytes(m_doc);

    const QByteArray prefix = prefixOf(m_sheetData);
    // The plain rows are written into the text at the inserted block's place, or at the end of
    // sheetData for a list. The tree does not grow by them, so the sheet can be edited and saved
    // again afterwards.
    return xmlBytesWith(m_doc, m_sheetData, m_insertedFirst ? m_insertedBefore : pugi::xml_node(),
                        [&](QByteArray &out) { m_appended.writeXml(out, prefix); });
}

} // namespace xlsx
