#include "DatabaseFaults.h"
#include "ListRows.h"
#include "WindowFixture.h"

#include "ItemToolTip.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "TestRows.h"
#include "WindowChild.h"
#include "admin/ListExportHook.h"
#include "admin/PersonBrowserData.h"
#include "admin/PersonEditor.h"
#include "admin/frmPersonWh.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/PublicFunction.h"
#include "platform/CandidateId.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace quendal;
using platform::Answer;
using platform::Icon;

namespace {

// An editor that records what it was handed and does what the test says.
struct FakeEditorScript {
    QStringList calls;
    std::function<void(const QSqlDatabase &)> onShow; // the "user's" work in the editor
    bool throwOnShow = false;
    int created = 0;
};

class FakeEditor : public PersonEditor {
public:
    explicit FakeEditor(FakeEditorScript &script) : m_script(script) { ++script.created; }
    void setOperationType(int v) override { m_script.calls << QStringLiteral("OperationType=%1").arg(v); }
    void setPersonID(const QString &v) override { m_script.calls << QStringLiteral("personID=") + v; }
    void setPersonType(int v) override { m_script.calls << QStringLiteral("PersonType=%1").arg(v); }
    void setPhotoPath(const QString &v) override { m_script.calls << QStringLiteral("PhotoPath=") + v; }
    void setConnection(const QSqlDatabase &db) override
    {
        m_db = db;
        m_script.calls << QStringLiteral("Connection=") + db.connectionName();
    }
    bool ShowPersonWh() override
    {
        m_script.calls << QStringLiteral("ShowPersonWh");
        if (m_script.throwOnShow)
            throw std::runtime_error("编辑器载入失败");
        if (m_script.onShow)
            m_script.onShow(m_db);
        return bool(m_script.onShow);
    }

private:
    FakeEditorScript &m_script;
    QSqlDatabase m_db;
};

// How a character beyond ASCII reaches the focused widget: a key event carrying
// its text, or the commit of an input method.
enum class Typing { Keys, InputMethod };

void typeAtFocus(const QString &text, Typing way)
{
    for (QChar c : text) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (c.unicode() < 128) {
            QTest::keyClick(focus, c.toLatin1());
        } else if (way == Typing::Keys) {
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(focus, &commit);
        }
    }
}

struct PersonWhTest : WindowFixture {
    FakeEditorScript editor;
    PersonEditorFactory before;
    frmPersonWh *w = nullptr;

    // The window's controls, by object name.
    QAction *AddNew() const { return child<QAction>(*w, "AddNew"); }
    QAction *Close() const { return child<QAction>(*w, "Close"); }
    QAction *Delete() const { return child<QAction>(*w, "Delete"); }
    QAction *ExportToExcel() const { return child<QAction>(*w, "ExportToExcel"); }
    QAction *ListType() const { return child<QAction>(*w, "ListType"); }
    QAction *ModEdit() const { return child<QAction>(*w, "ModEdit"); }
    QToolBar *P1() const { return child<QToolBar>(*w, "P1"); }
    QTreeWidget *TreeViewGkUnit() const { return child<QTreeWidget>(*w, "TreeViewGkUnit"); }
    QComboBox *cmbPerson() const { return child<QComboBox>(*w, "cmbPerson"); }
    QComboBox *cmbUnit() const { return child<QComboBox>(*w, "cmbUnit"); }
    QLabel *lblUnit() const { return child<QLabel>(*w, "lblUnit"); }
    ListView *lstvPerson() const { return child<ListView>(*w, "lstvPerson"); }

    PersonWhTest()
    {
        state.UserUnitCode = kUserUnitCode;
        state.PhotoPath = QDir(home.path()).filePath(QStringLiteral("QuenPhotos"));
        before = setPersonEditorFactory([this] { return std::make_unique<FakeEditor>(editor); });
    }
    ~PersonWhTest() override { setPersonEditorFactory(before); }

    void unit(const QString &lev, const QString &name)
    {
        sql("insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address,PhoneCode,PersonName) values (?,?,?,?,?,?)",
            {unitCodeOf(lev), name, lev, name + "路", "", QVariant()});
    }
    void person(int n, const QVariant &name, const QVariant &unitCode, int order, int kind = 1)
    {
        sql("insert into A01 (A00,A0101,A0115A,A0199,A0136,A0104) values (?,?,?,?,?,'1970-02-03')",
            {candidateId(n), name, unitCode, order, kind});
    }
    // The browser opened by the main window, as the program opens it.
    frmPersonWh &open()
    {
        makeMain();
        main->setWindowFactory("MnuDataEdit", makeWindow<frmPersonWh>());
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main);
        main->PersonDataEdit();
        w = main->findChild<frmPersonWh *>();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    QMdiSubWindow *frameOf(QWidget *window) const
    {
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (sub->widget() == window)
                return sub;
        return nullptr;
    }
    QStringList listedIds() const
    {
        QStringList ids;
        for (int i = 0; i < lstvPerson()->rowCount(); ++i)
            ids << listItemKey(shownRow(lstvPerson(), i));
        return ids;
    }
    QStringList listedNames() const
    {
        QStringList names;
        for (int i = 0; i < lstvPerson()->rowCount(); ++i)
            names << shownRow(lstvPerson(), i)->text(1);
        return names;
    }
    QTreeWidgetItem *treeItem(const QString &text) const
    {
        const auto found = TreeViewGkUnit()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QStringList comboTexts(const QComboBox *combo) const
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    void clickNode(const QString &text)
    {
        QTreeWidgetItem *item = treeItem(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        TreeViewGkUnit()->setCurrentItem(item);
        emit TreeViewGkUnit()->itemClicked(item, 0);
    }
    void clickRow(int row)
    {
        ASSERT_LT(row, lstvPerson()->rowCount());
        emit lstvPerson()->rowClicked(row);
    }
    // Gives the drop-down the keyboard focus, replaces its text by typing and
    // presses Enter, every key going to the focused widget as a keyboard sends it.
    void typeAndEnter(QComboBox *combo, const QString &typed, Typing way = Typing::Keys, Qt::Key enter = Qt::Key_Return)
    {
        combo->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), combo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        typeAtFocus(typed, way);
        // What stands in the box is what was typed, not an entry completed from it.
        EXPECT_EQ(combo->currentText(), typed);
        QTest::keyClick(QApplication::focusWidget(), enter);
    }
    void search(const QString &typed, Typing way = Typing::Keys) { typeAndEnter(cmbPerson(), typed, way); }
    int count(const QString &statement, const QVariantList &params = {})
    {
        return platform::db::scalar(db(), statement, params).toInt();
    }
};

// Units 001 and 001001 with candidates, 001002 and 002 without.
struct SmallTree : PersonWhTest {
    SmallTree()
    {
        unit("001", "本单位");
        unit("001001", "下属一");
        unit("001002", "下属二");
        unit("002", "另一单位");
        person(1, "赵一", unitCodeOf("001"), 2);
        person(2, "钱二", unitCodeOf("001"), 1, 2);
        person(3, "孙三", unitCodeOf("001001"), 3);
    }
};

TEST_F(SmallTree, TheTreeShowsFirstLevelUnitsAndTheBranchesWithCandidatesAndActivationOpensTheFirstUnit)
{
    open();
    QTreeWidgetItem *root = TreeViewGkUnit()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TreeViewGkUnit()->topLevelItemCount(), 1);
    EXPECT_EQ(root->text(0), "推选单位列表");
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "本单位");
    EXPECT_EQ(root->child(1)->text(0), "另一单位");
    ASSERT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), "下属一");
    EXPECT_EQ(treeItem("下属二"), nullptr);
    // Level by level, each level in code order.
    EXPECT_EQ(comboTexts(cmbUnit()), (QStringList{"本单位", "另一单位", "下属一"}));

    // The first activation opened unit 001 with the unit's own candidates (list type 1), in their order.
    EXPECT_EQ(w->openedUnitCode(), "001000000000000");
    EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一"}));
    EXPECT_EQ(main->statusPanelText(1), "推选单位:本单位  地址:本单位路  电话:   联系人: ");
    EXPECT_EQ(main->statusPanelText(2), "人数:2");
    EXPECT_TRUE(main->isStatusPanelVisible(2));
    // The first row is current; its kind is taken from the hidden column.
    EXPECT_EQ(w->personID(), candidateId(2));
    EXPECT_EQ(w->personType(), 2);
    EXPECT_EQ(shownRow(lstvPerson(), 0)->text(0), "1");
    EXPECT_EQ(shownRow(lstvPerson(), 0)->text(4), "1970-02-03");
    EXPECT_EQ(lstvPerson()->columnCount(), 15);
    EXPECT_TRUE(lstvPerson()->isColumnHidden(13));
    EXPECT_TRUE(lstvPerson()->isColumnHidden(14));
    EXPECT_FALSE(ExportToExcel()->isEnabled());
    EXPECT_GE(TreeViewGkUnit()->minimumWidth(), 179);
    EXPECT_FALSE(main->menuItem("MnuDataEdit")->isEnabled());
}

TEST_F(PersonWhTest, AtStartUpTheBrowserOpensWithThisUnitOnceTheMainWindowShows)
{
    insertUnit("某研究所");
    person(1, "赵一", kUserUnitCode, 1);
    person(2, "钱二", kUserUnitCode, 2);
    state.Windows.install("MnuDataEdit", makeWindow<frmPersonWh>());
    makeMain();
    ASSERT_TRUE(main->LoadForm());
    w = main->findChild<frmPersonWh *>();
    ASSERT_NE(w, nullptr);
    main->show();
    QApplication::setActiveWindow(main);
    QCoreApplication::processEvents();
    EXPECT_EQ(TreeViewGkUnit()->topLevelItem(0)->child(0)->text(0), "某研究所");
    EXPECT_EQ(w->openedUnitCode(), kUserUnitCode);
    EXPECT_EQ(main->statusPanelText(2), "人数:2");
    EXPECT_TRUE(main->isStatusPanelVisible(2));
}

TEST_F(SmallTree, ListTypeTwoAddsTheSubordinateUnitsAndTheUnitDropDownOpensItsNode)
{
    struct Case {
        int listType;
        QString node;
        QStringList names;
    };
    const QList<Case> cases{
        {1, "本单位", {"钱二", "赵一"}},
        {2, "本单位", {"钱二", "赵一", "孙三"}},
        {1, "下属一", {"孙三"}},
        {2, "另一单位", {}},
    };
    for (const Case &c : cases) {
        state.ListType = c.listType;
        open();
        clickNode(c.node);
        // A level-1 node other than the first opens by click; the first one is open already.
        EXPECT_EQ(listedNames(), c.names) << c.listType << " " << c.node.toStdString();
        EXPECT_EQ(main->statusPanelText(2), QStringLiteral("人数:%1").arg(c.names.size()));
        EXPECT_EQ(ModEdit()->isEnabled(), !c.names.isEmpty());
        EXPECT_EQ(Delete()->isEnabled(), !c.names.isEmpty());
        delete main.data();
        flushDeletes();
    }
}

TEST_F(SmallTree, OrderTypeOneSortsByUnitFirst)
{
    state.ListType = 2;
    state.OrderType = 1;
    sql("update A01 set A0199 = 0 where A0101 = '孙三'");
    open();
    EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一", "孙三"}));
    delete main.data();
    state.OrderType = 2;
    open();
    EXPECT_EQ(listedNames(), (QStringList{"孙三", "钱二", "赵一"}));
}

TEST_F(PersonWhTest, AUnitNameOrWorkplaceCutByTheTreeOrItsColumnShowsWholeInATooltip)
{
    const QString longName = QStringLiteral("某某省某某市科学技术研究院新材料与先进制造研究所");
    unit("001", "本单位");
    unit("002", longName);
    person(1, "赵一", unitCodeOf("001"), 1);
    sql("update A01 set A0115 = ? where A00 = ?", {longName, candidateId(1)});
    open();
    QTreeWidget *tree = TreeViewGkUnit();
    ASSERT_NE(treeItem(longName), nullptr);
    EXPECT_EQ(toolTipOf(*tree, tree->indexFromItem(treeItem(longName))), longName);
    EXPECT_EQ(toolTipOf(*tree, tree->indexFromItem(treeItem("本单位"))), QString());

    // The candidate's workplace in the list's column 工作单位.
    ASSERT_EQ(lstvPerson()->rowCount(), 1);
    EXPECT_EQ(toolTipOf(*lstvPerson(), lstvPerson()->model()->index(0, 2)), longName);

    // Dragged wider, the tree holds the name and shows no tooltip.
    auto *splitter = child<QSplitter>(*w, "fmList");
    splitter->setSizes({900, 300});
    QCoreApplication::processEvents();
    EXPECT_EQ(toolTipOf(*tree, tree->indexFromItem(treeItem(longName))), QString());
}

TEST_F(SmallTree, ChoosingInTheUnitDropDownOrTypingPartOfANameOpensTheUnit)
{
    open();
    emit cmbUnit()->activated(2);
    EXPECT_EQ(w->openedUnitCode(), "001001000000000");
    EXPECT_EQ(main->statusPanelText(1).left(8), "推选单位:下属一");
    // The tree's own selection stays.
    EXPECT_EQ(TreeViewGkUnit()->currentItem()->text(0), "本单位");

    typeAndEnter(cmbUnit(), "另一");
    EXPECT_EQ(w->openedUnitCode(), "002000000000000");
    typeAndEnter(cmbUnit(), "没有的单位");
    EXPECT_EQ(w->openedUnitCode(), "002000000000000");
}

TEST_F(PersonWhTest, AnUnderscoreInALevelCodeMatchesOnlyItself)
{
    state.ListType = 2;
    unit("0_1", "怪码单位");
    unit("001", "本单位");
    person(1, "甲", unitCodeOf("0_1"), 1);
    person(2, "乙", unitCodeOf("001"), 2);
    open();
    clickNode("怪码单位");
    EXPECT_EQ(listedNames(), QStringList{"甲"});
}

TEST_F(PersonWhTest, WithoutUnitsTheRootIsOpenedAndListsNobody)
{
    person(1, "赵一", unitCodeOf("001"), 1);
    person(2, "钱二", QVariant(), 2);
    open();
    EXPECT_EQ(TreeViewGkUnit()->topLevelItemCount(), 1);
    EXPECT_EQ(TreeViewGkUnit()->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(w->openedUnitCode(), "oot000000000000");
    EXPECT_TRUE(listedIds().isEmpty());
    EXPECT_EQ(main->statusPanelText(2), "人数:0");
    EXPECT_FALSE(ModEdit()->isEnabled());
    EXPECT_TRUE(AddNew()->isEnabled());
    EXPECT_TRUE(w->personID().isEmpty());
}

TEST_F(PersonWhTest, WithoutTheUnitTreeEveryCandidateIsListedAndTheUnitBandIsHidden)
{
    state.ShowUnitTree = false;
    unit("001", "本单位");
    person(1, "赵一", unitCodeOf("001"), 2);
    person(2, "钱二", QVariant(), 1);
    open();
    EXPECT_TRUE(TreeViewGkUnit()->isHidden());
    EXPECT_TRUE(P1()->isHidden());
    EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一"}));
}

// The coded columns show each code's name as a left join on its code table shows it:
// a code the table lacks, an empty or a Null code, or a code without a name shows
// blank; a code matches without regard to the case of its ASCII letters.
TEST_F(PersonWhTest, TheCodedColumnsShowTheNamesTheCodeTablesGive)
{
    state.ShowUnitTree = false;
    sql("insert into KDL22 (DmCod,DmCpt) values ('x7','小写代码'), ('Z9',NULL), (' ','空格代码')");
    sql("insert into GB4762 (DmCod,DmCpt) values ('', '空代码名称')");
    struct Codes {
        QVariant sex, party, post, title, education, degree, profession;
    };
    const Codes candidates[] = {
        {"1", "01", "001A", "010", "11", "01", "0101"},
        {"9", "99", "ZZZ", "999", "99", "9", "X7"},
        {"", "", QVariant(), "", QVariant(), "", "z9"},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), " "},
        {"1 ", " 01", "001a", "010", "11", "01", "x7 "},
    };
    int n = 0;
    for (const Codes &c : candidates) {
        ++n;
        person(n, QStringLiteral("候选%1").arg(n), QVariant(), n);
        sql("update A01 set A0102=?,A0105=?,A0113=?,A0112=?,A0106=?,A0107=?,A0110=? where A00=?",
            {c.sex, c.party, c.post, c.title, c.education, c.degree, c.profession, candidateId(n)});
    }
    open();
    ASSERT_EQ(lstvPerson()->rowCount(), n);

    // What a left join of each code table gives, column by column.
    const struct {
        const char *field, *table, *caption;
    } coded[] = {{"A0102", "GB2261", "性别"},       {"A0105", "GB4762", "党派"},     {"A0113", "GB12403", "行政职务"},
                 {"A0112", "GB8561", "专业技术职务"}, {"A0106", "GB4658", "文化程度"}, {"A0107", "KDTB56", "学位"},
                 {"A0110", "KDL22", "从事专业"}};
    QString select = "select A01.A00", joins;
    for (const auto &c : coded) {
        select += QString(", %1_%2.DmCpt as %2").arg(c.table, c.field);
        joins += QString(" LEFT JOIN %1 %1_%2 ON A01.%2 = %1_%2.DmCod").arg(c.table, c.field);
    }
    platform::db::RowSet joined = platform::db::query(db(), select + " From A01" + joins + " Order by A01.A0199");
    QHash<QString, int> columnOf;
    for (int c = 0; c < lstvPerson()->columnCount(); ++c)
        columnOf.insert(lstvPerson()->caption(c), c);
    for (int row = 0; !joined.eof(); ++row, joined.moveNext()) {
        SCOPED_TRACE(row);
        ASSERT_EQ(lstvPerson()->key(row), joined.text("A00"));
        for (const auto &c : coded) {
            SCOPED_TRACE(c.field);
            ASSERT_TRUE(columnOf.contains(c.caption));
            EXPECT_EQ(lstvPerson()->text(row, columnOf[c.caption]), GetFieldStr(joined.value(c.field), 0));
        }
    }
    // The same, spelled out for the awkward codes.
    const int profession = columnOf["从事专业"], party = columnOf["党派"], sex = columnOf["性别"];
    EXPECT_EQ(lstvPerson()->text(0, sex), "男");
    EXPECT_EQ(lstvPerson()->text(0, profession), "机械工程");
    EXPECT_EQ(lstvPerson()->text(1, profession), "小写代码");
    EXPECT_EQ(lstvPerson()->text(1, party), " ");
    EXPECT_EQ(lstvPerson()->text(2, party), "空代码名称");
    EXPECT_EQ(lstvPerson()->text(2, profession), " ");
    EXPECT_EQ(lstvPerson()->text(3, party), " ");
    EXPECT_EQ(lstvPerson()->text(3, profession), "空格代码");
    EXPECT_EQ(lstvPerson()->text(4, sex), " ");
    EXPECT_EQ(lstvPerson()->text(4, columnOf["行政职务"]), "书记");
    EXPECT_EQ(lstvPerson()->text(4, profession), " ");
}

TEST_F(PersonWhTest, TheSectorEditionRenamesTheUnitBandAndTheRoot)
{
    state.UnitKind = UnitKind::SectorGroup;
    unit("001", "本界别");
    open();
    EXPECT_EQ(lblUnit()->text(), "界别");
    EXPECT_EQ(TreeViewGkUnit()->topLevelItem(0)->text(0), "推选界别列表");
    EXPECT_TRUE(main->statusPanelText(1).startsWith("推选单位:本界别"));
}

TEST_F(PersonWhTest, MissingLevelRowsEndTheProgramAfterTheMessage)
{
    unit("001", "本单位");
    sql("delete from S_CodeLevDefine where dmgrp = 'KDTB76'");
    ScriptedMessages boxes;
    boxes.expect("读取表 s_CodeLevelDefine 时出错，数据库中不存在代码类 KDTB76");
    frmPersonWh window(state);
    window.LoadForm();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].icon, Icon::Critical);
    EXPECT_TRUE(ProgramEnded());
    EXPECT_TRUE(window.IsLoadError);
}

TEST_F(PersonWhTest, ALevelLengthThatIsNoWholeNumberStopsTheTreeAtItsRoot)
{
    unit("001", "本单位");
    sql("update S_CodeLevDefine set Bit = '3 or 1=1' where dmgrp = 'KDTB76' and LevelNum = 1");
    ScriptedMessages boxes;
    boxes.expect("位数");
    frmPersonWh window(state);
    window.LoadForm();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, "初始化单位树");
    EXPECT_EQ(boxes.shown()[0].icon, Icon::Critical);
    EXPECT_FALSE(ProgramEnded());
    EXPECT_FALSE(window.IsLoadError);
    ASSERT_EQ(child<QTreeWidget>(window, "TreeViewGkUnit")->topLevelItemCount(), 1);
    EXPECT_EQ(child<QTreeWidget>(window, "TreeViewGkUnit")->topLevelItem(0)->childCount(), 0);
    EXPECT_FALSE(child<QTreeWidget>(window, "TreeViewGkUnit")->topLevelItem(0)->isExpanded());
}

TEST_F(PersonWhTest, TheNameSearchBindsTheTypedTextAndCoversEveryUnit)
{
    unit("001", "本单位");
    unit("002", "另一单位");
    person(1, "O'Brien", unitCodeOf("001"), 1);
    person(2, "Olsen", unitCodeOf("002"), 2);
    person(3, "O'Hara", unitCodeOf("002"), 3);
    person(4, QVariant(), unitCodeOf("001"), 4);
    open();
    search("O'");
    EXPECT_EQ(listedNames(), (QStringList{"O'Brien", "O'Hara"}));
    EXPECT_EQ(main->statusPanelText(2), "人数:2");
    EXPECT_EQ(w->openedUnitCode(), "001000000000000");
    // Clicking the opened unit again keeps the search result.
    clickNode("本单位");
    EXPECT_EQ(listedNames(), (QStringList{"O'Brien", "O'Hara"}));
    // "_" stays a wildcard; an empty search lists every candidate with a name.
    search("O_B");
    EXPECT_EQ(listedNames(), QStringList{"O'Brien"});
    search("");
    EXPECT_EQ(listedNames(), (QStringList{"O'Brien", "Olsen", "O'Hara"}));
}

// Namesakes in several units; unit names where the first one containing a text
// is not the first one beginning with it.
struct Namesakes : PersonWhTest {
    Namesakes()
    {
        unit("001", "本单位");
        unit("002", "市信息技术局");
        unit("003", "信息技术中心");
        person(1, "王一", unitCodeOf("001"), 1);
        person(2, "张文", unitCodeOf("001"), 2);
        person(3, "王二", unitCodeOf("002"), 3);
        person(4, "张武", unitCodeOf("003"), 4);
        person(5, "李王", unitCodeOf("003"), 5);
    }
};

TEST_F(Namesakes, EnterInTheNameDropDownListsTheNamesBeginningWithTheTypedTextInEveryUnit)
{
    struct Case {
        QString typed;
        Typing way;
        QStringList names;
    };
    // The typed text is never completed to the first name it begins: "张" stays "张".
    const QList<Case> cases{
        {"王", Typing::Keys, {"王一", "王二"}},
        {"张", Typing::Keys, {"张文", "张武"}},
        {"张", Typing::InputMethod, {"张文", "张武"}},
        {"张文", Typing::InputMethod, {"张文"}},
        {"赵", Typing::Keys, {}},
    };
    open();
    ASSERT_EQ(listedNames(), (QStringList{"王一", "张文"}));
    for (const Case &c : cases) {
        search(c.typed, c.way);
        EXPECT_EQ(listedNames(), c.names) << c.typed.toStdString();
        EXPECT_EQ(main->statusPanelText(2), QStringLiteral("人数:%1").arg(c.names.size()));
        EXPECT_EQ(w->openedUnitCode(), "001000000000000");
    }
    // A hit becomes current and the list takes the focus.
    search("王");
    EXPECT_EQ(w->personID(), candidateId(1));
    EXPECT_EQ(QApplication::focusWidget(), lstvPerson());
}

TEST_F(Namesakes, EnterInTheUnitDropDownOpensTheFirstUnitContainingTheTypedText)
{
    struct Case {
        QString typed;
        Qt::Key enter;
        QString opened; // the unit code after Enter
    };
    const QList<Case> cases{
        {"信息技术", Qt::Key_Return, "002000000000000"},
        {"中心", Qt::Key_Enter, "003000000000000"},
        {" 技术 ", Qt::Key_Return, "002000000000000"},
        {"没有的单位", Qt::Key_Return, "001000000000000"}, // no match: nothing happens
    };
    for (const Case &c : cases) {
        open();
        ASSERT_EQ(w->openedUnitCode(), "001000000000000");
        typeAndEnter(cmbUnit(), c.typed, Typing::Keys, c.enter);
        EXPECT_EQ(w->openedUnitCode(), c.opened) << c.typed.toStdString();
        delete main.data();
        flushDeletes();
    }

    open();
    typeAndEnter(cmbUnit(), "信息技术");
    EXPECT_EQ(main->statusPanelText(1).left(11), "推选单位:市信息技术局");
    EXPECT_EQ(listedNames(), QStringList{"王二"});
    EXPECT_EQ(cmbUnit()->currentText(), "市信息技术局");
    // Empty text: nothing opens and the focus stays in the drop-down.
    typeAndEnter(cmbUnit(), "  ");
    EXPECT_EQ(w->openedUnitCode(), "002000000000000");
    EXPECT_EQ(QApplication::focusWidget(), cmbUnit());
}

TEST_F(SmallTree, ChoosingANameOrClickingARowMakesItCurrent)
{
    open();
    emit cmbPerson()->activated(1);
    EXPECT_EQ(w->personID(), candidateId(1));
    EXPECT_EQ(w->personType(), 1);
    EXPECT_EQ(lstvPerson()->selectedRows().size(), 1);
    EXPECT_EQ(shownRow(lstvPerson(), lstvPerson()->selectedRows()[0])->text(1), "赵一");
    clickRow(0);
    EXPECT_EQ(w->personID(), candidateId(2));
    EXPECT_EQ(w->personType(), 2);
    EXPECT_EQ(cmbPerson()->currentText(), "钱二");
}

TEST_F(SmallTree, ReturningFromAMessageBoxOrTheEditorKeepsTheOpenedUnit)
{
    open();
    QMdiSubWindow *frame = frameOf(w);
    ASSERT_NE(frame, nullptr);
    clickNode("下属一");
    EXPECT_EQ(w->openedUnitCode(), "001001000000000");
    // A modal box or the editor takes the activation away and gives it back.
    emit main->mdiArea()->subWindowActivated(nullptr);
    emit main->mdiArea()->subWindowActivated(frame);
    EXPECT_EQ(w->openedUnitCode(), "001001000000000");
    // The maintenance actions (a message, the editor) do not move it either.
    ScriptedMessages boxes;
    boxes.expect("删除当前人员吗？", Answer::No);
    w->Delete_Click();
    EXPECT_EQ(w->openedUnitCode(), "001001000000000");
    EXPECT_EQ(listedNames(), QStringList{"孙三"});

    // Coming back from another child window is a new activation: the first unit again.
    auto *other = new QWidget;
    QMdiSubWindow *otherFrame = main->mdiArea()->addSubWindow(other);
    otherFrame->show();
    emit main->mdiArea()->subWindowActivated(otherFrame);
    emit main->mdiArea()->subWindowActivated(frame);
    EXPECT_EQ(w->openedUnitCode(), "001000000000000");
}

TEST_F(SmallTree, ClosingTheBrowserHidesTheCountAndEnablesItsItems)
{
    open();
    Close()->trigger();
    flushDeletes();
    EXPECT_EQ(main->findChild<frmPersonWh *>(), nullptr);
    EXPECT_FALSE(main->isStatusPanelVisible(2));
    EXPECT_TRUE(main->menuItem("MnuDataEdit")->isEnabled());
    EXPECT_TRUE(main->statusPanelText(1).startsWith("推选单位:本单位"));
}

TEST_F(SmallTree, TheBrowseOptionsButtonReloadsAlsoWhenTheDialogIsCancelled)
{
    open();
    ScriptedDialogs dialogs;
    dialogs.expect("dlgBrowseOption", [this](QDialog &dialog) {
        state.ListType = 2; // as if another option had been saved before
        dialog.reject();
    });
    ListType()->trigger();
    EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一", "孙三"}));
}

// Maintenance -----------------------------------------------------------------

TEST_F(SmallTree, AddingHandsTheValuesOverInOrderBackFillsTheUnitAndSelectsTheFormerCandidateAgain)
{
    person(9, "无单位者", QVariant(), 9);
    open();
    clickRow(1); // 赵一 is current
    const QString current = candidateId(1);
    editor.onShow = [](const QSqlDatabase &db) {
        // The user saves a new candidate without a unit, and one with a blank unit.
        platform::db::exec(db, "insert into A01 (A00,A0101,A0115A,A0199) values (?,?,NULL,0)",
                           {candidateId(20), "新人"});
        platform::db::exec(db, "insert into A01 (A00,A0101,A0115A,A0199) values (?,?,'  ',0)",
                           {candidateId(21), "又一新人"});
    };
    AddNew()->trigger();

    ASSERT_EQ(editor.calls.size(), 6);
    EXPECT_EQ(editor.calls[0], "OperationType=0");
    const QString drawn = editor.calls[1].mid(QStringLiteral("personID=").size());
    EXPECT_TRUE(platform::isCandidateId(drawn)) << drawn.toStdString();
    EXPECT_EQ(editor.calls.mid(2), (QStringList{"PersonType=1", "PhotoPath=" + state.PhotoPath,
                                                "Connection=" + state.DbConnName, "ShowPersonWh"}));
    // Every candidate without a unit now belongs to this installation's unit, and is listed.
    EXPECT_EQ(count("select count(*) from A01 where A0115A = ?", {kUserUnitCode}), 5);
    EXPECT_EQ(count("select count(*) from A01 where A0115A is null or trim(A0115A) = ''"), 0);
    EXPECT_EQ(listedNames(), (QStringList{"新人", "又一新人", "钱二", "赵一", "无单位者"}));
    EXPECT_EQ(w->personID(), current);
    EXPECT_EQ(shownRow(lstvPerson(), lstvPerson()->selectedRows().value(0))->text(1), "赵一");
    EXPECT_EQ(w->opType(), 5);
}

// The tool bar's access keys, pressed in the list or in the name search box as a
// keyboard presses them: each does what a click does, a disabled one nothing, and
// no letter reaches the box. The menu bar keeps the letters the browser leaves.
TEST_F(SmallTree, AltAndAToolBarLetterDoWhatAClickDoesFromTheListOrTheSearchBox)
{
    open();
    QMenu *infoMenu = child<QMenu>(*main, "MnuInfoManage");
    const struct {
        const char *name;
        const char *node; // the unit opened first, when given
        bool inList;      // else in the search box
        Qt::Key key;
        QString question; // the box the action asks, answered No
        QStringList calls; // the editor's first calls
        bool menuOpens = false;
    } cases[] = {
        {"修改 opens the current candidate", nullptr, true, Qt::Key_E, {}, {"OperationType=3", "personID=" + candidateId(2)}},
        {"增加 opens a new one", nullptr, false, Qt::Key_A, {}, {"OperationType=0"}},
        {"删除 asks first", nullptr, true, Qt::Key_D, "删除当前人员吗？", {}},
        {"a letter nothing claims", nullptr, false, Qt::Key_Q, {}, {}},
        {"the menu bar's own letter", nullptr, false, Qt::Key_M, {}, {}, true},
        {"修改 while disabled", "另一单位", true, Qt::Key_E, {}, {}},
        {"删除 while disabled", "另一单位", false, Qt::Key_D, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.node) {
            clickNode(QString::fromUtf8(c.node));
            ASSERT_FALSE(ModEdit()->isEnabled());
            ASSERT_FALSE(Delete()->isEnabled());
        }
        editor.calls.clear();
        const QString searchText = cmbPerson()->currentText();
        QWidget *focus = c.inList ? static_cast<QWidget *>(lstvPerson()) : cmbPerson();
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        ScriptedMessages boxes;
        if (!c.question.isEmpty())
            boxes.expect(c.question, Answer::No);
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        EXPECT_TRUE(boxes.allAnswered());
        EXPECT_EQ(editor.calls.mid(0, c.calls.size()), c.calls);
        if (c.calls.isEmpty())
            EXPECT_TRUE(editor.calls.isEmpty());
        EXPECT_EQ(infoMenu->isVisible(), c.menuOpens);
        infoMenu->close();
        EXPECT_EQ(cmbPerson()->currentText(), searchText);
    }
}

TEST_F(PersonWhTest, AddingWithNoCurrentCandidateMakesTheFirstRowCurrent)
{
    unit("001", "本单位");
    open();
    EXPECT_TRUE(w->personID().isEmpty());
    editor.onShow = [](const QSqlDatabase &db) {
        platform::db::exec(db, "insert into A01 (A00,A0101,A0115A,A0199) values (?,?,?,1)",
                           {candidateId(5), "首位", kUserUnitCode});
    };
    AddNew()->trigger();
    EXPECT_EQ(listedNames(), QStringList{"首位"});
    EXPECT_EQ(w->personID(), candidateId(5));
    EXPECT_TRUE(ModEdit()->isEnabled());
}

TEST_F(SmallTree, CancellingTheEditorStillBackFillsAndReloadsWithoutAMessage)
{
    open();
    // Another program step left a candidate without a unit.
    person(7, "漏填单位", QVariant(), 0);
    AddNew()->trigger();
    EXPECT_EQ(editor.created, 1);
    EXPECT_EQ(count("select count(*) from A01 where A0115A = ?", {kUserUnitCode}), 3);
    EXPECT_EQ(listedNames(), (QStringList{"漏填单位", "钱二", "赵一"}));
    EXPECT_EQ(w->personID(), candidateId(2));
}

TEST_F(SmallTree, OutsideTheNominatingUnitsEditionNothingIsBackFilled)
{
    state.RunMode = static_cast<RunMode>(2);
    open();
    person(7, "漏填单位", QVariant(), 0);
    AddNew()->trigger();
    EXPECT_EQ(editor.calls.value(2), "PersonType=2");
    EXPECT_EQ(count("select count(*) from A01 where A0115A is null"), 1);
}

TEST_F(SmallTree, ModifyingHandsOverTheCurrentCandidateAndItsKindAndReloadsTheUnitNotTheSearch)
{
    open();
    search("孙");
    EXPECT_EQ(listedNames(), QStringList{"孙三"});
    EXPECT_EQ(w->personID(), candidateId(3));
    editor.onShow = [](const QSqlDatabase &db) {
        platform::db::exec(db, "update A01 set A0101 = '孙三改' where A00 = ?", {candidateId(3)});
    };
    ModEdit()->trigger();
    EXPECT_EQ(editor.calls.mid(0, 3), (QStringList{"OperationType=3", "personID=" + candidateId(3), "PersonType=1"}));
    // The opened unit again; the modified candidate is not in it, so the first row is current.
    EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一"}));
    EXPECT_EQ(w->personID(), candidateId(2));

    // The kind comes from the row: 钱二 is of kind 2.
    editor.calls.clear();
    editor.onShow = {};
    emit lstvPerson()->rowDoubleClicked(0);
    EXPECT_EQ(editor.calls.mid(0, 3), (QStringList{"OperationType=3", "personID=" + candidateId(2), "PersonType=2"}));
    EXPECT_EQ(w->personID(), candidateId(2));
    EXPECT_EQ(w->opType(), 5);
}

TEST_F(SmallTree, ACandidateThatNoLongerExistsIsNeitherModifiedNorDoubleClicked)
{
    open();
    sql("delete from A01 where A00 = ?", {candidateId(2)});
    ModEdit()->trigger();
    emit lstvPerson()->rowDoubleClicked(0);
    EXPECT_EQ(editor.created, 0);
    // No reload either: the vanished row is still listed.
    EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一"}));
}

TEST_F(SmallTree, AnEditorThatFailsShowsItsTextAndTheActionsMessageAndStillReloads)
{
    struct Case {
        std::function<void(frmPersonWh &)> act;
        QString failure;
        QString title;
    };
    const QList<Case> cases{
        {[](frmPersonWh &b) { child<QAction>(b, "AddNew")->trigger(); }, "增加人员不成功！", "增加人员"},
        {[](frmPersonWh &b) { child<QAction>(b, "ModEdit")->trigger(); }, "人员信息维护不成功！", "人员信息维护"},
        {[](frmPersonWh &b) { b.lstvPerson_DblClick(); }, "人员信息维护不成功！", "人员信息维护"},
    };
    editor.throwOnShow = true;
    for (const Case &c : cases) {
        open();
        clickRow(1);
        person(8, "漏填单位", QVariant(), 0);
        ScriptedMessages boxes;
        boxes.expect("编辑器载入失败").expect(c.failure);
        c.act(*w);
        ASSERT_EQ(boxes.shown().size(), 2) << c.failure.toStdString();
        EXPECT_EQ(boxes.shown()[0].icon, Icon::Critical);
        EXPECT_EQ(boxes.shown()[0].title, "人员维护");
        EXPECT_EQ(boxes.shown()[1].icon, Icon::Exclamation);
        EXPECT_EQ(boxes.shown()[1].title, c.title);
        // No back-fill after a failed editor call, but the list is reloaded and re-selected.
        EXPECT_EQ(count("select count(*) from A01 where A0115A is null"), 1);
        EXPECT_TRUE(listedNames().contains("钱二"));
        EXPECT_EQ(w->personID(), candidateId(1));
        EXPECT_EQ(w->opType(), 5);
        sql("delete from A01 where A00 = ?", {candidateId(8)});
        delete main.data();
        flushDeletes();
    }
}

TEST_F(SmallTree, WhenNoIdCanBeDrawnNothingIsOpenedOrReloaded)
{
    open();
    clickRow(1);
    sql("drop table S_GUID");
    person(8, "新来的", kUserUnitCode, 0);
    ScriptedMessages boxes;
    boxes.expectDbFailure("S_GUID").expect("没有获取合适的人员 ID 号!");
    AddNew()->trigger();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].title, "人员 ID 管理");
    EXPECT_EQ(boxes.shown()[0].icon, Icon::Critical);
    EXPECT_EQ(boxes.shown()[1].title, "人员 ID 管理");
    EXPECT_EQ(boxes.shown()[1].icon, Icon::Exclamation);
    EXPECT_EQ(editor.created, 0);
    EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一"}));
    EXPECT_EQ(w->personID(), candidateId(1));
    EXPECT_EQ(w->personType(), 1);
    EXPECT_EQ(w->opType(), 5);
}

TEST_F(SmallTree, DeletingAsksAndRemovesTheCandidateWithItsSetsButNotItsPhoto)
{
    open();
    clickRow(1);
    const QString id = candidateId(1);
    sql("insert into A03 (A00,A0399,A0301) values (?,1,'某单位')", {id});
    ASSERT_TRUE(QDir().mkpath(state.PhotoPath));
    const QString photo = QDir(state.PhotoPath).filePath(id + ".jpg");
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpg");
    }
    {
        // No: nothing is deleted, the list is reloaded and its first row is current.
        ScriptedMessages boxes;
        boxes.expect("删除当前人员吗？", Answer::No);
        Delete()->trigger();
        EXPECT_EQ(boxes.only().icon, Icon::Question);
        EXPECT_EQ(boxes.only().title, "删除人员");
        EXPECT_EQ(boxes.only().buttons, platform::Buttons::YesNo);
        EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一"}));
        EXPECT_EQ(w->personID(), candidateId(2));
    }
    clickRow(1);
    ScriptedMessages boxes;
    boxes.expect("删除当前人员吗？", Answer::Yes);
    Delete()->trigger();
    EXPECT_EQ(count("select count(*) from A01 where A00 = ?", {id}), 0);
    EXPECT_EQ(count("select count(*) from A03 where A00 = ?", {id}), 0);
    EXPECT_TRUE(QFile::exists(photo));
    EXPECT_EQ(listedNames(), QStringList{"钱二"});
    EXPECT_EQ(w->personID(), candidateId(2));
}

TEST_F(SmallTree, DeletingTheLastListedCandidateLeavesNoCurrentOne)
{
    open();
    clickNode("下属一");
    ScriptedMessages boxes;
    boxes.expect("删除当前人员吗？", Answer::Yes);
    Delete()->trigger();
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_TRUE(w->personID().isEmpty());
    EXPECT_FALSE(ModEdit()->isEnabled());
    EXPECT_FALSE(Delete()->isEnabled());
    w->lstvPerson_DblClick();
    EXPECT_EQ(editor.created, 0);
}

TEST_F(SmallTree, ADeleteThatCannotWriteSaysWhatWasNotDoneAndKeepsTheCandidate)
{
    ASSERT_TRUE(DiskFull::available());
    open();
    clickNode("下属一");
    for (const DbFault &fault : dbFaults()) {
        SCOPED_TRACE(fault.name);
        const QStringList listed = listedNames();
        ASSERT_FALSE(listed.isEmpty());
        const QByteArray before = TestHome::fileDigest(home.dbPath());
        ScriptedMessages boxes;
        boxes.expect("删除当前人员吗？", Answer::Yes).expect("当前人员没有删除：" + fault.reason);
        {
            const ScopedDbFault inPlace(fault, db());
            Delete()->trigger();
        }
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown().last().title, w->windowTitle());
        EXPECT_TRUE(boxes.shown().last().details.contains(fault.libraryText));
        EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);
        EXPECT_EQ(listedNames(), listed);
    }
}

TEST_F(PersonWhTest, WithoutACurrentCandidateModifyAndDeleteAnswerWithTheirMessage)
{
    unit("001", "本单位");
    open();
    ScriptedMessages boxes;
    boxes.expect("请选择要维护的人员！").expect("请选择要删除的人员！");
    w->ModEdit_Click();
    w->Delete_Click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].title, "人员信息维护");
    EXPECT_EQ(boxes.shown()[0].icon, Icon::Information);
    EXPECT_EQ(boxes.shown()[1].title, "删除人员");
    EXPECT_EQ(boxes.shown()[1].icon, Icon::Information);
    EXPECT_EQ(editor.created, 0);
}

TEST_F(SmallTree, AFailedDeleteShowsItsTextAndStillReloads)
{
    open();
    sql("create trigger no_delete before delete on A01 begin select raise(abort, '不许删除'); end");
    person(8, "后来的", kUserUnitCode, 9);
    ScriptedMessages boxes;
    boxes.expect("删除当前人员吗？", Answer::Yes).expectDbFailure("不许删除");
    Delete()->trigger();
    EXPECT_EQ(boxes.shown().value(1).title, "人员维护");
    EXPECT_EQ(boxes.shown().value(1).icon, Icon::Critical);
    EXPECT_EQ(listedNames(), (QStringList{"钱二", "赵一", "后来的"}));
}

} // namespace

// More candidates than the browser lists at once: 600 in unit 001, in order.
struct LongList : PersonWhTest {
    static constexpr int kPersons = 600;
    LongList()
    {
        unit("001", "本单位");
        platform::db::Transaction t(db());
        for (int n = 1; n <= kPersons; ++n)
            person(n, QStringLiteral("人%1").arg(n), unitCodeOf("001"), n);
        t.commit();
    }
    void runUntilListed()
    {
        while (lstvPerson()->rowsPending())
            QCoreApplication::processEvents();
    }
};

TEST_F(LongList, TheFirstRowsComeAtOnceTheRestWhileIdleAndTheCountAndNamesFollowTheWholeList)
{
    open();
    ASSERT_TRUE(lstvPerson()->rowsPending());
    const int first = lstvPerson()->rowCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kPersons);
    EXPECT_EQ(w->personID(), candidateId(1));
    EXPECT_TRUE(ModEdit()->isEnabled());
    EXPECT_EQ(lstvPerson()->currentRow(), 0);

    runUntilListed();
    EXPECT_EQ(lstvPerson()->rowCount(), kPersons);
    EXPECT_EQ(listedNames().last(), QStringLiteral("人%1").arg(kPersons));
    EXPECT_EQ(main->statusPanelText(2), QStringLiteral("人数:%1").arg(kPersons));
    EXPECT_EQ(cmbPerson()->count(), kPersons);
    EXPECT_EQ(cmbPerson()->currentText(), "人1");
    EXPECT_EQ(w->personID(), candidateId(1));
}

TEST_F(LongList, AnActionDuringTheFillWaitsForTheWholeListAndTheRememberedCandidateIsSelectedOnceItsRowIsIn)
{
    open();
    ASSERT_TRUE(lstvPerson()->rowsPending());
    clickRow(100);
    ASSERT_EQ(w->personID(), candidateId(101));
    editor.onShow = [this](const QSqlDatabase &) {
        EXPECT_FALSE(lstvPerson()->rowsPending()) << "the editor opens over the whole list";
        EXPECT_EQ(lstvPerson()->rowCount(), kPersons);
    };
    ModEdit()->trigger();
    EXPECT_EQ(w->personID(), candidateId(101));
    EXPECT_EQ(lstvPerson()->key(lstvPerson()->currentRow()), candidateId(101));

    // The reload after the editor lists the rows up to the remembered one at once.
    runUntilListed();
    editor.onShow = nullptr;
    clickRow(499);
    ModEdit()->trigger();
    EXPECT_EQ(w->personID(), candidateId(500));
    EXPECT_EQ(lstvPerson()->key(lstvPerson()->currentRow()), candidateId(500));
    runUntilListed();
    EXPECT_EQ(lstvPerson()->key(lstvPerson()->currentRow()), candidateId(500));
    EXPECT_EQ(lstvPerson()->selectedRows(), QList<int>{499});
    EXPECT_EQ(main->statusPanelText(2), QStringLiteral("人数:%1").arg(kPersons));
    EXPECT_EQ(cmbPerson()->currentText(), "人500");
}

TEST_F(LongList, DeletingDuringTheFillListsTheRestWithoutTheDeletedCandidate)
{
    open();
    ASSERT_TRUE(lstvPerson()->rowsPending());
    {
        ScriptedMessages boxes;
        boxes.expect("删除当前人员吗？", Answer::Yes);
        Delete()->trigger();
    }
    runUntilListed();
    EXPECT_EQ(lstvPerson()->rowCount(), kPersons - 1);
    EXPECT_EQ(listedNames().first(), "人2");
    EXPECT_EQ(main->statusPanelText(2), QStringLiteral("人数:%1").arg(kPersons - 1));
    EXPECT_EQ(cmbPerson()->count(), kPersons - 1);
}

TEST_F(LongList, TheExportWaitsForTheWholeListAndClosingDuringTheFillEndsIt)
{
    int exported = -1;
    const ListExportHook before = listExportHook();
    setListExportHook([&](ListView *lv, bool, const QString &) { exported = lv->rowCount(); });
    open();
    ASSERT_TRUE(lstvPerson()->rowsPending());
    ExportToExcel()->trigger();
    EXPECT_EQ(exported, kPersons);
    setListExportHook(before);

    // A fill still running when the window closes goes with the window.
    search("人");
    ASSERT_TRUE(lstvPerson()->rowsPending());
    const QPointer<frmPersonWh> window(w);
    Close()->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull());
}
