#pragma once
// Window placement and key handling shared by the entry windows.

#include <QPoint>
#include <QSizeF>

#include <initializer_list>
#include <utility>

class QKeyEvent;
class QObject;
class QWidget;

namespace quendal {

// Sets each control's (widget's or action's) enabled state to the value paired
// with it, in list order. Throws RunError for a missing control.
void SetCtlsEnabled(std::initializer_list<std::pair<QObject *, bool>> controls);

// When the code is 13 (Enter): queues one Tab keystroke to the control that has
// the focus, which moves the focus on in tab order, and sets the code to 0 so
// the Enter is dropped. Any other code passes unchanged.
void EnterToTab(int &keyAscii);
// The same for a key event; true when it was an Enter, which the caller then drops.
bool EnterToTab(const QKeyEvent *event);

// Where CenterForm puts a window, in twips: across, the middle of the screen;
// down, 600 twips above the middle with raise, else the top. Halves are taken
// after rounding to whole twips, toward zero.
QPoint centerFormPosition(const QSizeF &screenTwips, const QSizeF &windowTwips, bool raise);

// Moves the window (its sub-window inside a workspace) to centerFormPosition
// on its screen, keeping its size.
void CenterForm(QWidget *window, bool raise);

} // namespace quendal
