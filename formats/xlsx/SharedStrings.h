#pragma once
// The workbook's table of shared cell texts. Items written by others (rich text runs,
// phonetic guides) are kept as they are; reading gives their plain text. New texts are
// added as plain items, an equal plain item is reused.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>
#include <vector>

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
    // Plain items by text, looked up for every cell a list writes: an open-addressed table
    // of item indices with their texts' hashes beside them, so that a probe reads one slot
    // and compares a text only when the hashes agree; no node per text, no text copied.
    struct Slot {
        quint32 hash = 0;
        int index = -1; // -1: free
    };
    static quint32 hashOf(const QString &text);
    // The slot holding a plain item equal to text, or the free slot where it would go.
    Slot &findSlot(const QString &text, quint32 hash);
    void growIndex();
    // The index of the plain item equal to text; when there is none, index, which is
    // indexed as that item's.
    int indexPlainItem(const QString &text, int index);
    std::vector<Slot> m_slots; // a power of two long, at most half full
    qsizetype m_plainCount = 0;
    bool m_changed = false;
};

} // namespace xlsx
