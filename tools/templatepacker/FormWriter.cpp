/*
 * Turns an XML form description into the WordprocessingML document XML for one variant of the
 * form. load() only checks that the description is well-formed and rooted in <form>, then keeps
 * its bytes; document() parses them again and has a fresh Builder walk the form from top to
 * bottom, appending to an output tree as it goes. Elements meant for another variant are passed
 * over. While it walks, the Builder carries the bookmark names already used, the next bookmark id
 * and a keep-with-next flag that paragraph() reads. A fault in the description is thrown as a
 * Failure from wherever it is found and ends in document() as an error text and an empty result.
 */
#include "tools/templatepacker/FormWriter.h"

#include <QSet>
#include <QStringList>

#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace templatepacker {

namespace {

// These must match the standard's strings exactly: a reader recognises elements by the namespace
// bound to the prefix in build(), not by the prefix itself.
constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kRelNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Declared up front for the photo a filled document gets (an inline drawing at "pic").
constexpr char kDrawingNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr char kDrawingMainNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char kPictureNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// A4 portrait in twips; the side margins leave 9638 twips (17 cm) for the tables.
constexpr int kPageWidth = 11906;
constexpr int kPageHeight = 16838;
constexpr int kSideMargin = 1134;
// Default for the top and the bottom margin alike; a form overrides both at once with
// verticalMargin.
constexpr int kTopMargin = 1134;
constexpr int kTextWidth = kPageWidth - 2 * kSideMargin;
// A minimum, not a fixed height: row() writes it as "atLeast", so a row with more text grows.
constexpr int kRowHeight = 425; // 0.75 cm: room for one line of handwriting as well
constexpr char kLabelShading[] = "EDEDED";

// Thrown by the helpers and the Builder, caught in document(). It does not derive from
// std::exception, so a handler for that type would not stop it.
struct Failure {
    QString text;
};

// pugixml's text() gives the first piece of character data directly inside the node, not that of
// child elements. <field>Name<line>Date</line></field> therefore yields "Name", which lets
// valueCell() treat the value and its lines separately.
QString text(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.text().get()).trimmed();
}

QString attribute(const pugi::xml_node &node, const char *name, const char *fallback = "")
{
    // The fallback stands in for a missing attribute only. One that is present but empty stays
    // empty, so style="" on a title gives a paragraph without a style instead of "Title".
    const pugi::xml_attribute a = node.attribute(name);
    return QString::fromUtf8(a ? a.value() : fallback);
}

int number(const pugi::xml_node &node, const char *name, int fallback)
{
    const pugi::xml_attribute a = node.attribute(name);
    // The fallback is returned unchecked, so a caller may pass 0 for "nothing given", as
    // valueCell() does for space. An attribute that is present has to be at least 1: "0", "-5" and
    // "2cm" all throw.
    if (!a)
        return fallback;
    bool ok = false;
    const int value = QString::fromUtf8(a.value()).toInt(&ok);
    if (!ok || value <= 0)
        throw Failure{QStringLiteral("<%1 %2=\"%3\">: not a positive number")
                          .arg(QString::fromUtf8(node.name()), QString::fromUtf8(name), QString::fromUtf8(a.value()))};
    return value;
}

// A pugi::xml_node is a small handle, so passing the parent by value still changes the one output
// tree. The prefix is simply part of the name to pugixml.
pugi::xml_node add(pugi::xml_node parent, const char *name)
{
    return parent.append_child(name);
}

// <w:name w:val="value"/>
pugi::xml_node addVal(pugi::xml_node parent, const char *name, const QString &value)
{
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("w:val") = value.toUtf8().constData();
    return node;
}

// The type "dxa" means twentieths of a point, the same unit as the page constants. Serves table
// and cell widths and also the cell margins, which take the same two attributes.
pugi::xml_node addWidth(pugi::xml_node parent, const char *name, int twips)
{
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("w:w") = twips;
    node.append_attribute("w:type") = "dxa";
    return node;
}

void addBorder(pugi::xml_node borders, const char *side, bool visible)
{
    pugi::xml_node b = borders.append_child(side);
    // An invisible border is written as "nil" and not left out, which states outright that there
    // is none.
    b.append_attribute("w:val") = visible ? "single" : "nil";
    if (visible) {
        b.append_attribute("w:sz") = 6; // 3/4 pt
        b.append_attribute("w:space") = 0;
        b.append_attribute("w:color") = "000000";
    }
}

// Builds one document and is then thrown away: bookmark names and ids are never reset, so a second
// build() on the same object would reject names already used by the first. Most methods append
// children in the order the WordprocessingML schema prescribes; keep that order when adding
// properties, as word processors may refuse a file that breaks it.
class Builder {
public:
    explicit Builder(const QString &variant) : m_variant(variant) {}

    void build(const pugi::xml_node &form, pugi::xml_document &out)
    {
        // Has to be the first node in the document. Since it is there, pugixml's save() does not
        // write a declaration of its own.
        pugi::xml_node decl = out.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        pugi::xml_node document = out.append_child("w:document");
        document.append_attribute("xmlns:w") = kWordNamespace;
        document.append_attribute("xmlns:r") = kRelNamespace;
        document.append_attribute("xmlns:wp") = kDrawingNamespace;
        document.append_attribute("xmlns:a") = kDrawingMainNamespace;
        document.append_attribute("xmlns:pic") = kPictureNamespace;
        pugi::xml_node body = add(document, "w:body");

        for (const pugi::xml_node &element : form.children()) {
            // Variants are filtered before the name is looked at, so an unknown element is
            // reported only when a variant that includes it is built.
            if (element.type() != pugi::node_element || !included(element))
                continue;
            const std::string name = element.name();
            if (name == "title")
                paragraph(body, attribute(element, "style", "Title"), text(element), QString());
            else if (name == "heading")
                heading(body, element);
            else if (name == "p")
                paragraph(body, attribute(element, "style"), text(element), attribute(element, "align"));
            else if (name == "pagebreak")
                pageBreak(body);
            else if (name == "grid")
                grid(body, element);
            else if (name == "table")
                dataTable(body, element);
            else
                throw Failure{QStringLiteral("unknown element <%1>").arg(QString::fromUtf8(element.name()))};
        }
        // A body ends with a paragraph; word processors add one after a closing table anyway.
        add(body, "w:p");
        // The section properties must be the last child of the body, so new content has to be
        // added before this call.
        sectionProperties(body, number(form, "verticalMargin", kTopMargin));
    }

private:
    // An element without the attribute belongs to all variants. The value is one name, compared
    // exactly and with regard to case; a list of names would match nothing but a variant called
    // just that. Applied to top-level elements, grid rows, their cells and the lines in a cell.
    bool included(const pugi::xml_node &element) const
    {
        const pugi::xml_attribute v = element.attribute("variant");
        return !v || QString::fromUtf8(v.value()) == m_variant;
    }

    static const char *alignment(const QString &align)
    {
        // Null means that no w:jc is written, so "left" and a missing attribute both leave the
        // alignment to the paragraph's style.
        if (align.isEmpty() || align == u"left")
            return nullptr;
        if (align == u"center")
            return "center";
        if (align == u"right")
            return "right";
        if (align == u"distribute")
            return "distribute"; // spread over the cell: captions of different lengths line up
        throw Failure{QStringLiteral("align=\"%1\": left, center, right or distribute").arg(align)};
    }

    // Adds a paragraph even when the content is empty, since a table cell needs at least one, and
    // returns it so that callers can append a bookmark or a run. Besides its arguments it obeys
    // m_keepWithNext, which callers set beforehand.
    pugi::xml_node paragraph(pugi::xml_node parent, const QString &style, const QString &content, const QString &align,
                             int spaceBefore = 0)
    {
        pugi::xml_node p = add(parent, "w:p");
        const char *jc = alignment(align);
        // The properties element is written only when something goes into it, and its children
        // follow the schema's order: style, keepNext, spacing, alignment.
        if (!style.isEmpty() || jc || m_keepWithNext || spaceBefore > 0) {
            pugi::xml_node pPr = add(p, "w:pPr");
            if (!style.isEmpty())
                addVal(pPr, "w:pStyle", style);
            if (m_keepWithNext)
                add(pPr, "w:keepNext");
            if (spaceBefore > 0)
                add(pPr, "w:spacing").append_attribute("w:before") = spaceBefore;
            if (jc)
                addVal(pPr, "w:jc", QString::fromLatin1(jc));
        }
        if (!content.isEmpty())
            run(p, content);
        return p;
    }

    // Written out on the paragraph as well as in the style: a heading never ends a page.
    void heading(pugi::xml_node body, const pugi::xml_node &element)
    {
        // Cleared afterwards and not restored to an earlier value: headings are built only from
        // build(), where the flag is false.
        m_keepWithNext = true;
        paragraph(body, attribute(element, "style", "Heading1"), text(element), QString());
        m_keepWithNext = false;
    }

    static void run(pugi::xml_node p, const QString &content)
    {
        pugi::xml_node t = add(add(p, "w:r"), "w:t");
        // Without this attribute a word processor may drop spaces at either end of the text.
        if (content.startsWith(u' ') || content.endsWith(u' '))
            t.append_attribute("xml:space") = "preserve";
        t.text() = content.toUtf8().constData();
    }

    // Puts the content between a start and an end mark joined by the same id. With empty content
    // the two marks stand next to each other and the bookmark names just a position, as in the
    // first data cell of a table.
    void bookmarked(pugi::xml_node p, const QString &name, const QString &content)
    {
        // Checked in lower case, so "Name" and "name" count as the same bookmark. The name is
        // written to the document as it was spelled.
        if (m_bookmarks.contains(name.toLower()))
            throw Failure{QStringLiteral("bookmark %1 named twice").arg(name)};
        m_bookmarks.insert(name.toLower());
        const int id = m_nextBookmarkId++;
        pugi::xml_node start = add(p, "w:bookmarkStart");
        start.append_attribute("w:id") = id;
        start.append_attribute("w:name") = name.toUtf8().constData();
        if (!content.isEmpty())
            run(p, content);
        add(p, "w:bookmarkEnd").append_attribute("w:id") = id;
    }

    static void pageBreak(pugi::xml_node body)
    {
        pugi::xml_node br = add(add(add(body, "w:p"), "w:r"), "w:br");
        br.append_attribute("w:type") = "page";
    }

    // Opens a table and writes all that precedes its rows. The total width is the sum of the
    // columns: 3000 and 6638 give 9638, the full text width. The same list then fills w:tblGrid,
    // which the cell widths and spans of the later rows have to agree with.
    static pugi::xml_node table(pugi::xml_node body, const std::vector<int> &widths, bool borders)
    {
        pugi::xml_node tbl = add(body, "w:tbl");
        pugi::xml_node tblPr = add(tbl, "w:tblPr");
        int total = 0;
        for (int w : widths)
            total += w;
        addWidth(tblPr, "w:tblW", total);
        addVal(tblPr, "w:jc", QStringLiteral("center"));
        pugi::xml_node b = add(tblPr, "w:tblBorders");
        for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"})
            addBorder(b, side, borders);
        // Fixed widths: filled text wraps inside its cell instead of widening the column.
        add(tblPr, "w:tblLayout").append_attribute("w:type") = "fixed";
        pugi::xml_node mar = add(tblPr, "w:tblCellMar");
        // 85 twips are about 1.5 mm between the cell's edge and its text.
        addWidth(mar, "w:left", 85);
        addWidth(mar, "w:right", 85);
        pugi::xml_node gridNode = add(tbl, "w:tblGrid");
        for (int w : widths)
            gridNode.append_child("w:gridCol").append_attribute("w:w") = w;
        return tbl;
    }

    // Returns an empty row, to which the caller must add cells covering all columns. Unless split
    // is set, the row moves to the next page as a whole when it does not fit.
    static pugi::xml_node row(pugi::xml_node tbl, int height, bool header = false, bool split = false)
    {
        pugi::xml_node tr = add(tbl, "w:tr");
        pugi::xml_node trPr = add(tr, "w:trPr");
        if (!split)
            add(trPr, "w:cantSplit");
        pugi::xml_node h = add(trPr, "w:trHeight");
        h.append_attribute("w:val") = height;
        h.append_attribute("w:hRule") = "atLeast";
        if (header)
            add(trPr, "w:tblHeader"); // repeated on every page the table runs over
        return tr;
    }

    // What cell() needs to know about one cell. The width has to be the sum of all columns the
    // cell spans; spannedWidth() works it out.
    struct CellFormat {
        int width = 0;
        int span = 1;
        enum { None, Restart, Continue } merge = None;
        bool shaded = false;
        bool bottomOnly = false;
        QString valign = QStringLiteral("center");
    };

    // Returns the cell without a paragraph, and a cell without one is invalid, so each caller adds
    // at least one. The properties again follow the schema's order: width, span, merge, borders,
    // shading, vertical alignment.
    static pugi::xml_node cell(pugi::xml_node tr, const CellFormat &f)
    {
        pugi::xml_node tc = add(tr, "w:tc");
        pugi::xml_node tcPr = add(tc, "w:tcPr");
        addWidth(tcPr, "w:tcW", f.width);
        if (f.span > 1)
            tcPr.append_child("w:gridSpan").append_attribute("w:val") = f.span;
        // A downward merge is one "restart" cell and, in the same place in each row below, a cell
        // with a bare w:vMerge that continues it.
        if (f.merge == CellFormat::Restart)
            addVal(tcPr, "w:vMerge", QStringLiteral("restart"));
        else if (f.merge == CellFormat::Continue)
            add(tcPr, "w:vMerge");
        // Only the bottom edge is set here; the other three follow the table. In a grid with
        // borders="none" this leaves a single line to write on.
        if (f.bottomOnly) {
            pugi::xml_node b = add(tcPr, "w:tcBorders");
            addBorder(b, "w:bottom", true);
        }
        if (f.shaded) {
            pugi::xml_node shd = add(tcPr, "w:shd");
            shd.append_attribute("w:val") = "clear";
            shd.append_attribute("w:color") = "auto";
            shd.append_attribute("w:fill") = kLabelShading;
        }
        // "top" is what a cell does without the property, so nothing is written for it.
        if (f.valign != u"top") {
            if (f.valign != u"center" && f.valign != u"bottom")
                throw Failure{QStringLiteral("valign=\"%1\": top, center or bottom").arg(f.valign)};
            addVal(tcPr, "w:vAlign", f.valign);
        }
        return tc;
    }

    // widths="3000 6638" gives two columns; repeated spaces do not matter. A missing or empty list
    // gives one column as wide as the text.
    static std::vector<int> widthList(const pugi::xml_node &element)
    {
        std::vector<int> widths;
        const QString list = attribute(element, "widths");
        for (const QString &w : list.split(u' ', Qt::SkipEmptyParts)) {
            bool ok = false;
            widths.push_back(w.toInt(&ok));
            // toInt() returns 0 on failure, so either test catches a word; the second also refuses
            // "0" and "-100".
            if (!ok || widths.back() <= 0)
                throw Failure{QStringLiteral("<grid widths=\"%1\">: not a list of widths").arg(list)};
        }
        if (widths.empty())
            widths.push_back(kTextWidth);
        return widths;
    }

    // Lays out rows whose cells may span columns and rows. The description lists a merged cell
    // once, in its first row; the rows below omit it, and the continuation cells WordprocessingML
    // wants there are filled in here.
    void grid(pugi::xml_node body, const pugi::xml_node &element)
    {
        const std::vector<int> widths = widthList(element);
        const QString labelStyle = attribute(element, "labelStyle", "Label");
        const QString fieldStyle = attribute(element, "fieldStyle", "Field");
        const QString borders = attribute(element, "borders", "all");
        if (borders != u"all" && borders != u"none")
            throw Failure{QStringLiteral("<grid borders=\"%1\">: all or none").arg(borders)};
        pugi::xml_node tbl = table(body, widths, borders == u"all");
        // Rows still covered by a cell merged downwards, per grid column, and its span.
        std::vector<int> coveredRows(widths.size(), 0);
        std::vector<int> coveredSpan(widths.size(), 1);

        // Collected first, because the last row has to be known among those of this variant, not
        // among all that are described.
        std::vector<pugi::xml_node> rows;
        for (const pugi::xml_node &rowElement : element.children("row"))
            if (included(rowElement))
                rows.push_back(rowElement);
        for (const pugi::xml_node &rowElement : rows) {
            // A box stays on one page: every row keeps with the next. A long text's row may
            // split instead; keeping it whole would push it, and what keeps with it, to the
            // next page, leaving its heading behind.
            const bool split = yes(rowElement, "split");
            // Three plain rows give true, true, false. If the second may split, they give true,
            // false, false: the first still keeps with it, but it does not hold on to the third.
            m_keepWithNext = rowElement != rows.back() && !split;
            pugi::xml_node tr = row(tbl, number(rowElement, "height", kRowHeight), false, split);
            std::vector<pugi::xml_node> cells;
            for (const pugi::xml_node &c : rowElement.children())
                if (c.type() == pugi::node_element && included(c))
                    cells.push_back(c);
            auto next = cells.begin();
            size_t column = 0;
            // Walks the grid's columns, not the described cells: each step either continues a
            // merge from above or takes the next described cell, then moves on by the span. Every
            // row thus fills its width exactly or throws.
            while (column < widths.size()) {
                CellFormat f;
                if (coveredRows[column] > 0) {
                    --coveredRows[column];
                    f.span = coveredSpan[column];
                    f.merge = CellFormat::Continue;
                    f.width = spannedWidth(widths, column, f.span);
                    add(cell(tr, f), "w:p");
                    column += size_t(f.span);
                    continue;
                }
                // The message counts columns from 1, as the writer of a form would.
                if (next == cells.end())
                    throw Failure{QStringLiteral("a grid row leaves column %1 empty").arg(column + 1)};
                const pugi::xml_node c = *next++;
                f.span = number(c, "span", 1);
                // Checked before spannedWidth(), which would otherwise read past the end of the
                // widths.
                if (column + size_t(f.span) > widths.size())
                    throw Failure{QStringLiteral("a grid row has more cells than columns")};
                f.width = spannedWidth(widths, column, f.span);
                const int rows = number(c, "rows", 1);
                if (rows > 1) {
                    f.merge = CellFormat::Restart;
                    // The current row is one of the cell's rows, so one fewer remains to be
                    // covered.
                    coveredRows[column] = rows - 1;
                    coveredSpan[column] = f.span;
                }
                const std::string kind = c.name();
                f.shaded = kind == "label" && borders == u"all"; // boxes only: a shaded caption needs its frame
                f.bottomOnly = attribute(c, "border") == u"bottom";
                f.valign = attribute(c, "valign", "center");
                // The cell is appended before its kind is checked; an unknown kind throws, and the
                // whole output tree is dropped with it.
                pugi::xml_node tc = cell(tr, f);
                if (kind == "label") {
                    // A label is centred unless told otherwise, while a value without align
                    // follows its style.
                    paragraph(tc, labelStyle, text(c), attribute(c, "align", "center"));
                } else if (kind == "field" || kind == "cell") {
                    valueCell(tc, c, fieldStyle);
                } else {
                    throw Failure{QStringLiteral("unknown cell <%1>").arg(QString::fromUtf8(c.name()))};
                }
                column += size_t(f.span);
            }
            // Catches surplus cells left over when the columns are already full, such as a cell
            // described again below a merge.
            if (next != cells.end())
                throw Failure{QStringLiteral("a grid row has more cells than columns")};
        }
        m_keepWithNext = false;
        // A count still above zero means a merge without enough rows: rows="3" on the last row but
        // one leaves 1 here.
        for (int covered : coveredRows)
            if (covered > 0)
                throw Failure{QStringLiteral("a merged cell reaches below its grid")};
    }

    // The value's paragraph, then its lines; the value keeps with them, so that a line
    // such as a seal and date never stands alone at the top of a page.
    void valueCell(pugi::xml_node tc, const pugi::xml_node &c, const QString &style)
    {
        std::vector<pugi::xml_node> lines;
        for (const pugi::xml_node &line : c.children("line"))
            if (included(line))
                lines.push_back(line);
        // The row's own setting is what the last paragraph must follow. In a grid's last row,
        // where it is false, a value with two lines gets true, true, false, so the three stay
        // together without being tied to what comes after the grid.
        const bool keep = m_keepWithNext;
        m_keepWithNext = keep || !lines.empty();
        pugi::xml_node p = paragraph(tc, style, QString(), attribute(c, "align"));
        const QString bookmark = attribute(c, "bookmark");
        if (!bookmark.isEmpty())
            bookmarked(p, bookmark, text(c));
        else if (!text(c).isEmpty())
            run(p, text(c));
        for (const pugi::xml_node &line : lines) {
            m_keepWithNext = keep || line != lines.back();
            paragraph(tc, style, text(line), attribute(line, "align"), number(line, "space", 0));
        }
        // Restored for the other cells of the same row, which read the flag too.
        m_keepWithNext = keep;
    }

    static bool yes(const pugi::xml_node &element, const char *name)
    {
        const QString value = attribute(element, name, "no");
        if (value != u"yes" && value != u"no")
            throw Failure{QStringLiteral("%1=\"%2\": yes or no").arg(QString::fromUtf8(name), value)};
        return value == u"yes";
    }

    // Sums the columns a cell covers: with widths 2000, 3000 and 4638, column 1 and span 2 give
    // 7638. The caller must make sure that column plus span does not exceed the number of columns.
    static int spannedWidth(const std::vector<int> &widths, size_t column, int span)
    {
        int width = 0;
        for (size_t i = column; i < column + size_t(span); ++i)
            width += widths[i];
        return width;
    }

    // Writes a caption row and blank data rows. The bookmark marks the first data cell and so
    // gives the place where the table's data starts.
    void dataTable(pugi::xml_node body, const pugi::xml_node &element)
    {
        const QString bookmark = attribute(element, "bookmark");
        if (bookmark.isEmpty())
            throw Failure{QStringLiteral("<table> without a bookmark")};
        const int dataRows = number(element, "rows", 1);
        std::vector<int> widths;
        QStringList captions;
        for (const pugi::xml_node &col : element.children("col")) {
            // Widths and captions grow together, so one index serves both below.
            widths.push_back(number(col, "width", 1000));
            captions << text(col);
        }
        if (widths.empty())
            throw Failure{QStringLiteral("table %1 has no columns").arg(bookmark)};
        pugi::xml_node tbl = table(body, widths, true);
        const int height = number(element, "height", kRowHeight);
        const QString textStyle = attribute(element, "textStyle", "TableText");

        pugi::xml_node header = row(tbl, height, true);
        m_keepWithNext = true; // no caption row alone at the foot of a page
        for (size_t i = 0; i < widths.size(); ++i) {
            CellFormat f;
            f.width = widths[i];
            f.shaded = true;
            paragraph(cell(header, f), QStringLiteral("TableHeader"), captions[qsizetype(i)], QString());
        }
        m_keepWithNext = false;
        const bool split = yes(element, "split");
        for (int r = 0; r < dataRows; ++r) {
            pugi::xml_node tr = row(tbl, height, false, split);
            for (size_t i = 0; i < widths.size(); ++i) {
                CellFormat f;
                f.width = widths[i];
                pugi::xml_node p = paragraph(cell(tr, f), textStyle, QString(), QString());
                // This is reached exactly once: number() never lets the row count fall below 1,
                // and a table without columns has thrown above.
                if (r == 0 && i == 0)
                    bookmarked(p, bookmark, QString());
            }
        }
    }

    // The given margin serves top and bottom; the sides are fixed, because the default grid width
    // is derived from them. Header and footer sit 851 twips, about 1.5 cm, from the page's edges.
    static void sectionProperties(pugi::xml_node body, int verticalMargin)
    {
        pugi::xml_node sectPr = add(body, "w:sectPr");
        pugi::xml_node size = add(sectPr, "w:pgSz");
        size.append_attribute("w:w") = kPageWidth;
        size.append_attribute("w:h") = kPageHeight;
        pugi::xml_node mar = add(sectPr, "w:pgMar");
        mar.append_attribute("w:top") = verticalMargin;
        mar.append_attribute("w:right") = kSideMargin;
        mar.append_attribute("w:bottom") = verticalMargin;
        mar.append_attribute("w:left") = kSideMargin;
        mar.append_attribute("w:header") = 851;
        mar.append_attribute("w:footer") = 851;
        mar.append_attribute("w:gutter") = 0;
    }

    QString m_variant;
    QSet<QString> m_bookmarks; // lower case: bookmarks are looked up without regard to case
    int m_nextBookmarkId = 1;
    // Read by paragraph() for whatever it writes. Whoever sets it has to put it back, or the
    // paragraphs that follow would cling together across pages.
    bool m_keepWithNext = false;
};

} // namespace

// On failure the error text is set and a description loaded earlier stays in place. Unknown
// elements and bad attribute values are not looked for here; they come to light in document().
bool FormWriter::load(const QByteArray &description)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(description.constData(), size_t(description.size()));
    if (!result) {
        m_errorString = QStringLiteral("not well-formed at byte %1: %2")
                            .arg(result.offset)
                            .arg(QString::fromUtf8(result.description()));
        return false;
    }
    if (std::string(doc.document_element().name()) != "form") {
        m_errorString = QStringLiteral("the root element is not <form>");
        return false;
    }
    m_description = description;
    return true;
}

// Can be called once per variant after a successful load(), as each call starts from the stored
// bytes with a new Builder. An empty result signals failure; the error text is not cleared on
// success, so go by the result.
QByteArray FormWriter::document(const QString &variant)
{
    pugi::xml_document in;
    // The result needs no check for a loaded form, since load() keeps only bytes that have already
    // parsed.
    in.load_buffer(m_description.constData(), size_t(m_description.size()));
    pugi::xml_document out;
    try {
        Builder(variant).build(in.document_element(), out);
    } catch (const Failure &failure) {
        m_errorString = failure.text;
        return QByteArray();
    }
    std::ostringstream stream;
    // Indenting does not alter the form's text: pugixml adds no white space inside an element that
    // holds character data, such as w:t. The encoding matches the one named in the declaration.
    out.save(stream, "  ", pugi::format_indent, pugi::encoding_utf8);
    return QByteArray::fromStdString(stream.str());
}

} // namespace templatepacker
