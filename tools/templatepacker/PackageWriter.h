#pragma once
// Writes a zip package the same way every time: "[Content_Types].xml" first (readers of
// office packages expect it there), the other entries in byte order of their names, one
// fixed time stamp, deflated. Two builds of the same sources give identical files.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace templatepacker {

class PackageWriter {
public:
    // Adds or replaces an entry ("word/document.xml").
    void setEntry(const QString &name, const QByteArray &data) { m_entries.insert(name, data); }
    // Adds every file below folder, named by its path relative to folder; files of later
    // calls replace those of earlier ones. False with errorString() when a file is unreadable.
    bool addFolder(const QString &folder);

    bool hasEntry(const QString &name) const { return m_entries.contains(name); }
    // Writes the package to path, replacing any file there only once all of it is written.
    bool write(const QString &path);

    QString errorString() const { return m_errorString; }

private:
    bool fail(const QString &text);

    QMap<QString, QByteArray> m_entries; // QMap keeps the names in a stable order
    QString m_errorString;
};

} // namespace templatepacker
