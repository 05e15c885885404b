// Access keys through real key events sent to the focused widget, as a keyboard
// sends them: Qt's shortcut handling runs first, then the key press.
#include "platform/AccessKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using platform::accessKeyOf;

namespace {

// Brings the window to the front and gives one widget the focus; both are confirmed, since altKey
// sends to whatever has the focus. A failed ASSERT leaves only this helper, and the calling test
// goes on.
void activate(QWidget &window, QWidget *focus)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focus->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), focus);
}

// Sends the key to the current focus widget, so activate() or an equivalent has to come first.
// Further modifiers are added to Alt.
void altKey(Qt::Key key, Qt::KeyboardModifiers more = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier | more);
}

// A window of the kind the program shows: fields, push buttons, a tool bar, a
// drop-down and a grid, each button counting its presses.
struct ButtonWindow {
    // The window is a direct member and the layout makes the other widgets its children, so they
    // are destroyed together with it.
    QWidget window;
    QLineEdit *field = new QLineEdit(QStringLiteral("32"));
    QComboBox *list = new QComboBox;
    QTableWidget *grid = new QTableWidget(2, 2);
    QToolBar *bar = new QToolBar;
    // Counts presses by full caption, ampersand included. A caption that was never pressed has no
    // entry, so an empty hash means that nothing was pressed.
    QHash<QString, int> presses;

    ButtonWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const QString caption : {QStringLiteral("增加(&N)"), QStringLiteral("退出(&X)")}) {
            QAction *a = bar->addAction(caption);
            // A tool button shows the action's icon text, which by default is the text with its
            // access key marker stripped. Setting it explicitly keeps the "&" in the button's
            // caption.
            a->setIconText(caption);
            QObject::connect(a, &QAction::triggered, [this, caption] { ++presses[caption]; });
        }
        layout->addWidget(bar);
        layout->addWidget(field);
        // The second and third entries start with letters used in the tests: if Alt+Q or Alt+S
        // leaked into the drop-down as typing, its keyboard search could move away from index 0.
        list->addItems({QStringLiteral("甲"), QStringLiteral("q 乙"), QStringLiteral("s 丙")});
        layout->addWidget(list);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("原值")));
        layout->addWidget(grid);
        for (const QString caption : {QStringLiteral("保存(&S)"), QStringLiteral("删除(&D)"), QStringLiteral("A&&B")}) {
            auto *b = new QPushButton(caption);
            QObject::connect(b, &QPushButton::clicked, [this, caption] { ++presses[caption]; });
            layout->addWidget(b);
            // This caption claims D but its button is disabled, which gives the case where a
            // claimed letter must press nothing.
            if (caption.startsWith(u'删'))
                b->setEnabled(false);
        }
    }
};

} // namespace

TEST(AccessKeys, ACaptionNamesItsKeyAndADoubledAmpersandIsPlain)
{
    // Zero stands for no access key. In "A&&&B" the first two ampersands are one plain character
    // and the third marks B; in "末尾&" nothing follows the marker. A lower-case letter gives the
    // same key code as its capital.
    const struct {
        QString caption;
        int key;
    } cases[] = {
        {QStringLiteral("保存(&S)"), Qt::Key_S},      {QStringLiteral("增 加(&a)"), Qt::Key_A},
        {QStringLiteral("选择(&S)..."), Qt::Key_S},   {QStringLiteral("第&2页"), Qt::Key_2},
        {QStringLiteral("A&&B"), 0},                  {QStringLiteral("A&&&B"), Qt::Key_B},
        {QStringLiteral("确   定"), 0},             {QStringLiteral("末尾&"), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(accessKeyOf(c.caption), c.key) << c.caption.toStdString();
}

// Whichever widget has the focus, Alt and a caption's letter press that button at
// once, and a letter no enabled caption claims reaches no field as text.
TEST(AccessKeys, AltAndALetterPressTheCaptionsButtonAndTypeNothing)
{
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers more;
        QString pressed; // empty: nothing
    } cases[] = {
        {"push button", Qt::Key_S, Qt::NoModifier, QStringLiteral("保存(&S)")},
        {"push button with Shift", Qt::Key_S, Qt::ShiftModifier, QStringLiteral("保存(&S)")},
        {"tool bar button", Qt::Key_N, Qt::NoModifier, QStringLiteral("增加(&N)")},
        {"tool bar button", Qt::Key_X, Qt::NoModifier, QStringLiteral("退出(&X)")},
        {"disabled button", Qt::Key_D, Qt::NoModifier, QString()},
        {"doubled ampersand", Qt::Key_B, Qt::NoModifier, QString()},
        {"unclaimed letter", Qt::Key_Q, Qt::NoModifier, QString()},
        {"unclaimed digit", Qt::Key_7, Qt::NoModifier, QString()},
    };
    // One window serves all 24 combinations of three focus widgets and eight keys, so each round
    // must leave it as it found it.
    ButtonWindow w;
    // Makes the grid as eager as possible: a letter that got through would open a cell editor, and
    // the focus check would notice.
    w.grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    const struct {
        const char *name;
        QWidget *widget;
    } focuses[] = {{"line edit", w.field}, {"drop-down", w.list}, {"grid", w.grid}};
    for (const auto &f : focuses) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.name);
            // Sets the focus again for each case, so a round that moved it cannot disturb the next
            // one.
            activate(w.window, f.widget);
            w.presses.clear();
            altKey(c.key, c.more);
            // The whole hash is compared, so a wrong button or a double press fails just as a
            // missing press does.
            QHash<QString, int> expected;
            if (!c.pressed.isEmpty())
                expected.insert(c.pressed, 1);
            EXPECT_EQ(w.presses, expected);
            EXPECT_EQ(w.field->text(), QStringLiteral("32"));
            EXPECT_EQ(w.list->currentIndex(), 0);
            EXPECT_EQ(w.grid->item(0, 0)->text(), QStringLiteral("原值"));
            // Pressing a button by its access key must not take the focus away from where the user
            // was typing.
            EXPECT_EQ(QApplication::focusWidget(), f.widget);
        }
    }
    // A cell being edited is a line edit like any other.
    activate(w.window, w.grid);
    w.grid->setCurrentCell(0, 0);
    w.grid->editItem(w.grid->item(0, 0));
    // The editor the grid opens for the cell is a new widget that takes the focus, so it is
    // reached through the application and not through the grid.
    ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    altKey(Qt::Key_Q);
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), QStringLiteral("原值"));
}

TEST(AccessKeys, PlainAndCtrlKeysAreLeftToTheField)
{
    ButtonWindow w;
    activate(w.window, w.field);
    // Drops any selection and puts the cursor at the end, so that the typed letter is appended and
    // does not replace the text.
    w.field->end(false);
    // The same letter presses the save button when Alt is held; without Alt it has to arrive as
    // text, turning "32" into "32s".
    QTest::keyClick(w.field, Qt::Key_S);
    EXPECT_EQ(w.field->text(), QStringLiteral("32s"));
    QTest::keyClick(w.field, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A still means select all, though another access key test maps a caption to the letter
    // A.
    EXPECT_EQ(w.field->selectedText(), QStringLiteral("32s"));
    EXPECT_TRUE(w.presses.isEmpty());
}

// A held key presses its button once.
TEST(AccessKeys, AHeldKeyPressesOnce)
{
    ButtonWindow w;
    activate(w.window, w.field);
    // One real press followed by two auto-repeats. Each is sent as a ShortcutOverride and then a
    // KeyPress, the order in which Qt delivers them, so counting either event twice or accepting a
    // repeat would raise the total above 1.
    for (bool repeat : {false, true, true}) {
        QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_S, Qt::AltModifier, QStringLiteral("s"), repeat);
        QApplication::sendEvent(w.field, &press);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::AltModifier, QStringLiteral("s"), repeat);
        QApplication::sendEvent(w.field, &key);
    }
    EXPECT_EQ(w.presses.value(QStringLiteral("保存(&S)")), 1);
    EXPECT_EQ(w.field->text(), QStringLiteral("32"));
}

// In the main window the child window holding the focus answers first: the menu
// bar keeps the letters no button of that child claims, and another child's
// buttons never answer.
TEST(AccessKeys, TheFocusedChildWindowComesBeforeTheMenuBarAndOtherChildren)
{
    QMainWindow main;
    QMenu *system = main.menuBar()->addMenu(QStringLiteral("系统管理(&S)"));
    system->addAction(QStringLiteral("本级单位设置(&U)"));
    auto *mdi = new QMdiArea;
    main.setCentralWidget(mdi);
    main.resize(800, 600);
    QHash<QString, int> presses;
    // Builds a child window with one field and the given buttons, and returns the field with its
    // frame. Presses are counted under name plus caption, so the result also tells which child
    // answered.
    auto child = [&](const QString &name, const QStringList &captions) {
        auto *w = new QWidget;
        w->setObjectName(name);
        auto *layout = new QVBoxLayout(w);
        auto *field = new QLineEdit;
        layout->addWidget(field);
        for (const QString &caption : captions) {
            auto *b = new QPushButton(caption);
            QObject::connect(b, &QPushButton::clicked, [&presses, name, caption] { ++presses[name + caption]; });
            layout->addWidget(b);
        }
        QMdiSubWindow *sub = mdi->addSubWindow(w);
        sub->show();
        return std::pair{field, sub};
    };
    const auto [editor, editorWindow] = child(QStringLiteral("editor"), {QStringLiteral("保存(&S)")});
    const auto [stats, statsWindow] = child(QStringLiteral("stats"), {QStringLiteral("返回(&X)")});
    // The editor is focused although the other child was added last, so the active child is
    // checked before any key is sent.
    activate(main, editor);
    ASSERT_EQ(mdi->activeSubWindow(), editorWindow);

    // S is claimed twice, by the editor's button and by the menu. The button has to win and the
    // menu has to stay closed.
    altKey(Qt::Key_S);
    EXPECT_EQ(presses, (QHash<QString, int>{{QStringLiteral("editor保存(&S)"), 1}}));
    EXPECT_FALSE(system->isVisible());

    presses.clear();
    // X belongs only to a button in the other child, so here it must press nothing and must not
    // reach the field as text either.
    altKey(Qt::Key_X);
    EXPECT_TRUE(presses.isEmpty()) << "another child's button";
    EXPECT_EQ(editor->text(), QString());

    // Switches to the other child and focuses its field explicitly; the same Alt+X that was
    // ignored before now has to press its button.
    mdi->setActiveSubWindow(statsWindow);
    stats->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), stats);
    altKey(Qt::Key_X);
    EXPECT_EQ(presses, (QHash<QString, int>{{QStringLiteral("stats返回(&X)"), 1}}));

    // No button of this child claims S: the menu bar opens its menu.
    presses.clear();
    altKey(Qt::Key_S);
    EXPECT_TRUE(presses.isEmpty());
    EXPECT_TRUE(system->isVisible());
    EXPECT_EQ(stats->text(), QString());
    // An open popup menu takes keyboard input, so it is closed before the test ends.
    system->close();
}

// An open menu reads its own letters, with Alt or without.
TEST(AccessKeys, AnOpenMenuKeepsItsOwnLetters)
{
    QWidget window;
    auto *field = new QLineEdit;
    (new QVBoxLayout(&window))->addWidget(field);
    activate(window, field);
    // Declared after its parent window, so it is destroyed first and the window does not try to
    // delete an object on the stack.
    QMenu menu(&window);
    int chosen = 0;
    QObject::connect(menu.addAction(QStringLiteral("帮助主题(&H)")), &QAction::triggered, [&] { ++chosen; });
    // popup() returns at once, unlike exec(), which would block before the key could be sent.
    menu.popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Goes straight to the menu while the field still belongs to the active window. The menu item
    // has to be chosen once, and the field has to stay empty.
    QTest::keyClick(&menu, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(field->text(), QString());
}

// The filter goes on once, however often it is asked for.
TEST(AccessKeys, InstallingTwiceStillPressesOnce)
{
    // Two calls in a row: if the second added another filter, one Alt+S could be handled twice and
    // the count below would not be 1.
    platform::installAccessKeys();
    platform::installAccessKeys();
    ButtonWindow w;
    activate(w.window, w.field);
    altKey(Qt::Key_S);
    EXPECT_EQ(w.presses.value(QStringLiteral("保存(&S)")), 1);
}
