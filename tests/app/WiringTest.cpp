// The program's wiring: every feature window it installs belongs to a menu item
// of the table, opens as its row says, and the menus hold exactly the table's rows.
#include "ListRows.h"
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "app/FeatureWiring.h"
#include "core/shell/MenuTable.h"
#include "lists/frmPersonListOut.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

using namespace quendal;

namespace {

// Every action of the menu bar and its menus, by object name.
QStringList menuActionNames(const FrmMain &w)
{
    // Names are gathered in menu order, a top item before its own actions, so the result can be
    // compared directly with the table's rows. Only these two levels are walked.
    QStringList names;
    for (QAction *top : w.menuBar()->actions()) {
        names << top->objectName();
        // A top item without a menu adds just its own name.
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                names << a->objectName();
    }
    return names;
}

} // namespace

TEST_F(WindowFixture, TheMenusHoldExactlyTheRowsOfTheTableInOrder)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    QStringList rows;
    for (const MenuRow &row : MenuTable())
        rows << row.name;
    // Comparing whole lists catches a missing, additional, repeated or misplaced item in one
    // check.
    EXPECT_EQ(menuActionNames(*w), rows);
    for (const MenuRow &row : MenuTable()) {
        const QAction *a = w->menuItem(row.name);
        ASSERT_NE(a, nullptr) << row.name.toStdString();
        EXPECT_EQ(a->isSeparator(), row.kind == MenuRowKind::Separator) << row.name.toStdString();
        // A separator has no caption to compare, so its kind and name are all that is checked.
        if (row.kind != MenuRowKind::Separator) {
            EXPECT_EQ(a->text(), row.caption) << row.name.toStdString();
        }
    }
}

TEST_F(WindowFixture, TheProgramWiresEachWindowToTheItemThatOpensIt)
{
    installFeatureWindows(state.Windows);
    const QStringList wired = state.Windows.installed();
    // The sets leave the order of installation open. The parentheses round the second one are
    // needed because the commas inside its braces would otherwise split the macro's arguments.
    EXPECT_EQ(
        QSet<QString>(wired.cbegin(), wired.cend()),
        (QSet<QString>{
            QStringLiteral("MnuUserUnitSet"), QStringLiteral("MnuBrowseOption"), QStringLiteral("MnuDataEdit"),
            QStringLiteral("MnuUnitCodEdit"), QStringLiteral("mnuCreateCode"), QStringLiteral("MnuPersonOrder"),
            QStringLiteral("MnuDataEmport"), QStringLiteral("MnuDataImport"), QStringLiteral("MnuPersonApplyOut"),
            QStringLiteral("mnuHXRCGSJHZB"), QStringLiteral("MnuPingShenBiao"), QStringLiteral("MnuFenZuPS"),
            QStringLiteral("MnuDataTongji"), QStringLiteral("MnuPersonTongji"), QStringLiteral("MnuPersonListOut")}));
    for (const QString &name : wired) {
        const MenuRow *row = findMenuRow(name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        // The factory is called directly, without a main window, and the pointer deletes the
        // window at the end of the pass, before the next one is made.
        std::unique_ptr<QWidget> window(state.Windows.factory(name)(state));
        ASSERT_NE(window, nullptr) << name.toStdString();
        // The meta-object gives the class name with its namespace while the table holds the bare
        // name, hence the prefix. The object name below has none.
        EXPECT_EQ(QString::fromLatin1(window->metaObject()->className()), "quendal::" + row->windowClass);
        EXPECT_EQ(window->objectName(), row->windowClass);
        // Only modal rows are held to a type here; they must give a QDialog.
        if (row->window == WindowKind::Modal) {
            EXPECT_NE(qobject_cast<QDialog *>(window.get()), nullptr) << name.toStdString();
        }
    }
    // In the main window exactly the wired items that open a window are available.
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    for (const MenuRow &row : MenuTable())
        if (row.window != WindowKind::None) {
            // This works both ways: a wired item must be enabled, and an item whose window is not
            // installed must be disabled.
            EXPECT_EQ(w->menuItem(row.name)->isEnabled(), wired.contains(row.name)) << row.name.toStdString();
        }
}

TEST_F(WindowFixture, TheOverviewListOpensAsAChildWindowWithTheUnitsCandidatesTicked)
{
    insertUnit("某研究所");
    state.UserUnitName = "某研究所";
    sql("insert into A01 (A00, A0101, A0115A, A0136, A0199) values "
        "('00000001-0000-4000-8000-000000000000', '甲', '001000000000000', 1, 1)");
    installFeatureWindows(state.Windows);
    FrmMain *w = makeMain();
    w->openFeatureWindow("MnuPersonListOut");
    auto *win = w->findChild<frmPersonListOut *>();
    ASSERT_NE(win, nullptr);
    // A QMdiSubWindow as parent shows that the window sits inside the main window's area and is
    // not a top-level window of its own.
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(win->parentWidget()), nullptr);
    EXPECT_EQ(win->windowTitle(), "一览表输出");
    // The item is disabled while its window is open and comes back once the window is gone, as the
    // end of the test checks.
    EXPECT_FALSE(w->menuItem("MnuPersonListOut")->isEnabled());
    const auto *list = win->findChild<ListView *>("lvPerson");
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(shownRow(list, 0)->checkState(0), Qt::Checked);
    win->cmdExit_Click();
    // The window is deleted through a deferred delete, so it could still be found until those
    // events are delivered. After this line win and list must not be used.
    flushDeletes();
    EXPECT_EQ(w->findChild<frmPersonListOut *>(), nullptr);
    EXPECT_TRUE(w->menuItem("MnuPersonListOut")->isEnabled());
}

TEST_F(WindowFixture, TheOverviewListWhoseListFailsToLoadSaysSoUnderItsCaption)
{
    insertUnit("某研究所");
    installFeatureWindows(state.Windows);
    FrmMain *w = makeMain();
    // The table is dropped only after the main window is built, so the failure arises while the
    // feature window loads.
    sql("drop table KDTB76");
    ScriptedMessages messages;
    // Both answers are scripted before the window opens, because the messages come up inside
    // openFeatureWindow().
    messages.expect("FillControl: 数据库操作失败。（no such table: KDTB76）").expectDbFailure("KDTB76");
    w->openFeatureWindow("MnuPersonListOut");
    // This is an ASSERT because at(1) below needs two messages to exist.
    ASSERT_EQ(messages.shown().size(), 2);
    // The unit drop-down reports its own failure; the list's load says it under the window's caption.
    EXPECT_EQ(messages.shown().at(1).title, "一览表输出");
    EXPECT_EQ(messages.shown().at(1).icon, platform::Icon::Critical);
    auto *win = w->findChild<frmPersonListOut *>();
    ASSERT_NE(win, nullptr);
    // The failed load does not keep the window from opening; it stands there with an empty list.
    EXPECT_EQ(win->findChild<ListView *>("lvPerson")->rowCount(), 0);
}
