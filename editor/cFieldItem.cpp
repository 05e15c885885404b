/*
 * Creates the child collection on first use and destroys it where cFieldItems is a complete type.
 */
#include "editor/cFieldItem.h"

#include "editor/cFieldItems.h"

namespace dossora {

cFieldItem::cFieldItem() = default;
cFieldItem::~cFieldItem() = default;

cFieldItems &cFieldItem::childItems()
{
    if (!m_children)
        m_children = std::make_unique<cFieldItems>();
    return *m_children;
}

} // namespace dossora
