#pragma once
// Small helpers for the workbook's XML parts; not part of the public interface.
// Parts may carry the main namespace under a prefix ("x:row"), so elements are found by
// local name and new ones take their parent's prefix.

#include <QByteArray>
#include <QString>
#include <functional>
#include <pugixml.hpp>

namespace xlsx::detail {

inline constexpr char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Whether node is an element with that local name.
bool isElement(const pugi::xml_node &node, const char *local);
// The first element child with that local name, or a null node.
pugi::xml_node child(const pugi::xml_node &parent, const char *local);
// A new element with the parent's prefix, appended or put before `before`.
pugi::xml_node appendChild(pugi::xml_node parent, const char *local);
pugi::xml_node insertChildBefore(pugi::xml_node parent, const char *local, const pugi::xml_node &before);
// Sets an attribute, adding it when missing.
void setAttribute(pugi::xml_node node, const char *name, const QString &value);
QString attribute(const pugi::xml_node &node, const char *name);
// The value of a relationship id attribute ("r:id" whatever the prefix).
QString relationshipId(const pugi::xml_node &node);
// Removes every child node.
void removeChildren(pugi::xml_node node);
// The prefix of node's name with its colon ("x:"), empty when it has none.
QByteArray prefixOf(const pugi::xml_node &node);

// The document as ooxml::xmlBytes writes it, with markup that writeMarkup appends as it
// is among parent's children, before `before` (at the end when null). Large runs of
// elements written as text this way need no element nodes of their own, and are written
// straight into the document's bytes.
QByteArray xmlBytesWith(const pugi::xml_document &doc, pugi::xml_node parent, const pugi::xml_node &before,
                        const std::function<void(QByteArray &)> &writeMarkup);
// Appends text to out as UTF-8 escaped for element content.
void appendEscaped(QByteArray &out, const QString &text);
// Appends a non-negative number in decimal.
void appendNumber(QByteArray &out, qint64 number);

} // namespace xlsx::detail
