/*
 * Exercises the form helpers on real Qt widgets: enabling controls in a batch, turning Enter into
 * a move of the focus, and centring a window. The focus test depends on order, since the window
 * must be active before the key is handled and the event loop must run before the focus moves.
 * Centring is checked first as plain arithmetic in twips and then on a real window in pixels.
 */
#include "core/common/PublicProcess.h"

#include "core/common/Twips.h"
#include "core/common/cError.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quendal;

TEST(PublicProcess, SetCtlsEnabledSetsEachControlInTurn)
{
    QWidget a, b;
    QAction act;
    a.setEnabled(false);
    // b is listed twice; the pairs are applied in order, so the later true wins.
    SetCtlsEnabled({{&a, true}, {&b, false}, {&act, false}, {&b, true}});
    EXPECT_TRUE(a.isEnabled());
    EXPECT_TRUE(b.isEnabled());
    EXPECT_FALSE(act.isEnabled());
    // The null control throws only when its turn comes. The pair before it has already taken
    // effect and is not undone, so a ends up disabled.
    EXPECT_THROW(SetCtlsEnabled({{&a, false}, {nullptr, true}}), RunError);
    EXPECT_FALSE(a.isEnabled());
}

TEST(PublicProcess, EnterToTabDropsEnterAndMovesTheFocus)
{
    int other = 65;
    EnterToTab(other);
    EXPECT_EQ(other, 65);

    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *first = new QLineEdit(&w);
    auto *second = new QLineEdit(&w);
    layout->addWidget(first);
    layout->addWidget(second);
    w.show();
    w.activateWindow();
    // Without an active window no widget gets the focus, and the checks below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    first->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());

    int key = 13;
    EnterToTab(key);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(first->hasFocus()); // the Tab is queued, not sent at once
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(first->text(), "");

    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // For a key event the return value tells whether it was Enter. From the second field the Tab
    // wraps round to the first, as the window has only these two.
    EXPECT_FALSE(EnterToTab(&letter));
    EXPECT_TRUE(EnterToTab(&enter));
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->hasFocus());
}

TEST(PublicProcess, CenterFormPositionInTwips)
{
    struct Case {
        QSizeF screen, window;
        bool raise;
        QPoint expected;
    };
    // Left is half the free width: (19200 - 7050) / 2 = 6075. With raise, top is half the free
    // height less 600: (14400 - 4560) / 2 - 600 = 4320; without it top is 0. Halves are cut
    // towards zero, so a height of 15001 gives -601 / 2 = -300 and then -900. A window wider than
    // the screen gets a negative left.
    const Case cases[] = {
        {{19200, 14400}, {7050, 4560}, true, {6075, 4320}},   {{19200, 14400}, {7050, 4560}, false, {6075, 0}},
        {{19200, 14400}, {7050, 15001}, true, {6075, -900}},  {{19200, 14400}, {7049, 4560}, true, {6075, 4320}},
        {{19200.5, 14400}, {7050, 4560}, true, {6075, 4320}}, // 12150.5 rounds to even 12150
        {{19201.5, 14400}, {7050, 4560}, true, {6076, 4320}}, // 12151.5 rounds to even 12152
        {{7000, 14400}, {7050, 4560}, true, {-25, 4320}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(centerFormPosition(c.screen, c.window, c.raise), c.expected)
            << c.window.width() << "x" << c.window.height();
}

TEST(PublicProcess, CenterFormMovesWithoutResizing)
{
    QWidget w;
    w.resize(200, 100);
    CenterForm(&w, true);
    const QRect screen = w.screen()->geometry();
    const QPoint twips = centerFormPosition(QSizeF(pixelsToTwips(screen.width()), pixelsToTwips(screen.height())),
                                            QSizeF(pixelsToTwips(200), pixelsToTwips(100)), true);
    // The computed position is relative to the screen, so the screen's own corner is added; it
    // need not be 0, 0 when there are several screens.
    EXPECT_EQ(w.pos(), screen.topLeft() + QPoint(twipsToPixels(twips.x()), twipsToPixels(twips.y())));
    EXPECT_EQ(w.size(), QSize(200, 100));
}
