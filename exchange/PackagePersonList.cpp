#include "exchange/PackagePersonList.h"

#include "exchange/PackageFolder.h"
#include "formats/rowset/RowsetStreamReader.h"

#include <QFile>

namespace quendal {

namespace {

const QString kListFile = QStringLiteral("PersonLst.xml");
const QString kCandidateFile = QStringLiteral("A01.xml");

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString notARowset(const QString &path, const QString &reason)
{
    return QStringLiteral("数据包中文件 %1 不是合法的数据文件：%2").arg(path, reason);
}

// The rows of a package's rowset file, counted without keeping any, up to one
// past `limit`. -1 with `error` when the file cannot be read.
int countRows(const QString &path, int limit, QString *error)
{
    QFile file;
    rowset::RowsetStreamReader reader;
    if (!PackageFolder::openRowset(path, file, reader, error))
        return -1;
    int rows = 0;
    while (rows <= limit && reader.next())
        ++rows;
    if (reader.hasError()) {
        fail(error, notARowset(path, reader.errorString()));
        return -1;
    }
    return rows;
}

bool readRows(const QString &path, platform::db::RowSet &list, QString *error)
{
    QFile file;
    rowset::RowsetStreamReader reader;
    if (!PackageFolder::openRowset(path, file, reader, error))
        return false;
    QVector<QVector<QVariant>> rows;
    while (reader.next()) {
        QVector<QVariant> row(reader.columnCount());
        for (int c = 0; c < row.size(); ++c)
            row[c] = reader.value(c);
        rows << std::move(row);
    }
    if (reader.hasError())
        return fail(error, notARowset(path, reader.errorString()));
    // A schema without columns names them in the rows: the earlier rows lack the later ones.
    for (QVector<QVariant> &row : rows)
        row.resize(reader.columnCount());
    try {
        list = platform::db::RowSet::fromColumns(reader.columnNames(), std::move(rows));
    } catch (const platform::db::DbError &e) {
        return fail(error, notARowset(path, e.message()));
    }
    return true;
}

} // namespace

bool ReadPackagePersonList(const PackageFolder &package, platform::db::RowSet &list, QString *error)
{
    const QString path = package.entryPath(kListFile);
    if (path.isEmpty())
        return fail(error, QStringLiteral("数据包中文件 %1 不存在！").arg(package.displayPath(kListFile)));
    const int listed = countRows(path, MaxInstallationCandidates, error);
    if (listed < 0)
        return false;
    if (listed > MaxInstallationCandidates)
        return fail(error, QStringLiteral("数据包中文件 %1 列出的人员超过 %2 人，超出了本系统能够容纳的人数，"
                                          "该上报数据不能导入！")
                               .arg(path)
                               .arg(MaxInstallationCandidates));
    // Without its candidate file the package is refused by the merge, which names the file.
    if (const QString candidates = package.entryPath(kCandidateFile); !candidates.isEmpty()) {
        const int stored = countRows(candidates, listed, error);
        if (stored < 0)
            return false;
        if (stored < listed)
            return fail(error, QStringLiteral("数据包中文件 %1 列出 %2 人，而人员信息文件 %3 中只有 %4 人，"
                                              "该上报数据不能导入！")
                                   .arg(path)
                                   .arg(listed)
                                   .arg(candidates)
                                   .arg(stored));
    }
    return readRows(path, list, error);
}

} // namespace quendal
