#pragma once
// Names, traversal and text of the main document's XML; not part of the public interface.

#include <QList>
#include <QString>
#include <pugixml.hpp>
#include <string>

namespace docx::detail {

inline constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The element and attribute names of the main namespace under the prefix the document
// binds it to ("w" almost always; none when it is the default namespace).
class Wml {
public:
    // Takes the prefix that root binds to the main namespace; false when it binds none.
    bool bind(const pugi::xml_node &root);

    bool is(const pugi::xml_node &node, const char *local) const;
    std::string name(const char *local) const { return m_prefix + local; }
    pugi::xml_attribute attribute(const pugi::xml_node &node, const char *local) const
    {
        return node.attribute(name(local).c_str());
    }
    QString value(const pugi::xml_node &node, const char *local) const
    {
        return QString::fromUtf8(attribute(node, local).value());
    }
    pugi::xml_node child(const pugi::xml_node &node, const char *local) const { return node.child(name(local).c_str()); }
    // The nearest ancestor (or node itself) with that local name; empty when there is none.
    pugi::xml_node closest(pugi::xml_node node, const char *local) const;

    // Bookmark, comment and permission range ends: they hold no content and are kept
    // wherever content around them is replaced.
    bool isMarker(const pugi::xml_node &node) const;
    // Property elements (pPr, sdtPr, ...), kept when the content beside them goes.
    bool isProperties(const pugi::xml_node &node) const;

private:
    std::string m_prefix; // "w:" or ""
};

// Document order: the node after node (descending into it), or after its whole subtree.
pugi::xml_node nextInOrder(const pugi::xml_node &node);
pugi::xml_node nextAfter(pugi::xml_node node);
bool isAncestor(const pugi::xml_node &ancestor, pugi::xml_node node);

// The rows of a table and the cells of a row, also inside content controls and custom XML;
// not those of nested tables.
QList<pugi::xml_node> tableRows(const Wml &w, const pugi::xml_node &table);
QList<pugi::xml_node> rowCells(const Wml &w, const pugi::xml_node &row);

// A whole number from an attribute of the main namespace; fallback when it has none.
qint64 number(const Wml &w, const pugi::xml_node &node, const char *local, qint64 fallback = 0);

// The text without the characters XML 1.0 forbids (controls other than TAB, LF and CR,
// U+FFFE, U+FFFF and unpaired surrogates).
QString xmlSafe(const QString &text);

// Appends to run what shows text: w:t (xml:space="preserve" where blanks would be lost),
// one w:br for a CR LF pair, a lone CR or a lone LF, w:tab for TAB. Forbidden characters
// are dropped.
void appendText(const Wml &w, pugi::xml_node run, const QString &text);

// The text that node shows inline: w:t, w:tab as TAB, w:br and w:cr as LF. Deleted text,
// drawings and text boxes are left out.
void collectText(const Wml &w, const pugi::xml_node &node, QString &out);

// The text of a cell or other story: its paragraphs joined by LF.
QString storyText(const Wml &w, const pugi::xml_node &story);

} // namespace docx::detail
