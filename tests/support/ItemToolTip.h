#pragma once
// The tooltip an item view shows for a cell when the mouse rests on it: the
// help event the window system sends, delivered to the view's viewport.

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

// The tooltip's text, or an empty text when the cell shows none. A tooltip of
// an earlier cell is gone first, so that it cannot be taken for this one's.
inline QString toolTipOf(QAbstractItemView &view, const QModelIndex &index)
{
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000);
    const QPoint pos = view.visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, pos, view.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view.viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
