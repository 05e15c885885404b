/*
 * Checks, through Qt's stack of override cursors, that a BusyCursor shows the wait cursor for its
 * scope and that its end uncovers whatever was there before.
 */
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

using platform::BusyCursor;

namespace {

// The override cursor's shape, or -1 when none is set.
int overrideShape()
{
    const QCursor *c = QApplication::overrideCursor();
    return c ? int(c->shape()) : -1;
}

} // namespace

TEST(BusyCursor, NestedGuardsKeepTheHourglassUntilTheOutermostGoes)
{
    ASSERT_EQ(overrideShape(), -1);
    {
        BusyCursor outer;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        {
            BusyCursor inner;
            EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        }
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(overrideShape(), -1);
}

TEST(BusyCursor, GivesBackACursorSomeoneElseOverrode)
{
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    {
        BusyCursor busy;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(overrideShape(), Qt::PointingHandCursor);
    // The test pushed the pointing hand itself, so it pops it here; left on the stack, it would
    // break a later check for -1.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(overrideShape(), -1);
}
