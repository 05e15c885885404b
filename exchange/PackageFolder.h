#pragma once
// The files of an unpacked data package. A peer may spell an entry's name in
// another case than we do ("a01.xml" for "A01.xml"), so entries are looked up
// without regard to case. The files came from outside: only regular files are
// entries, and a rowset entry is read under size caps.

#include "formats/rowset/RowsetLimits.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QFile;

namespace rowset {
class RowsetReader;
class RowsetStreamReader;
} // namespace rowset

namespace quendal {

class PackageFolder {
public:
    // The largest rowset file read from a package.
    static constexpr qint64 MaxRowsetBytes = qint64(128) << 20;
    // A package entry that unpacks to RatioCheckedFrom bytes or more may be at most
    // MaxPackedRatio times its packed size: more is a bomb, not data.
    static constexpr qint64 MaxPackedRatio = 200;
    static constexpr qint64 RatioCheckedFrom = qint64(1) << 20;

    explicit PackageFolder(const QString &folder);

    QString folder() const { return m_folder; }
    // True when the folder holds at least one file.
    bool hasFiles() const { return !m_paths.isEmpty(); }
    // The names of two files that differ only in case, when there are such (a
    // package that must be refused: which one is meant is unclear).
    QStringList ambiguousNames() const { return m_ambiguous; }

    // The full path of the entry, whatever its case in the folder; empty when
    // there is no such regular file.
    QString entryPath(const QString &name) const;
    bool hasEntry(const QString &name) const { return !entryPath(name).isEmpty(); }
    // The path an entry has when present, else where it was looked for (for messages).
    QString displayPath(const QString &name) const;

    // Reads a rowset entry. False with a text naming the file when it is missing,
    // too large or not a readable rowset.
    bool readRowset(const QString &name, rowset::RowsetReader &reader, QString *error) const;
    // Opens a rowset file of a package for reading row by row, under the same caps, and
    // reads its schema. False with a text naming the file when it is too large or not
    // a readable rowset; errors in its rows come from the reader as it goes.
    static bool openRowset(const QString &path, QFile &file, rowset::RowsetStreamReader &reader, QString *error);

private:
    QString m_folder;
    QHash<QString, QString> m_paths; // lower-case name -> path
    QStringList m_ambiguous;
};

} // namespace quendal
