/*
 * Holds a parsed style sheet and hands out cell format indexes. A new format comes from copying an
 * existing xf element, editing the copy and appending it unless an equal one is already there. The
 * variants for text, alignment, border and font size supply the edits, and derive keeps the
 * element list, the lookup by XML text and the count attribute in step. Cells refer to formats by
 * position, so formats are appended and not removed or reordered. Answers remembered per index
 * last until another sheet is loaded or the Normal alignment changes.
 */
#include "formats/xlsx/Styles.h"

#include "formats/ooxml/Xml.h"
#include "formats/xlsx/CellText.h"
#include "formats/xlsx/SheetXml.h"

#include <QList>

namespace xlsx {

using namespace detail;

namespace {

// A new workbook's text is set in the Song face the program prints with, whose widths the
// layout of CellText.h follows.
const char kDefaultStyles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"AR PL UMing CN\"/><family val=\"3\"/><charset val=\"134\"/>"
    "</font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// Document order matters: a position in the result is the index by which cells and styles refer to
// the element. Whitespace, comments and other elements between them are not counted.
QList<pugi::xml_node> xfs(const pugi::xml_node &list)
{
    QList<pugi::xml_node> found;
    for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling())
        if (isElement(c, "xf"))
            found << c;
    return found;
}

// Written without indentation, so that equal elements give equal text wherever they stand. The
// comparison is purely textual: the same attributes in another order make another key, which costs
// a duplicate entry but does not mix up two formats.
QByteArray nodeBytes(const pugi::xml_node &node)
{
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void *data, size_t size) override
        {
            out.append(static_cast<const char *>(data), qsizetype(size));
        }
    } writer;
    node.print(writer, "", pugi::format_raw);
    return writer.out;
}

} // namespace

Styles::Styles()
{
    QString error;
    load(QByteArray(kDefaultStyles), &error);
    // load has just cleared the flag. It is set again because Workbook::prepareOutput writes the
    // styles only when they are changed; a workbook that came without a style sheet gets this one
    // added that way.
    m_changed = true;
}

// Parses into a local document, so malformed XML or a wrong root leaves the current sheet and its
// caches as they were. error is written without a check and must point to a string.
bool Styles::load(const QByteArray &bytes, QString *error)
{
    pugi::xml_document doc;
    if (!ooxml::parseXml(bytes, doc, error))
        return false;
    if (!isElement(doc.document_element(), "styleSheet")) {
        *error = QStringLiteral("样式表的根元素不是 styleSheet");
        return false;
    }
    // Replacing the tree ends every node handle into the old one. m_formats holds such handles and
    // the other caches describe the old formats by index, so all are emptied before attach looks
    // up the new cellXfs.
    m_doc.reset(doc);
    m_formats.clear();
    m_formatIndex.clear();
    m_textFormatOf.clear();
    m_borderedOf.clear();
    m_textSettings.clear();
    m_changed = false;
    return attach(error);
}

// A style sheet without cell formats still gets the one every cell falls back on.
bool Styles::attach(QString *)
{
    pugi::xml_node sheet = m_doc.document_element();
    m_cellXfs = child(sheet, "cellXfs");
    if (!m_cellXfs) {
        // cellXfs follows the formats, fonts, fills, borders and cellStyleXfs it refers to.
        pugi::xml_node before;
        // The sections are tried in the order the schema gives them, so the first one found is the
        // earliest and the new list lands ahead of them all.
        for (const char *later : {"cellStyles", "dxfs", "tableStyles", "colors", "extLst"})
            if ((before = child(sheet, later)))
                break;
        m_cellXfs = insertChildBefore(sheet, "cellXfs", before);
        pugi::xml_node xf = appendChild(m_cellXfs, "xf");
        for (const char *a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"})
            xf.append_attribute(a) = 0;
        m_cellXfs.append_attribute("count") = 1;
        m_formats.clear();
        // load clears the flag before it calls attach, so the added list still counts as a change
        // and reaches the saved file.
        m_changed = true;
    }
    return true;
}

// An empty list means not read yet. The entries are handles into m_doc, so an edit to a format in
// place shows through without a refill, while an added format has to be appended here too, as
// derive does.
const std::vector<pugi::xml_node> &Styles::formats() const
{
    if (m_formats.empty())
        for (const pugi::xml_node &xf : xfs(m_cellXfs))
            m_formats.push_back(xf);
    return m_formats;
}

int Styles::cellFormatCount() const { return int(formats().size()); }

// An index out of range gives a null node, whose attributes read as zero or false. numberFormatId
// therefore returns 0 for an unknown format instead of failing.
pugi::xml_node Styles::cellFormat(int xf) const
{
    const std::vector<pugi::xml_node> &all = formats();
    return xf >= 0 && xf < int(all.size()) ? all[xf] : pugi::xml_node();
}

int Styles::numberFormatId(int xf) const { return cellFormat(xf).attribute("numFmtId").as_int(); }

CellAlignment Styles::alignment(int xf) const
{
    const pugi::xml_node a = child(cellFormat(xf), "alignment");
    return {attribute(a, "horizontal"), attribute(a, "vertical"), a.attribute("wrapText").as_bool()};
}

// Returns the index of xf as edit changes it, or -1 when xf does not exist. With three formats, a
// new variant of format 1 gets index 3 and the count becomes 4; asking for the same variant again
// finds 3 in the lookup.
template <typename Edit>
int Styles::derive(int xf, Edit edit)
{
    const pugi::xml_node source = cellFormat(xf);
    if (!source)
        return -1;
    if (m_formatIndex.isEmpty()) {
        const std::vector<pugi::xml_node> &all = formats();
        // Goes from last to first because insert replaces the value of an equal key. If formats 2
        // and 5 are identical, the lookup ends up naming 2.
        for (int i = int(all.size()) - 1; i >= 0; --i)
            m_formatIndex.insert(nodeBytes(all[i]), i);
    }
    // The edit runs on a copy in a document of its own, since other cells may use the source
    // format and must keep their look.
    pugi::xml_document scratch;
    pugi::xml_node candidate = scratch.append_copy(source);
    edit(candidate);
    const QByteArray key = nodeBytes(candidate);
    if (const auto found = m_formatIndex.constFind(key); found != m_formatIndex.cend())
        return *found;
    // Taken before the push_back below, when the count is still the position the new element will
    // have. The source exists, so the list is not empty and back() is the last xf to insert after.
    const int index = cellFormatCount();
    m_formats.push_back(m_cellXfs.insert_copy_after(candidate, m_formats.back()));
    setAttribute(m_cellXfs, "count", QString::number(index + 1));
    m_formatIndex.insert(key, index);
    m_changed = true;
    return index;
}

int Styles::withTextFormat(int xf)
{
    // Asked once per cell when a whole table is written as text, so the answer is kept.
    if (const auto known = m_textFormatOf.constFind(xf); known != m_textFormatOf.cend())
        return *known;
    const int derived = derive(xf, [](pugi::xml_node x) {
        setAttribute(x, "numFmtId", QString::number(kTextNumberFormat));
        setAttribute(x, "applyNumberFormat", QStringLiteral("1"));
    });
    // A failure is not remembered, because an index missing now can come to exist once more
    // formats are added.
    if (derived >= 0)
        m_textFormatOf.insert(xf, derived);
    return derived;
}

// Merges rather than replaces: empty strings and a false wrapText leave what is there, so wrapping
// can be turned on here but not off. Horizontal "center" alone, applied to a format with vertical
// "top", leaves both set.
void Styles::applyAlignment(pugi::xml_node xf, const CellAlignment &alignment)
{
    pugi::xml_node a = child(xf, "alignment");
    // alignment has to come before the other children an xf can have, hence the place ahead of the
    // first child.
    if (!a)
        a = insertChildBefore(xf, "alignment", xf.first_child());
    if (!alignment.horizontal.isEmpty())
        setAttribute(a, "horizontal", alignment.horizontal);
    if (!alignment.vertical.isEmpty())
        setAttribute(a, "vertical", alignment.vertical);
    if (alignment.wrapText)
        setAttribute(a, "wrapText", QStringLiteral("1"));
}

int Styles::withAlignment(int xf, const CellAlignment &alignment)
{
    return derive(xf, [&](pugi::xml_node x) {
        applyAlignment(x, alignment);
        setAttribute(x, "applyAlignment", QStringLiteral("1"));
    });
}

// Returns an index into cellStyleXfs, not a position in cellStyles. The built-in number decides
// first, as the name may be translated; the name is tried next, and 0 is the last resort.
int Styles::normalStyleIndex() const
{
    const pugi::xml_node styles = child(m_doc.document_element(), "cellStyles");
    // A missing attribute reads as 0, so builtinId is tested for presence too. Without that, the
    // first custom style would pass for Normal.
    for (pugi::xml_node s = styles.first_child(); s; s = s.next_sibling())
        if (isElement(s, "cellStyle") && s.attribute("builtinId") && s.attribute("builtinId").as_int() == 0)
            return s.attribute("xfId").as_int();
    for (pugi::xml_node s = styles.first_child(); s; s = s.next_sibling())
        if (isElement(s, "cellStyle") &&
            attribute(s, "name").compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0)
            return s.attribute("xfId").as_int();
    return 0;
}

void Styles::setNormalAlignment(const CellAlignment &alignment)
{
    pugi::xml_node sheet = m_doc.document_element();
    pugi::xml_node styleXfs = child(sheet, "cellStyleXfs");
    if (!styleXfs) {
        styleXfs = insertChildBefore(sheet, "cellStyleXfs", m_cellXfs);
        pugi::xml_node xf = appendChild(styleXfs, "xf");
        for (const char *a : {"numFmtId", "fontId", "fillId", "borderId"})
            xf.append_attribute(a) = 0;
        styleXfs.append_attribute("count") = 1;
    }
    // Found by position, so a style sheet whose Normal entry points outside the list leaves the
    // style itself alone; the cell formats below are still compared with that index.
    const int normal = normalStyleIndex();
    const QList<pugi::xml_node> styleList = xfs(styleXfs);
    if (normal >= 0 && normal < styleList.size())
        applyAlignment(styleList[normal], alignment);
    for (pugi::xml_node xf : xfs(m_cellXfs)) {
        if (xf.attribute("xfId").as_int() != normal)
            continue;
        // A missing applyAlignment counts as true, so an alignment element without the flag is the
        // format's own and stays. One switched off by the flag is not, and takes the new settings.
        const bool own = child(xf, "alignment") && xf.attribute("applyAlignment").as_bool(true);
        if (!own)
            applyAlignment(xf, alignment);
    }
    // The formats were edited in place, so the XML keys no longer match them and the remembered
    // variants are dropped as well. m_formats may stay: no xf was added to or removed from
    // cellXfs, and its handles still point at the same elements.
    m_formatIndex.clear();
    m_textFormatOf.clear();
    m_borderedOf.clear();
    m_textSettings.clear();
    m_changed = true;
}

// Reads the style's own entry in cellStyleXfs, not the cell formats that follow it. An index
// outside the list gives an empty alignment.
CellAlignment Styles::normalAlignment() const
{
    const QList<pugi::xml_node> styleList = xfs(child(m_doc.document_element(), "cellStyleXfs"));
    const int normal = normalStyleIndex();
    if (normal < 0 || normal >= styleList.size())
        return {};
    const pugi::xml_node a = child(styleList[normal], "alignment");
    return {attribute(a, "horizontal"), attribute(a, "vertical"), a.attribute("wrapText").as_bool()};
}

double Styles::fontSizeOf(int fontId) const
{
    pugi::xml_node font;
    int index = 0;
    // The index advances on font elements alone, since the test before it stops at anything else.
    // An id past the last font leaves the node null, its size reads as 0 and the default below
    // applies.
    for (pugi::xml_node f = child(m_doc.document_element(), "fonts").first_child(); f && !font; f = f.next_sibling())
        if (isElement(f, "font") && index++ == fontId)
            font = f;
    const double size = child(font, "sz").attribute("val").as_double();
    // A font without a size is the readers' default.
    return size > 0 ? size : 11.0;
}

// An index outside the list is treated as format 0, the one cells fall back on.
Styles::TextSetting Styles::textSetting(int xf) const
{
    if (xf < 0 || xf >= cellFormatCount())
        xf = 0;
    // The slots grow as derive adds formats, keeping earlier answers. This must come before the
    // reference below is taken, because growing can move the entries.
    if (int(m_textSettings.size()) < cellFormatCount())
        m_textSettings.resize(cellFormatCount());
    std::optional<TextSetting> &known = m_textSettings[xf];
    if (!known) {
        const pugi::xml_node format = cellFormat(xf);
        known = TextSetting{fontSizeOf(format.attribute("fontId").as_int()),
                            child(format, "alignment").attribute("wrapText").as_bool()};
    }
    return *known;
}

double Styles::normalFontSize() const
{
    const QList<pugi::xml_node> styleList = xfs(child(m_doc.document_element(), "cellStyleXfs"));
    const int normal = normalStyleIndex();
    const int fontId = normal >= 0 && normal < styleList.size() ? styleList[normal].attribute("fontId").as_int() : 0;
    return fontSizeOf(fontId);
}

// The index of a border with a thin line on each side, added when the sheet has none.
int Styles::thinBorderId()
{
    pugi::xml_node borders = child(m_doc.document_element(), "borders");
    if (!borders) {
        pugi::xml_node before = child(m_doc.document_element(), "cellStyleXfs");
        if (!before)
            before = m_cellXfs;
        borders = insertChildBefore(m_doc.document_element(), "borders", before);
        // Formats already in the sheet may name border 0, so a plain border takes that place and
        // the boxed one follows as 1.
        appendChild(borders, "border");
    }
    // A match needs "thin" on all four sides, no side with an rgb colour and no styled diagonal.
    const auto thin = [](const pugi::xml_node &border) {
        for (const char *side : {"left", "right", "top", "bottom"})
            if (attribute(child(border, side), "style") != QLatin1String("thin") ||
                child(child(border, side), "color").attribute("rgb"))
                return false;
        return !child(border, "diagonal").attribute("style");
    };
    int index = 0;
    for (pugi::xml_node b = borders.first_child(); b; b = b.next_sibling()) {
        if (!isElement(b, "border"))
            continue;
        if (thin(b))
            return index;
        ++index;
    }
    // The loop has counted the borders, so index is the place the new one takes: after two borders
    // without a match it is 2, and the count becomes 3. The sides and the diagonal are added in
    // the schema's order.
    pugi::xml_node border = appendChild(borders, "border");
    for (const char *side : {"left", "right", "top", "bottom"}) {
        pugi::xml_node line = appendChild(border, side);
        line.append_attribute("style") = "thin";
        appendChild(line, "color").append_attribute("indexed") = 64;
    }
    appendChild(border, "diagonal");
    setAttribute(borders, "count", QString::number(index + 1));
    m_changed = true;
    return index;
}

int Styles::withThinBorder(int xf)
{
    if (const auto known = m_borderedOf.constFind(xf); known != m_borderedOf.cend())
        return *known;
    // Tested before thinBorderId, which may add a border to the sheet; an unknown format should
    // leave nothing behind.
    if (!cellFormat(xf))
        return -1;
    const int border = thinBorderId();
    const int derived = derive(xf, [&](pugi::xml_node x) {
        setAttribute(x, "borderId", QString::number(border));
        setAttribute(x, "applyBorder", QStringLiteral("1"));
    });
    if (derived >= 0)
        m_borderedOf.insert(xf, derived);
    return derived;
}

// The index of a font like fontId at another size, added when the sheet has none.
int Styles::fontWithSize(int fontId, double points)
{
    pugi::xml_node fonts = child(m_doc.document_element(), "fonts");
    QList<pugi::xml_node> all;
    for (pugi::xml_node f = fonts.first_child(); f; f = f.next_sibling())
        if (isElement(f, "font"))
            all.append(f);
    if (fontId < 0 || fontId >= all.size())
        fontId = 0;
    // The wanted font is put together outside the sheet and compared as text with each font there,
    // so a match leaves the sheet as it is. A size spelled differently counts as a different font.
    pugi::xml_document scratch;
    pugi::xml_node wanted = all.isEmpty() ? scratch.append_child("font") : scratch.append_copy(all[fontId]);
    pugi::xml_node size = child(wanted, "sz");
    if (!size)
        size = wanted.prepend_child("sz");
    setAttribute(size, "val", numberText(points));
    const QByteArray key = nodeBytes(wanted);
    for (qsizetype i = 0; i < all.size(); ++i)
        if (nodeBytes(all[i]) == key)
            return int(i);
    if (all.isEmpty())
        fonts.append_copy(wanted);
    else
        fonts.insert_copy_after(wanted, all.back());
    // all was gathered before the insertion, so its size is both the old count and the new font's
    // index: with four fonts the new one is 4 and the count 5.
    setAttribute(fonts, "count", QString::number(all.size() + 1));
    m_changed = true;
    return int(all.size());
}

// The answer depends on points as well as xf and is not remembered, yet equal requests still meet
// at one index because the font and the format are each reused when equal.
int Styles::withFontSize(int xf, double points)
{
    const pugi::xml_node format = cellFormat(xf);
    if (!format)
        return -1;
    const int font = fontWithSize(format.attribute("fontId").as_int(), points);
    return derive(xf, [&](pugi::xml_node x) {
        setAttribute(x, "fontId", QString::number(font));
        setAttribute(x, "applyFont", QStringLiteral("1"));
    });
}

QByteArray Styles::bytes() const { return ooxml::xmlBytes(m_doc); }

} // namespace xlsx
