/*
 * Exercises the in-memory field model and the database readers that fill it. A collection is
 * tested by itself first, then GetFieldItems builds one from a set's metadata rows, and
 * GetFieldItemsValue adds one person's stored values and code captions to such a collection. The
 * database tests open a TestHome, take its connection and change rows before they load, since the
 * readers work on what the tables hold at the call. Bad keys, positions, columns and tables are
 * expected as FieldModelError, while a missing record or set gives empty results.
 */
#include "editor/FieldModel.h"
#include "editor/FieldModelError.h"
#include "editor/InfoTables.h"
#include "editor/SqlNames.h"
#include "editor/cFieldItems.h"

#include "TestHome.h"
#include "platform/Db.h"
#include "tests/editor/EditorTestData.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;
namespace db = platform::db;

namespace {

std::unique_ptr<cFieldItem> named(const QString &itemName)
{
    // The name is set on the item alone; the collection key comes from the Add call, so a test can
    // pair any name with any key or none.
    auto item = std::make_unique<cFieldItem>();
    item->setItemName(itemName);
    return item;
}

} // namespace

TEST(cFieldItems, KeysIgnoreCaseAndPositionsCountFromOneInOrderOfAdding)
{
    cFieldItems items;
    items.Add(named("A0101"), "A01_A0101");
    // Added without a key, so the test reaches it by position; it still takes place 2 and pushes
    // A0102 to 3.
    items.Add(named("free"));
    items.Add(named("A0102"), "A01_A0102");
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Item("a01_a0101").ItemName(), "A0101");
    // Compares addresses: key and position must lead to the same object, not to two equal copies.
    EXPECT_EQ(&items.Item("A01_A0101"), &items.Item(1));
    EXPECT_EQ(items.Item(2).ItemName(), "free");
    EXPECT_EQ(items.Item(3).ItemName(), "A0102");
    EXPECT_TRUE(items.contains("A01_a0102"));

    // Removal closes the gap. With A0101 gone, "free" moves from 2 to 1; removing position 1 then
    // brings A0102 from 3 down to 1.
    items.remove("a01_A0101");
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Item(1).ItemName(), "free");
    items.remove(1);
    EXPECT_EQ(items.Item(1).ItemName(), "A0102");

    QStringList order;
    for (cFieldItem *item : items.NewEnum())
        order << item->ItemName();
    EXPECT_EQ(order, QStringList{"A0102"});
}

TEST(cFieldItems, MissingKeysPositionsAndDuplicateKeysThrow)
{
    cFieldItems items;
    items.Add(named("A0101"), "A01_A0101");
    EXPECT_THROW(items.Item("A01_A0102"), FieldModelError);
    // With one item the valid positions run from 1 to 1, so 0 and 2 test both edges.
    EXPECT_THROW(items.Item(0), FieldModelError);
    EXPECT_THROW(items.Item(2), FieldModelError);
    EXPECT_THROW(items.remove("nothing"), FieldModelError);
    // The key differs from the stored one in case only and still counts as a duplicate. The count
    // below shows that the refused item was not added.
    EXPECT_THROW(items.Add(named("again"), "a01_A0101"), FieldModelError);
    EXPECT_EQ(items.Count(), 1);
    // Unlike Item, find answers a missing key with a null pointer, so its callers have to test the
    // result.
    EXPECT_EQ(items.find("none"), nullptr);
}

TEST(cFieldItem, StartsEmptyAndCreatesItsChildCollectionOnRead)
{
    cFieldItem item;
    EXPECT_FALSE(item.Dmcod().isValid());
    EXPECT_FALSE(item.IsNUll());
    EXPECT_EQ(item.FldWidth(), 0);
    // Must be asked before childItems(), because that read creates the collection; afterwards the
    // answer is true although the collection holds nothing.
    EXPECT_FALSE(item.hasChildItems());
    EXPECT_EQ(item.childItems().Count(), 0);
    EXPECT_TRUE(item.hasChildItems());
}

TEST(GetFieldItems, ReadsTheSetsMetadataKeyedByTableAndColumn)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    // Lower case on purpose: the set is found in any case, and the items carry the table name as
    // "A01".
    const cFieldItems items = GetFieldItems(conn, "a01");
    ASSERT_EQ(items.Count(), 29);
    const cFieldItem &birth = items.Item("A01_A0104");
    EXPECT_EQ(birth.TblName(), "A01");
    EXPECT_EQ(birth.ItemName(), "A0104");
    EXPECT_EQ(birth.ItemDesc(), "出生日期");
    EXPECT_EQ(birth.FieldType(), "datetime");
    EXPECT_EQ(birth.Style(), "yyyy-mm-dd");
    EXPECT_EQ(birth.Check(), "B 1900-01-01,2099-12-31");
    EXPECT_EQ(birth.FldOrder(), "4");
    EXPECT_EQ(birth.FldWidth(), 1300);
    EXPECT_FALSE(birth.IsNUll());
    // Metadata alone leaves the value an invalid QVariant; values arrive through
    // GetFieldItemsValue.
    EXPECT_FALSE(birth.Dmcod().isValid());
    EXPECT_TRUE(birth.Dmcpt().isEmpty());
    const cFieldItem &sex = items.Item("a01_a0102");
    EXPECT_EQ(sex.CodeTable(), "GB2261");
    EXPECT_EQ(sex.FieldLength(), "0"); // missing length
    EXPECT_EQ(items.Item("A01_A0101").FieldLength(), "20");
    EXPECT_TRUE(items.Item("A01_A0103").IsNUll());
}

TEST(GetFieldItems, NullMetadataColumnsGiveTheirDefaults)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    db::exec(conn, "insert into S_InfoItem (tblname, ItemName) values ('A01', 'A0137')");
    const cFieldItems items = GetFieldItems(conn, "A01");
    const cFieldItem &item = items.Item("A01_A0137");
    // These defaults differ from those of a fresh cFieldItem, which has width 0 and IsNUll false.
    EXPECT_EQ(item.FldWidth(), 2000);
    EXPECT_TRUE(item.IsNUll());
    EXPECT_EQ(item.FieldLength(), "0");
    EXPECT_EQ(item.ItemDesc(), "");
    EXPECT_EQ(item.Check(), "");
    EXPECT_EQ(item.FldOrder(), "");
}

TEST(GetFieldItems, ASetWithoutMetadataRowsIsEmptyAndItsTableIsNeverRead)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    EXPECT_EQ(GetFieldItems(conn, "X99").Count(), 0);
    // No table X99 exists: reading it would fail.
    EXPECT_EQ(GetFieldItemsValue(conn, "X99", kPerson, 1).Count(), 0);
}

TEST(GetFieldItemsValue, FillsStoredValuesDatesAndCodeCaptions)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    db::exec(conn,
             "insert into A01 (A00, A0101, A0102, A0103, A0104, A0107, A0117, A0199) "
             "values (?, '张三', '1', '99', '1962-03-15', NULL, '100083', 1)",
             {kPerson});
    // Record number 0 asks for no particular record; the person's single row is taken.
    const cFieldItems items = GetFieldItemsValue(conn, "A01", kPerson, 0);
    ASSERT_EQ(items.Count(), 29);
    EXPECT_EQ(items.Item("A01_A0101").Dmcod(), QVariant(QString("张三")));
    EXPECT_EQ(items.Item("A01_A0101").Dmcpt(), "");
    EXPECT_EQ(items.Item("A01_A0102").Dmcod().toString(), "1");
    EXPECT_EQ(items.Item("A01_A0102").Dmcpt(), "男");
    // A code missing from its table keeps the code and has no caption.
    EXPECT_EQ(items.Item("A01_A0103").Dmcod().toString(), "99");
    EXPECT_EQ(items.Item("A01_A0103").Dmcpt(), "");
    // Dates come back as dates; Null as empty text.
    EXPECT_EQ(items.Item("A01_A0104").Dmcod(), QVariant(QDate(1962, 3, 15)));
    // A stored Null becomes a valid variant holding empty text, which keeps it apart from the
    // invalid variant left when there is no record at all.
    EXPECT_EQ(items.Item("A01_A0107").Dmcod(), QVariant(QString()));
    EXPECT_EQ(items.Item("A01_A0107").Dmcpt(), "");
    // A0108 is left out of the insert, so an unset column reads the same as the explicit Null in
    // A0107.
    EXPECT_EQ(items.Item("A01_A0108").Dmcod(), QVariant(QString()));
    EXPECT_EQ(items.Item("A01_A0117").Dmcod().toString(), "100083");
}

TEST(GetFieldItemsValue, PicksTheNumberedRecordOrTheFirstAndNoneWhenItIsMissing)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    addCandidate(conn, kPerson, "张三");
    addCandidate(conn, kOther, "李四", 2);
    addStudy(conn, kPerson, 1, "1978-09-01", "甲大学");
    addStudy(conn, kPerson, 2, "1982-09-01", "乙大学");
    // Shares record number 1 with the first person, so the last check fails if the person is
    // ignored in the lookup.
    addStudy(conn, kOther, 1, "1990-09-01", "丙大学");

    EXPECT_EQ(GetFieldItemsValue(conn, "A02", kPerson, 2).Item("A02_A0202").Dmcod().toString(), "乙大学");
    EXPECT_EQ(GetFieldItemsValue(conn, "A02", kPerson, 2).Item("A02_A0299").Dmcod().toInt(), 2);
    const QString first = GetFieldItemsValue(conn, "A02", kPerson, 0).Item("A02_A0202").Dmcod().toString();
    // Number 0 promises no order among several records, so either school passes.
    EXPECT_TRUE(first == "甲大学" || first == "乙大学") << first.toStdString();

    const cFieldItems none = GetFieldItemsValue(conn, "A02", kPerson, 3);
    // The items come from the metadata, so all six exist even though record 3 does not; just their
    // values stay unset.
    ASSERT_EQ(none.Count(), 6);
    for (cFieldItem *item : none.NewEnum()) {
        EXPECT_FALSE(item->Dmcod().isValid()) << item->ItemName().toStdString();
        EXPECT_TRUE(item->Dmcpt().isEmpty());
    }
    EXPECT_EQ(GetFieldItemsValue(conn, "A02", kOther, 1).Item("A02_A0201").Dmcod(), QVariant(QDate(1990, 9, 1)));
}

TEST(GetFieldItemsValue, RefusesAMetadataNameThatIsNotAColumn)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    addCandidate(conn, kPerson, "张三");
    // One bad row is enough to make the whole load of A01 throw; the item is not skipped.
    db::exec(conn, "insert into S_InfoItem (tblname, ItemName, ItemDesc) values ('A01', 'A0101; drop table A02', 'x')");
    EXPECT_THROW(GetFieldItemsValue(conn, "A01", kPerson, 0), FieldModelError);
    // Without a record too: the name is checked before any value is read.
    EXPECT_THROW(GetFieldItemsValue(conn, "A01", kOther, 0), FieldModelError);
    EXPECT_TRUE(SqlNames::tableExists(conn, "A02"));
}

TEST(GetFieldItemsValue, RefusesACodeTableThatDoesNotExist)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    addCandidate(conn, kPerson, "张三");
    // A missing code table stops the load, whereas a code missing from an existing table merely
    // leaves the caption empty.
    db::exec(conn, "update S_InfoItem set CodeTable = 'NoSuchTable' where ItemName = 'A0101'");
    EXPECT_THROW(GetFieldItemsValue(conn, "A01", kPerson, 0), FieldModelError);
}

TEST(SqlNames, ChecksTablesColumnsAndOrderLists)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    const SqlNames names(conn, "a02");
    EXPECT_EQ(names.table(), "A02");
    EXPECT_EQ(names.quotedColumn("a0201a"), "\"A0201A\"");
    EXPECT_EQ(names.orderBy("a0201"), "\"A0201\"");
    // Each entry is rebuilt from the checked column name: quoted, in the table's own case, with
    // the direction in upper case and left out where none was given.
    EXPECT_EQ(names.orderBy("A0201 desc, A0299"), "\"A0201\" DESC, \"A0299\"");
    // An entry may hold one column and at most one direction. Empty text, an unknown direction, a
    // third word and an expression are all refused.
    for (const char *bad : {"", "A0201 sideways", "A0201; delete from A01", "A0201 asc extra", "(select 1)"})
        EXPECT_THROW(names.orderBy(bad), FieldModelError) << bad;
    // A0101 is a column of A01, so this shows that names are checked against the object's own
    // table.
    EXPECT_THROW(names.column("A0101"), FieldModelError);
    EXPECT_THROW(SqlNames(conn, "A02 where 1=1"), FieldModelError);
    EXPECT_THROW(SqlNames(conn, ""), FieldModelError);
}

TEST(InfoTables, ReadsTheSetsForTheMenuAndByName)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    const QList<InfoTableRow> menu = InfoTables::menuSets(conn);
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(menu.first().TblName, "A01");
    // Starts at 1 because each row is compared with the one before it; equal OtherProp values are
    // allowed.
    for (qsizetype i = 1; i < menu.size(); ++i) {
        EXPECT_TRUE(menu[i].TblName.startsWith('A', Qt::CaseInsensitive));
        EXPECT_LE(menu[i - 1].OtherProp, menu[i].OtherProp);
    }
    EXPECT_EQ(InfoTables::all(conn).size(), menu.size() + 1); // B01 only outside the menu

    const std::optional<InfoTableRow> a02 = InfoTables::find(conn, "a02");
    ASSERT_TRUE(a02.has_value());
    EXPECT_EQ(a02->TblDesc, "学习经历");
    EXPECT_TRUE(a02->isMult());
    EXPECT_EQ(a02->effectiveOrderField(), "A0201");
    EXPECT_FALSE(a02->hasLimit());
    EXPECT_EQ(InfoTables::find(conn, "A04")->maxnumber, 5);

    db::exec(conn, "update S_InfoTable set orderfield = NULL, maxnumber = NULL, TblDesc = NULL where TblName = 'A03'");
    const InfoTableRow a03 = *InfoTables::find(conn, "A03");
    // Without an order field the set falls back to its name followed by "99": A03 gives A0399.
    EXPECT_EQ(a03.effectiveOrderField(), "A0399");
    EXPECT_EQ(a03.maxnumber, 0);
    EXPECT_EQ(a03.TblDesc, "");

    EXPECT_FALSE(InfoTables::find(conn, "A99").has_value());
    // isMult gives false both for a single-record set and for an unknown one; find tells the two
    // apart.
    EXPECT_FALSE(InfoTables::isMult(conn, "A99")); // a set without a row holds one record
    EXPECT_FALSE(InfoTables::isMult(conn, "A01"));
    EXPECT_TRUE(InfoTables::isMult(conn, "A02"));
}
