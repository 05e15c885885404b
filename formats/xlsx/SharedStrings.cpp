#include "formats/xlsx/SharedStrings.h"

#include "formats/ooxml/Xml.h"
#include "formats/xlsx/CellText.h"
#include "formats/xlsx/SheetXml.h"

#include <vector>

namespace xlsx {

using namespace detail;

namespace {

// The text of a string item: its t, or the t of each run; phonetic runs are not part of it.
QString itemText(const pugi::xml_node &si, bool *plain)
{
    QString text;
    *plain = true;
    for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
        if (isElement(c, "t")) {
            text += QString::fromUtf8(c.text().get());
        } else if (isElement(c, "r")) {
            *plain = false;
            text += QString::fromUtf8(child(c, "t").text().get());
        } else if (c.type() == pugi::node_element) {
            *plain = false;
        }
    }
    return decodeCellText(text);
}

} // namespace

SharedStrings::SharedStrings()
{
    m_table = m_doc.append_child("sst");
    m_table.append_attribute("xmlns") = kMainNamespace;
    m_table.append_attribute("count") = 0;
    m_table.append_attribute("uniqueCount") = 0;
}

bool SharedStrings::load(const QByteArray &bytes, QString *error)
{
    pugi::xml_document doc;
    if (!ooxml::parseXml(bytes, doc, error))
        return false;
    if (!isElement(doc.document_element(), "sst")) {
        *error = QStringLiteral("共享文字表的根元素不是 sst");
        return false;
    }
    QStringList texts;
    std::vector<bool> plainItems;
    for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling()) {
        if (!isElement(si, "si"))
            continue;
        bool plain = false;
        texts << itemText(si, &plain);
        plainItems.push_back(plain);
    }
    m_doc.reset(doc);
    m_table = m_doc.document_element();
    m_lastItem = pugi::xml_node();
    for (pugi::xml_node si = m_table.last_child(); si && !m_lastItem; si = si.previous_sibling())
        if (isElement(si, "si"))
            m_lastItem = si;
    m_texts = std::move(texts);
    m_firstAdded = m_texts.size();
    m_plainItems.clear();
    // The first of equal plain items is the one reused.
    for (qsizetype i = 0; i < m_texts.size(); ++i)
        if (plainItems[std::size_t(i)])
            indexPlainItem(m_texts.at(i), int(i));
    m_changed = false;
    return true;
}

QString SharedStrings::text(int index) const
{
    return index >= 0 && index < m_texts.size() ? m_texts[index] : QString();
}

int SharedStrings::indexPlainItem(const QString &text, int index)
{
    const auto known = m_plainItems.constFind(text);
    if (known != m_plainItems.cend())
        return *known;
    m_plainItems.insert(text, index);
    return index;
}

int SharedStrings::add(const QString &text)
{
    // One probe for every cell written; the item is made when the text is new.
    const int index = indexPlainItem(text, int(m_texts.size()));
    if (index == m_texts.size()) {
        m_texts << text;
        m_changed = true;
    }
    return index;
}

QByteArray SharedStrings::bytes() const
{
    // Counts are what readers size their tables by; cell references are not counted.
    pugi::xml_node table = m_table;
    setAttribute(table, "uniqueCount", QString::number(m_texts.size()));
    if (table.attribute("count").as_llong() < m_texts.size())
        setAttribute(table, "count", QString::number(m_texts.size()));
    if (m_firstAdded == m_texts.size())
        return ooxml::xmlBytes(m_doc);
    // The added items follow the last item, ahead of any extension list.
    const QByteArray prefix = prefixOf(m_table);
    const QByteArray open = '<' + prefix + "si><" + prefix + "t";
    const QByteArray close = "</" + prefix + "t></" + prefix + "si>";
    const auto writeItems = [&](QByteArray &items) {
        for (qsizetype i = m_firstAdded; i < m_texts.size(); ++i) {
            const QString stored = encodeCellText(m_texts[i]);
            items += open;
            items += needsSpacePreserved(stored) ? " xml:space=\"preserve\">" : ">";
            appendEscaped(items, stored);
            items += close;
        }
    };
    return xmlBytesWith(m_doc, m_table, m_lastItem ? m_lastItem.next_sibling() : child(m_table, "extLst"),
                        writeItems);
}

} // namespace xlsx
