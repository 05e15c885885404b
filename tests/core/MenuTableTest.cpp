// The menu table and the window protocol's edges: faults of the program are
// reported, not dereferenced; failures keep their own message; output items
// let the closed windows finish twice; the status line follows the saved unit.
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "core/shell/MenuTable.h"

#include <QAbstractEventDispatcher>
#include <QAction>

using namespace quendal;
using platform::Buttons;
using platform::Icon;
using platform::MessageRequest;

namespace {

// Expects the fault message of a release build, or the stop of a debug build.
template <class Action>
void expectProgramFault(const QString &text, Action action)
{
#ifdef QT_NO_DEBUG
    ScriptedMessages boxes;
    boxes.expect(QStringLiteral("程序内部错误：") + text);
    action();
    EXPECT_EQ(boxes.only().icon, Icon::Critical);
#else
    EXPECT_DEATH(action(), "");
#endif
}

} // namespace

TEST(MenuTable, EveryNameIsUniqueAndEveryItemStandsInATopMenu)
{
    QSet<QString> names;
    QSet<QString> topMenus;
    for (const MenuRow &row : MenuTable()) {
        EXPECT_FALSE(names.contains(row.name)) << row.name.toStdString();
        names << row.name;
        EXPECT_EQ(findMenuRow(row.name), &row);
        if (row.kind == MenuRowKind::TopMenu) {
            topMenus << row.name;
            EXPECT_TRUE(row.menu.isEmpty());
        } else {
            EXPECT_TRUE(topMenus.contains(row.menu)) << row.name.toStdString();
        }
        // Only items open windows, and every window has its class and a failure title or text.
        if (row.window != WindowKind::None) {
            EXPECT_EQ(row.kind, MenuRowKind::Item);
            EXPECT_FALSE(row.windowClass.isEmpty()) << row.name.toStdString();
            EXPECT_FALSE(row.failure.title.isEmpty() && row.failure.text.isEmpty()) << row.name.toStdString();
        }
    }
    EXPECT_EQ(findMenuRow("MnuNoSuchItem"), nullptr);
}

TEST(MenuTable, AFactoryForAnItemThatOpensNoWindowIsAFault)
{
    for (const char *item : {"MnuNoSuchItem", "MnuAbout", "Line1", "MnuSystem"}) {
        WindowFactories windows;
        expectProgramFault(QStringLiteral("菜单项“%1”不打开任何窗口").arg(item),
                           [&] { EXPECT_FALSE(windows.install(item, makeWindow<ProbeWindow>())); });
        EXPECT_TRUE(windows.installed().isEmpty()) << item;
    }
}

TEST_F(WindowFixture, AnUnknownItemNameIsReportedByTheMainWindow)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    expectProgramFault("菜单项“MnuNoSuchItem”不打开任何窗口", [&] { w->openFeatureWindow("MnuNoSuchItem"); });
    expectProgramFault("菜单项“MnuNoSuchItem”不打开任何窗口",
                       [&] { w->setWindowFactory("MnuNoSuchItem", makeWindow<ProbeWindow>()); });
    EXPECT_EQ(w->menuItem("MnuNoSuchItem"), nullptr);
    EXPECT_EQ(ProbeWindow::created, 0);
}

TEST_F(WindowFixture, AFailureWhileShowingTheBrowseOptionsHasItsOwnMessage)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    w->setWindowFactory("MnuBrowseOption", [](AppState &) -> QWidget * { throw std::runtime_error("无法创建"); });
    ScriptedMessages boxes;
    boxes.expect("查看选项设置出错！");
    w->menuItem("MnuBrowseOption")->trigger();
    EXPECT_EQ(boxes.only(), (MessageRequest{"查看选项设置出错！", Buttons::Ok, Icon::Information, "测试系统"}));
    EXPECT_TRUE(w->menuItem("MnuBrowseOption")->isEnabled());
}

namespace {

// Counts the rounds of window events the program lets run.
struct YieldCounter {
    int rounds = 0;
    QMetaObject::Connection connection;
    YieldCounter()
    {
        connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                      [this] { ++rounds; });
    }
    ~YieldCounter() { QObject::disconnect(connection); }
};

} // namespace

TEST_F(WindowFixture, OutputItemsLetTheClosedWindowsFinishOnceMore)
{
    struct Case {
        const char *item;
        bool yieldsAgain;
    };
    const Case cases[] = {
        {"MnuPersonApplyOut", true}, {"MnuPersonListOut", true}, {"mnuHXRCGSJHZB", true},  {"MnuPingShenBiao", true},
        {"MnuFenZuPS", true},        {"MnuPersonOrder", false},  {"MnuDataTongji", false}, {"MnuDataEmport", false},
    };
    state.UnitKind = static_cast<UnitKind>(1); // the edition with the review tables
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    for (const MenuRow &row : MenuTable())
        if (row.window == WindowKind::Child || row.window == WindowKind::TopLevel)
            w->setWindowFactory(row.name, makeWindow<ProbeWindow>());
    // Rounds while an item closes one window and opens its own.
    auto roundsFor = [&](const char *item) {
        w->openFeatureWindow("MnuUnitCodEdit");
        EXPECT_EQ(w->openFeatureWindows().size(), 1) << item;
        YieldCounter counter;
        w->openFeatureWindow(item);
        EXPECT_EQ(ProbeWindow::alive, 1) << item;
        return counter.rounds;
    };
    const int once = roundsFor("MnuPersonTongji");
    ASSERT_GT(once, 0);
    for (const Case &c : cases)
        EXPECT_EQ(roundsFor(c.item), once + (c.yieldsAgain ? 1 : 0)) << c.item;
}
