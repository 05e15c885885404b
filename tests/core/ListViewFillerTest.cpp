#include "ListRows.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/Twips.h"
#include "core/common/clsFillDataToListView.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quendal;
using platform::db::RowSet;

namespace {

const QString kTitle = QStringLiteral("填充 ListView 控件");
const QString kListSql = QStringLiteral("select A00,A0101,A0115,A0104,A0136 from A01 order by A0199");

class ListViewFiller : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = home.db();
        const QVariantList rows[] = {
            {"AAA-1", " 张三 ", "研究所", "1960-05-03", 1, 1},
            {"BBB-2", QVariant(), QVariant(), QVariant(), QVariant(), 2},
            {"CCC-3", "李四", "大学", "1970-01-02", 2, 3},
        };
        for (const QVariantList &r : rows)
            platform::db::exec(db, "insert into A01(A00,A0101,A0115,A0104,A0136,A0199) values(?,?,?,?,?,?)", r);
    }

    RowSet query(const QString &sql = kListSql) { return platform::db::query(db, sql); }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int i = 0; i < lv.rowCount(); ++i)
            texts << lv.text(i, c);
        return texts;
    }
    QStringList keys() const
    {
        QStringList k;
        for (int i = 0; i < lv.rowCount(); ++i)
            k << lv.key(i);
        return k;
    }

    const ListColumns columns{
        {"姓名", "A0101", 0, 1},
        {"工作单位", "A0115", 0, 1.5},
        {"出生日期", "A0104", 2, 4},
        {"推荐方式", "A0136", 1, 0},
    };
    TestHome home;
    QSqlDatabase db;
    ListView lv;
};

} // namespace

TEST_F(ListViewFiller, ColumnsFollowTheTable)
{
    fillByHand(lv, {"1", "2", "3", "4", "5", "6", "7"}, {{"old", {"old"}}});
    clsFillDataToListView::SetLstColumnHeaders(&lv, columns);

    ASSERT_EQ(lv.columnCount(), 4);
    EXPECT_EQ(lv.rowCount(), 0);
    const QStringList captions{"姓名", "工作单位", "出生日期", "推荐方式"};
    const int widths[] = {twipsToPixels(720), twipsToPixels(1080), twipsToPixels(2880)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lv.caption(i), captions[i]);
        EXPECT_EQ(listColumnKey(&lv, i), QString("K%1").arg(i + 1));
        const Qt::Alignment horizontal =
            Qt::Alignment(lv.model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
            Qt::AlignHorizontal_Mask;
        EXPECT_EQ(horizontal, i == 0 ? Qt::AlignLeft : Qt::AlignHCenter) << i;
        if (i < 3) {
            EXPECT_FALSE(lv.isColumnHidden(i));
            EXPECT_EQ(lv.columnWidth(i), widths[i]) << i;
        }
    }
    EXPECT_TRUE(lv.isColumnHidden(3));
}

TEST_F(ListViewFiller, RowsKeyedAndConvertedByColumnMode)
{
    RowSet rs = query();
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");

    EXPECT_EQ(keys(), (QStringList{"AAA-1", "BBB-2", "CCC-3"}));
    EXPECT_EQ(column(0), (QStringList{" 张三 ", "", "李四"})); // the first cell as stored
    EXPECT_EQ(column(1), (QStringList{"研究所", " ", "大学"}));
    EXPECT_EQ(column(2), (QStringList{"1960-05-03", "", "1970-01-02"}));
    EXPECT_EQ(column(3), (QStringList{"1", "0", "2"}));
    const auto alignment = [&](int c) {
        return Qt::Alignment(lv.model()->index(0, c).data(Qt::TextAlignmentRole).toInt());
    };
    EXPECT_EQ(alignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(alignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(rs.eof());
}

TEST_F(ListViewFiller, RunningNumberInTheFirstCell)
{
    RowSet rs = query();
    clsFillDataToListView::FillLstvData1(rs, &lv, columns, "A00");
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(1), (QStringList{"研究所", " ", "大学"}));

    // The first column's field is not read at all.
    ListColumns numbered = columns;
    numbered[0].field = "NoSuchField";
    RowSet again = query();
    clsFillDataToListView::FillLstvData1(again, &lv, numbered, "a00");
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
}

TEST_F(ListViewFiller, EmptyResultGivesColumnsWithoutRows)
{
    RowSet rs = query("select A00,A0101,A0115,A0104,A0136 from A01 where 0");
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    EXPECT_EQ(lv.columnCount(), 4);
    EXPECT_EQ(lv.rowCount(), 0);
}

TEST_F(ListViewFiller, FailureStopsAndKeepsWhatWasBuilt)
{
    struct Case {
        const char *name;
        QString sql;
        QString keyField;
        ListColumns cols;
        QStringList rowKeys;
    };
    ListColumns unknownField = columns;
    unknownField[2].field = "NoSuchField";
    const Case cases[] = {
        {"unknown field", kListSql, "A00", unknownField, {"AAA-1"}},
        {"unknown key field", kListSql, "NoKey", columns, {}},
        {"duplicate key",
         "select 'k1' as A00,'x' as A0101,'' as A0115,'' as A0104,1 as A0136 union all "
         "select 'K1','y','','',1",
         "A00",
         columns,
         {"k1"}},
        {"null key", "select A0101 as A00,A0101,A0115,A0104,A0136 from A01 order by A0199", "A00", columns, {" 张三 "}},
    };
    for (const Case &c : cases) {
        ScriptedMessages boxes;
        boxes.expect("");
        RowSet rs = query(c.sql);
        clsFillDataToListView::FillLstvData(rs, &lv, c.cols, c.keyField);
        const platform::MessageRequest box = boxes.only();
        EXPECT_EQ(box.title, kTitle) << c.name;
        EXPECT_EQ(box.icon, platform::Icon::Critical) << c.name;
        EXPECT_FALSE(box.text.isEmpty()) << c.name;
        EXPECT_EQ(lv.columnCount(), 4) << c.name;
        EXPECT_EQ(keys(), c.rowKeys) << c.name;
        EXPECT_TRUE(lv.updatesEnabled()) << c.name;
    }
}

TEST_F(ListViewFiller, RefillingReplacesColumnsAndRows)
{
    RowSet rs = query();
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    RowSet second = query("select A00,A0101 from A01 where A0199 = 3");
    clsFillDataToListView::FillLstvData(second, &lv, ListColumns{{"姓名", "A0101", 0, 2}, {"编号", "A00", 0, 2}},
                                        "A00");
    EXPECT_EQ(lv.columnCount(), 2);
    EXPECT_FALSE(lv.isColumnHidden(1));
    EXPECT_EQ(keys(), QStringList{"CCC-3"});
    EXPECT_EQ(column(1), QStringList{"CCC-3"});
}

TEST_F(ListViewFiller, CheckBoxesOnlyWhereTheListHasThem)
{
    RowSet rs = query();
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    EXPECT_FALSE(lv.model()->index(0, 0).data(Qt::CheckStateRole).isValid());

    setListCheckBoxes(&lv, true);
    QSignalSpy changed(&lv, &ListView::checkedByUser);
    RowSet again = query();
    clsFillDataToListView::FillLstvData(again, &lv, columns, "A00");
    EXPECT_EQ(changed.count(), 0) << "filling is no user tick";
    for (int i = 0; i < lv.rowCount(); ++i)
        EXPECT_EQ(lv.model()->index(i, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    lv.setChecked(2, true);
    QStringList ticked;
    EXPECT_TRUE(GetCheckedKeys(&lv, ticked));
    EXPECT_EQ(ticked, QStringList{"CCC-3"});
}

TEST_F(ListViewFiller, RefillKeepsTheUsersSortOrder)
{
    lv.setSortingEnabled(true);
    RowSet rs = query();
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    lv.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(keys(), (QStringList{"AAA-1", "CCC-3", "BBB-2"}));

    platform::db::exec(db, "insert into A01(A00,A0115,A0199) values('DDD-4','中心',4)");
    RowSet again = query();
    clsFillDataToListView::FillLstvData(again, &lv, columns, "A00");
    EXPECT_TRUE(lv.isSortingEnabled());
    EXPECT_EQ(lv.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(lv.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(keys(), (QStringList{"AAA-1", "CCC-3", "DDD-4", "BBB-2"}));
}

TEST_F(ListViewFiller, RecordOrderWithoutSorting)
{
    RowSet rs = query("select A00,A0101,A0115,A0104,A0136 from A01 order by A0199 desc");
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    EXPECT_EQ(keys(), (QStringList{"CCC-3", "BBB-2", "AAA-1"}));
}

TEST_F(ListViewFiller, SetSelectRowInlvMatchesKeysWithoutCase)
{
    RowSet rs = query();
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    lv.selectionModel()->select(lv.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    EXPECT_EQ(clsFillDataToListView::SetSelectRowInlv(&lv, "bbb-2"), 2);
    ASSERT_EQ(lv.selectedRows().size(), 1);
    EXPECT_EQ(lv.selectedRows().first(), 1);
    EXPECT_EQ(lv.currentRow(), 1);

    EXPECT_EQ(clsFillDataToListView::SetSelectRowInlv(&lv, "ZZZ"), 0);
    EXPECT_TRUE(lv.selectedRows().isEmpty());
}

TEST_F(ListViewFiller, HeaderClicksSortAfterRecordOrder)
{
    setListColumnSorting(&lv);
    RowSet rs = query("select A00,A0101,A0115,A0104,A0136 from A01 order by A0199 desc");
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    EXPECT_EQ(keys(), (QStringList{"CCC-3", "BBB-2", "AAA-1"})) << "no sorting before a click";

    lv.resize(600, 300);
    lv.show();
    QHeaderView *header = lv.header();
    const auto clickColumn = [&](int c) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
    };
    clickColumn(2); // 出生日期: "" < "1960-05-03" < "1970-01-02"
    EXPECT_EQ(keys(), (QStringList{"BBB-2", "AAA-1", "CCC-3"}));
    clickColumn(2);
    EXPECT_EQ(keys(), (QStringList{"CCC-3", "AAA-1", "BBB-2"}));
    clickColumn(1); // another column starts ascending: " " < 大学 < 研究所
    EXPECT_EQ(keys(), (QStringList{"BBB-2", "CCC-3", "AAA-1"}));

    RowSet again = query();
    clsFillDataToListView::FillLstvData(again, &lv, columns, "A00");
    EXPECT_EQ(keys(), (QStringList{"BBB-2", "CCC-3", "AAA-1"})) << "a refill keeps the user's order";
}
