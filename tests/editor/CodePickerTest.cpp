/*
 * Checks the code picker at two depths: fmGrpCod is built directly to read its tree, lists and
 * level lengths, or run as a dialog through pickCode, whose PickedCode says whether a code was
 * taken, cleared or left alone. Every fixture test has its own database, filled with the shipped
 * code tables; makeTestTable adds a small one made of edge cases. In the dialog tests a callback
 * works the widgets while pickCode waits. If it leaves the window open, the result is still Cancel
 * with the code and caption that were passed in.
 */
#include "editor/CodePicker.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "WindowChild.h"
#include "editor/CodeTable.h"
#include "editor/fmGrpCod.h"
#include "platform/Db.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace dossora;
using platform::Icon;

namespace {

std::string str(const QString &s) { return s.toStdString(); }

// The picker's widgets, found by their object names.
struct PickerWidgets {
    QTabWidget *Tab1;
    QTreeWidget *tvGrpCod;
    QLineEdit *txtDm;
    QListWidget *lstDmCpt;
    QListWidget *lstDmCod;
    QPushButton *cmdOK;
    QPushButton *cmdDel;
    QPushButton *cmdCancel;
};

// The initialisers are positional, so they must follow the order of the struct; swapping two
// widgets of the same type would still compile. The pointers belong to the picker and are good
// only while it lives.
PickerWidgets widgets(const fmGrpCod &picker)
{
    return {child<QTabWidget>(picker, "Tab1"),      child<QTreeWidget>(picker, "tvGrpCod"),
            child<QLineEdit>(picker, "txtDm"),      child<QListWidget>(picker, "lstDmCpt"),
            child<QListWidget>(picker, "lstDmCod"), child<QPushButton>(picker, "cmdOK"),
            child<QPushButton>(picker, "cmdDel"),   child<QPushButton>(picker, "cmdCancel")};
}

// The tree as text: each node's code, "~" after one that may not be chosen,
// its children in brackets.
QString dumpNode(const QTreeWidgetItem *node)
{
    // The key is the code with a letter in front, "G0101" for 0101, so the first character is
    // dropped.
    QString text = node->data(0, fmGrpCod::KeyRole).toString().mid(1);
    // The tag repeats the code only for a node that may be chosen; an empty tag is what marks a
    // head.
    if (node->data(0, fmGrpCod::TagRole).toString().isEmpty())
        text += QLatin1Char('~');
    // Recursion yields nested brackets: 11 with the child 1101, which has the child 110101, reads
    // "11[1101[110101]]".
    if (node->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << dumpNode(node->child(i));
        text += QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    return text;
}

QString dumpTree(const fmGrpCod &picker)
{
    QStringList nodes;
    const QTreeWidget *tree = widgets(picker).tvGrpCod;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes << dumpNode(tree->topLevelItem(i));
    return nodes.join(QLatin1Char(' '));
}

// Used for captions and codes alike. The two lists run in parallel, so a row in one belongs to the
// same row in the other.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QTreeWidgetItem *nodeByCaption(const fmGrpCod &picker, const QString &caption)
{
    // Without MatchRecursive only top-level nodes would be searched. If several nodes share the
    // caption the first is taken, and without a match the result is null.
    const QList<QTreeWidgetItem *> found =
        widgets(picker).tvGrpCod->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

struct CodePickerTest : ::testing::Test {
    TestHome home;
    // Has to stay below home: members are initialised in order of declaration, and this one is
    // taken from home.
    QSqlDatabase db = home.db();

    void sql(const QString &statement, const QVariantList &params = {}) { platform::db::exec(db, statement, params); }

    // A small code table of the test's own with levels of 2, 4 and 6 characters.
    void makeTestTable()
    {
        sql("create table ZZ01 (DmCod text collate nocase not null primary key, DmCpt text, DmHnd text, "
            "DmAttr integer)");
        // 1102 has DmAttr 0 and 13 has Null, and neither may be chosen. 13 also lacks a shorthand
        // altogether, while that of 15 is empty text, so both forms of "none" are present.
        const QVariantList rows[] = {
            {"11", "北京", "BJ", 1},     {"1101", "北京市辖区", "BJSXQ", 1},
            {"110101", "东城", "DC", 1}, {"1102", "北京县", "BJX", 0},
            {"12", "天津", "TJ", 1},     {"120101", "和平", "HP", 1},
            {"123", "三位码", "SWM", 1}, {"13", "河北", QVariant(), QVariant()},
            {"14", "", "KB", 1},         {"15", "山西", "", 1},
        };
        for (const QVariantList &row : rows)
            sql("insert into ZZ01 values (?,?,?,?)", row);
        sql("insert into S_CodeTableDefine values ('ZZ01', '测试')");
        // A level's length covers the whole code and not just the characters it adds: levels 1, 2
        // and 3 become 2, 4 and 6.
        for (int level : {1, 2, 3})
            sql("insert into S_CodeLevDefine values ('ZZ01', ?, ?)", {level, level * 2});
    }

    // Shows the picker through pickCode and lets `drive` work it.
    PickedCode pick(const QString &table, const QString &typed, const QString &code, const QString &caption,
                    std::function<void(fmGrpCod &)> drive)
    {
        // The script must be in place before pickCode, which does not return until the window is
        // done. That is also why the lambda may hold drive by reference.
        ScriptedDialogs dialogs;
        // The cast to a reference throws if some other dialog turns up under this name, so drive
        // never works on the wrong window.
        dialogs.expect("fmGrpCod", [&](QDialog &d) { drive(dynamic_cast<fmGrpCod &>(d)); });
        return pickCode(db, table, typed, code, caption);
    }
};

} // namespace

TEST_F(CodePickerTest, WindowPagesAndTexts)
{
    // No typed text is given, so the picker starts on the browse page. The window is not shown
    // here, which is enough for reading its texts.
    fmGrpCod picker(db, "GB8561", QString(), QString(), QString());
    EXPECT_EQ(picker.objectName(), "fmGrpCod");
    EXPECT_EQ(picker.windowTitle(), "专业技术职务代码表");
    const PickerWidgets ui = widgets(picker);
    ASSERT_EQ(ui.Tab1->count(), 2);
    EXPECT_EQ(ui.Tab1->tabText(0), "浏览查询");
    EXPECT_EQ(ui.Tab1->tabText(1), "录入查询");
    EXPECT_EQ(ui.Tab1->currentIndex(), 0);
    EXPECT_TRUE(ui.Tab1->widget(0)->isAncestorOf(ui.tvGrpCod));
    EXPECT_TRUE(ui.Tab1->widget(1)->isAncestorOf(ui.txtDm));
    EXPECT_TRUE(ui.Tab1->widget(1)->isAncestorOf(ui.lstDmCpt));
    // The codes are kept in a list of their own, out of sight, next to the captions the user sees.
    EXPECT_TRUE(ui.lstDmCod->isHidden());
    EXPECT_EQ(ui.cmdOK->text(), "确定");
    EXPECT_EQ(ui.cmdDel->text(), "清空");
    EXPECT_EQ(ui.cmdCancel->text(), "取消");
    for (const char *name : {"Tab1", "tvGrpCod", "txtDm", "lstDmCpt", "lstDmCod", "cmdOK", "cmdDel", "cmdCancel"})
        EXPECT_NE(picker.findChild<QWidget *>(name), nullptr) << name;
}

TEST_F(CodePickerTest, CaptionFromTheCodeTableDescription)
{
    sql("insert into S_CodeTableDefine values ('ZZEMPTY', '')");
    sql("insert into S_CodeTableDefine values ('ZZNULL', NULL)");
    // The title is the description followed by 代码表, so an empty description leaves just that word.
    // Null and a missing row both fall back to the general title. The table name is matched
    // without regard to case.
    const struct {
        const char *table, *caption;
    } cases[] = {
        {"GB2260", "行政区划代码表"}, {"gb2260", "行政区划代码表"}, {"ZZEMPTY", "代码表"},
        {"ZZNULL", "代码帮助窗口"},   {"ZZNONE", "代码帮助窗口"},
    };
    for (const auto &c : cases) {
        fmGrpCod picker(db, c.table, QString(), QString(), QString());
        EXPECT_EQ(picker.windowTitle(), c.caption) << c.table;
    }
}

TEST_F(CodePickerTest, LevelLengthsFromTheLevelRows)
{
    // The lengths come in level order and may have just one entry. The picker has to agree with
    // CodeTable, and an unknown table gives an empty list, not an error.
    const struct {
        const char *table;
        QList<int> lengths;
    } cases[] = {
        {"GB2260", {6}},
        {"KDL22", {2, 4}},
        {"KDTB76", {3, 6, 9, 12, 15}},
        {"ZZNONE", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CodeTable::levelLengths(db, c.table), c.lengths) << c.table;
        fmGrpCod picker(db, c.table, QString(), QString(), QString());
        EXPECT_EQ(picker.levelLengths(), c.lengths) << c.table;
    }
}

TEST_F(CodePickerTest, TreeOfAShippedTableWithLevels)
{
    fmGrpCod picker(db, "KDL22", QString(), QString(), QString());
    const QTreeWidget *tree = widgets(picker).tvGrpCod;
    // The expected number is taken from the table itself, so the test does not depend on how many
    // categories are shipped.
    const int heads = platform::db::scalar(db, "select count(*) from KDL22 where length(DmCod) = 2").toInt();
    ASSERT_GT(heads, 1);
    EXPECT_EQ(tree->topLevelItemCount(), heads);

    // Category heads may not be chosen and are grey; the subjects under them may.
    QTreeWidgetItem *head = tree->topLevelItem(0);
    EXPECT_EQ(head->text(0), "工科");
    EXPECT_EQ(head->data(0, fmGrpCod::KeyRole).toString(), "G01");
    // The head keeps its key but has an empty tag: it can be found and unfolded in the tree, yet
    // offers no code to take.
    EXPECT_EQ(head->data(0, fmGrpCod::TagRole).toString(), "");
    EXPECT_EQ(head->foreground(0).color(), picker.palette().color(QPalette::Dark));
    ASSERT_GT(head->childCount(), 0);
    QTreeWidgetItem *subject = head->child(0);
    EXPECT_EQ(subject->text(0), "机械工程");
    EXPECT_EQ(subject->data(0, fmGrpCod::KeyRole).toString(), "G0101");
    EXPECT_EQ(subject->data(0, fmGrpCod::TagRole).toString(), "0101");
    EXPECT_EQ(subject->foreground(0).color(), picker.palette().color(QPalette::ButtonText));

    // The first node is the current one, shown collapsed.
    EXPECT_EQ(tree->currentItem(), head);
    EXPECT_FALSE(head->isExpanded());
}

TEST_F(CodePickerTest, ProvinceCodesOfTheDivisionTable)
{
    // One level of six characters: provinces and districts side by side.
    fmGrpCod picker(db, "GB2260", QString(), QString(), QString());
    // With a single level there are no parents to look for, so each code of six characters becomes
    // a top-level node.
    const int codes = platform::db::scalar(db, "select count(*) from GB2260 where length(DmCod) = 6").toInt();
    EXPECT_EQ(widgets(picker).tvGrpCod->topLevelItemCount(), codes);
    QTreeWidgetItem *beijing = nodeByCaption(picker, "北京市");
    ASSERT_NE(beijing, nullptr);
    EXPECT_EQ(beijing->data(0, fmGrpCod::TagRole).toString(), "110000");
    // Top-level nodes follow the order of the codes, which puts 110000 first.
    EXPECT_EQ(widgets(picker).tvGrpCod->topLevelItem(0), beijing);
}

TEST_F(CodePickerTest, TreeLeavesOutCodesWithoutParentOrLevel)
{
    makeTestTable();
    fmGrpCod picker(db, "ZZ01", QString(), QString(), QString());
    // 120101 has no 1201, 123 has no level of three, 14 has no caption; 13's
    // missing DmAttr makes it a code that may not be chosen.
    EXPECT_EQ(str(dumpTree(picker)), "11[1101[110101] 1102~] 12 13~ 15");
    // The search still finds the codes the tree leaves out.
    widgets(picker).txtDm->setText("和");
    // Runs the search on the text in the box without a key press. 和 is found through the caption
    // 和平, SWM through the shorthand.
    picker.searchTyped();
    EXPECT_EQ(listTexts(widgets(picker).lstDmCod), QStringList{"120101"});
    widgets(picker).txtDm->setText("SWM");
    picker.searchTyped();
    EXPECT_EQ(listTexts(widgets(picker).lstDmCod), QStringList{"123"});
}

TEST_F(CodePickerTest, UnitTableOfFiveLevels)
{
    // Units carry their flag as text: "1" may be chosen, empty text and Null may not.
    const QVariantList rows[] = {
        {"001", "总部", "1"},
        {"001001", "一分部", "1"},
        {"001001001", "一处", ""},
        {"001001001001", "一科", QVariant()},
        {"001001001001001", "一组", "1"},
        {"001002", "二分部", "1"},
        {"002", "另一总部", "1"},
        {"002001001", "悬空处", "1"}, // its parent 002001 is missing
    };
    for (const QVariantList &row : rows)
        sql("insert into KDTB76 (DmCod, DmCpt, DmAttr) values (?,?,?)", row);
    // Enough units that a slow build of the tree would show: 003 holds 40 units of 50 each.
    platform::db::Transaction transaction(db);
    // With the loops below this makes 1 + 40 + 40 * 50 = 2041 rows, and a single transaction
    // spares a commit for each of them.
    sql("insert into KDTB76 (DmCod, DmCpt, DmAttr) values ('003', '第三总部', '1')");
    for (int unit = 1; unit <= 40; ++unit) {
        // Each part is padded to three digits to fit the level lengths: unit 7 gives 003007, and
        // its sub-unit 12 gives 003007012.
        const QString code = QString("003%1").arg(unit, 3, 10, QChar('0'));
        sql("insert into KDTB76 (DmCod, DmCpt, DmAttr) values (?,?,'1')", {code, code});
        for (int sub = 1; sub <= 50; ++sub)
            sql("insert into KDTB76 (DmCod, DmCpt, DmAttr) values (?,?,'1')",
                {code + QString("%1").arg(sub, 3, 10, QChar('0')), QString("单位%1-%2").arg(unit).arg(sub)});
    }
    transaction.commit();
    fmGrpCod picker(db, "KDTB76", QString(), QString(), QString());
    const QString tree = dumpTree(picker);
    // A unit that may not be chosen still carries its children, here down to the fifth level. 002
    // has no brackets, since its only descendant lacks the parent in between.
    EXPECT_TRUE(tree.startsWith("001[001001[001001001~[001001001001~[001001001001001]]] 001002] 002 "))
        << str(tree.left(120));
    EXPECT_FALSE(tree.contains("002001001"));
    const QTreeWidgetItem *third = widgets(picker).tvGrpCod->topLevelItem(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->childCount(), 40);
    // Index 39 is the last unit, 003040, so the nodes at the end of the build are complete too.
    EXPECT_EQ(third->child(39)->childCount(), 50);

    widgets(picker).txtDm->setText("处");
    picker.searchTyped();
    EXPECT_EQ(listTexts(widgets(picker).lstDmCod), QStringList{"002001001"}); // 一处 may not be chosen
}

TEST_F(CodePickerTest, SearchMatchesCaptionOrShorthandInOrder)
{
    makeTestTable();
    // 14 has the shorthand KB and may be chosen, yet "b" does not list it: a code without a
    // caption is left out of the search as well as of the tree.
    const struct {
        const char *typed;
        QStringList codes;
    } cases[] = {
        {"bj", {"11", "1101"}},   // shorthand BJ, BJSXQ; 1102 (BJX) may not be chosen
        {"北京", {"11", "1101"}}, // caption
        {"jb", {}},               // the letters must come in the typed order
        {"b", {"11", "1101"}},    // case does not matter
        {"sx", {"1101"}},         // anywhere: BJSXQ; 山西 has no shorthand to match
        {"%", {}},                // typed wildcards match only themselves
        {"_", {}},
    };
    for (const auto &c : cases) {
        // Typed text handed to the constructor starts the search by itself, so the lists can be
        // read at once.
        fmGrpCod picker(db, "ZZ01", c.typed, QString(), QString());
        EXPECT_EQ(listTexts(widgets(picker).lstDmCod), c.codes) << c.typed;
        // The shorthands are kept row for row with the lists; a different length would attach tips
        // to the wrong entries.
        EXPECT_EQ(picker.shorthands().size(), c.codes.size()) << c.typed;
    }
}

TEST_F(CodePickerTest, SearchPattern)
{
    // Each character gets a % in front and the pattern ends with one, which lets other characters
    // stand between the typed ones. %, _ and the backslash are escaped first: typed % becomes \%.
    // Empty text leaves a lone %, which matches any text.
    const struct {
        const char *typed, *pattern;
    } cases[] = {{"ab", "%a%b%"}, {"", "%"}, {"北京", "%北%京%"}, {"a%_\\", "%a%\\%%\\_%\\\\%"}};
    for (const auto &c : cases)
        EXPECT_EQ(CodeTable::searchPattern(c.typed), c.pattern) << c.typed;
}

TEST_F(CodePickerTest, TypedTextOpensTheSearchPageWithTheFirstEntrySelected)
{
    fmGrpCod picker(db, "GB8561", "zg", QString(), QString());
    const PickerWidgets ui = widgets(picker);
    EXPECT_EQ(ui.Tab1->currentIndex(), 1);
    EXPECT_EQ(ui.txtDm->text(), "zg");
    // The same search written out by hand: "zg" becomes %z%g%, tried on caption and shorthand,
    // without heads and in code order.
    const platform::db::RowSet expected =
        platform::db::query(db, "select DmCod, DmCpt, DmHnd from GB8561 where DmAttr <> 0 and "
                                "(DmCpt like '%z%g%' or DmHnd like '%z%g%') order by DmCod");
    ASSERT_GT(expected.recordCount(), 1);
    // This must stop the test on a mismatch, because the loop reads items by row and item()
    // returns null past the end.
    ASSERT_EQ(ui.lstDmCpt->count(), expected.recordCount());
    for (int r = 0; r < expected.recordCount(); ++r) {
        EXPECT_EQ(ui.lstDmCod->item(r)->text(), expected.at(r, 0).toString());
        EXPECT_EQ(ui.lstDmCpt->item(r)->text(), expected.at(r, 1).toString());
        EXPECT_EQ(picker.shorthands().at(r), expected.at(r, 2).toString());
    }
    // The first entry is both current and selected, so Enter or OK can take it without another
    // step.
    EXPECT_EQ(ui.lstDmCpt->currentRow(), 0);
    EXPECT_TRUE(ui.lstDmCpt->item(0)->isSelected());
    // Heads that may not be chosen are never listed.
    for (const QString &code : listTexts(ui.lstDmCod))
        EXPECT_NE(platform::db::scalar(db, "select DmAttr from GB8561 where DmCod = ?", {code}).toInt(), 0);
}

TEST_F(CodePickerTest, NoLevelRowsGiveAnEmptyTreeButTheSearchRuns)
{
    makeTestTable();
    // With no level rows the tree stays empty, but the typed text is still searched and the search
    // page opened.
    sql("delete from S_CodeLevDefine where dmgrp = 'ZZ01'");
    fmGrpCod picker(db, "ZZ01", "tj", QString(), QString());
    EXPECT_EQ(widgets(picker).tvGrpCod->topLevelItemCount(), 0);
    EXPECT_EQ(widgets(picker).Tab1->currentIndex(), 1);
    EXPECT_EQ(listTexts(widgets(picker).lstDmCpt), QStringList{"天津"});
}

TEST_F(CodePickerTest, EmptyTopLevelKeepsTheBrowsePageAndDoesNotSearch)
{
    makeTestTable();
    // No code has five characters, so the first level is empty and the longer codes have no parent
    // to hang from. Unlike a table with no level rows at all, this one drops the typed text and
    // stays on the browse page.
    sql("update S_CodeLevDefine set Bit = 5 where dmgrp = 'ZZ01' and LevelNum = 1");
    fmGrpCod picker(db, "ZZ01", "tj", QString(), QString());
    EXPECT_EQ(widgets(picker).tvGrpCod->topLevelItemCount(), 0);
    EXPECT_EQ(widgets(picker).Tab1->currentIndex(), 0);
    EXPECT_EQ(widgets(picker).txtDm->text(), "");
    EXPECT_EQ(widgets(picker).lstDmCpt->count(), 0);
}

TEST_F(CodePickerTest, UnknownTableIsRefused)
{
    // The names never reach a statement: the picker opens empty and finds nothing.
    for (const char *name : {"ZZNONE", "A01", "GB2261\" where 1=1 --", "GB2261; drop table A01", ""}) {
        // A01 is a real table but not a code table, so existing in the database is not enough to
        // be opened.
        EXPECT_FALSE(CodeTable::open(db, name).has_value()) << name;
        fmGrpCod picker(db, name, "n", "1", "男");
        EXPECT_EQ(widgets(picker).tvGrpCod->topLevelItemCount(), 0) << name;
        EXPECT_EQ(widgets(picker).lstDmCpt->count(), 0) << name;
    }
    // A01 still stands, so the text after the semicolon was not run as a statement.
    EXPECT_TRUE(db.tables().contains("A01"));
    const std::optional<CodeTable> table = CodeTable::open(db, "gb2261");
    ASSERT_TRUE(table.has_value());
    // The table answers with its name as defined, not as the caller spelled it.
    EXPECT_EQ(table->name(), "GB2261");
}

TEST_F(CodePickerTest, FocusOnTheTreeOrOnTheFoundEntries)
{
    // The focus is looked at inside a shown dialog. The tree has it while browsing; after a search
    // that found something it goes to the captions, ready for Enter.
    pick("GB2261", QString(), QString(), QString(), [](fmGrpCod &p) {
        EXPECT_EQ(p.focusWidget(), widgets(p).tvGrpCod);
        widgets(p).cmdCancel->click();
    });
    pick("GB2261", "n", QString(), QString(), [](fmGrpCod &p) {
        EXPECT_EQ(p.focusWidget(), widgets(p).lstDmCpt);
        widgets(p).cmdCancel->click();
    });
}

TEST_F(CodePickerTest, OkTakesTheChosenNode)
{
    // The picker is opened on 女 and 男 is chosen, so the result cannot be the passed-in code handed
    // back.
    const PickedCode picked = pick("GB2261", QString(), "2", "女", [](fmGrpCod &p) {
        widgets(p).tvGrpCod->setCurrentItem(nodeByCaption(p, "男"));
        widgets(p).cmdOK->click();
        // OK has closed the window by now, but the object still lives, and its result can be read.
        EXPECT_FALSE(p.isVisible());
        EXPECT_FALSE(p.IsCancel());
        EXPECT_EQ(p.RetCod(), "1");
        EXPECT_EQ(p.RetCpt(), "男");
    });
    EXPECT_EQ(picked, (PickedCode{PickResult::Ok, "1", "男"}));
}

TEST_F(CodePickerTest, EnterAndDoubleClickInTheTreeChoose)
{
    const PickedCode byEnter = pick("KDL22", QString(), QString(), QString(), [](fmGrpCod &p) {
        // Enter acts on the current node, so that has to be set first.
        widgets(p).tvGrpCod->setCurrentItem(nodeByCaption(p, "电气工程"));
        QTest::keyClick(widgets(p).tvGrpCod, Qt::Key_Return);
    });
    EXPECT_EQ(byEnter, (PickedCode{PickResult::Ok, "0102", "电气工程"}));

    const PickedCode byDoubleClick = pick("GB2261", QString(), QString(), QString(), [](fmGrpCod &p) {
        QTreeWidgetItem *node = nodeByCaption(p, "女");
        widgets(p).tvGrpCod->setCurrentItem(node);
        // The signal is emitted directly, so the node need not be scrolled into view or hit with a
        // pointer.
        emit widgets(p).tvGrpCod->itemDoubleClicked(node, 0);
    });
    EXPECT_EQ(byDoubleClick, (PickedCode{PickResult::Ok, "2", "女"}));
}

TEST_F(CodePickerTest, CategoryHeadCannotBeChosen)
{
    const PickedCode picked = pick("GB8561", QString(), "011", "教授", [](fmGrpCod &p) {
        QTreeWidgetItem *head = nodeByCaption(p, "高等学校教师");
        // A failed ASSERT leaves only this lambda; the check on the picked result after it still
        // runs.
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->foreground(0).color(), p.palette().color(QPalette::Dark));
        widgets(p).tvGrpCod->setCurrentItem(head);
        // OK and Enter are tried in turn, and on a head both do nothing: no message, and the
        // window stays open.
        widgets(p).cmdOK->click();
        QTest::keyClick(widgets(p).tvGrpCod, Qt::Key_Return);
        EXPECT_TRUE(p.isVisible());
        EXPECT_TRUE(p.IsCancel());
    });
    EXPECT_EQ(picked, (PickedCode{PickResult::Cancel, "011", "教授"}));
}

TEST_F(CodePickerTest, OkTakesTheSelectedSearchEntry)
{
    const PickedCode picked = pick("GB2260", "bjs", QString(), QString(), [](fmGrpCod &p) {
        ASSERT_GT(widgets(p).lstDmCpt->count(), 0);
        EXPECT_EQ(widgets(p).lstDmCpt->item(0)->text(), "北京市");
        // No row is set beforehand: Enter takes the entry the search has selected.
        QTest::keyClick(widgets(p).lstDmCpt, Qt::Key_Return);
    });
    EXPECT_EQ(picked, (PickedCode{PickResult::Ok, "110000", "北京市"}));

    const PickedCode second = pick("GB2261", "n", QString(), QString(), [](fmGrpCod &p) {
        ASSERT_EQ(listTexts(widgets(p).lstDmCpt), (QStringList{"男", "女"}));
        // The second row shows that OK takes the code from the same row as the caption and not
        // simply the first.
        widgets(p).lstDmCpt->setCurrentRow(1);
        widgets(p).cmdOK->click();
    });
    EXPECT_EQ(second, (PickedCode{PickResult::Ok, "2", "女"}));
}

TEST_F(CodePickerTest, OkOnTheSearchPageWithoutEntryAsksForOne)
{
    ScriptedMessages messages;
    messages.expect("请选择代码。");
    const PickedCode picked = pick("GB2261", "qqq", "1", "男", [](fmGrpCod &p) {
        EXPECT_EQ(widgets(p).Tab1->currentIndex(), 1);
        EXPECT_EQ(widgets(p).lstDmCpt->count(), 0);
        // On the search page OK without an entry asks for one and leaves the window open, whereas
        // on a head in the tree it stays silent.
        widgets(p).cmdOK->click();
        EXPECT_TRUE(p.isVisible());
    });
    const platform::MessageRequest box = messages.only();
    EXPECT_EQ(box.text, "请选择代码。");
    EXPECT_EQ(box.icon, Icon::None);
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_EQ(box.title, platform::applicationTitle());
    EXPECT_EQ(picked, (PickedCode{PickResult::Cancel, "1", "男"}));
}

TEST_F(CodePickerTest, ClearAndCancel)
{
    const PickedCode cleared = pick("GB2261", QString(), "1", "男", [](fmGrpCod &p) {
        // Clearing counts as a decision, not as a cancel: IsCancel is false and both texts are
        // empty, so the caller can tell it from a field to be left alone.
        widgets(p).cmdDel->click();
        EXPECT_FALSE(p.IsCancel());
        EXPECT_EQ(p.RetCod(), "");
        EXPECT_EQ(p.RetCpt(), "");
    });
    EXPECT_EQ(cleared, (PickedCode{PickResult::Clear, "", ""}));

    const PickedCode cancelled = pick("GB2261", QString(), "1", "男", [](fmGrpCod &p) {
        // Another node is made current first, to show that Cancel ignores it and gives back the
        // code passed in.
        widgets(p).tvGrpCod->setCurrentItem(nodeByCaption(p, "女"));
        widgets(p).cmdCancel->click();
        EXPECT_TRUE(p.IsCancel());
    });
    EXPECT_EQ(cancelled, (PickedCode{PickResult::Cancel, "1", "男"}));

    // Escape and the close box count as Cancel; a field without caption keeps its code too.
    const PickedCode escaped = pick("GB2261", QString(), "1", "", [](fmGrpCod &p) {
        QTest::keyClick(widgets(p).tvGrpCod, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
    });
    EXPECT_EQ(escaped, (PickedCode{PickResult::Cancel, "1", ""}));
}

TEST_F(CodePickerTest, APastedSearchLosesTheControlCharactersItCarried)
{
    pick("GB2261", QString(), QString(), QString(), [](fmGrpCod &p) {
        const PickerWidgets ui = widgets(p);
        ui.Tab1->setCurrentIndex(1);
        // QApplication::focusWidget knows only the focus of the active window, so the window is
        // activated before the box gets the focus.
        QApplication::setActiveWindow(&p);
        ui.txtDm->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), ui.txtDm);
        // The clipboard text ends in a vertical tab. If it stayed in the box, the pattern would
        // ask for it after the n and the search below would find nothing.
        QApplication::clipboard()->setText(QStringLiteral("n\u000B"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ui.txtDm->text(), "n");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(listTexts(ui.lstDmCpt), (QStringList{"男", "女"}));
        p.reject();
    });
}

TEST_F(CodePickerTest, SearchBoxKeys)
{
    pick("GB2261", QString(), QString(), QString(), [](fmGrpCod &p) {
        const PickerWidgets ui = widgets(p);
        ui.Tab1->setCurrentIndex(1);
        // In a dialog Enter can set off the default button, so the box has to keep the key to
        // itself even when there is nothing to search for.
        ui.txtDm->setFocus();
        // Enter in an empty box neither searches nor closes the window.
        QTest::keyClick(ui.txtDm, Qt::Key_Return);
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(ui.lstDmCpt->count(), 0);
        // The apostrophe is refused.
        QTest::keyClicks(ui.txtDm, "n'");
        // The n typed together with the apostrophe arrives; only the refused character is missing.
        EXPECT_EQ(ui.txtDm->text(), "n");
        QTest::keyClick(ui.txtDm, Qt::Key_Return);
        EXPECT_EQ(listTexts(ui.lstDmCpt), (QStringList{"男", "女"}));
        EXPECT_TRUE(p.isVisible());
        // A second search replaces the entries.
        ui.txtDm->setText("wsm");
        QTest::keyClick(ui.txtDm, Qt::Key_Return);
        EXPECT_EQ(listTexts(ui.lstDmCpt), QStringList{"未说明的性别"});
        // The shorthands are replaced along with the entries; leftovers of the earlier search
        // would make this list longer.
        EXPECT_EQ(p.shorthands(), QStringList{"WSMDXB"});
        // A double click in the list chooses nothing.
        const QPoint at = ui.lstDmCpt->visualItemRect(ui.lstDmCpt->item(0)).center();
        QTest::mouseDClick(ui.lstDmCpt->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(p.isVisible());
        widgets(p).cmdCancel->click();
    });
}

TEST_F(CodePickerTest, ShorthandToolTipOfTheEntryUnderThePointer)
{
    makeTestTable();
    pick("ZZ01", "山", QString(), QString(), [](fmGrpCod &p) {
        QListWidget *list = widgets(p).lstDmCpt;
        ASSERT_EQ(listTexts(list), QStringList{"山西"});
        // A tip of the test's own, so that "left alone" can be told from "set to empty".
        list->setToolTip("旧提示");
        // The event is built by hand and delivered at once, so the tip can be read right after the
        // call, wherever the real pointer is.
        auto moveTo = [list](const QPoint &pos) {
            QMouseEvent move(QEvent::MouseMove, pos, list->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(list->viewport(), &move);
        };
        // 山西 has no shorthand: the tip stays.
        moveTo(list->visualItemRect(list->item(0)).center());
        EXPECT_EQ(list->toolTip(), "旧提示");
        widgets(p).txtDm->setText("bj");
        p.searchTyped();
        // Row 1 is 1101, whose shorthand is BJSXQ; the tip must use the row under the pointer, not
        // the selected row 0.
        moveTo(list->visualItemRect(list->item(1)).center());
        EXPECT_EQ(list->toolTip(), "拼音输入代码： BJSXQ");
        // Below the last entry the tip is left as it was.
        moveTo(QPoint(5, list->viewport()->height() - 2));
        EXPECT_EQ(list->toolTip(), "拼音输入代码： BJSXQ");
        widgets(p).cmdCancel->click();
    });
}
