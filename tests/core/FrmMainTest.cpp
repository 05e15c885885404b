/*
 * Drives the main window from loading through its menus to closing, and checks the arithmetic that
 * places it on the screen. A window test prepares database and state first, then calls LoadForm,
 * which reads both. Feature windows are swapped for probes through setWindowFactory:
 * ProbeWindow::next decides how the load goes, a menu item is triggered, and the created and alive
 * counters tell what became of it. Scripted messages, scripted dialogs and launchers answer in
 * place of real ones, so they are built before the step that needs them. The two Placement tests
 * call plain functions and need no window.
 */
#include "WindowFixture.h"

#include "RecordingLauncher.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "WindowChild.h"
#include "core/common/Twips.h"
#include "core/shell/MenuTable.h"
#include "core/shell/Startup.h"
#include "core/shell/WindowPlacement.h"
#include "core/shell/frmAbout.h"
#include "platform/Launcher.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStatusBar>

using namespace quendal;
using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// name is also the action's objectName and the key for menuItem, so odd spellings such as
// MnuPrintOunt have to stay as they are.
struct MenuLine {
    const char *name;
    const char *caption; // "-" for a separator
};

// The menu tree: top menus, then their items, in order.
const std::vector<std::pair<MenuLine, std::vector<MenuLine>>> kMenuTree = {
    {{"MnuSystem", "系统管理(&S)"},
     {{"MnuUserUnitSet", "本级单位设置(&U)"},
      {"MnuBrowseOption", "人员查询模式设置(&Q)"},
      {"MnuUserUnitSet1", "下级单位设置(&D)"},
      {"mnuCreateCode", "生成入选代码(&C)"},
      {"Line1", "-"},
      {"MnuSystemExit", "退出(&X)"}}},
    {{"MnuInfoManage", "信息管理(&M)"},
     {{"MnuDataEdit", "人员维护(&N)"},
      {"MnuPersonOrder", "人员排序(&O)"},
      {"Line2", "-"},
      {"MnuUnitCodEdit", "归口单位关系调整"},
      {"Line21", "-"},
      {"MnuDataEmport", "数据上报(&E)"},
      {"MnuDataImport", "数据接收(&I)"}}},
    {{"MnuPrintOunt", "打印输出(&R)"},
     {{"MnuPersonApplyOut", "推荐书输出(&L)"},
      {"MnuPersonListOut", "推荐人选情况一览表输出(&R)"},
      {"Line3", "-"},
      {"mnuHXRCGSJHZB", "候选人成果事迹汇总表"},
      {"MnuDataTongji", "候选人情况统计表(&T)"},
      {"MnuPersonTongji", "候选人数统计表(按单位性质)"},
      {"Line4", "-"},
      {"MnuPingShenBiao", "综合评审表输出"},
      {"MnuFenZuPS", "分组评审表输出"}}},
    {{"MnuExit", "退出(&X)"}, {}},
    {{"MnuHelpAbout", "帮助(&O)"}, {{"MnuHelp", "帮助主题(&H)"}, {"MnuAbout", "关于Arvesh人才推选系统(&A)"}}},
};

// Collects the names of all menus, items and separators that are switched off. The flag is read
// from the action, so it holds for a window that was never shown. Every name in kMenuTree has to
// exist in the window, as the result of menuItem is used directly.
QSet<QString> hiddenItems(const FrmMain &w)
{
    QSet<QString> hidden;
    for (const auto &[top, items] : kMenuTree) {
        if (!w.menuItem(top.name)->isVisible())
            hidden << top.name;
        for (const MenuLine &item : items)
            if (!w.menuItem(item.name)->isVisible())
                hidden << item.name;
    }
    return hidden;
}

// Finds the MDI frame around a window. nullptr means that the window stands on its own, which is
// how the tests tell the two kinds apart.
QMdiSubWindow *subWindowOf(const FrmMain &w, const QWidget *window)
{
    for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
        if (sub->widget() == window)
            return sub;
    return nullptr;
}

// A browser stand-in: counts how often PersonDataEdit created it.
void withBrowser(FrmMain &w) { w.setWindowFactory("MnuDataEdit", makeWindow<ProbeWindow>()); }

// Makes every launch fail for as long as it exists. The destructor passes nullptr and does not
// bring back an earlier launcher, so two launchers must not be nested.
class LauncherThatFails : public platform::Launcher {
public:
    LauncherThatFails() { platform::setLauncher(this); }
    ~LauncherThatFails() override { platform::setLauncher(nullptr); }
    bool openFile(const QString &) override { return false; }
    bool openUrl(const QUrl &) override { return false; }
    bool startProcess(const QString &, const QStringList &) override { return false; }
};

} // namespace

TEST_F(WindowFixture, MenuTreeHasEveryItemWithItsCaptionInOrder)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    const QList<QAction *> tops = w->menuBar()->actions();
    ASSERT_EQ(tops.size(), qsizetype(kMenuTree.size()));
    for (size_t t = 0; t < kMenuTree.size(); ++t) {
        const auto &[top, items] = kMenuTree[t];
        EXPECT_EQ(tops[t], w->menuItem(top.name)) << top.name;
        EXPECT_EQ(tops[t]->text(), QString::fromUtf8(top.caption)) << top.name;
        // Used directly for each top entry, so even MnuExit, which has no items, must carry an
        // empty menu.
        const QList<QAction *> actions = tops[t]->menu()->actions();
        ASSERT_EQ(actions.size(), qsizetype(items.size())) << top.name;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(actions[i]->objectName(), items[i].name);
            // QByteArray makes this a comparison of text; two char pointers would be compared by
            // address.
            if (QByteArray(items[i].caption) == "-") {
                EXPECT_TRUE(actions[i]->isSeparator()) << items[i].name;
            } else
                EXPECT_EQ(actions[i]->text(), QString::fromUtf8(items[i].caption)) << items[i].name;
        }
    }
}

TEST_F(WindowFixture, EditionSwitchesHideTheirItems)
{
    struct Case {
        int runMode, unitKind;
        QSet<QString> hidden;
        const char *unitItemCaption;
    };
    const QSet<QString> always{"MnuUserUnitSet1", "MnuExit"};
    // Line4 goes with the two review tables: they end their menu, and a separator left behind
    // would hang below the last item.
    const QSet<QString> review{"MnuPingShenBiao", "MnuFenZuPS", "Line4"};
    // The + is a set union. Of these editions 1/1 alone shows the review tables; 2/1 hides them
    // for the same unit kind, so both values count. 1/3 drops MnuUnitCodEdit together with Line21,
    // which leaves Line2 as the one separator between MnuPersonOrder and MnuDataEmport.
    const Case cases[] = {
        {1, 2, always + review, "本级单位设置(&U)"},
        {1, 1, always, "本级单位设置(&U)"},
        {2, 1, always + review + QSet<QString>{"MnuUserUnitSet", "MnuDataImport"}, "本级单位设置(&U)"},
        {1, 3, always + review + QSet<QString>{"MnuUnitCodEdit", "Line21"}, "本级界别设置"},
    };
    insertUnit("某研究所");
    for (const Case &c : cases) {
        state.RunMode = static_cast<RunMode>(c.runMode);
        state.UnitKind = static_cast<UnitKind>(c.unitKind);
        // Marks that loading has to clear or replace; with empty strings the checks below could
        // pass although LoadForm had done nothing.
        state.UserUnitCode = "X";
        state.UserUnitName = "X";
        // The window lives for one pass, but state outlives it. MainForm is therefore set before
        // the load and reset at the end of the pass, so that it does not point at a destroyed
        // window.
        FrmMain w(state);
        state.MainForm = &w;
        ASSERT_TRUE(w.LoadForm());
        EXPECT_EQ(hiddenItems(w), c.hidden) << c.runMode << "/" << c.unitKind;
        EXPECT_EQ(w.menuItem("MnuUserUnitSet")->text(), QString::fromUtf8(c.unitItemCaption));
        // Without the unit edition no unit is read and none is kept.
        if (c.runMode != 1) {
            EXPECT_EQ(state.UserUnitCode, "");
            EXPECT_EQ(state.UserUnitName, "");
            EXPECT_EQ(w.statusPanelText(1), "");
        } else {
            EXPECT_EQ(state.UserUnitName, "某研究所");
        }
        state.MainForm = nullptr;
    }
}

TEST_F(WindowFixture, ItemsOfWindowsNotInTheProgramAreDisabled)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    // Nothing is wired here: every item that opens a window is disabled, the
    // main window's own commands are not.
    for (const MenuRow &row : MenuTable()) {
        // Items marked hiddenAlways are passed over. For the rest the menu table itself supplies
        // the expectation, so an item added there is covered without a change here.
        if (row.kind == MenuRowKind::Item && !row.editions.hiddenAlways) {
            EXPECT_EQ(w->menuItem(row.name)->isEnabled(), row.window == WindowKind::None) << row.name.toStdString();
        }
    }
    w->setWindowFactory("MnuPersonOrder", makeWindow<ProbeWindow>());
    EXPECT_TRUE(w->menuItem("MnuPersonOrder")->isEnabled());
    w->setWindowFactory("MnuPersonOrder", {});
    EXPECT_FALSE(w->menuItem("MnuPersonOrder")->isEnabled());
    // A disabled item opens nothing even when triggered from code.
    w->openFeatureWindow("MnuPersonOrder");
    EXPECT_EQ(ProbeWindow::created, 0);
}

TEST_F(WindowFixture, LoadingShowsTheUnitLineDateAndTime)
{
    // Code and name are padded and the address is NULL. The first two must come out trimmed, the
    // NULL as one blank, which together with the two separating blanks gives the three after the
    // address label below.
    sql("insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address,PostalCode,PhoneCode,PersonName) "
        "values ('001000000000000 ',' 某研究所 ','001',NULL,'100000','010-1','张三')");
    FrmMain *w = makeMain();
    // Has to come before LoadForm, which opens the browser by itself if there is a factory for it.
    withBrowser(*w);
    ScriptedDialogs dialogs; // none may open
    ASSERT_TRUE(w->LoadForm());
    EXPECT_EQ(w->windowTitle(), "测试系统");
    EXPECT_EQ(state.PhotoPath, home.file("QuenPhotos"));
    EXPECT_EQ(state.UserUnitCode, "001000000000000");
    EXPECT_EQ(state.UserUnitName, "某研究所");
    EXPECT_EQ(w->statusPanelText(1), "推选单位:某研究所  地址:   电话:010-1  联系人:张三");
    // Date and time are literals, so this holds only while the program's clock is fixed at that
    // moment.
    EXPECT_EQ(w->statusPanelText(3), "2024-05-06");
    EXPECT_EQ(w->statusPanelText(4), "09:30");
    // The browser has opened and shows its count in panel 2.
    EXPECT_EQ(ProbeWindow::alive, 1);
    EXPECT_TRUE(w->isStatusPanelVisible(2));
    EXPECT_FALSE(w->menuItem("MnuDataEdit")->isEnabled());
    EXPECT_FALSE(w->menuItem("MnuBrowseOption")->isEnabled());
}

TEST_F(WindowFixture, WithoutABrowserPanel2StaysHidden)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    EXPECT_FALSE(w->isStatusPanelVisible(2));
    EXPECT_TRUE(w->openFeatureWindows().isEmpty());
}

TEST_F(WindowFixture, UnreadableUnitIsReportedAndTheBrowserStaysClosed)
{
    // Makes the unit query fail inside LoadForm, which still returns true: the failure is reported
    // and the unit line stays empty, but the main window goes on.
    sql("drop table KDTB76");
    FrmMain *w = makeMain();
    withBrowser(*w);
    ScriptedMessages boxes;
    boxes.expectDbFailure("KDTB76");
    ASSERT_TRUE(w->LoadForm());
    EXPECT_EQ(boxes.only().title, "读本单位信息");
    EXPECT_EQ(boxes.only().icon, Icon::Critical);
    EXPECT_EQ(ProbeWindow::created, 0);
    EXPECT_EQ(w->statusPanelText(1), "");
}

// Child-window protocol -------------------------------------------------------

struct ProtocolTest : WindowFixture {
    FrmMain *w = nullptr;
    // The unit kind and the unit row have to be there before the load that reads them. The probes
    // go in after it, so that loading opens none and the counts start with the test body. A fatal
    // assertion cannot be used in a constructor, hence EXPECT.
    ProtocolTest()
    {
        // The edition in which the review tables exist.
        state.UnitKind = static_cast<UnitKind>(1);
        insertUnit("某研究所");
        w = makeMain();
        EXPECT_TRUE(w->LoadForm());
        installProbeWindows(*w);
        // The browse options stand beside the browser: a stand-in dialog.
        w->setWindowFactory("MnuBrowseOption", makeWindow<ProbeDialog>());
    }
    // Uses EXPECT because a fatal assertion needs a function returning void. With nothing open it
    // returns nullptr, which the caller has to check before use.
    QWidget *onlyWindow() const
    {
        const QList<QWidget *> open = w->openFeatureWindows();
        EXPECT_EQ(open.size(), 1);
        return open.isEmpty() ? nullptr : open.first();
    }
};

TEST_F(ProtocolTest, EachItemOpensItsWindowInsideOrBesideTheMainWindow)
{
    struct Case {
        const char *item;
        bool child;
    };
    const Case cases[] = {
        {"MnuPersonOrder", true},    {"MnuUnitCodEdit", true},   {"MnuDataEmport", true},  {"MnuDataImport", true},
        {"MnuPersonApplyOut", true}, {"MnuPersonListOut", true}, {"mnuHXRCGSJHZB", false}, {"MnuDataTongji", true},
        {"MnuPersonTongji", true},   {"MnuPingShenBiao", false}, {"MnuFenZuPS", false},
    };
    // Nothing is closed between passes, so exactly one open window each time shows that choosing
    // an item removes the window before it.
    for (const Case &c : cases) {
        w->menuItem(c.item)->trigger();
        QWidget *window = onlyWindow();
        ASSERT_NE(window, nullptr) << c.item;
        EXPECT_EQ(subWindowOf(*w, window) != nullptr, c.child) << c.item;
        EXPECT_EQ(window->isWindow(), !c.child) << c.item;
        // A child is not visible until its main window is, so visibility is asked just of the
        // windows beside it.
        EXPECT_TRUE(window->isVisible() || c.child) << c.item;
        EXPECT_FALSE(w->menuItem(c.item)->isEnabled()) << c.item;
    }
    // Each item closed the window of the one before: only the last stays.
    EXPECT_EQ(ProbeWindow::alive, 1);
    EXPECT_EQ(ProbeWindow::created, 11);
    // By now ten items must be enabled again; MnuFenZuPS came last and its window is still open.
    for (const Case &c : cases)
        EXPECT_EQ(w->menuItem(c.item)->isEnabled(), QByteArray(c.item) != "MnuFenZuPS") << c.item;
}

TEST_F(ProtocolTest, ADatabaseFailureOfAWindowKeepsTheDriversWordsInTheDetails)
{
    ProbeWindow::next = ProbeWindow::Load::ThrowsFromDatabase;
    ScriptedMessages boxes;
    boxes.expectDbFailure("no such table: KDTB99");
    w->menuItem("MnuPersonOrder")->trigger();
    EXPECT_EQ(boxes.only().title, QStringLiteral("信息维护"));
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_TRUE(w->openFeatureWindows().isEmpty());
}

TEST_F(ProtocolTest, FailureOfAWindowThatDoesNotReportItIsShownUnderTheItemsTitle)
{
    struct Case {
        const char *item;
        const char *title;
    };
    // The titles are not the menu captions, and some are shared: MnuDataImport reports under the
    // same title as MnuDataEmport.
    const Case cases[] = {
        {"MnuPersonOrder", "信息维护"},
        {"MnuUnitCodEdit", "信息维护"},
        {"MnuDataEmport", "数据上报、导出"},
        {"MnuDataImport", "数据上报、导出"},
        {"MnuPersonApplyOut", "推荐书输出"},
        {"MnuPersonListOut", "一览表输出"},
        {"mnuHXRCGSJHZB", "候选人成果事迹汇总表输出"},
        {"MnuDataTongji", "数据统计"},
        {"MnuPersonTongji", "数据统计"},
        {"MnuPingShenBiao", "综合评审表输出"},
        {"MnuFenZuPS", "分组评审表输出"},
    };
    ProbeWindow::next = ProbeWindow::Load::Throws;
    for (const Case &c : cases) {
        ScriptedMessages boxes;
        boxes.expect("载入时出错");
        w->menuItem(c.item)->trigger();
        EXPECT_EQ(boxes.only().title, QString::fromUtf8(c.title)) << c.item;
        EXPECT_EQ(boxes.only().icon, Icon::Critical);
        EXPECT_TRUE(w->menuItem(c.item)->isEnabled()) << c.item;
        EXPECT_TRUE(w->openFeatureWindows().isEmpty()) << c.item;
    }
    EXPECT_EQ(ProbeWindow::alive, 0);
}

TEST_F(ProtocolTest, AWindowThatRefusesToOpenIsNotShownAndItsItemStaysEnabled)
{
    // A refusing window has told the user itself, so the main window must add nothing; a throwing
    // one leaves the report to the main window.
    ProbeWindow::next = ProbeWindow::Load::Refuses;
    {
        ScriptedMessages boxes;
        boxes.expect("窗口载入失败");
        w->menuItem("MnuPersonApplyOut")->trigger();
        EXPECT_EQ(boxes.only().title, "探测窗口"); // the window's own message, nothing more
    }
    EXPECT_TRUE(w->openFeatureWindows().isEmpty());
    EXPECT_EQ(ProbeWindow::alive, 0);
    EXPECT_TRUE(w->menuItem("MnuPersonApplyOut")->isEnabled());
    // Choosing it again retries with a fresh window.
    ProbeWindow::next = ProbeWindow::Load::Succeeds;
    w->menuItem("MnuPersonApplyOut")->trigger();
    EXPECT_EQ(ProbeWindow::created, 2);
    EXPECT_EQ(ProbeWindow::alive, 1);
    EXPECT_FALSE(w->menuItem("MnuPersonApplyOut")->isEnabled());
}

TEST_F(ProtocolTest, ClosingAWindowEnablesItsItemAndTheNextChoiceMakesANewOne)
{
    // One window inside the MDI area and one beside it, since the first has a frame that must
    // disappear as well.
    for (const char *item : {"MnuPersonOrder", "mnuHXRCGSJHZB"}) {
        w->menuItem(item)->trigger();
        QWidget *first = onlyWindow();
        ASSERT_NE(first, nullptr);
        // The window closes itself, as its own close button does.
        first->close();
        // Closing leaves the deletion pending, so it is carried out before lists and counts are
        // read.
        flushDeletes();
        EXPECT_TRUE(w->openFeatureWindows().isEmpty()) << item;
        EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty()) << item;
        EXPECT_TRUE(w->menuItem(item)->isEnabled()) << item;
        w->menuItem(item)->trigger();
        EXPECT_NE(onlyWindow(), nullptr);
        EXPECT_EQ(ProbeWindow::alive, 1);
    }
    EXPECT_EQ(ProbeWindow::created, 4);
}

TEST_F(ProtocolTest, ClosingTheSubWindowFrameAlsoEnablesTheItem)
{
    w->menuItem("MnuDataTongji")->trigger();
    QMdiSubWindow *sub = subWindowOf(*w, onlyWindow());
    ASSERT_NE(sub, nullptr);
    // Closes the frame instead of the widget inside it, as the title bar's button does; the inner
    // window must go too.
    sub->close();
    flushDeletes();
    EXPECT_EQ(ProbeWindow::alive, 0);
    EXPECT_TRUE(w->menuItem("MnuDataTongji")->isEnabled());
}

TEST_F(ProtocolTest, AnOutputItemClosesTheBrowser)
{
    withBrowser(*w);
    w->PersonDataEdit();
    ASSERT_EQ(ProbeWindow::alive, 1);
    EXPECT_TRUE(w->isStatusPanelVisible(2));
    EXPECT_FALSE(w->menuItem("MnuDataEdit")->isEnabled());
    EXPECT_FALSE(w->menuItem("MnuBrowseOption")->isEnabled());
    // Another window may stand beside the browser: it does not close it.
    w->PersonDataEdit();
    // The menu item is disabled at this point, but the direct call still opens a second browser.
    EXPECT_EQ(ProbeWindow::alive, 2);

    w->menuItem("MnuPersonApplyOut")->trigger();
    // From two windows to one: both browsers are closed, and the one alive belongs to the output
    // item.
    EXPECT_EQ(ProbeWindow::alive, 1);
    EXPECT_TRUE(w->menuItem("MnuDataEdit")->isEnabled());
    EXPECT_TRUE(w->menuItem("MnuBrowseOption")->isEnabled());
    EXPECT_FALSE(w->isStatusPanelVisible(2));
    EXPECT_FALSE(w->menuItem("MnuPersonApplyOut")->isEnabled());
}

TEST_F(ProtocolTest, TheBrowserRefusingOrFailingLeavesItsItemsAlone)
{
    withBrowser(*w);
    ProbeWindow::next = ProbeWindow::Load::Throws;
    {
        ScriptedMessages boxes;
        boxes.expect("载入时出错");
        // The failure comes through the menu item and the refusal below through a direct call, so
        // both ways of opening the browser are covered.
        w->menuItem("MnuDataEdit")->trigger();
        EXPECT_EQ(boxes.only().title, "信息维护");
        EXPECT_EQ(boxes.only().icon, Icon::Critical);
    }
    ProbeWindow::next = ProbeWindow::Load::Refuses;
    {
        ScriptedMessages boxes;
        boxes.expect("窗口载入失败");
        w->PersonDataEdit();
    }
    EXPECT_EQ(ProbeWindow::alive, 0);
    EXPECT_TRUE(w->menuItem("MnuDataEdit")->isEnabled());
    EXPECT_TRUE(w->menuItem("MnuBrowseOption")->isEnabled());
    EXPECT_FALSE(w->isStatusPanelVisible(2));
}

TEST_F(ProtocolTest, AModalWindowThatRefusesOrFailsIsNotShown)
{
    w->setWindowFactory("mnuCreateCode", makeWindow<ProbeDialog>());
    // No dialog is scripted; shown stays empty as long as neither outcome gets as far as running
    // one.
    ScriptedDialogs none;
    ProbeWindow::next = ProbeWindow::Load::Refuses;
    {
        ScriptedMessages boxes;
        boxes.expect("对话框载入失败");
        w->menuItem("mnuCreateCode")->trigger();
        EXPECT_EQ(boxes.only().title, "探测对话框");
    }
    ProbeWindow::next = ProbeWindow::Load::Throws;
    {
        ScriptedMessages boxes;
        boxes.expect("对话框出错");
        w->menuItem("mnuCreateCode")->trigger();
        EXPECT_EQ(boxes.only().title, "生成入选代码");
        EXPECT_EQ(boxes.only().icon, Icon::Critical);
    }
    EXPECT_TRUE(none.shown.isEmpty());
    EXPECT_TRUE(w->menuItem("mnuCreateCode")->isEnabled());
}

// Exit, help, about ------------------------------------------------------------

TEST_F(WindowFixture, ExitAsksFirstAndTheCloseBoxDoesNot)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    w->show();
    {
        ScriptedMessages boxes;
        boxes.expect("要退出系统吗？", Answer::No);
        w->menuItem("MnuSystemExit")->trigger();
        const auto box = boxes.only();
        EXPECT_EQ(box.text, "要退出系统吗？");
        EXPECT_EQ(box.title, "请确认");
        EXPECT_EQ(box.icon, Icon::Question);
        EXPECT_EQ(box.buttons, Buttons::YesNo);
    }
    EXPECT_TRUE(w->isVisible());
    {
        ScriptedMessages boxes;
        boxes.expect("要退出系统吗？", Answer::Yes);
        w->menuItem("MnuSystemExit")->trigger();
    }
    EXPECT_FALSE(w->isVisible());
    // Closing does not destroy the window, so the same one can be shown again and closed without
    // the menu.
    w->show();
    ScriptedMessages none;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(none.shown().isEmpty());
}

TEST_F(WindowFixture, ClosingTheMainWindowClosesItsWindowsFirst)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    // This window stands beside the main window and not in its MDI area, so it would stay open if
    // the close did not include it.
    w->setWindowFactory("MnuFenZuPS", makeWindow<ProbeWindow>());
    w->show();
    w->openFeatureWindow("MnuFenZuPS");
    ASSERT_EQ(ProbeWindow::alive, 1);
    EXPECT_TRUE(w->close());
    flushDeletes();
    EXPECT_EQ(ProbeWindow::alive, 0);
}

TEST_F(WindowFixture, HelpOpensTheHelpFileOnlyWhenItExists)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    {
        RecordingLauncher launcher;
        ScriptedMessages none;
        w->menuItem("MnuHelp")->trigger();
        EXPECT_TRUE(launcher.opened.isEmpty());
    }
    // An empty file will do, as its existence decides. A fatal assertion inside a helper ends just
    // the helper; the macro makes it end the test.
    ASSERT_NO_FATAL_FAILURE(writeFile(home.file("Quenbase.chm"), {}));
    {
        RecordingLauncher launcher;
        w->menuItem("MnuHelp")->trigger();
        EXPECT_EQ(launcher.opened, QStringList{home.file("Quenbase.chm")});
    }
    LauncherThatFails failing;
    ScriptedMessages boxes;
    boxes.expect("Quenbase.chm");
    w->menuItem("MnuHelp")->trigger();
    EXPECT_EQ(boxes.only().title, "联机帮助");
    EXPECT_EQ(boxes.only().icon, Icon::Information);
}

TEST_F(WindowFixture, AboutShowsTheCurrentTitleAndVersion)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    ScriptedDialogs dialogs;
    auto check = [w](const char *title, const char *version) {
        // Captures by copy, because the handler runs after check has returned.
        return [=](QDialog &d) {
            // A cast to a reference throws if another kind of dialog has opened.
            auto &about = dynamic_cast<frmAbout &>(d);
            EXPECT_EQ(about.windowTitle(), "关于");
            EXPECT_EQ(child<QLabel>(about, "lblTitle")->text(), QString::fromUtf8(title));
            EXPECT_EQ(child<QLabel>(about, "lblVersion")->text(), QString::fromUtf8(version));
            // A dialog of the main window, standing over it.
            EXPECT_EQ(about.parentWidget(), w);
            EXPECT_TRUE(about.isWindow());
            child<QPushButton>(about, "cmdOK")->click();
            EXPECT_FALSE(about.isVisible());
        };
    };
    dialogs.expect("frmAbout", check("测试系统", "V2.5")).expect("frmAbout", check("新标题", "V3"));
    w->menuItem("MnuAbout")->trigger();
    // Changed after loading: the second dialog must show the new texts, so they are read each time
    // it opens.
    state.AppTitle = "新标题";
    state.AppVersion = "V3";
    w->menuItem("MnuAbout")->trigger();
}

// Placement ----------------------------------------------------------------------

TEST(Placement, StoredValuesOrTheDefault)
{
    const QList<QRect> screen{QRect(0, 0, 1280, 900)};
    // Stored values are twips, results pixels. One unusable value discards all four, so stored and
    // default values are not mixed.
    const QRect fallback(twipsToPixels(1000), twipsToPixels(1000), twipsToPixels(6500), twipsToPixels(6500));
    struct Case {
        const char *name;
        QVariant left, top, width, height;
        QRect expected;
    };
    // At 15 twips to the pixel, as at 96 dpi, -3000 and 9000 give left -200 and width 600: 400
    // pixels still show and the values are kept. With -30000 the left is -2000 and the right edge
    // -1400, so the default is used.
    const Case cases[] = {
        {"nothing stored", {}, {}, {}, {}, fallback},
        {"stored values", "1500", "3000", "9000", "6000",
         QRect(twipsToPixels(1500), twipsToPixels(3000), twipsToPixels(9000), twipsToPixels(6000))},
        {"blanks around numbers", " 1500 ", "3000", "9000", "6000",
         QRect(twipsToPixels(1500), twipsToPixels(3000), twipsToPixels(9000), twipsToPixels(6000))},
        {"a value that is no number", "abc", "3000", "9000", "6000", fallback},
        {"an empty value", "", "3000", "9000", "6000", fallback},
        {"far off every screen", "900000", "900000", "9000", "6000", fallback},
        {"left of the screen", "-30000", "0", "9000", "6000", fallback},
        {"partly on the screen", "-3000", "0", "9000", "6000",
         QRect(twipsToPixels(-3000), 0, twipsToPixels(9000), twipsToPixels(6000))},
        {"no size", "0", "0", "0", "6000", fallback},
        {"absurd number", "1e300", "0", "9000", "6000", fallback},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlacementFromStored(c.left, c.top, c.width, c.height, screen), c.expected) << c.name;
}

TEST_F(WindowFixture, PlacementIsReadAtLoadAndWrittenOnClose)
{
    insertUnit("某研究所");
    {
        const auto s = UserSettings(state.AppTitle);
        s->setValue("Settings/MainLeft", "1500");
        s->setValue("Settings/MainTop", "2250");
        s->setValue("Settings/MainWidth", "9000");
        s->setValue("Settings/MainHeight", "7500");
    }
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    EXPECT_EQ(w->pos(), QPoint(twipsToPixels(1500), twipsToPixels(2250)));
    EXPECT_EQ(w->size(), QSize(twipsToPixels(9000), twipsToPixels(7500)));

    w->move(30, 45);
    w->resize(600, 420);
    w->show();
    ASSERT_TRUE(w->close());
    const auto s = UserSettings(state.AppTitle);
    // Position is compared with what the window reports, since the window system may not place it
    // exactly at 30, 45. The size is compared with the numbers set: at 15 twips to the pixel, 600
    // by 420 becomes 9000 by 6300.
    EXPECT_EQ(s->value("Settings/MainLeft").toString(), QString::number(std::lround(pixelsToTwips(w->x()))));
    EXPECT_EQ(s->value("Settings/MainTop").toString(), QString::number(std::lround(pixelsToTwips(w->y()))));
    EXPECT_EQ(s->value("Settings/MainWidth").toString(), QString::number(std::lround(pixelsToTwips(600))));
    EXPECT_EQ(s->value("Settings/MainHeight").toString(), QString::number(std::lround(pixelsToTwips(420))));
}

TEST_F(WindowFixture, ClosingWhileMinimizedKeepsTheStoredPlacement)
{
    insertUnit("某研究所");
    const auto s = UserSettings(state.AppTitle);
    // The one value stored. A close that wrote the placement would also add MainWidth, which is
    // why its absence is checked at the end.
    s->setValue("Settings/MainLeft", "1500");
    s->sync();
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    w->show();
    w->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(w->isMinimized());
    ASSERT_TRUE(w->close());
    s->sync();
    EXPECT_EQ(s->value("Settings/MainLeft").toString(), "1500");
    EXPECT_FALSE(s->contains("Settings/MainWidth"));
}

TEST_F(WindowFixture, DamagedPlacementDoesNotStopTheProgram)
{
    insertUnit("某研究所");
    {
        const auto s = UserSettings(state.AppTitle);
        // One bad value beside a good one: the whole default is used, and no message appears.
        s->setValue("Settings/MainLeft", "左边");
        s->setValue("Settings/MainTop", "1000");
    }
    FrmMain *w = makeMain();
    ScriptedMessages none;
    ASSERT_TRUE(w->LoadForm());
    EXPECT_EQ(w->pos(), QPoint(twipsToPixels(1000), twipsToPixels(1000)));
    EXPECT_EQ(w->size(), QSize(twipsToPixels(6500), twipsToPixels(6500)));
}

namespace {

// A browser stand-in of a size of its own, as the candidate browser sizes itself.
class SizedBrowser : public QWidget, public FeatureWindow {
public:
    // Static because the window is built from AppState alone and cannot be handed a size; it has
    // to be set before LoadForm.
    static inline QSize designed;
    explicit SizedBrowser(AppState &) { resize(designed); }
    void LoadForm() override { IsLoadError = false; }
};

} // namespace

TEST(Placement, GrowingToHoldAChildStaysWithinTheAvailableArea)
{
    const QRect screen(0, 0, 1280, 900);
    // What the frame adds around the contents, which may thus take at most 1280 - 10 = 1270 by 900
    // - 40 = 860.
    const QSize frame(10, 40);
    struct Case {
        const char *name;
        QRect window;
        QSize needed;
        QRect expected;
    };
    // Each direction is settled on its own: the larger of present and needed size, capped at the
    // area, then moved back if it reaches out. Second case: x = 1270 - 1000 = 270, y = 860 - 700 =
    // 160. Fifth case: the width stays 433, and a height of 800 moves y from 67 to 60. A window
    // already beyond the area is left as it is, position included.
    const Case cases[] = {
        {"grows to the size needed", {67, 67, 433, 433}, {900, 700}, {67, 67, 900, 700}},
        {"moves in where it would reach out", {500, 300, 433, 433}, {1000, 700}, {270, 160, 1000, 700}},
        {"no larger than the area", {67, 67, 433, 433}, {3000, 2000}, {0, 0, 1270, 860}},
        {"needs nothing more", {67, 67, 433, 433}, {400, 300}, {67, 67, 433, 433}},
        {"one way only, moved up to fit", {67, 67, 433, 433}, {300, 800}, {67, 60, 433, 800}},
        {"already larger than the area stays", {-5, 0, 1400, 950}, {1500, 1000}, {-5, 0, 1400, 950}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GrowToHold(c.window, c.needed, screen, frame), c.expected) << c.name;
}

TEST_F(WindowFixture, AtFirstStartTheWindowGrowsToHoldTheBrowserWithinTheScreen)
{
    insertUnit("某研究所");
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *name;
        QSize browser;
    };
    const Case cases[] = {
        {"a browser the screen holds", {available.width() * 3 / 4, available.height() * 3 / 4}},
        {"a browser larger than the screen", {available.width() * 2, available.height() * 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass has to be a first start, so a placement left by an earlier one is removed
        // before the window is made.
        UserSettings(state.AppTitle)->clear();
        SizedBrowser::designed = c.browser;
        FrmMain *w = makeMain();
        w->setWindowFactory("MnuDataEdit", makeWindow<SizedBrowser>());
        ASSERT_TRUE(w->LoadForm());
        // Loading leaves the default size; the window grows when it is shown.
        ASSERT_EQ(w->size(), QSize(twipsToPixels(6500), twipsToPixels(6500)));
        w->show();
        ASSERT_EQ(w->mdiArea()->subWindowList().size(), 1);
        const QRect frame = w->mdiArea()->subWindowList().first()->geometry();
        const QRect workspace(QPoint(0, 0), w->mdiArea()->viewport()->size());
        EXPECT_TRUE(available.contains(w->frameGeometry())) << "reaches out of the screen";
        // The smaller browser must be wholly visible. The larger one cannot be, so the main window
        // with its frame has to fill the available area exactly.
        if (c.browser.width() < available.width())
            EXPECT_TRUE(workspace.contains(frame)) << "the browser is cut";
        else
            EXPECT_EQ(w->frameGeometry().size(), available.size()) << "not grown as far as the screen allows";
        w->discard();
    }
}

TEST_F(WindowFixture, AStoredPlacementIsKeptWhateverTheBrowserNeeds)
{
    insertUnit("某研究所");
    {
        const auto s = UserSettings(state.AppTitle);
        s->setValue("Settings/MainLeft", "1500");
        s->setValue("Settings/MainTop", "1500");
        // At 15 twips to the pixel this is 400 by 333, less than the 700 by 500 of the browser
        // below, so a window that grew would be noticed.
        s->setValue("Settings/MainWidth", "6000");
        s->setValue("Settings/MainHeight", "5000");
    }
    SizedBrowser::designed = QSize(700, 500);
    FrmMain *w = makeMain();
    w->setWindowFactory("MnuDataEdit", makeWindow<SizedBrowser>());
    ASSERT_TRUE(w->LoadForm());
    w->show();
    EXPECT_EQ(w->pos(), QPoint(twipsToPixels(1500), twipsToPixels(1500)));
    EXPECT_EQ(w->size(), QSize(twipsToPixels(6000), twipsToPixels(5000)));
}
