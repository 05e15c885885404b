/*
 * Finds the table cell a bookmark stands in, writes records into the table from there and reads
 * its texts back. cellOf() turns a bookmark range into a CellPosition, the starting corner for
 * fillRows() and cellTexts(). fillRows() uses the table's own rows first, then emptied copies of
 * the row written last, and hands the values to setCellText(). Formatting travels through the
 * document itself: emptying a copied cell saves its first run's formatting on the paragraph mark,
 * where setCellText() picks it up again.
 */
#include "formats/docx/TableFill.h"

#include <cstring>

namespace docx::detail {

namespace {

// Searches depth first, so the run may sit inside a nested table or a content control; null when
// there is no run at all.
pugi::xml_node firstRun(const Wml &w, const pugi::xml_node &node)
{
    return node.find_node([&](const pugi::xml_node &n) { return w.is(n, "r"); });
}

// The cell's first paragraph directly inside it, made when there is none; every other
// child of the cell but its properties goes, markers excepted, which move into it.
pugi::xml_node clearCell(const Wml &w, pugi::xml_node cell)
{
    pugi::xml_node paragraph = w.child(cell, "p");
    if (!paragraph) {
        // Looked up before the new paragraph is appended; in a cell without any paragraph the
        // search would otherwise return the new one.
        const pugi::xml_node nested = cell.find_node([&](const pugi::xml_node &n) { return w.is(n, "p"); });
        paragraph = cell.append_child(w.name("p").c_str());
        if (const pugi::xml_node pPr = w.child(nested, "pPr"))
            paragraph.append_copy(pPr);
    }
    // Markers are collected first and moved afterwards, because moving a node during the walk
    // would change where the walk goes on.
    QList<pugi::xml_node> markers;
    for (pugi::xml_node n = cell.first_child(); n && isAncestor(cell, n);) {
        if (w.isMarker(n)) {
            markers << n;
            n = nextAfter(n);
        } else {
            n = nextInOrder(n);
        }
    }
    // The next marker goes behind at, so markers keep their order and follow the paragraph's
    // properties; without properties the first one goes to the front.
    pugi::xml_node at = w.child(paragraph, "pPr");
    for (pugi::xml_node &m : markers)
        at = at ? paragraph.insert_move_after(m, at) : paragraph.prepend_move(m);
    // Must run after the markers have moved out, since removing a child destroys everything in it.
    // For the same reason the next sibling is read before the removal.
    for (pugi::xml_node c = cell.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        if (c != paragraph && !w.is(c, "tcPr"))
            cell.remove_child(c);
        c = next;
    }
    for (pugi::xml_node c = paragraph.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        if (!w.is(c, "pPr") && !w.isMarker(c))
            paragraph.remove_child(c);
        c = next;
    }
    return paragraph;
}

// The paragraph mark takes the run formatting, so that text written later gets it.
void keepFormattingOnMark(const Wml &w, pugi::xml_node paragraph, const pugi::xml_node &rPr)
{
    pugi::xml_node pPr = w.child(paragraph, "pPr");
    // pPr has to be the first child of its paragraph, hence prepended.
    if (!pPr)
        pPr = paragraph.prepend_child(w.name("pPr").c_str());
    if (pugi::xml_node old = w.child(pPr, "rPr"))
        pPr.remove_child(old);
    // Only a section break and the record of changes come after the mark's formatting.
    pugi::xml_node after = w.child(pPr, "sectPr");
    if (!after)
        after = w.child(pPr, "pPrChange");
    if (after)
        pPr.insert_copy_before(rPr, after);
    else
        pPr.append_copy(rPr);
}

// A copy of row after it: formatting kept, text, markers and ids gone.
pugi::xml_node emptyCopyAfter(const Wml &w, const pugi::xml_node &row)
{
    pugi::xml_node copy = row.parent().insert_copy_after(row, row);
    // Nodes to delete are only noted during the walk, which needs n still in the tree to find its
    // successor.
    QList<pugi::xml_node> doomed;
    for (pugi::xml_node n = copy; n && (n == copy || isAncestor(copy, n)); n = nextInOrder(n)) {
        if (n.type() != pugi::node_element)
            continue;
        // Ids Word gives paragraphs and rows, and those of content controls, must stay unique.
        for (pugi::xml_attribute a = n.first_attribute(); a;) {
            const pugi::xml_attribute next = a.next_attribute();
            const char *colon = std::strchr(a.name(), ':');
            const char *local = colon ? colon + 1 : a.name();
            if (std::strcmp(local, "paraId") == 0 || std::strcmp(local, "textId") == 0)
                n.remove_attribute(a);
            a = next;
        }
        if (w.is(n, "id") && w.is(n.parent(), "sdtPr"))
            doomed << n;
        if (w.isMarker(n))
            doomed << n;
    }
    for (pugi::xml_node &n : doomed)
        n.parent().remove_child(n);
    for (pugi::xml_node &cell : rowCells(w, copy)) {
        // The formatting is copied into a document of its own because clearCell() destroys the run
        // that holds it.
        pugi::xml_document formatting;
        if (const pugi::xml_node rPr = w.child(firstRun(w, cell), "rPr"))
            formatting.append_copy(rPr);
        const pugi::xml_node paragraph = clearCell(w, cell);
        if (formatting.first_child())
            keepFormattingOnMark(w, paragraph, formatting.first_child());
    }
    return copy;
}

} // namespace

bool cellOf(const Wml &w, const BookmarkRange &range, CellPosition *position, QString *error)
{
    const pugi::xml_node story = storyOf(w, range.start);
    if (!w.is(story, "tc")) {
        *error = QStringLiteral("不在表格中");
        return false;
    }
    // Both ends are compared: a range can start in one cell and end in another, and then there is
    // no single cell to fill.
    if (story != storyOf(w, range.end)) {
        *error = QStringLiteral("跨越了表格单元格");
        return false;
    }
    const pugi::xml_node row = w.closest(story, "tr");
    const pugi::xml_node table = w.closest(row, "tbl");
    position->table = table;
    position->row = row;
    // indexOf() gives -1 for a row or cell the table walk does not list. The position is filled in
    // before that check, so it counts only when true is returned.
    position->rowIndex = tableRows(w, table).indexOf(row);
    position->cellIndex = rowCells(w, row).indexOf(story);
    if (position->rowIndex < 0 || position->cellIndex < 0) {
        *error = QStringLiteral("所在的表格结构无法识别");
        return false;
    }
    return true;
}

void setCellText(const Wml &w, pugi::xml_node cell, const QString &text)
{
    // Saved before clearCell() removes the run. A cell without a formatted run takes the
    // formatting of its paragraph mark instead.
    pugi::xml_document formatting;
    if (const pugi::xml_node rPr = w.child(firstRun(w, cell), "rPr"))
        formatting.append_copy(rPr);
    pugi::xml_node paragraph = clearCell(w, cell);
    pugi::xml_node run = paragraph.append_child(w.name("r").c_str());
    if (formatting.first_child())
        run.append_copy(formatting.first_child());
    else
        copyMarkFormatting(w, paragraph, run);
    appendText(w, run, text);
}

void fillRows(const Wml &w, const CellPosition &position, const QList<QStringList> &records, int templateRows)
{
    // The rows are listed once, before any insertion, so indexes keep meaning the original rows.
    // With rowIndex 1, templateRows 2, four table rows and four records, records 0 and 1 go to
    // rows 1 and 2, records 2 and 3 to copies inserted below row 2, and the old row 3 ends up as
    // row 5.
    const QList<pugi::xml_node> rows = tableRows(w, position.table);
    const qsizetype own = qMax(1, templateRows);
    pugi::xml_node last;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const qsizetype at = position.rowIndex + i;
        const pugi::xml_node row = i < own && at < rows.size() ? rows[at] : emptyCopyAfter(w, last);
        const QList<pugi::xml_node> cells = rowCells(w, row);
        const QStringList &values = records[i];
        // With cellIndex 2, four cells and three values, cells 2 and 3 are written and the third
        // value is dropped. Cells past the last value keep their text in the table's own rows and
        // stay empty in a copy.
        for (qsizetype j = 0; j < values.size() && position.cellIndex + j < cells.size(); ++j)
            setCellText(w, cells[position.cellIndex + j], values[j]);
        last = row;
    }
}

QList<QStringList> cellTexts(const Wml &w, const CellPosition &position)
{
    QList<QStringList> texts;
    const QList<pugi::xml_node> rows = tableRows(w, position.table);
    for (qsizetype r = position.rowIndex; r < rows.size(); ++r) {
        // A row too short to reach cellIndex still adds an empty list, so entry k always belongs
        // to row rowIndex + k.
        QStringList row;
        const QList<pugi::xml_node> cells = rowCells(w, rows[r]);
        for (qsizetype c = position.cellIndex; c < cells.size(); ++c)
            row << storyText(w, cells[c]);
        texts << row;
    }
    return texts;
}

} // namespace docx::detail
