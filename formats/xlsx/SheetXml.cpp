/*
 * Finds, adds and edits pugixml nodes whatever namespace prefix a document uses, and builds markup
 * directly as bytes. Element lookups compare local names, while new children take their parent's
 * prefix, so a tree stays consistent whether it says "si" or "x:si". For bulk content,
 * xmlBytesWith serializes the tree around a temporary marker and lets a callback write in its
 * place; appendEscaped and appendNumber append to such a byte buffer.
 */
#include "formats/xlsx/SheetXml.h"

#include "formats/ooxml/Xml.h"

#include <QRandomGenerator>
#include <charconv>
#include <cstring>

namespace xlsx::detail {

namespace {

const char *localOf(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// The name of a child of parent called local, with the parent's prefix; buffer holds
// the name when there is one. Asked for every element a row operation adds.
const char *prefixedLike(const pugi::xml_node &parent, const char *local, QByteArray &buffer)
{
    const char *name = parent.name();
    const char *colon = std::strchr(name, ':');
    if (!colon)
        return local;
    // The length includes the colon: under "x:sst", "si" becomes "x:si". The result points into
    // buffer, which must therefore outlive its use.
    buffer = QByteArray(name, colon - name + 1) + local;
    return buffer.constData();
}

} // namespace

bool isElement(const pugi::xml_node &node, const char *local)
{
    if (node.type() != pugi::node_element)
        return false;
    // Asked for every cell a row operation passes; most names have no prefix.
    const char *name = node.name();
    const char *a = name, *b = local;
    while (*a && *a == *b)
        ++a, ++b;
    // Both strings ended together, or the part after a prefix decides: "x:si" differs from "si" at
    // once, then matches through localOf.
    return *a == *b || std::strcmp(localOf(name), local) == 0;
}

pugi::xml_node child(const pugi::xml_node &parent, const char *local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (isElement(c, local))
            return c;
    // A null node, which pugixml lets callers test or read as empty.
    return {};
}

pugi::xml_node appendChild(pugi::xml_node parent, const char *local)
{
    QByteArray buffer;
    return parent.append_child(prefixedLike(parent, local, buffer));
}

pugi::xml_node insertChildBefore(pugi::xml_node parent, const char *local, const pugi::xml_node &before)
{
    // With no follower to stand before, the new child goes last.
    if (!before)
        return appendChild(parent, local);
    QByteArray buffer;
    return parent.insert_child_before(prefixedLike(parent, local, buffer), before);
}

void setAttribute(pugi::xml_node node, const char *name, const QString &value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

QString attribute(const pugi::xml_node &node, const char *name)
{
    // A missing attribute and an empty one both give an empty text.
    return QString::fromUtf8(node.attribute(name).value());
}

QString relationshipId(const pugi::xml_node &node)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        // The prefix is free but required: "r:id" matches, a plain "id" does not.
        const char *colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return QString::fromUtf8(a.value());
    }
    return QString();
}

QByteArray prefixOf(const pugi::xml_node &node)
{
    const char *name = node.name();
    const char *colon = std::strchr(name, ':');
    return colon ? QByteArray(name, colon - name + 1) : QByteArray();
}

QByteArray xmlBytesWith(const pugi::xml_document &doc, pugi::xml_node parent, const pugi::xml_node &before,
                        const std::function<void(QByteArray &)> &writeMarkup)
{
    // A processing instruction holds the place; its random word keeps any text of the
    // document's own from being taken for it.
    static const char kName[] = "insert-here";
    const QByteArray word = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    // The tree is changed for the time of serializing only, through the parent handle, although
    // doc is const; parent must belong to doc, and before, if set, must be a child of parent.
    pugi::xml_node marker =
        before ? parent.insert_child_before(pugi::node_pi, before) : parent.append_child(pugi::node_pi);
    marker.set_name(kName);
    marker.set_value(word.constData());
    const QByteArray document = ooxml::xmlBytes(doc);
    parent.remove_child(marker);
    const QByteArray markerText = QByteArray("<?") + kName + ' ' + word + "?>";
    const qsizetype at = document.indexOf(markerText);
    Q_ASSERT(at >= 0);
    QByteArray out(document.constData(), at);
    // What the callback appends is neither parsed nor escaped here, so it must be well-formed and
    // carry the right prefix itself.
    writeMarkup(out);
    out.append(document.constData() + at + markerText.size(), document.size() - at - markerText.size());
    return out;
}

void appendEscaped(QByteArray &out, const QString &text)
{
    // Written straight into out, as it runs for every text of a filled list: at most five
    // bytes ("&amp;") for each UTF-16 unit.
    const qsizetype start = out.size();
    // Other characters stay within this bound: three bytes at most for one unit, four for a
    // surrogate pair. Quotes are not escaped, so the result suits element text, not attribute
    // values.
    out.resize(start + 5 * text.size());
    char *p = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            const char *entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
            if (!entity)
                *p++ = char(c);
            for (; entity && *entity; ++entity)
                *p++ = *entity;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD; // cell texts come here encoded, without lone surrogates
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
        } else {
            // The lead byte depends on the length, the trailing bytes are shared: U+4E2D becomes
            // E4 B8 AD.
            if (c < 0x10000) {
                *p++ = char(0xE0 | (c >> 12));
            } else {
                *p++ = char(0xF0 | (c >> 18));
                *p++ = char(0x80 | ((c >> 12) & 0x3F));
            }
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = char(0x80 | (c & 0x3F));
    }
    out.truncate(p - out.constData());
}

void appendNumber(QByteArray &out, qint64 number)
{
    // The longest qint64 takes 20 characters with its sign; to_chars adds no terminator, so the
    // length comes from end.ptr.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end.ptr - digits);
}

void removeChildren(pugi::xml_node node)
{
    // Asking for the first child anew each time avoids stepping on from a removed node; attributes
    // stay.
    while (node.first_child())
        node.remove_child(node.first_child());
}

} // namespace xlsx::detail
