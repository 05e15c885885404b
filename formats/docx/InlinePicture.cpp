#include "formats/docx/InlinePicture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstring>

namespace docx::detail {

namespace {

constexpr qint64 kEmuPerInch = 914400;
constexpr qint64 kEmuPerTwip = 635;
constexpr double kDefaultDpi = 96.0;
// Word's default left and right cell margins, where a table sets none.
constexpr qint64 kDefaultCellMargin = 108;

constexpr char kDrawingNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr char kMainDrawingNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char kPictureNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

double dpiOf(int dotsPerMeter, int unset)
{
    // A picture that names no resolution gets the one a fresh image has.
    // Files store dots per metre or whole dots per inch; a tenth of a dot per inch is the
    // precision either gives.
    return dotsPerMeter <= 0 || dotsPerMeter == unset ? kDefaultDpi : std::round(dotsPerMeter * 0.254) / 10.0;
}

// A cell margin (left, right, top or bottom) from the cell, else the table, in twips.
qint64 cellMargin(const Wml &w, const pugi::xml_node &cell, const pugi::xml_node &table, const char *side,
                  const char *logical, qint64 fallback)
{
    for (const pugi::xml_node &margins : {w.child(w.child(cell, "tcPr"), "tcMar"),
                                          w.child(w.child(table, "tblPr"), "tblCellMar")}) {
        pugi::xml_node m = w.child(margins, side);
        if (!m && logical)
            m = w.child(margins, logical);
        if (m)
            return number(w, m, "w");
    }
    return fallback;
}

// The first grid column a cell of row starts at and how many it spans; {-1, 0} when the
// cell is not in row.
std::pair<qint64, qint64> gridPlace(const Wml &w, const pugi::xml_node &row, const pugi::xml_node &cell)
{
    qint64 at = number(w, w.child(w.child(row, "trPr"), "gridBefore"), "val");
    for (const pugi::xml_node &c : rowCells(w, row)) {
        const qint64 span = qMax<qint64>(1, number(w, w.child(w.child(c, "tcPr"), "gridSpan"), "val", 1));
        if (c == cell)
            return {at, span};
        at += span;
    }
    return {-1, 0};
}

// Whether the cell of row at grid column at carries on a vertical merge from the row above.
bool continuesMerge(const Wml &w, const pugi::xml_node &row, qint64 at)
{
    for (const pugi::xml_node &c : rowCells(w, row)) {
        if (gridPlace(w, row, c).first != at)
            continue;
        const pugi::xml_node merge = w.child(w.child(c, "tcPr"), "vMerge");
        return merge && w.value(merge, "val") != QLatin1String("restart");
    }
    return false;
}

// The set height in twips of the rows a cell covers: its own row and, when the cell starts
// a vertical merge, each row below whose cell in the same column carries the merge on.
// A row without a set height adds nothing.
qint64 coveredHeight(const Wml &w, const pugi::xml_node &cell, const pugi::xml_node &row, const pugi::xml_node &table)
{
    const auto rowHeight = [&](const pugi::xml_node &r) {
        return qMax<qint64>(0, number(w, w.child(w.child(r, "trPr"), "trHeight"), "val"));
    };
    qint64 height = rowHeight(row);
    const pugi::xml_node merge = w.child(w.child(cell, "tcPr"), "vMerge");
    if (!merge || w.value(merge, "val") != QLatin1String("restart"))
        return height;
    const qint64 at = gridPlace(w, row, cell).first;
    const QList<pugi::xml_node> rows = tableRows(w, table);
    for (qsizetype i = rows.indexOf(row) + 1; i > 0 && i < rows.size() && continuesMerge(w, rows[i], at); ++i)
        height += rowHeight(rows[i]);
    return height;
}

// Width and height (0: not set) in twips of the text area of the cell; a cell merged
// downwards reaches over all the rows it covers.
std::pair<qint64, qint64> cellBox(const Wml &w, const pugi::xml_node &cell)
{
    const pugi::xml_node row = w.closest(cell, "tr");
    const pugi::xml_node table = w.closest(row, "tbl");
    const pugi::xml_node tcPr = w.child(cell, "tcPr");
    const pugi::xml_node tcW = w.child(tcPr, "tcW");
    const QString type = w.value(tcW, "type");
    qint64 width = (type.isEmpty() || type == QLatin1String("dxa")) ? number(w, tcW, "w") : 0;
    if (width <= 0) {
        // The grid columns the cell spans.
        QList<qint64> grid;
        for (const pugi::xml_node &col : w.child(table, "tblGrid").children())
            if (w.is(col, "gridCol"))
                grid << number(w, col, "w");
        const auto [at, span] = gridPlace(w, row, cell);
        width = 0;
        for (qint64 i = qMax<qint64>(at, 0); i < at + span && i < grid.size(); ++i)
            width += grid[i];
    }
    width -= cellMargin(w, cell, table, "left", "start", kDefaultCellMargin) +
             cellMargin(w, cell, table, "right", "end", kDefaultCellMargin);
    qint64 height = coveredHeight(w, cell, row, table);
    if (height > 0)
        height = qMax<qint64>(1, height - cellMargin(w, cell, table, "top", nullptr, 0) -
                                     cellMargin(w, cell, table, "bottom", nullptr, 0));
    return {qMax<qint64>(width, 0), qMax<qint64>(height, 0)};
}

// The width of the page's text in twips; 0 when the document does not say.
qint64 pageTextWidth(const Wml &w, const pugi::xml_node &body)
{
    const pugi::xml_node section = w.child(body, "sectPr");
    const qint64 page = number(w, w.child(section, "pgSz"), "w");
    const pugi::xml_node margins = w.child(section, "pgMar");
    return qMax<qint64>(0, page - number(w, margins, "left") - number(w, margins, "right"));
}

// The prefix root binds to uri ("wp:"), or empty when it binds none.
std::string boundPrefix(const pugi::xml_node &root, const char *uri)
{
    for (const pugi::xml_attribute &a : root.attributes())
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), uri) == 0)
            return std::string(a.name() + 6) + ':';
    return {};
}

pugi::xml_node element(pugi::xml_node parent, const std::string &name) { return parent.append_child(name.c_str()); }

void attributes(pugi::xml_node node, std::initializer_list<std::pair<const char *, QString>> values)
{
    for (const auto &[name, value] : values)
        node.append_attribute(name) = value.toUtf8().constData();
}

} // namespace

bool probeImage(const QByteArray &bytes, ImageInfo *info, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png") {
        *error = QStringLiteral("不是 JPEG 或 PNG 图片");
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        *error = QStringLiteral("图片无法读取：%1").arg(reader.errorString());
        return false;
    }
    const QImage fresh(1, 1, QImage::Format_RGB32);
    const double dpiX = dpiOf(image.dotsPerMeterX(), fresh.dotsPerMeterX());
    const double dpiY = dpiOf(image.dotsPerMeterY(), fresh.dotsPerMeterY());
    info->extension = QString::fromLatin1(format);
    info->contentType = QStringLiteral("image/") + info->extension;
    info->widthEmu = qMax<qint64>(1, qRound64(image.width() * kEmuPerInch / dpiX));
    info->heightEmu = qMax<qint64>(1, qRound64(image.height() * kEmuPerInch / dpiY));
    return true;
}

Extent fitPicture(const Wml &w, const ImageInfo &image, const pugi::xml_node &node, const pugi::xml_node &body)
{
    const double width = double(image.widthEmu);
    const double height = double(image.heightEmu);
    double scale = 1.0;
    const pugi::xml_node cell = w.closest(node, "tc");
    if (cell) {
        const auto [boxWidth, boxHeight] = cellBox(w, cell);
        if (boxWidth > 0)
            scale = boxWidth * kEmuPerTwip / width;
        if (boxHeight > 0)
            scale = qMin(scale, boxHeight * kEmuPerTwip / height);
    } else if (const qint64 text = pageTextWidth(w, body); text > 0) {
        scale = qMin(1.0, text * kEmuPerTwip / width);
    }
    return {qMax<qint64>(1, qRound64(width * scale)), qMax<qint64>(1, qRound64(height * scale))};
}

quint32 highestDrawingId(const pugi::xml_node &root)
{
    quint32 highest = 0;
    for (pugi::xml_node n = root.first_child(); n; n = nextInOrder(n)) {
        if (n.type() != pugi::node_element)
            continue;
        const char *colon = std::strchr(n.name(), ':');
        if (std::strcmp(colon ? colon + 1 : n.name(), "docPr") == 0)
            highest = qMax(highest, quint32(n.attribute("id").as_uint()));
    }
    return highest;
}

void appendInlinePicture(const Wml &w, pugi::xml_node run, const pugi::xml_node &root, const QString &relationshipId,
                         quint32 id, const QString &name, Extent extent)
{
    const QString cx = QString::number(extent.cx);
    const QString cy = QString::number(extent.cy);
    pugi::xml_node drawing = run.append_child(w.name("drawing").c_str());

    // Prefixes the document already binds are used; the others are declared where used.
    std::string wp = boundPrefix(root, kDrawingNamespace);
    pugi::xml_node inlineShape = element(drawing, (wp.empty() ? "wp:" : wp) + "inline");
    if (wp.empty()) {
        wp = "wp:";
        inlineShape.append_attribute("xmlns:wp") = kDrawingNamespace;
    }
    attributes(inlineShape, {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
    attributes(element(inlineShape, wp + "extent"), {{"cx", cx}, {"cy", cy}});
    attributes(element(inlineShape, wp + "effectExtent"), {{"l", "0"}, {"t", "0"}, {"r", "0"}, {"b", "0"}});
    attributes(element(inlineShape, wp + "docPr"), {{"id", QString::number(id)}, {"name", name}});
    pugi::xml_node frame = element(inlineShape, wp + "cNvGraphicFramePr");
    pugi::xml_node locks = frame.append_child("a:graphicFrameLocks");
    locks.append_attribute("xmlns:a") = kMainDrawingNamespace;
    locks.append_attribute("noChangeAspect") = "1";

    pugi::xml_node graphic = inlineShape.append_child("a:graphic");
    graphic.append_attribute("xmlns:a") = kMainDrawingNamespace;
    pugi::xml_node data = graphic.append_child("a:graphicData");
    data.append_attribute("uri") = kPictureNamespace;
    pugi::xml_node pic = data.append_child("pic:pic");
    pic.append_attribute("xmlns:pic") = kPictureNamespace;
    pugi::xml_node nv = pic.append_child("pic:nvPicPr");
    attributes(nv.append_child("pic:cNvPr"), {{"id", "0"}, {"name", name}});
    nv.append_child("pic:cNvPicPr");
    pugi::xml_node fill = pic.append_child("pic:blipFill");
    pugi::xml_node blip = fill.append_child("a:blip");
    std::string r = boundPrefix(root, kRelationshipsNamespace);
    if (r.empty()) {
        r = "r:";
        blip.append_attribute("xmlns:r") = kRelationshipsNamespace;
    }
    blip.append_attribute((r + "embed").c_str()) = relationshipId.toUtf8().constData();
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node shape = pic.append_child("pic:spPr");
    pugi::xml_node xfrm = shape.append_child("a:xfrm");
    attributes(xfrm.append_child("a:off"), {{"x", "0"}, {"y", "0"}});
    attributes(xfrm.append_child("a:ext"), {{"cx", cx}, {"cy", cy}});
    pugi::xml_node geometry = shape.append_child("a:prstGeom");
    geometry.append_attribute("prst") = "rect";
    geometry.append_child("a:avLst");
}

} // namespace docx::detail
