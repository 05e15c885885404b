#pragma once
// The factories that make the feature windows of the main window's menu items.
// The program installs them at start (app/), tests install the ones they need;
// an item without a factory stays disabled.

#include "core/shell/FeatureWindow.h"

#include <QHash>
#include <QString>

#include <functional>
#include <type_traits>

class QWidget;

namespace quendal {

struct AppState;

// Creates the window, without a parent; the main window places it and loads it.
using WindowFactory = std::function<QWidget *(AppState &)>;

// The factory of a feature window class. Only a window that derives from
// QWidget and FeatureWindow qualifies, so none can skip its loading step.
template <class Window>
WindowFactory makeWindow()
{
    static_assert(std::is_base_of_v<FeatureWindow, Window>, "a feature window derives from FeatureWindow");
    static_assert(std::is_base_of_v<QWidget, Window>, "a feature window is a widget");
    static_assert(std::is_constructible_v<Window, AppState &>, "a feature window is made from the shared state");
    return [](AppState &state) -> QWidget * { return new Window(state); };
}

class WindowFactories {
public:
    // Installs the factory of a menu item that opens a window; an empty factory
    // removes it. A name the menu table does not know, or an item that opens no
    // window, is a fault of the program: reported, and nothing is installed.
    bool install(const QString &menuItem, WindowFactory factory);
    WindowFactory factory(const QString &menuItem) const { return m_factories.value(menuItem); }
    QStringList installed() const { return m_factories.keys(); }

private:
    QHash<QString, WindowFactory> m_factories;
};

} // namespace quendal
