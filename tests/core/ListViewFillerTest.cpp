/*
 * Runs queries against a test database and checks the list that clsFillDataToListView builds from
 * them. The first fixture covers fills that finish inside the call: columns, cell conversion,
 * keys, failures, and what a refill replaces or keeps. The second covers fills that add a first
 * batch at once and the rest from the event loop, so its tests must process events, call
 * finishRows or select a key to see later rows. In both, a failed fill shows one message and
 * leaves the rows built so far.
 */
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
        // The middle row has nulls in all the shown fields, so one fill shows what each column
        // mode makes of a null. The blanks around 张三 show whether the first cell is trimmed. The
        // last value is A0199, which sets the record order.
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

    // Each entry gives caption, field, conversion mode and width. Widths count in units of 720
    // twips, so 1.5 means 1080, and a width of 0 hides the column. For a null, mode 0 gives a
    // single blank outside the first column, mode 1 gives "0" and mode 2 gives an empty text.
    const ListColumns columns{
        {"姓名", "A0101", 0, 1},
        {"工作单位", "A0115", 0, 1.5},
        {"出生日期", "A0104", 2, 4},
        {"推荐方式", "A0136", 1, 0},
    };
    // Members are destroyed in reverse order, so the list and the connection handle go before the
    // home the database came from.
    TestHome home;
    QSqlDatabase db;
    ListView lv;
};

} // namespace

TEST_F(ListViewFiller, ColumnsFollowTheTable)
{
    // Starts with more columns than the table has, and with a row, so the call has to drop both
    // the surplus columns and the old content.
    fillByHand(lv, {"1", "2", "3", "4", "5", "6", "7"}, {{"old", {"old"}}});
    clsFillDataToListView::SetLstColumnHeaders(&lv, columns);

    ASSERT_EQ(lv.columnCount(), 4);
    EXPECT_EQ(lv.rowCount(), 0);
    const QStringList captions{"姓名", "工作单位", "出生日期", "推荐方式"};
    const int widths[] = {twipsToPixels(720), twipsToPixels(1080), twipsToPixels(2880)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lv.caption(i), captions[i]);
        EXPECT_EQ(listColumnKey(&lv, i), QString("K%1").arg(i + 1));
        // The header's alignment may also carry a vertical flag, so only the horizontal part is
        // compared.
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
    // The fill moves the caller's row set itself and leaves it at the end; a second fill needs a
    // new query, as the other tests do.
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
    // The lower-case "a00" also shows that the key field is found without regard to case.
    clsFillDataToListView::FillLstvData1(again, &lv, numbered, "a00");
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
}

TEST_F(ListViewFiller, EmptyResultGivesColumnsWithoutRows)
{
    // A condition that is never true gives no records but still names the fields, so the columns
    // can be built.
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
    // How far each fill gets: an unknown field is met while the first record's cells are written,
    // so that row stays. An unknown key field stops it before any row goes in. 'K1' repeats 'k1'
    // at the second record. In the last case the name serves as key, and the second record's name
    // is null.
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
    // The cases share one list, so each fill must also clear what the failed one before it left
    // behind.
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
        // The failure path has to turn painting on again too; otherwise the list would stay frozen
        // after the message.
        EXPECT_TRUE(lv.updatesEnabled()) << c.name;
    }
}

// Keys are told apart as their upper-case texts are: the same key in another case
// stops the fill at its row, in ASCII and beyond; other keys go in, however many.
TEST_F(ListViewFiller, AKeyInAnotherCaseStopsTheFillAtItsRow)
{
    struct Case {
        const char *name;
        QStringList keys;
        int listed; // rows before the one refused; all of them when none is
    };
    QStringList many;
    // The numbers are in hexadecimal, so the keys run from id-0000 to id-0bb7 (2999).
    for (int i = 0; i < 3000; ++i)
        many << QString::asprintf("id-%04x", i);
    QStringList manyThenRepeat = many;
    // "ID-0ABC" is number 2748 in another case and so is refused after 3000 rows. "id-ffff" would
    // be new, but the fill has stopped before it.
    manyThenRepeat << "ID-0ABC" << "id-ffff";
    // Upper-casing turns ß into SS and ı into I, so those pairs clash. Comparing lower-case texts
    // would let them through: "STRASSE" becomes "strasse", not "straße", and "I" becomes "i", not
    // "ı".
    const Case cases[] = {
        {"ascii", {"abc", "ABD", "aBc", "x"}, 2},
        {"an ascii key and its upper case beyond ascii", {"straße", "x", "STRASSE"}, 2},
        {"a letter with an accent is another key", {"a", "á", "Á"}, 2},
        {"dotless i", {"ı", "I"}, 1},
        {"many keys", many, 3000},
        {"many keys, then one again", manyThenRepeat, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A temporary table belongs to its connection, so the insert and the query must both go
        // through db. It outlives one round of the loop, hence the delete before each case.
        platform::db::exec(db, "create temp table if not exists Keys (n integer primary key, k text)");
        platform::db::exec(db, "delete from Keys");
        {
            // One transaction for all the keys spares a commit for each of the 3000 inserts.
            platform::db::Transaction t(db);
            for (const QString &k : c.keys)
                platform::db::exec(db, "insert into Keys (k) values (?)", {k});
            t.commit();
        }
        ScriptedMessages boxes;
        // A message is expected only where a key is refused; a case that lists all its keys must
        // fill silently.
        if (c.listed < c.keys.size())
            boxes.expect("");
        RowSet rs = query("select k as A00,'n' as A0101,'' as A0115,'' as A0104,1 as A0136 from Keys order by n");
        clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
        EXPECT_EQ(keys(), c.keys.mid(0, c.listed));
        if (c.listed < c.keys.size())
            EXPECT_EQ(boxes.only().title, kTitle);
    }
}

TEST_F(ListViewFiller, RefillingReplacesColumnsAndRows)
{
    RowSet rs = query();
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    // The second fill has fewer columns and rows than the first and gives column 1 another field,
    // so anything left over from the first would show.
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
    // Without check boxes the cell has no check state at all, which is not the same as being
    // unticked.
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
    // By code point 研究所 > 大学 > the single blank that stands for BBB-2's null.
    EXPECT_EQ(keys(), (QStringList{"AAA-1", "CCC-3", "BBB-2"}));

    // 中心 sorts between 大学 and the blank, so the new record belongs in third place. In record order
    // it would come last.
    platform::db::exec(db, "insert into A01(A00,A0115,A0199) values('DDD-4','中心',4)");
    RowSet again = query();
    clsFillDataToListView::FillLstvData(again, &lv, columns, "A00");
    EXPECT_TRUE(lv.isSortingEnabled());
    // The refill builds the columns anew, so the sort column and its direction have to survive
    // that as well as the row order.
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
    // Selects another row first, so the call must replace the selection and not add to it.
    lv.selectionModel()->select(lv.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // The result counts rows from 1, leaving 0 for "not found": row 1 of the list comes back as 2.
    EXPECT_EQ(clsFillDataToListView::SetSelectRowInlv(&lv, "bbb-2"), 2);
    ASSERT_EQ(lv.selectedRows().size(), 1);
    EXPECT_EQ(lv.selectedRows().first(), 1);
    EXPECT_EQ(lv.currentRow(), 1);

    // A key that is not found also clears the selection, so the row chosen before does not stay
    // marked.
    EXPECT_EQ(clsFillDataToListView::SetSelectRowInlv(&lv, "ZZZ"), 0);
    EXPECT_TRUE(lv.selectedRows().isEmpty());
}

TEST_F(ListViewFiller, HeaderClicksSortAfterRecordOrder)
{
    setListColumnSorting(&lv);
    RowSet rs = query("select A00,A0101,A0115,A0104,A0136 from A01 order by A0199 desc");
    clsFillDataToListView::FillLstvData(rs, &lv, columns, "A00");
    EXPECT_EQ(keys(), (QStringList{"CCC-3", "BBB-2", "AAA-1"})) << "no sorting before a click";

    // Real mouse clicks need a header that is laid out and on screen, so the list gets a size and
    // is shown first.
    lv.resize(600, 300);
    lv.show();
    QHeaderView *header = lv.header();
    const auto clickColumn = [&](int c) {
        // The click lands five pixels inside the column's left edge; the section's viewport
        // position takes any scrolling into account.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
    };
    clickColumn(2); // 出生日期: "" < "1960-05-03" < "1970-01-02"
    EXPECT_EQ(keys(), (QStringList{"BBB-2", "AAA-1", "CCC-3"}));
    clickColumn(2);
    EXPECT_EQ(keys(), (QStringList{"CCC-3", "AAA-1", "BBB-2"}));
    clickColumn(1); // another column starts ascending: " " < 大学 < 研究所
    EXPECT_EQ(keys(), (QStringList{"BBB-2", "CCC-3", "AAA-1"}));

    // The query returns AAA-1, BBB-2, CCC-3, so only the kept sort can give the order expected
    // below.
    RowSet again = query();
    clsFillDataToListView::FillLstvData(again, &lv, columns, "A00");
    EXPECT_EQ(keys(), (QStringList{"BBB-2", "CCC-3", "AAA-1"})) << "a refill keeps the user's order";
}

namespace {

// A long list: keys "K0001" ... with names in another order ("N0037",
// "N0074", ...); a key may come twice to make the fill fail there.
QString longListSql(int rows, int repeatedKeyAt = 0)
{
    // 37 and 1000 share no factor, so up to 1000 rows the names are all different: row 1 is N0037,
    // row 999 is N0963 and row 1000 is N0000. Numbering starts at 1, so the default repeatedKeyAt
    // of 0 matches no row and no key repeats.
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                          " select case when i = %2 then 'K0001' else printf('K%04d', i) end as A00,"
                          " printf('N%04d', i * 37 % 1000) as A0101 from n order by i")
        .arg(rows)
        .arg(repeatedKeyAt);
}

class IdleListFill : public ::testing::Test {
protected:
    void fillLong(int rows, int firstRows, int repeatedKeyAt = 0)
    {
        // The fill takes over the cursor, because it goes on reading after this call has returned.
        // A RowSet local to the caller would be gone by then.
        clsFillDataToListView::FillLstvData1Idle(
            std::make_unique<platform::db::Cursor>(home.db(), longListSql(rows, repeatedKeyAt)), &lv, columns, "A00",
            firstRows);
    }
    // Rows come only while events are processed. The loop ends when the fill finishes or stops on
    // a failure, since both leave no rows pending.
    void runUntilListed()
    {
        while (lv.rowsPending())
            QCoreApplication::processEvents();
    }
    QStringList keys() const
    {
        QStringList k;
        for (int i = 0; i < lv.rowCount(); ++i)
            k << lv.key(i);
        return k;
    }
    static QStringList keysUpTo(int rows)
    {
        QStringList k;
        for (int i = 1; i <= rows; ++i)
            k << QString::asprintf("K%04d", i);
        return k;
    }

    const ListColumns columns{{"序号", "A00", 0, 0.8}, {"姓名", "A0101", 0, 1.5}};
    TestHome home;
    ListView lv;
};

} // namespace

TEST_F(IdleListFill, FirstRowsAtOnceTheRestWhileIdle)
{
    QSignalSpy complete(&lv, &ListView::rowsComplete);
    fillLong(1000, 100);
    // No events have run yet, so these rows must come from the call itself.
    EXPECT_EQ(keys(), keysUpTo(100));
    EXPECT_EQ(lv.columnCount(), 2);
    EXPECT_TRUE(lv.rowsPending());
    EXPECT_EQ(complete.count(), 0);

    runUntilListed();
    EXPECT_EQ(keys(), keysUpTo(1000));
    EXPECT_EQ(lv.text(999, 0), "1000") << "the running number goes on across the slices";
    // Row 998 holds record 999, and 999 * 37 = 36963, which leaves 963.
    EXPECT_EQ(lv.text(998, 1), "N0963");
    EXPECT_EQ(complete.count(), 1);
}

// A list shown with a long fill under way (as the browser comes up with the main
// window) paints its first rows before any more come: a slice of the rest before
// that paint would hold them off the screen.
TEST_F(IdleListFill, AListShownDuringTheFillPaintsItsFirstRowsBeforeTheRestComes)
{
    // Notes how many rows the list has when its first paint event arrives. The start value -1
    // means "not painted yet", so later paints change nothing, and returning false lets the event
    // go on to the list.
    struct FirstPaint : QObject {
        const ListView &list;
        int rows = -1;
        explicit FirstPaint(const ListView &l) : list(l) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && rows < 0)
                rows = list.rowCount();
            return false;
        }
    } firstPaint(lv);
    // An item view paints on its viewport, so a filter on the list itself would miss these events.
    lv.viewport()->installEventFilter(&firstPaint);
    fillLong(1000, 100);
    lv.resize(300, 200);
    lv.show();
    runUntilListed();
    EXPECT_EQ(firstPaint.rows, 100);
    EXPECT_EQ(keys(), keysUpTo(1000));
}

TEST_F(IdleListFill, ShortListIsCompleteAtOnce)
{
    QSignalSpy complete(&lv, &ListView::rowsComplete);
    // One row fewer than the first batch, so the cursor is exhausted within the call and nothing
    // is left for the event loop. rowsComplete reports rows that came later and is not sent here.
    fillLong(99, 100);
    EXPECT_FALSE(lv.rowsPending());
    EXPECT_EQ(keys(), keysUpTo(99));
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 0) << "nothing came later";
}

TEST_F(IdleListFill, FinishRowsAddsTheRestNow)
{
    QSignalSpy complete(&lv, &ListView::rowsComplete);
    fillLong(1000, 100);
    // Adds the remaining 900 rows without the event loop, and still sends rowsComplete once.
    lv.finishRows();
    EXPECT_FALSE(lv.rowsPending());
    EXPECT_EQ(keys(), keysUpTo(1000));
    EXPECT_EQ(complete.count(), 1);
}

TEST_F(IdleListFill, NewFillDropsTheRowsTheOldOneHadToCome)
{
    QSignalSpy complete(&lv, &ListView::rowsComplete);
    fillLong(1000, 100);
    ASSERT_TRUE(lv.rowsPending());
    // A refill of any kind ends the old one: a long one, then a plain one.
    fillLong(500, 50);
    RowSet rs = platform::db::query(home.db(), longListSql(3));
    clsFillDataToListView::FillLstvData1(rs, &lv, columns, "A00");
    EXPECT_FALSE(lv.rowsPending());
    // Gives a slice left over from either dropped fill its chance to run; it would add rows to the
    // three or send rowsComplete.
    QCoreApplication::processEvents();
    EXPECT_EQ(keys(), keysUpTo(3));
    EXPECT_EQ(complete.count(), 0) << "a dropped fill never completes";

    fillLong(400, 50);
    // Clearing the rows ends a pending fill too; otherwise its next slice would fill the emptied
    // list again.
    lv.clearRows();
    EXPECT_FALSE(lv.rowsPending());
    EXPECT_EQ(lv.rowCount(), 0);
}

TEST_F(IdleListFill, SelectingAKeyAddsRowsUntilItsRowIsIn)
{
    fillLong(1000, 100);
    // K0321 lies beyond the first 100 rows, so the call has to read on until it finds it. It
    // returns 321, counted from 1, for row 320.
    EXPECT_EQ(clsFillDataToListView::SetSelectRowInlv(&lv, "k0321"), 321);
    EXPECT_EQ(lv.currentRow(), 320);
    EXPECT_EQ(lv.selectedRows(), QList<int>{320});
    // Rows may arrive in slices, so the list can hold more than the row looked for; the exact
    // number is left open.
    EXPECT_GE(lv.rowCount(), 321);

    runUntilListed();
    EXPECT_EQ(lv.rowCount(), 1000);
    EXPECT_EQ(lv.key(lv.currentRow()), "K0321") << "the selection stays on its row";

    fillLong(1000, 100);
    EXPECT_EQ(clsFillDataToListView::SetSelectRowInlv(&lv, "K9999"), 0) << "a key in no row reads the whole list";
    EXPECT_FALSE(lv.rowsPending());
    EXPECT_EQ(lv.rowCount(), 1000);
}

TEST_F(IdleListFill, SortChosenDuringTheFillOrdersTheWholeList)
{
    lv.setSortingEnabled(true);
    lv.sortByColumn(0, Qt::AscendingOrder);
    fillLong(1000, 100);
    ASSERT_TRUE(lv.rowsPending());
    clsFillDataToListView::SetSelectRowInlv(&lv, "K0050");
    // Sorts while only part of the list is in, so rows that arrive later must be put in their
    // places and not appended.
    lv.sortByColumn(1, Qt::DescendingOrder);
    runUntilListed();

    // The names descending, the rows that came after the click among them.
    QStringList expected = keysUpTo(1000);
    // Works the name's number out of the key: K0050 gives 50 * 37 % 1000 = 850, and K0027 comes
    // first with 999. No two names are equal, so an unstable sort is enough here.
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return a.mid(1).toInt() * 37 % 1000 > b.mid(1).toInt() * 37 % 1000;
    });
    EXPECT_EQ(keys(), expected);
    EXPECT_EQ(lv.key(lv.currentRow()), "K0050");
    EXPECT_EQ(lv.selectedRows().size(), 1);
}

TEST_F(IdleListFill, FailureOnTheWayIsShownOnceWithTheRowsBeforeIt)
{
    QSignalSpy complete(&lv, &ListView::rowsComplete);
    ScriptedMessages boxes;
    // The repeated key is at row 500, past the first batch, so this call must succeed without a
    // message. The message is expected only once the rest is read.
    fillLong(1000, 100, 500);
    EXPECT_TRUE(boxes.shown().isEmpty());
    boxes.expect("");
    runUntilListed();
    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.title, kTitle);
    EXPECT_EQ(box.icon, platform::Icon::Critical);
    EXPECT_EQ(keys(), keysUpTo(499));
    // A fill that fails on the way still ends with one rowsComplete, so whoever waits for the rows
    // is not left waiting.
    EXPECT_EQ(complete.count(), 1);
    EXPECT_TRUE(lv.updatesEnabled());
}
