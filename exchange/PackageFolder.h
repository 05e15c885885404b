#pragma once
// The files of an unpacked data package. A peer may spell an entry's name in
// another case than we do ("a01.xml" for "A01.xml"), so entries are looked up
// without regard to case. The files came from outside: only regular files are
// entries, and a rowset entry is read under size caps.
//
// The folder is the program's own working folder, which the clerk never sees: a
// message names an entry by the package the clerk chose and the entry's name
// ("数据包“上报.arj”中的“A01.xml”"), never by its path.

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

// Why a package is refused, as the clerk is told: the sentence, and where in the
// package the fault is, with the reader's own words, for the box's details.
struct PackageRefusal {
    QString text;
    QString details;
};

class PackageFolder {
public:
    // The largest rowset file read from a package.
    static constexpr qint64 MaxRowsetBytes = qint64(128) << 20;
    // A package entry that unpacks to RatioCheckedFrom bytes or more may be at most
    // MaxPackedRatio times its packed size: more is a bomb, not data.
    static constexpr qint64 MaxPackedRatio = 200;
    static constexpr qint64 RatioCheckedFrom = qint64(1) << 20;

    // `packageName` is the package file's name as the clerk chose it ("上报.arj");
    // empty when it is not known.
    explicit PackageFolder(const QString &folder, const QString &packageName = QString());

    QString folder() const { return m_folder; }
    QString packageName() const { return m_packageName; }
    // True when the folder holds at least one file.
    bool hasFiles() const { return !m_paths.isEmpty(); }
    // The names of two files that differ only in case, when there are such (a
    // package that must be refused: which one is meant is unclear).
    QStringList ambiguousNames() const { return m_ambiguous; }

    // The full path of the entry, whatever its case in the folder; empty when
    // there is no such regular file.
    QString entryPath(const QString &name) const;
    bool hasEntry(const QString &name) const { return !entryPath(name).isEmpty(); }

    // An entry as the clerk knows it: "数据包“上报.arj”中的“A01.xml”", or
    // "数据包中的“A01.xml”" when the package's name is not known.
    QString entryText(const QString &name) const { return entryText(m_packageName, name); }
    static QString entryText(const QString &packageName, const QString &name);
    // The refusals of an entry: missing; damaged, or not written by this system
    // (`reason`, the reader's words, goes into the details).
    static PackageRefusal missingEntry(const QString &entry);
    static PackageRefusal damagedEntry(const QString &entry, const QString &reason);

    // Reads a rowset entry. False with a refusal naming the entry when it is
    // missing, too large or not a readable rowset.
    bool readRowset(const QString &name, rowset::RowsetReader &reader, PackageRefusal *refusal) const;
    // The same for the file at `path`, the entry `entry` as entryText() names it.
    static bool readRowsetFile(const QString &path, const QString &entry, rowset::RowsetReader &reader,
                               PackageRefusal *refusal);
    // Opens the rowset file at `path` (the entry `entry`, as entryText() names it)
    // for reading row by row, under the same caps, and reads its schema. False with
    // a refusal naming the entry when it is too large or not a readable rowset;
    // errors in its rows come from the reader as it goes.
    static bool openRowset(const QString &path, const QString &entry, QFile &file, rowset::RowsetStreamReader &reader,
                           PackageRefusal *refusal);

private:
    QString m_folder;
    QString m_packageName;
    QHash<QString, QString> m_paths; // lower-case name -> path
    QStringList m_ambiguous;
};

} // namespace quendal
