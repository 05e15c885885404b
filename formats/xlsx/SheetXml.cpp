#include "formats/xlsx/SheetXml.h"

#include <cstring>

namespace xlsx::detail {

namespace {

const char *localOf(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

QByteArray prefixedLike(const pugi::xml_node &parent, const char *local)
{
    const char *name = parent.name();
    const char *colon = std::strchr(name, ':');
    return (colon ? QByteArray(name, colon - name + 1) : QByteArray()) + local;
}

} // namespace

bool isElement(const pugi::xml_node &node, const char *local)
{
    return node.type() == pugi::node_element && std::strcmp(localOf(node.name()), local) == 0;
}

pugi::xml_node child(const pugi::xml_node &parent, const char *local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (isElement(c, local))
            return c;
    return {};
}

pugi::xml_node appendChild(pugi::xml_node parent, const char *local)
{
    return parent.append_child(prefixedLike(parent, local).constData());
}

pugi::xml_node insertChildBefore(pugi::xml_node parent, const char *local, const pugi::xml_node &before)
{
    if (!before)
        return appendChild(parent, local);
    return parent.insert_child_before(prefixedLike(parent, local).constData(), before);
}

void setAttribute(pugi::xml_node node, const char *name, const QString &value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

QString attribute(const pugi::xml_node &node, const char *name) { return QString::fromUtf8(node.attribute(name).value()); }

QString relationshipId(const pugi::xml_node &node)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char *colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return QString::fromUtf8(a.value());
    }
    return QString();
}

void removeChildren(pugi::xml_node node)
{
    while (node.first_child())
        node.remove_child(node.first_child());
}

} // namespace xlsx::detail
