/*
 * Turns a WorkbookSource into the XML parts of an xlsx package by joining strings, zips them, and
 * takes saved packages apart again with unzip and pugixml. The usual path is source,
 * workbookParts, zipOf, then opened, edits in the test, saved, and a look through partOf or xmlOf.
 * Just saved and opened go through the Workbook class, so the input and the checks on parts do not
 * depend on it. Names, shared strings and extra overrides enter through the source, where the
 * first two are escaped, while bodies and relationships go in as ready XML.
 */
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <QBuffer>
#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString and not in xlsxfixtures. Failed comparisons then show the text itself.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace xlsxfixtures {

namespace {

const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace of the r: prefix in sheets and workbook, and as the stem of
// relationship types. The .rels files themselves use the package namespace below.
const char kRels[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPackageRels[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// The items are inserted as they are, so they must already be valid Relationship elements.
QByteArray relationships(const QByteArray &items)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships xmlns=\"") +
           kPackageRels + "\">" + items + "</Relationships>";
}

// The kind is appended to kRels, so "worksheet" gives a type ending in relationships/worksheet. A
// target is relative to the folder of the part that owns the relationship: "styles.xml" from the
// workbook means xl/styles.xml.
QByteArray relationship(const QByteArray &id, const QByteArray &kind, const QByteArray &target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + QByteArray(kRels) + "/" + kind + "\" Target=\"" + target +
           "\"/>";
}

// Replaces <, >, & and the double quote, which is enough for element text and for attributes in
// double quotes, the two places it is used.
QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

// Cells refer to the cellXfs by position: 0 is plain, 1 has thin left and right borders, 2 is
// aligned left. The data sheet uses 1 and 2, so a new format belongs at the end, with the count
// raised.
const QByteArray kDefaultStyles =
    QByteArray("<styleSheet xmlns=\"") + kMain +
    "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
    "</fill></fills><borders count=\"2\"><border/><border><left style=\"thin\"/><right style=\"thin\"/></border>"
    "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
    "<alignment horizontal=\"left\"/></xf></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";

} // namespace

QList<RawPart> workbookParts(const WorkbookSource &source)
{
    // Left open here because each sheet and each extra override still adds an element; the closing
    // tag follows after both loops.
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"bin\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    QByteArray sheetsXml, bookRels;
    QList<RawPart> parts;
    for (qsizetype i = 0; i < source.sheets.size(); ++i) {
        // One number ties a sheet together: index 0 becomes sheet1.xml, sheetId 1 and rId1. The
        // r:id in the workbook and the Id in its relationships must match, or the sheet cannot be
        // found.
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        sheetsXml +=
            "<sheet name=\"" + escaped(source.sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        bookRels += relationship("rId" + n, "worksheet", "worksheets/sheet" + n + ".xml");
        // The r prefix is declared on the root so that a body can use r:id, as the page setup of
        // the data sheet does.
        parts.append(
            {"xl/worksheets/sheet" + n + ".xml",
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"") +
                 kMain + "\" xmlns:r=\"" + kRels + "\">" + source.sheets[i].body + "</worksheet>"});
        // Sheets without relationships get no .rels part.
        if (!source.sheets[i].relationships.isEmpty())
            parts.append(
                {"xl/worksheets/_rels/sheet" + n + ".xml.rels", relationships(source.sheets[i].relationships)});
    }
    for (const auto &[part, type] : source.extraOverrides)
        types += "<Override PartName=\"" + part.toUtf8() + "\" ContentType=\"" + type.toUtf8() + "\"/>";
    types += "</Types>";
    // These ids are words, so they cannot collide with rId1, rId2 and so on from the loop. Further
    // relationships in the source need ids different from both.
    bookRels += relationship("rIdStyles", "styles", "styles.xml") +
                relationship("rIdStrings", "sharedStrings", "sharedStrings.xml") + source.workbookRelationships;
    // Both counts are the length of the list. That fits the data sheet, where each of the four
    // items is used by one cell.
    QByteArray strings = QByteArray("<sst xmlns=\"") + kMain + "\" count=\"" +
                         QByteArray::number(source.sharedStrings.size()) + "\" uniqueCount=\"" +
                         QByteArray::number(source.sharedStrings.size()) + "\">";
    // The position in the list is the index a cell stores, so equal texts are kept as separate
    // items. Without xml:space, blanks at the edges could be lost.
    for (const QString &s : source.sharedStrings)
        strings += "<si><t xml:space=\"preserve\">" + escaped(s) + "</t></si>";
    strings += "</sst>";
    // The children follow the order the spreadsheet schema asks for: views, sheets, defined names,
    // calculation settings.
    const QByteArray workbook =
        QByteArray("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRels +
        "\"><bookViews><workbookView activeTab=\"" + QByteArray::number(source.activeTab) + "\"/></bookViews><sheets>" +
        sheetsXml + "</sheets>" +
        (source.definedNames.isEmpty() ? QByteArray() : "<definedNames>" + source.definedNames + "</definedNames>") +
        "<calcPr calcId=\"191029\"/></workbook>";
    QList<RawPart> all{
        {"[Content_Types].xml", types},
        {"_rels/.rels",
         relationships("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>")},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", relationships(bookRels)},
        {"xl/styles.xml", source.styles.isEmpty() ? kDefaultStyles : source.styles},
        {"xl/sharedStrings.xml", strings},
    };
    // An extra part named like a built one is added beside it and does not replace it;
    // workbookBytesWith is the way to replace.
    return all + parts + source.extraParts;
}

QByteArray workbookBytes(const WorkbookSource &source) { return zipOf(workbookParts(source)); }

// The name must match exactly, without a leading slash; when none matches, the workbook stays as
// built. Content types and relationships are not adapted to the new data.
QByteArray workbookBytesWith(const WorkbookSource &source, const QByteArray &part, const QByteArray &data)
{
    QList<RawPart> parts = workbookParts(source);
    for (RawPart &p : parts)
        if (p.name == part)
            p.data = data;
    return zipOf(parts);
}

QByteArray printerSettingsBytes()
{
    QByteArray bytes(700, '\0');
    // Gives 11, 48, 85, 122, 159, 196, 233, then 270 cut to 14. As 37 is odd, each run of 256
    // bytes holds every byte value, zero included, so handling the part as text would show. The
    // fixed pattern lets a test call this again to compare.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + 11) & 0xff);
    return bytes;
}

// Single quotes, uneven blanks and a comment are there on purpose: parsing and writing the part
// anew would be likely to change them, which a comparison of bytes reveals.
QByteArray customXmlBytes() { return "<?xml version='1.0'?>\n<!-- kept -->\n<data  a = 'x' >\n  <v/>\n</data>\n"; }

WorkbookSource dataSheetSource()
{
    WorkbookSource source;
    // Cells refer to these by index: A1 to 0, A4 to 1, A6 to 2, A7 to 3. The text of A5 is inline
    // and so not listed; inserting an item in front would shift the cells' texts.
    source.sharedStrings = {QStringLiteral("名单"), QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("合计")};
    // Rows 2 and 3 and cell C5 are absent, which gives tests real gaps to read. Row 4 has a style
    // of its own, 2, that differs from style 1 on A4 and B4. The break with id 6 comes after row
    // 6, hence above the footer. The page setup finds its printer settings through rIdPrinter,
    // whose target starts from xl/worksheets.
    source.sheets.append(
        {QStringLiteral("数据"),
         "<dimension ref=\"A1:C7\"/>"
         "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
         "<sheetFormatPr defaultRowHeight=\"13.5\"/>"
         "<cols><col min=\"1\" max=\"3\" width=\"12\" customWidth=\"1\"/></cols>"
         "<sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
         "<row r=\"4\" spans=\"1:3\" s=\"2\" customFormat=\"1\" ht=\"20\" customHeight=\"1\">"
         "<c r=\"A4\" s=\"1\" t=\"s\"><v>1</v></c><c r=\"B4\" s=\"1\"><v>4</v></c><c r=\"C4\" s=\"2\" "
         "t=\"b\"><v>1</v></c></row>"
         "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>乙</t></is></c><c r=\"B5\"><v>5</v></c></row>"
         "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>2</v></c><c r=\"B6\"><v>6.5</v></c><c r=\"C6\" t=\"b\"><v>0</v></c></row>"
         "<row r=\"7\"><c r=\"A7\" t=\"s\"><v>3</v></c></row>"
         "</sheetData>"
         "<mergeCells count=\"1\"><mergeCell ref=\"A7:C7\"/></mergeCells>"
         "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
         "<pageSetup paperSize=\"9\" orientation=\"landscape\" r:id=\"rIdPrinter\"/>"
         "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"6\" max=\"16383\" man=\"1\"/></rowBreaks>",
         relationship("rIdPrinter", "printerSettings", "../printerSettings/printerSettings1.bin")});
    source.sheets.append(
        {QStringLiteral("其他"), "<sheetData><row r=\"5\"><c r=\"A5\"><v>55</v></c></row></sheetData>", {}});
    // localSheetId counts from 0, so the print names belong to the first sheet. The other two are
    // valid in the whole workbook, and the last one points at the second sheet.
    source.definedNames = "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">数据!$A$1:$C$7</definedName>"
                          "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">数据!$1:$3</definedName>"
                          "<definedName name=\"金额\">数据!$B$4:$B$6</definedName>"
                          "<definedName name=\"别处\">其他!$A$5</definedName>";
    // Targets start from xl/, so the chain needs no folder while the custom XML, which lies
    // outside, needs "../".
    source.workbookRelationships = relationship("rIdChain", "calcChain", "calcChain.xml") +
                                   "<Relationship Id=\"rIdCustom\" Type=\"http://schemas.openxmlformats.org/"
                                   "officeDocument/2006/relationships/customXml\" Target=\"../customXml/item1.xml\"/>";
    source.extraParts = {
        {"xl/calcChain.xml", QByteArray("<calcChain xmlns=\"") + kMain + "\"><c r=\"B9\" i=\"1\"/></calcChain>"},
        {"xl/printerSettings/printerSettings1.bin", printerSettingsBytes()},
        {"customXml/item1.xml", customXmlBytes()},
    };
    // The chain needs an override because the default for xml is plain application/xml. The
    // printer settings are covered by the default for bin, the custom part by that for xml.
    source.extraOverrides = {
        {"/xl/calcChain.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"}};
    return source;
}

// EXPECT is used since the ASSERT macros need a function returning void. After a failed save the
// test therefore goes on with whatever reached the buffer.
QByteArray saved(const xlsx::Workbook &book)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(book.save(&buffer)) << book.errorString().toStdString();
    return buffer.data();
}

// The pointer is never null, even when opening failed; the failure is recorded and the caller gets
// a book that may have no sheets.
std::unique_ptr<xlsx::Workbook> opened(const QByteArray &bytes)
{
    auto book = std::make_unique<xlsx::Workbook>();
    EXPECT_TRUE(book->open(bytes)) << book->errorString().toStdString();
    return book;
}

// Unzips the whole package on each call and takes the first entry of that name. A missing part and
// an empty one look alike here; hasPart tells them apart.
QByteArray partOf(const QByteArray &zip, const QString &name)
{
    for (const RawPart &part : unzip(zip))
        if (part.name == name.toUtf8())
            return part.data;
    return {};
}

bool hasPart(const QByteArray &zip, const QString &name)
{
    for (const RawPart &part : unzip(zip))
        if (part.name == name.toUtf8())
            return true;
    return false;
}

// load_buffer copies its input, so the local bytes may go once parsing is done. A missing part
// arrives as an empty buffer, which pugixml refuses, so it fails the test here.
XmlPart::XmlPart(const QByteArray &zip, const QString &part)
{
    const QByteArray bytes = partOf(zip, part);
    EXPECT_TRUE(m_document.load_buffer(bytes.constData(), size_t(bytes.size()))) << part.toStdString();
}

XmlPart xmlOf(const QByteArray &zip, const QString &part)
{
    // Returned without a copy or move, which the class forbids; C++17 builds the object directly
    // in the caller's variable.
    return XmlPart(zip, part);
}

QStringList rootChildren(const QByteArray &zip, const QString &part)
{
    QStringList names;
    const auto doc = xmlOf(zip, part);
    // Text and comments between the elements are skipped. The name is cut after the last colon, so
    // "x:sheetData" and "sheetData" both give "sheetData" and prefixed sheets compare like plain
    // ones.
    for (pugi::xml_node c = doc.root().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            names << QString::fromUtf8(c.name()).section(QLatin1Char(':'), -1);
    return names;
}

} // namespace xlsxfixtures
