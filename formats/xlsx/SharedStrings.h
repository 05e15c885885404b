#pragma once
// The workbook's table of shared cell texts. Items written by others (rich text runs,
// phonetic guides) are kept as they are; reading gives their plain text. New texts are
// added as plain items, an equal plain item is reused.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

namespace xlsx {

class SharedStrings {
public:
    SharedStrings();

    // Reads the part; false with error when it is no shared-string table.
    bool load(const QByteArray &bytes, QString *error);

    int count() const { return int(m_texts.size()); }
    // The plain text of item index; an empty text when there is none.
    QString text(int index) const;
    // The index of an item with exactly this text, added when there is none.
    int add(const QString &text);

    bool isChanged() const { return m_changed; }
    QByteArray bytes() const;

private:
    pugi::xml_document m_doc;
    pugi::xml_node m_table;
    pugi::xml_node m_lastItem;
    QStringList m_texts;
    // Texts from this index on were added here; they are written as text by bytes() after
    // the last item, without element nodes of their own.
    qsizetype m_firstAdded = 0;
    // The index of the plain item equal to text; when there is none, index, which is
    // indexed as that item's.
    int indexPlainItem(const QString &text, int index);
    QHash<QString, int> m_plainItems; // plain items by text, looked up for every cell a list writes
    bool m_changed = false;
};

} // namespace xlsx
