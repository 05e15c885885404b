/*
 * Lets a factory into the map only under a menu item whose row opens a window; installing again
 * under the same name replaces the earlier factory.
 */
#include "core/shell/WindowFactories.h"

#include "core/shell/MenuTable.h"

namespace quendal {

bool WindowFactories::install(const QString &menuItem, WindowFactory factory)
{
    const MenuRow *row = findMenuRow(menuItem);
    if (!row || row->window == WindowKind::None) {
        reportProgramFault(QStringLiteral("菜单项“%1”不打开任何窗口").arg(menuItem));
        return false;
    }
    if (factory)
        m_factories.insert(menuItem, std::move(factory));
    else
        m_factories.remove(menuItem);
    return true;
}

} // namespace quendal
