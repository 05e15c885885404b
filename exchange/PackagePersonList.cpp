#include "exchange/PackagePersonList.h"

#include "exchange/CandidateFault.h"
#include "exchange/PackageFolder.h"
#include "formats/rowset/RowsetStreamReader.h"

#include <QFile>

namespace quendal {

namespace {

const QString kListFile = QStringLiteral("PersonLst.xml");
const QString kCandidateFile = QStringLiteral("A01.xml");
// The list's columns are the candidates' basic ones: a value is named by their captions.
const QString kCandidateTable = QStringLiteral("A01");

bool fail(PackageRefusal *refusal, PackageRefusal why)
{
    if (refusal)
        *refusal = std::move(why);
    return false;
}

// Why the reader stopped, in the clerk's words: a candidate's value, or a damaged entry.
PackageRefusal readerRefusal(const rowset::RowsetStreamReader &reader, const QString &entry,
                             const InfoCaptions &captions)
{
    if (auto candidate = candidateValueRefusal(reader, kCandidateTable, entry, captions))
        return *candidate;
    return PackageFolder::damagedEntry(entry, reader.errorString());
}

// The rows of a package's rowset file, counted without keeping any, up to one
// past `limit`. -1 with `refusal` when the file cannot be read.
int countRows(const QString &path, const QString &entry, const InfoCaptions &captions, int limit,
              PackageRefusal *refusal)
{
    QFile file;
    rowset::RowsetStreamReader reader;
    if (!PackageFolder::openRowset(path, entry, file, reader, refusal))
        return -1;
    int rows = 0;
    while (rows <= limit && reader.next())
        ++rows;
    if (reader.hasError()) {
        fail(refusal, readerRefusal(reader, entry, captions));
        return -1;
    }
    return rows;
}

bool readRows(const QString &path, const QString &entry, const InfoCaptions &captions, platform::db::RowSet &list,
              PackageRefusal *refusal)
{
    QFile file;
    rowset::RowsetStreamReader reader;
    if (!PackageFolder::openRowset(path, entry, file, reader, refusal))
        return false;
    QVector<QVector<QVariant>> rows;
    while (reader.next()) {
        QVector<QVariant> row(reader.columnCount());
        for (int c = 0; c < row.size(); ++c)
            row[c] = reader.value(c);
        rows << std::move(row);
    }
    if (reader.hasError())
        return fail(refusal, readerRefusal(reader, entry, captions));
    // A schema without columns names them in the rows: the earlier rows lack the later ones.
    for (QVector<QVariant> &row : rows)
        row.resize(reader.columnCount());
    try {
        list = platform::db::RowSet::fromColumns(reader.columnNames(), std::move(rows));
    } catch (const platform::db::DbError &e) {
        return fail(refusal, PackageFolder::damagedEntry(entry, e.message()));
    }
    return true;
}

} // namespace

bool ReadPackagePersonList(const PackageFolder &package, const InfoCaptions &captions, platform::db::RowSet &list,
                           PackageRefusal *refusal)
{
    const QString entry = package.entryText(kListFile);
    const QString path = package.entryPath(kListFile);
    if (path.isEmpty())
        return fail(refusal, PackageFolder::missingEntry(entry));
    const int listed = countRows(path, entry, captions, MaxInstallationCandidates, refusal);
    if (listed < 0)
        return false;
    if (listed > MaxInstallationCandidates)
        return fail(refusal, {entry + QStringLiteral("列出的人员超过 %1 人，超出了本系统能够容纳的人数，"
                                                     "该上报数据不能导入！")
                                          .arg(MaxInstallationCandidates),
                              {}});
    // Without its candidate file the package is refused by the merge, which names the file.
    if (const QString candidates = package.entryPath(kCandidateFile); !candidates.isEmpty()) {
        const QString candidateEntry = package.entryText(kCandidateFile);
        const int stored = countRows(candidates, candidateEntry, captions, listed, refusal);
        if (stored < 0)
            return false;
        if (stored < listed)
            return fail(refusal, {entry + QStringLiteral("列出 %1 人，而人员信息文件“%2”中只有 %3 人，"
                                                         "该上报数据不能导入！")
                                              .arg(listed)
                                              .arg(kCandidateFile)
                                              .arg(stored),
                                  {}});
    }
    return readRows(path, entry, captions, list, refusal);
}

} // namespace quendal
