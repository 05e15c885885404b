// The review templates the build packs into the program folder, read as the export reads
// them: a title merged across the table, the headings in the list's order, a formatted
// data row and the same spare row, a footer, print titles, A4 landscape, no formulas and
// no protection.
#include "tests/lists/ReviewFixture.h"

#include "lists/ReviewTableExport.h"
#include "tests/lists/WorkbookOnPaper.h"

#include "formats/ooxml/Package.h"
#include "formats/xlsx/Styles.h"

#include <QFile>
#include <pugixml.hpp>

using namespace quendal;
using namespace reviewfixture;
using Mode = ReviewTableWindow::Mode;

namespace {

struct TemplateCase {
    Mode mode;
    const ReviewTableSpec &spec;
    QString title;
};

QList<TemplateCase> templateCases()
{
    return {{Mode::Comprehensive, comprehensiveReviewTable(), "综合评审表"},
            {Mode::Group, groupReviewTable(), "分组评审表"}};
}

} // namespace

TEST(ReviewTemplateTest, EachTemplateHasTheLayoutTheExportRelies)
{
    for (const TemplateCase &c : templateCases()) {
        SCOPED_TRACE(c.spec.templateFile.toStdString());
        const QString path = stagedTemplate(c.spec.templateFile);
        xlsx::Workbook book;
        ASSERT_TRUE(book.openFile(path)) << book.errorString().toStdString();
        ooxml::Package package;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(package.open(file.readAll()));
        xlsx::Worksheet &sheet = *book.sheet(1);
        const int r0 = c.spec.firstDataRow;
        const ListColumns columns = ReviewTableWindow::InitReviewListCols(c.mode);
        const int last = int(columns.size());

        EXPECT_EQ(sheet.cellValue(1, 1).toString(), c.title);
        EXPECT_TRUE(sheet.mergedAreas().contains(xlsx::CellArea{1, 1, 1, last})) << "the title spans the table";
        if (c.spec.groupCaption) {
            EXPECT_EQ(sheet.cellValue(2, 1).toString(), "分组：");
            EXPECT_FALSE(sheet.cellValue(2, 2).isValid()) << "B2 is left for the caption";
        }
        for (int column = 1; column <= last; ++column)
            EXPECT_EQ(sheet.cellValue(r0 - 1, column).toString(), columns[column - 1].caption) << column;
        EXPECT_FALSE(sheet.cellValue(r0 - 1, last + 1).isValid());

        // The data row and the spare row: empty, boxed, alike; the long texts wrap.
        const QByteArray styles = package.partData("xl/styles.xml");
        for (int column = 1; column <= last; ++column) {
            SCOPED_TRACE(column);
            const int xf = sheet.cellStyle(r0, column);
            EXPECT_FALSE(sheet.cellValue(r0, column).isValid());
            EXPECT_FALSE(sheet.cellValue(r0 + 1, column).isValid());
            EXPECT_EQ(sheet.cellStyle(r0 + 1, column), xf);
            EXPECT_EQ(borderSides(styles, xf), "thin thin thin thin");
            const bool longText = columns[column - 1].field == "A0115" || columns[column - 1].field == "ShiJi";
            if (longText) {
                EXPECT_TRUE(book.cellAlignment(xf).wrapText);
            }
        }
        // The selection code stays text whatever it looks like.
        EXPECT_EQ(book.numberFormatId(sheet.cellStyle(r0, 1)), xlsx::kTextNumberFormat);
        EXPECT_FALSE(sheet.cellValue(r0 + 2, 1).toString().isEmpty()) << "a footer below the spare row";

        EXPECT_EQ(book.definedName("_xlnm.Print_Titles", 1), QStringLiteral("%1!$1:$%2").arg(c.title).arg(r0 - 1));
        const QByteArray xml = package.partData("xl/worksheets/sheet1.xml");
        EXPECT_TRUE(xml.contains("paperSize=\"9\"") && xml.contains("orientation=\"landscape\""));
        EXPECT_FALSE(xml.contains("<f>") || xml.contains("<f ")) << "no formulas";
        EXPECT_FALSE(sheet.isProtected());
        EXPECT_FALSE(package.hasPart("xl/calcChain.xml"));
    }
}
