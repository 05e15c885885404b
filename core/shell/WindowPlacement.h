#pragma once
// The main window's placement in the per-user settings store: section
// "Settings", keys "MainLeft", "MainTop", "MainWidth", "MainHeight", in twips.

#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace quendal {

// The per-user settings store of the program, named after the application title.
std::unique_ptr<QSettings> UserSettings(const QString &appTitle);

// The placement in pixels from the four stored values. Missing values take
// the defaults 1000, 1000, 6500, 6500 twips; a value that is not a number, a
// size that is not positive, or a window that lies off every one of the
// screens gives the whole default placement.
QRect PlacementFromStored(const QVariant &left, const QVariant &top, const QVariant &width, const QVariant &height,
                          const QList<QRect> &screens);

// The areas of all screens, for PlacementFromStored.
QList<QRect> AvailableScreens();

QRect ReadPlacement(const QString &appTitle);
// True when the store holds a usable placement of the window's size: the
// window then opens as it was left, without growing to its first child.
bool HasStoredSize(const QString &appTitle);

// The window (its frame's top left, its client size) grown so that its client
// area is at least `needed` but its frame no larger than `available`, then
// moved by as little as it takes to lie within `available`. A window that need
// not grow, or already is larger, keeps its size and place. `frame` is what the
// window's frame adds to its client size.
QRect GrowToHold(const QRect &window, const QSize &needed, const QRect &available, const QSize &frame = QSize());
void WritePlacement(const QString &appTitle, const QRect &pixels);

} // namespace quendal
