#pragma once
// Files and folders by the bytes of their names; not part of the public interface.
//
// QDir leaves out names that are not valid UTF-8, such as those a tool leaves that unpacked
// a GBK archive without converting them. The zip class must see every file it is asked for,
// so it lists folders here and opens files by their raw paths.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace bundra::detail {

struct FileSystemEntry {
    QByteArray path;      // as the file system spells it; open the file by this
    QString name;         // the last part of path as text (see readable)
    bool readable = true; // false: name is neither UTF-8 nor GBK, and name holds only what can be read
    bool isFile = false;  // a regular file, or a link to one
    bool isDir = false;   // a folder, or a link to one
    bool isLink = false;
    QDateTime modified;
};

// Looks up one path, following links for its type and time; false when nothing (or a broken
// link) is there.
bool statEntry(const QByteArray &path, FileSystemEntry *entry);

// The files and folders in a folder, sorted by name; other kinds (sockets, devices, broken
// links) are left out. False with the reason when the folder cannot be read.
bool listFolder(const QByteArray &folder, QList<FileSystemEntry> *entries, QString *error);

// The path with every link and "." or ".." resolved; empty when it does not exist.
QByteArray canonicalPath(const QByteArray &path);

// A path for messages: a part that neither UTF-8 nor GBK reads shows its other bytes as \xHH.
QString shownPath(const QByteArray &path);

} // namespace bundra::detail
