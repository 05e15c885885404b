#include "formats/xlsx/Workbook.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <gtest/gtest.h>

using namespace xlsx;
using namespace xlsxfixtures;

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");

QString dimensionOf(const QByteArray &bytes)
{
    return QString::fromUtf8(xmlOf(bytes, kSheet1)->document_element().child("dimension").attribute("ref").value());
}

class RowOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        book = opened(workbookBytes(dataSheetSource()));
        sheet = book->sheet(1);
        ASSERT_NE(sheet, nullptr);
    }
    // The sheet saved and opened again, so that every check reads what was written.
    Worksheet *reread()
    {
        bytes = saved(*book);
        again = opened(bytes);
        return again->sheet(1);
    }

    std::unique_ptr<Workbook> book;
    Worksheet *sheet = nullptr;
    QByteArray bytes;
    std::unique_ptr<Workbook> again;
};

} // namespace

TEST_F(RowOperations, InsertShiftsCellsMergesBreaksAndNames)
{
    ASSERT_TRUE(sheet->insertRows(5)) << sheet->errorString().toStdString();
    Worksheet *s = reread();
    EXPECT_EQ(s->cellValue(4, 1), QVariant(QStringLiteral("甲")));
    EXPECT_FALSE(s->cellValue(5, 1).isValid());
    EXPECT_FALSE(s->cellValue(5, 2).isValid());
    EXPECT_EQ(s->cellValue(6, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(s->cellValue(7, 2), QVariant(6.5));
    EXPECT_EQ(s->cellValue(8, 1), QVariant(QStringLiteral("合计")));
    EXPECT_EQ(s->mergedAreas(), QList<CellArea>{(CellArea{8, 1, 8, 3})});
    EXPECT_EQ(s->rowBreaks(), QList<int>{8});
    EXPECT_EQ(dimensionOf(bytes), QStringLiteral("A1:C8"));
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Titles"), 1), QStringLiteral("数据!$1:$3"));
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Area"), 1), QStringLiteral("数据!$A$1:$C$8"));
    EXPECT_EQ(again->definedName(QStringLiteral("金额")), QStringLiteral("数据!$B$4:$B$7"));
    EXPECT_EQ(again->definedName(QStringLiteral("别处")), QStringLiteral("其他!$A$5"));
    EXPECT_EQ(again->sheet(2)->cellValue(5, 1), QVariant(55.0));
    // Row references stay in step with their rows.
    const auto doc = xmlOf(bytes, kSheet1);
    for (pugi::xml_node row : doc->document_element().child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c"))
            EXPECT_TRUE(QByteArray(c.attribute("r").value()).endsWith(row.attribute("r").value()));
}

TEST_F(RowOperations, InsertedRowTakesFormatsAndHeightOfTheRowAbove)
{
    ASSERT_TRUE(sheet->insertRows(5, 2));
    Worksheet *s = reread();
    for (int row : {5, 6}) {
        EXPECT_EQ(s->rowHeight(row), 20.0) << row;
        EXPECT_EQ(s->rowStyle(row), 2) << row;
        EXPECT_EQ(s->cellStyle(row, 1), 1) << row;
        EXPECT_EQ(s->cellStyle(row, 2), 1) << row;
        EXPECT_EQ(s->cellStyle(row, 3), 2) << row;
        EXPECT_FALSE(s->cellValue(row, 1).isValid());
    }
    EXPECT_EQ(s->cellValue(7, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(s->rowHeight(7), 0.0);
    // Inserting below a plain row adds plain rows.
    ASSERT_TRUE(again->sheet(1)->insertRows(8));
    EXPECT_EQ(again->sheet(1)->rowStyle(8), -1);
    EXPECT_EQ(again->sheet(1)->cellStyle(8, 1), 0);
}

TEST_F(RowOperations, DeleteShiftsUpDropsInnerMergesAndShrinksNames)
{
    ASSERT_TRUE(sheet->mergeCells(CellArea{9, 1, 10, 2}));
    ASSERT_TRUE(sheet->setText(10, 1, QStringLiteral("第十行")));
    ASSERT_TRUE(sheet->setText(12, 1, QStringLiteral("第十二行")));
    ASSERT_TRUE(sheet->addRowBreak(11));
    ASSERT_TRUE(sheet->deleteRows(8, 9));
    Worksheet *s = reread();
    EXPECT_EQ(s->cellValue(8, 1), QVariant(QStringLiteral("第十行")));
    EXPECT_EQ(s->cellValue(10, 1), QVariant(QStringLiteral("第十二行")));
    EXPECT_EQ(s->cellValue(7, 1), QVariant(QStringLiteral("合计")));
    // A9:B10 lost row 9 and is a single row now: A8:B8.
    EXPECT_EQ(s->mergedAreas(), (QList<CellArea>{CellArea{7, 1, 7, 3}, CellArea{8, 1, 8, 2}}));
    EXPECT_EQ(s->rowBreaks(), (QList<int>{7, 9}));

    ASSERT_TRUE(sheet->deleteRows(5, 7));
    Worksheet *t = reread();
    EXPECT_EQ(t->cellValue(4, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(t->cellValue(5, 1), QVariant(QStringLiteral("第十行")));
    EXPECT_EQ(t->mergedAreas(), QList<CellArea>{(CellArea{5, 1, 5, 2})});
    EXPECT_EQ(t->rowBreaks(), QList<int>{6}); // the break above the deleted footer went with it
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Area"), 1), QStringLiteral("数据!$A$1:$C$4"));
    EXPECT_EQ(again->definedName(QStringLiteral("金额")), QStringLiteral("数据!$B$4:$B$4"));
    EXPECT_EQ(dimensionOf(bytes), QStringLiteral("A1:C7"));
}

TEST_F(RowOperations, DeletingAllOfAPrintTitleRemovesIt)
{
    ASSERT_TRUE(sheet->deleteRows(1, 3));
    reread();
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Titles"), 1), QString());
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Area"), 1), QStringLiteral("数据!$A$1:$C$4"));
    EXPECT_EQ(again->sheet(1)->cellValue(1, 1), QVariant(QStringLiteral("甲")));
}

TEST_F(RowOperations, CopyAndPasteRowsWithFormatsHeightsAndMerges)
{
    ASSERT_TRUE(sheet->copyRows(4, 7));
    ASSERT_TRUE(sheet->pasteRows(10));
    // The buffer stays; a second paste on another sheet of the workbook works too.
    ASSERT_TRUE(book->sheet(2)->pasteRows(1));
    Worksheet *s = reread();
    EXPECT_EQ(s->cellValue(10, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(s->cellValue(11, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(s->cellValue(12, 2), QVariant(6.5));
    EXPECT_EQ(s->cellValue(13, 1), QVariant(QStringLiteral("合计")));
    EXPECT_EQ(s->rowHeight(10), 20.0);
    EXPECT_EQ(s->cellStyle(10, 1), 1);
    EXPECT_EQ(s->cellValue(4, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(s->mergedAreas(), (QList<CellArea>{CellArea{7, 1, 7, 3}, CellArea{13, 1, 13, 3}}));
    EXPECT_EQ(again->sheet(2)->cellValue(2, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(again->sheet(2)->cellValue(4, 1), QVariant(QStringLiteral("合计")));
    EXPECT_EQ(again->sheet(2)->cellValue(5, 1), QVariant(55.0)); // below the pasted rows
    EXPECT_EQ(again->sheet(2)->mergedAreas(), QList<CellArea>{(CellArea{4, 1, 4, 3})});
    EXPECT_EQ(dimensionOf(bytes), QStringLiteral("A1:C13"));
}

TEST_F(RowOperations, PasteReplacesTargetRowsAndRefusesWithoutACopy)
{
    Workbook fresh;
    fresh.createNew();
    EXPECT_FALSE(fresh.sheet(1)->pasteRows(1));
    EXPECT_FALSE(fresh.sheet(1)->errorString().isEmpty());

    ASSERT_TRUE(sheet->copyRows(2, 3)); // empty rows
    ASSERT_TRUE(sheet->pasteRows(4));
    EXPECT_FALSE(sheet->cellValue(4, 1).isValid());
    EXPECT_FALSE(sheet->cellValue(5, 2).isValid());
    EXPECT_EQ(sheet->cellValue(6, 1), QVariant(QStringLiteral("丙")));
    // A paste that would cut a merge in two is refused.
    ASSERT_TRUE(sheet->mergeCells(CellArea{20, 1, 21, 1}));
    ASSERT_TRUE(sheet->copyRows(1, 1));
    EXPECT_FALSE(sheet->pasteRows(21));
    EXPECT_EQ(sheet->mergedAreas().size(), 2);
}

TEST_F(RowOperations, MergeRefusesOverlapAndClearsWhenAsked)
{
    ASSERT_TRUE(sheet->mergeCells(CellArea{4, 1, 4, 3}, true));
    EXPECT_FALSE(sheet->cellValue(4, 1).isValid());
    EXPECT_FALSE(sheet->cellValue(4, 2).isValid());
    EXPECT_EQ(sheet->cellStyle(4, 1), 1); // formats stay
    EXPECT_FALSE(sheet->mergeCells(CellArea{3, 3, 5, 4}, true));
    EXPECT_TRUE(sheet->errorString().contains(QStringLiteral("A4:C4")));
    EXPECT_EQ(sheet->cellValue(5, 1), QVariant(QStringLiteral("乙"))); // nothing cleared
    EXPECT_FALSE(sheet->mergeCells(CellArea{2, 2, 2, 2}));
    ASSERT_TRUE(sheet->mergeCells(CellArea{5, 1, 6, 1}));
    EXPECT_EQ(sheet->cellValue(5, 1), QVariant(QStringLiteral("乙")));
    Worksheet *s = reread();
    EXPECT_EQ(s->mergedAreas(), (QList<CellArea>{CellArea{7, 1, 7, 3}, CellArea{4, 1, 4, 3}, CellArea{5, 1, 6, 1}}));
    EXPECT_EQ(xmlOf(bytes, kSheet1)->document_element().child("mergeCells").attribute("count").as_int(), 3);
}

TEST_F(RowOperations, PageBreaksAreKeptInOrderOnce)
{
    ASSERT_TRUE(sheet->addRowBreak(3));
    ASSERT_TRUE(sheet->addRowBreak(20));
    ASSERT_TRUE(sheet->addRowBreak(7));
    EXPECT_FALSE(sheet->addRowBreak(1));
    Worksheet *s = reread();
    EXPECT_EQ(s->rowBreaks(), (QList<int>{3, 7, 20}));
    const pugi::xml_node breaks = xmlOf(bytes, kSheet1)->document_element().child("rowBreaks");
    EXPECT_EQ(breaks.attribute("count").as_int(), 3);
    EXPECT_EQ(breaks.attribute("manualBreakCount").as_int(), 3);
    EXPECT_EQ(QByteArray(breaks.first_child().attribute("id").value()), "2");
    EXPECT_EQ(QByteArray(breaks.first_child().attribute("max").value()), "16383");
}

// Rows with gaps, references that are not a cell's first attribute and rows full from
// their first cell: every cell is found, and new ones go in column order.
TEST(CellLookup, CellsOfRowsWithGapsAreFoundAndNewOnesGoInColumnOrder)
{
    WorkbookSource source;
    source.sheets << WorkbookSource::Sheet{
        QStringLiteral("表"),
        "<sheetData>"
        "<row r=\"1\"><c r=\"B1\"><v>2</v></c><c s=\"0\" r=\"D1\"><v>4</v></c><c r=\"E1\"><v>5</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c><c r=\"C2\"><v>3</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"C3\"><v>3</v></c><c r=\"D3\"><v>4</v></c></row>"
        "</sheetData>",
        {}};
    const std::unique_ptr<Workbook> book = opened(workbookBytes(source));
    Worksheet *sheet = book->sheet(1);
    ASSERT_NE(sheet, nullptr);
    const QVariant none;
    const QList<QList<QVariant>> before{
        {none, 2.0, none, 4.0, 5.0, none}, {1.0, 2.0, 3.0, none, none, none}, {1.0, none, 3.0, 4.0, none, none}};
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 6; ++column)
            EXPECT_EQ(sheet->cellValue(row, column), before[row - 1][column - 1]) << row << "," << column;

    // Each row gets every column from A to F, existing cells overwritten.
    for (int row = 1; row <= 3; ++row)
        for (const int column : {6, 1, 3, 2, 5, 4})
            ASSERT_TRUE(sheet->setNumber(row, column, row * 10 + column));
    const QByteArray bytes = saved(*book);
    const std::unique_ptr<pugi::xml_document> xml = xmlOf(bytes, QStringLiteral("xl/worksheets/sheet1.xml"));
    int row = 0;
    for (pugi::xml_node r : xml->document_element().child("sheetData").children("row")) {
        ++row;
        QStringList references;
        for (pugi::xml_node c : r.children("c"))
            references << QString::fromUtf8(c.attribute("r").value());
        const QString n = QString::number(row);
        EXPECT_EQ(references, QStringList({"A" + n, "B" + n, "C" + n, "D" + n, "E" + n, "F" + n}));
    }
    EXPECT_EQ(row, 3);
    const std::unique_ptr<Workbook> again = opened(bytes);
    for (int r = 1; r <= 3; ++r)
        for (int column = 1; column <= 6; ++column)
            EXPECT_EQ(again->sheet(1)->cellValue(r, column), QVariant(double(r * 10 + column))) << r << "," << column;
}
