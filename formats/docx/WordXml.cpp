/*
 * Finds, reads and writes WordprocessingML elements by local name, under whatever prefix the
 * document uses. Wml::bind has to succeed first, because the name tests and the names of new
 * elements are built from the prefix it stores. Reading goes through storyText, which steps over
 * the tree with nextInOrder and nextAfter and hands each paragraph to the recursive collectText.
 * Writing goes through appendText, which filters the text with xmlSafe and then cuts it at tabs
 * and line breaks into sibling elements of one run.
 */
#include "formats/docx/WordXml.h"

#include <QStringList>
#include <cstring>

namespace docx::detail {

namespace {

bool hasLocalName(const pugi::xml_node &node, const char *prefix, size_t prefixLength, const char *local)
{
    // The prefix test runs first because it proves that name has at least prefixLength characters,
    // which makes name + prefixLength valid. With "w:" and "tbl", "w:tbl" matches and "w:tblPr"
    // does not. An empty prefix compares the whole name.
    const char *name = node.name();
    return std::strncmp(name, prefix, prefixLength) == 0 && std::strcmp(name + prefixLength, local) == 0;
}

// XML 1.0 allows TAB, LF, CR and U+0020 on, except surrogates and U+FFFE, U+FFFF.
bool allowedBmp(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD);
}

void appendRun(pugi::xml_node run, const char *tName, const QString &text)
{
    // Two breaks in a row, or one at the start, would otherwise leave an empty text element.
    if (text.isEmpty())
        return;
    pugi::xml_node t = run.append_child(tName);
    // Blanks at either end, or two in a row, are lost without it.
    if (text.front().isSpace() || text.back().isSpace() || text.contains(QLatin1String("  ")))
        t.append_attribute("xml:space") = "preserve";
    t.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

} // namespace

bool Wml::bind(const pugi::xml_node &root)
{
    // The first attribute bound to the namespace wins, and only those of root are looked at. When
    // none matches, m_prefix keeps its earlier value.
    for (const pugi::xml_attribute &a : root.attributes()) {
        if (std::strcmp(a.value(), kWordNamespace) != 0)
            continue;
        if (std::strcmp(a.name(), "xmlns") == 0) {
            m_prefix.clear();
            return true;
        }
        if (std::strncmp(a.name(), "xmlns:", 6) == 0) {
            // The colon is stored too, so "xmlns:w" gives "w:" and name() only has to concatenate.
            m_prefix = std::string(a.name() + 6) + ':';
            return true;
        }
    }
    return false;
}

bool Wml::is(const pugi::xml_node &node, const char *local) const
{
    return node.type() == pugi::node_element && hasLocalName(node, m_prefix.c_str(), m_prefix.size(), local);
}

pugi::xml_node Wml::closest(pugi::xml_node node, const char *local) const
{
    for (; node; node = node.parent())
        if (is(node, local))
            return node;
    return {};
}

bool Wml::isMarker(const pugi::xml_node &node) const
{
    static const char *const markers[] = {"bookmarkStart",     "bookmarkEnd", "commentRangeStart",
                                          "commentRangeEnd",   "permStart",   "permEnd",
                                          "moveFromRangeStart", "moveFromRangeEnd", "moveToRangeStart",
                                          "moveToRangeEnd"};
    for (const char *m : markers)
        if (is(node, m))
            return true;
    return false;
}

bool Wml::isProperties(const pugi::xml_node &node) const
{
    if (node.type() != pugi::node_element)
        return false;
    const char *name = node.name();
    const size_t length = std::strlen(name);
    // At least one character must stand between the prefix and "Pr": with "w:" the shortest match
    // has five characters, such as "w:rPr", while "w:Pr" fails.
    return std::strncmp(name, m_prefix.c_str(), m_prefix.size()) == 0 && length >= m_prefix.size() + 3 &&
           std::strcmp(name + length - 2, "Pr") == 0;
}

pugi::xml_node nextInOrder(const pugi::xml_node &node)
{
    if (node.first_child())
        return node.first_child();
    return nextAfter(node);
}

pugi::xml_node nextAfter(pugi::xml_node node)
{
    // Climbs until a level has a next sibling; the result is null when node's subtree ends the
    // document.
    for (; node; node = node.parent())
        if (node.next_sibling())
            return node.next_sibling();
    return {};
}

bool isAncestor(const pugi::xml_node &ancestor, pugi::xml_node node)
{
    // The search starts at the parent, so a node is not its own ancestor.
    for (node = node.parent(); node; node = node.parent())
        if (node == ancestor)
            return true;
    return false;
}

namespace {

void collectChildren(const Wml &w, const pugi::xml_node &parent, const char *local, QList<pugi::xml_node> &out)
{
    // Only the wrapper elements are entered. A nested table sits inside a cell, which is collected
    // but not searched, so its rows and cells stay out.
    for (const pugi::xml_node &c : parent.children()) {
        if (w.is(c, local))
            out << c;
        else if (w.is(c, "sdt") || w.is(c, "sdtContent") || w.is(c, "customXml"))
            collectChildren(w, c, local, out);
    }
}

} // namespace

QList<pugi::xml_node> tableRows(const Wml &w, const pugi::xml_node &table)
{
    QList<pugi::xml_node> rows;
    collectChildren(w, table, "tr", rows);
    return rows;
}

QList<pugi::xml_node> rowCells(const Wml &w, const pugi::xml_node &row)
{
    QList<pugi::xml_node> cells;
    collectChildren(w, row, "tc", cells);
    return cells;
}

qint64 number(const Wml &w, const pugi::xml_node &node, const char *local, qint64 fallback)
{
    bool ok = false;
    // A missing attribute reads as an empty string and fails to convert, as "12.5" does. An
    // explicit "0" converts and is returned as 0, whatever the fallback.
    const qint64 n = w.value(node, local).toLongLong(&ok);
    return ok ? n : fallback;
}

QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Both halves of a pair are copied and the index moves past the second. A surrogate
        // without its partner falls through to allowedBmp, which rejects that range.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
        } else if (allowedBmp(c)) {
            out += QChar(c);
        }
    }
    return out;
}

void appendText(const Wml &w, pugi::xml_node run, const QString &text)
{
    const std::string tName = w.name("t");
    const QString safe = xmlSafe(text);
    QString pending;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            appendRun(run, tName.c_str(), pending);
            pending.clear();
            run.append_child(w.name(c == QLatin1Char('\t') ? "tab" : "br").c_str());
            // "a\r\nb" gives text, one break, text; "\n\r" gives two breaks.
            if (c == QLatin1Char('\r') && i + 1 < safe.size() && safe.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            pending += c;
        }
    }
    appendRun(run, tName.c_str(), pending);
}

void collectText(const Wml &w, const pugi::xml_node &node, QString &out)
{
    // Property elements are skipped because pPr may hold tab elements that define tab stops, which
    // would be read as TAB characters.
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (w.is(child, "t"))
            out += QString::fromUtf8(child.text().get());
        else if (w.is(child, "tab"))
            out += QLatin1Char('\t');
        else if (w.is(child, "br") || w.is(child, "cr"))
            out += QLatin1Char('\n');
        else if (!w.is(child, "del") && !w.is(child, "drawing") && !w.is(child, "pict") && !w.isProperties(child))
            collectText(w, child, out);
    }
}

QString storyText(const Wml &w, const pugi::xml_node &story)
{
    QStringList paragraphs;
    // This is the first node outside the story, or null when the story ends the document, in which
    // case the walk runs out by itself.
    const pugi::xml_node stop = nextAfter(story);
    for (pugi::xml_node n = story.first_child(); n && n != stop;) {
        if (w.is(n, "p")) {
            QString text;
            collectText(w, n, text);
            paragraphs << text;
            // Steps over the whole paragraph, so one nested inside it, as in a text box, is not
            // listed on its own.
            n = nextAfter(n);
        } else {
            n = nextInOrder(n);
        }
    }
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace docx::detail
