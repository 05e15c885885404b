// The shared-text table as a list fills it: thousands of texts, many repeated, each kept
// once and every cell reading back its own; a template's table reused only where its item
// is a plain one.

#include "formats/xlsx/CellArea.h"
#include "formats/xlsx/Workbook.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace xlsx;
using namespace xlsxfixtures;

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kStrings = QStringLiteral("xl/sharedStrings.xml");

// The shared index each cell of the sheet part refers to, by reference ("B7").
QMap<QString, int> sharedIndices(const QByteArray &zip)
{
    QMap<QString, int> indices;
    const auto doc = xmlOf(zip, kSheet1);
    for (pugi::xml_node row : doc.root().child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c"))
            if (QLatin1String(c.attribute("t").value()) == QLatin1String("s"))
                indices.insert(QString::fromUtf8(c.attribute("r").value()), c.child("v").text().as_int());
    return indices;
}

int itemCount(const QByteArray &zip)
{
    const auto doc = xmlOf(zip, kStrings);
    int items = 0;
    for (pugi::xml_node si : doc.root().children("si"))
        items += si ? 1 : 0;
    return items;
}

} // namespace

// Enough texts for the table's index to grow several times, with texts that differ in
// one character, at the end, only in a trailing blank, or as prefixes of each other; wide
// texts long enough to wrap; digits longer than a double keeps; cells left empty between.
TEST(SharedTexts, ManyRepeatedTextsKeepOneItemEachAndEveryCellReadsBack)
{
    QStringList pool;
    for (int i = 0; i < 1500; ++i)
        pool << QStringLiteral("第%1研究所").arg(i);
    pool << QStringLiteral("张") << QStringLiteral("张三") << QStringLiteral("张三 ") << QStringLiteral(" 张三")
         << QStringLiteral("123456789012345678901234567890")
         << QStringLiteral("贵阳市科学技术局下属的一个名称很长很长、需要在单元格里折成好几行的研究中心（筹）")
         << QStringLiteral("a&b<c>") << QStringLiteral("𠀀𪚥");

    Workbook book;
    book.createNew();
    Worksheet &sheet = *book.sheet(1);
    QMap<std::pair<int, int>, QString> written;
    QSet<QString> distinct;
    const int rows = 4000;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 4; ++c) {
            if ((r + c) % 5 == 0)
                continue; // an empty cell
            const QString text = pool[(r * 7 + c * 131) % pool.size()];
            ASSERT_TRUE(sheet.setText(r, c, text)) << r << "," << c;
            written[{r, c}] = text;
            distinct << text;
        }
        ASSERT_TRUE(sheet.setNumber(r, 5, r % 2 ? -1.2345678901234567e-300 : 1.7976931348623157e308));
    }
    const QByteArray zip = saved(book);
    EXPECT_EQ(itemCount(zip), distinct.size());

    const auto again = opened(zip);
    Worksheet &read = *again->sheet(1);
    const QMap<QString, int> indices = sharedIndices(zip);
    QMap<QString, int> indexOfText;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 4; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            const auto at = written.constFind({r, c});
            if (at == written.cend()) {
                EXPECT_EQ(read.cellValue(r, c), QVariant());
                continue;
            }
            ASSERT_EQ(read.cellValue(r, c), QVariant(*at));
            // An equal text is always the same item.
            const int index = indices.value(cellName(r, c), -1);
            EXPECT_EQ(indexOfText.value(*at, index), index);
            indexOfText.insert(*at, index);
        }
        EXPECT_EQ(read.cellValue(r, 5), QVariant(r % 2 ? -1.2345678901234567e-300 : 1.7976931348623157e308));
    }
}

// Equal plain items in a template: the first is reused. A text equal to a rich item or one
// with a phonetic guide gets a plain item of its own, the others staying as they were.
TEST(SharedTexts, AnOpenedTableReusesItsFirstPlainItemNeverARichOne)
{
    QByteArray table = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<si><t>乙</t></si>"
                       "<si><r><rPr><b/></rPr><t>甲</t></r></si>"
                       "<si><t>乙</t></si>"
                       "<si><t>丙</t><rPh sb=\"0\" eb=\"1\"><t>bing</t></rPh></si>";
    // Enough items that the index grows while the table is read.
    for (int i = 0; i < 1200; ++i)
        table += "<si><t>项" + QByteArray::number(i) + "</t></si>";
    table += "</sst>";
    WorkbookSource source;
    source.sheets = {{QStringLiteral("表"), "<sheetData/>", {}}};
    const auto book = opened(workbookBytesWith(source, "xl/sharedStrings.xml", table));
    Worksheet &sheet = *book->sheet(1);
    const QStringList texts = {QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("丙"),
                               QStringLiteral("甲"), QStringLiteral("项1199"), QStringLiteral("项0"),
                               QStringLiteral("新")};
    for (int r = 1; r <= texts.size(); ++r)
        ASSERT_TRUE(sheet.setText(r, 1, texts[r - 1]));
    const QByteArray zip = saved(*book);
    const QMap<QString, int> indices = sharedIndices(zip);
    const int loaded = 4 + 1200;
    EXPECT_EQ(indices.value(QStringLiteral("A1")), 0);
    EXPECT_EQ(indices.value(QStringLiteral("A2")), loaded);
    EXPECT_EQ(indices.value(QStringLiteral("A3")), loaded + 1);
    EXPECT_EQ(indices.value(QStringLiteral("A4")), loaded);
    EXPECT_EQ(indices.value(QStringLiteral("A5")), 4 + 1199);
    EXPECT_EQ(indices.value(QStringLiteral("A6")), 4);
    EXPECT_EQ(indices.value(QStringLiteral("A7")), loaded + 2);
    EXPECT_EQ(itemCount(zip), loaded + 3);

    const auto again = opened(zip);
    for (int r = 1; r <= texts.size(); ++r)
        EXPECT_EQ(again->sheet(1)->cellValue(r, 1), QVariant(texts[r - 1])) << "row " << r;
    // The rich item is still rich.
    EXPECT_TRUE(partOf(zip, kStrings).contains("<si><r><rPr><b/></rPr><t>甲</t></r></si>"));
}
