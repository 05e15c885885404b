/*
 * Checks fillTable, which writes records into table rows starting at the row of a bookmark, and
 * tableCells, which reads the cells back from that same row and column. The helpers build a table
 * of four rows with the bookmark A02 in a chosen cell of the second row, and the tests fill it
 * with more, fewer, longer or shorter records than it has room for. They also check what a copied
 * row keeps and loses, and that a bookmark not inside a single cell leaves the document unchanged.
 */
#include "tests/formats/docx/DocxFixtures.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// These properties sit on the paragraph mark because an empty cell has no run to carry them. Text
// filled in later is expected to take over both, the font and the size.
const QString kMark = QStringLiteral("<w:rPr><w:rFonts w:eastAsia=\"宋体\"/><w:sz w:val=\"21\"/></w:rPr>");

// Every cell carries a shading element, so counting w:shd shows whether copied cells kept their
// properties.
QString cell(const QString &content, const QString &shade = QStringLiteral("D9D9D9"))
{
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/><w:shd w:fill=\"%1\"/></w:tcPr>%2</w:tc>")
        .arg(shade, content);
}

// The cells go in with the last arg call, after the id, so nothing in them is searched for
// placeholders.
QString row(int id, const QString &cells)
{
    return QStringLiteral("<w:tr w14:paraId=\"0000%1\"><w:trPr><w:trHeight w:val=\"400\"/></w:trPr>%2</w:tr>")
        .arg(id)
        .arg(cells);
}

// Id 10 gives the paragraph id "100010" and the text id "200010". Rows start theirs with "0000",
// so the ids in a fresh table are all different and a repeated one can only come from copying.
QString markParagraph(int id, const QString &content = QString())
{
    return QStringLiteral("<w:p w14:paraId=\"1000%1\" w14:textId=\"2000%1\"><w:pPr><w:jc w:val=\"center\"/>%2</w:pPr>%3</w:p>")
        .arg(id)
        .arg(kMark, content);
}

// A table with a header, two data rows (the bookmark in the first data row's cell c0) and
// a closing row; the second data row holds sample text.
QString table(int c0 = 0)
{
    // The bookmark encloses nothing, so all three cells of this row read as empty before filling.
    QString first;
    for (int c = 0; c < 3; ++c)
        first += cell(markParagraph(10 + c, c == c0 ? start(5, "A02") + end(5) : QString()));
    QString second;
    for (int c = 0; c < 3; ++c)
        second += cell(markParagraph(20 + c, r(QStringLiteral("样例%1").arg(c))));
    return "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/>"
           "</w:tblGrid>" +
           row(1, cell(p(r("起止时间"))) + cell(p(r("学校"))) + cell(p(r("专业")))) + row(2, first) + row(3, second) +
           row(4, cell(p(r("备注"))) + cell(p(QString())) + cell(p(QString()))) + "</w:tbl>";
}

// Returns each w14 id that occurs more than once in the main part. Paragraph and text ids share
// one set, so a paragraph id equal to some text id is reported too.
QSet<QString> duplicateParagraphIds(const docx::WordDocument &document)
{
    pugi::xml_document xml;
    mainXml(document, xml);
    QSet<QString> seen, duplicates;
    // find_node stops at the first node for which the predicate is true; returning false each time
    // makes it visit the whole tree.
    xml.find_node([&](const pugi::xml_node &n) {
        for (const char *name : {"w14:paraId", "w14:textId"}) {
            // A missing attribute reads as an empty string in pugixml, and is skipped below so
            // that nodes without ids do not count as repeats.
            const QString id = QString::fromUtf8(n.attribute(name).value());
            if (id.isEmpty())
                continue;
            if (seen.contains(id))
                duplicates << id;
            seen << id;
        }
        return false;
    });
    return duplicates;
}

// Four records meet two template rows, so two rows have to be copied, and the closing row must
// move down below them.
TEST(TableFillTest, ATableGrowsFromTwoToFourRowsRecordByRecord)
{
    auto document = openBody(p(r("学习经历")) + table());
    const QString longText = QStringLiteral("很长的学校名称，").repeated(40);
    // The third record holds a Windows line break and a value of a single blank, the fourth two
    // blanks in a row.
    const QList<QStringList> records = {{"1990.09--1994.07", longText, "物理"},
                                        {"1994.09--1997.07", "第二所学校", "光学"},
                                        {"1997.09--2000.07", "第三所\r\n学校", " "},
                                        {"2001.09--至  今", "第四所学校", "材料"}};
    ASSERT_TRUE(document->fillTable(QStringLiteral("a02"), records, 2)) << document->errorString().toStdString();

    // The line break comes back as one "\n" and the blanks survive. The header is absent because
    // reading starts at the bookmark's row, while the closing row is included.
    const QList<QStringList> expected = {{"1990.09--1994.07", longText, "物理"},
                                         {"1994.09--1997.07", "第二所学校", "光学"},
                                         {"1997.09--2000.07", "第三所\n学校", " "},
                                         {"2001.09--至  今", "第四所学校", "材料"},
                                         {"备注", "", ""}};
    EXPECT_EQ(document->tableCells(QStringLiteral("A02")), expected);
    // One header, four records and one closing row make 6.
    EXPECT_EQ(countElements(*document, "w:tr"), 6);
    // The copies keep the cells' shading, the row height and the text's formatting ...
    EXPECT_EQ(countElements(*document, "w:shd"), 6 * 3);
    EXPECT_EQ(countElements(*document, "w:trHeight"), 6);
    for (const QString &value : {"第三所学校", "2001.09--至  今", "第四所学校", "材料"})
        EXPECT_EQ(runFormatting(*document, value), QStringLiteral("w:rFonts w:sz")) << value.toStdString();
    // ... but neither the bookmark nor the ids of the rows they copy.
    EXPECT_EQ(countElements(*document, "w:bookmarkStart"), 1);
    EXPECT_EQ(countElements(*document, "w:bookmarkEnd"), 1);
    EXPECT_TRUE(duplicateParagraphIds(*document).isEmpty()) << duplicateParagraphIds(*document).size();
    // And it reads back the same after saving.
    EXPECT_EQ(open(saved(*document))->tableCells(QStringLiteral("A02")), expected);
}

// One call of fillTable on the standard table, with the cells expected afterwards.
struct RowsCase {
    const char *label;
    // Column of the bookmark, counted from 0; values are written from here to the right.
    int c0;
    // How many rows, from the bookmark's row on, may be overwritten before copies are needed. With
    // 1 the sample row is not used.
    int templateRows;
    QList<QStringList> records;
    QList<QStringList> rows; // from the bookmark's row, from cell c0
};

void PrintTo(const RowsCase &c, std::ostream *os) { *os << c.label; }

class TableRowsTest : public testing::TestWithParam<RowsCase> {};

// Record 0 goes to the bookmark's own row, record 1 to the row below it, and so on.
TEST_P(TableRowsTest, RecordIGoesToRowR0PlusI)
{
    const RowsCase &c = GetParam();
    auto document = openBody(table(c.c0));
    ASSERT_TRUE(document->fillTable(QStringLiteral("A02"), c.records, c.templateRows))
        << document->errorString().toStdString();
    EXPECT_EQ(document->tableCells(QStringLiteral("A02")), c.rows);
}

// With one template row and two records, the second record gets a new row above the sample row,
// which moves down untouched. With the bookmark in column 1, each row has two cells left, so "x",
// "y" and "z" have no place, and the closing row reads as two empty cells because its text stands
// in column 0. The record {"d"} overwrites only the first sample text, as that row is a template
// and not a copy.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableRowsTest,
    testing::Values(
        RowsCase{"one record leaves the second template row", 0, 2, {{"a", "b", "c"}},
                 {{"a", "b", "c"}, {"样例0", "样例1", "样例2"}, {"备注", "", ""}}},
        RowsCase{"no records change nothing", 0, 2, {}, {{"", "", ""}, {"样例0", "样例1", "样例2"}, {"备注", "", ""}}},
        RowsCase{"one template row: the second record gets a copy, the sample row stays below", 0, 1,
                 {{"a", "b", "c"}, {"d", "e", "f"}},
                 {{"a", "b", "c"}, {"d", "e", "f"}, {"样例0", "样例1", "样例2"}, {"备注", "", ""}}},
        RowsCase{"values beyond the last cell are left out", 1, 2, {{"b", "c", "x"}, {"e", "f", "y"}, {"h", "i", "z"}},
                 {{"b", "c"}, {"e", "f"}, {"h", "i"}, {"", ""}}},
        RowsCase{"fewer values than cells leave the others", 0, 2, {{"a"}, {"d"}}, {{"a", "", ""},
                                                                                   {"d", "样例1", "样例2"},
                                                                                   {"备注", "", ""}}}));

TEST(TableFillTest, ACopiedRowLosesTheTextOfCellsBeforeTheBookmarkCell)
{
    auto document = openBody(table(1));
    ASSERT_TRUE(document->fillTable(QStringLiteral("A02"), {{"b", "c"}, {"e", "f"}, {"h", "i"}}, 2));
    // Skips the three header paragraphs and takes the next three rows of three. The second row is
    // an original and keeps its sample text in column 0; the third is a copy and has an empty cell
    // there.
    EXPECT_EQ(document->paragraphs().mid(3, 9),
              (QStringList{"", "b", "c", "样例0", "e", "f", "", "h", "i"}));
}

TEST(TableFillTest, ABookmarkOutsideOneCellIsRefused)
{
    // The name occurs twice here, before the table and inside it; the expected refusal shows that
    // the one before the table decides.
    const QString outside = p(start(1, "A02") + end(1)) + table();
    // The bookmark starts in one cell and ends in the next.
    const QString spanning = "<w:tbl><w:tr><w:tc>" + p(start(1, "A02") + r("甲")) + "</w:tc><w:tc>" +
                             p(r("乙") + end(1)) + "</w:tc></w:tr></w:tbl>";
    // The expected messages say "not in a table" and "spans table cells".
    for (const auto &[body, why] : {std::pair{outside, QStringLiteral("不在表格中")},
                                   std::pair{spanning, QStringLiteral("跨越了表格单元格")}}) {
        auto document = openBody(body);
        // The bytes of the main part are compared, so not even a harmless rewrite of the XML may
        // happen on refusal.
        const QByteArray before = document->package().partData(kMainPart);
        EXPECT_FALSE(document->fillTable(QStringLiteral("A02"), {{"x"}, {"y"}}, 1));
        EXPECT_TRUE(document->errorString().contains(why)) << document->errorString().toStdString();
        EXPECT_EQ(document->package().partData(kMainPart), before);
    }
    auto document = openBody(table());
    // An unknown bookmark makes filling fail and reading return an empty list.
    EXPECT_FALSE(document->fillTable(QStringLiteral("A03"), {{"x"}}, 1));
    EXPECT_TRUE(document->tableCells(QStringLiteral("A03")).isEmpty());
}

} // namespace
