#pragma once
// The main window's menus as data: one row per top menu, item and separator, in
// menu order, with the window an item opens, how it opens, how a failure is
// reported and which editions hide or relabel it. The main window builds its
// menus and applies the edition switches from this table alone.

#include "platform/MessageBox.h"

#include <QString>

#include <vector>

namespace quendal {

enum class MenuRowKind { TopMenu, Item, Separator };

enum class WindowKind {
    None,     // the main window handles the item itself (exit, help, about)
    Child,    // inside the main window; the item first closes every other window
    TopLevel, // a separate window; the item first closes every other window
    Modal,    // a modal dialog; nothing else is closed
    Browser,  // the candidate browser (PersonDataEdit): a child that closes nothing
};

// Which editions hide an item, or give it another caption.
struct EditionRules {
    bool hiddenAlways = false;
    bool hiddenForUnitKind2 = false;    // UnitKind 2 hides the review tables
    bool hiddenOutsideRunMode1 = false; // any edition but the nominating unit's
    bool hiddenForUnitKind3 = false;    // the sector-group edition
    QString captionForUnitKind3;        // empty: the caption stays
};

// How the main window reports a failure the window does not report itself.
struct FailureReport {
    QString title; // empty: the main window's caption
    QString text;  // empty: the failure's own text
    platform::Icon icon = platform::Icon::Critical;
};

struct MenuRow {
    QString name; // object name of the menu or action
    QString menu; // the top menu the row stands in; empty for a top menu
    MenuRowKind kind = MenuRowKind::Item;
    QString caption;
    QString windowClass; // the window an item opens; empty when it opens none
    WindowKind window = WindowKind::None;
    FailureReport failure;
    bool yieldAgain = false; // output windows let the closed windows finish once more
    EditionRules editions;
};

// Every row, in menu order.
const std::vector<MenuRow> &MenuTable();

// The row of a name; nullptr when the table has none.
const MenuRow *findMenuRow(const QString &name);

// Reports a fault of the program itself, such as a menu item name that does not
// exist: stops a debug build at once, shows a message in a release build.
void reportProgramFault(const QString &what);

} // namespace quendal
