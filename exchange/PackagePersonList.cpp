#include "exchange/PackagePersonList.h"

#include "core/common/PublicFunction.h"
#include "exchange/CandidateFault.h"
#include "exchange/PackageColumns.h"
#include "exchange/PackageFolder.h"
#include "formats/rowset/RowsetStreamReader.h"
#include "formats/rowset/RowsetValue.h"
#include "platform/CandidateId.h"

#include <QFile>
#include <QHash>

#include <optional>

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

// The list's texts are held to the lengths of the fields they show, as the sets' are
// when they come in: the candidate table's own for the name and the work unit, the
// list's declarations for the captions, the date and the unit code.
QHash<QString, rowset::RowsetColumn> shownLengths(const PackageColumns &candidateKinds)
{
    // The list's columns that hold the candidate's own values; the others hold captions
    // and the unit's code under the candidate table's column names.
    static const QStringList ownValues = {QStringLiteral("A0101"), QStringLiteral("A0115")};
    QHash<QString, rowset::RowsetColumn> lengths;
    for (const rowset::RowsetColumn &listed : PackageColumns::personList()) {
        if (listed.kind != rowset::RowsetColumn::Kind::Text)
            continue;
        const rowset::RowsetColumn own = candidateKinds.column(listed.name);
        const bool tighter = ownValues.contains(listed.name) && own.kind == rowset::RowsetColumn::Kind::Text &&
                             own.maxLength < listed.maxLength;
        lengths.insert(listed.name.toLower(), tighter ? own : listed);
    }
    return lengths;
}

// A shown text longer than its field, named by the candidate and the field's caption.
std::optional<PackageRefusal> lengthRefusal(const rowset::RowsetStreamReader &reader, int row, const QString &entry,
                                            const QHash<QString, rowset::RowsetColumn> &lengths,
                                            const InfoCaptions &captions)
{
    for (int c = 0; c < reader.columnCount() && !lengths.isEmpty(); ++c) {
        const auto length = lengths.constFind(reader.columnNames().at(c).toLower());
        if (length == lengths.cend())
            continue;
        const QVariant value = reader.value(c);
        // Only texts can run long; a date or number a peer declared as such is as short as its kind.
        if (value.typeId() != QMetaType::QString)
            continue;
        const auto fault = rowset::RowsetValue::check(*length, value);
        if (fault == rowset::RowsetValue::Fault::None)
            continue;
        const QString where = entry + QStringLiteral("：第 %1 条记录“%2”列").arg(row).arg(reader.columnNames().at(c)) +
                              rowset::RowsetValue::faultText(fault, *length, value);
        const QString id = trimSpaces(reader.text(reader.indexOf(QStringLiteral("A00")))).toUpper();
        if (!platform::isCandidateId(id))
            return PackageFolder::damagedEntry(entry, where);
        const int nameAt = reader.indexOf(QStringLiteral("A0101"));
        const QString name = nameAt >= 0 && nameAt != c ? reader.text(nameAt) : QString();
        const CandidateFault candidate{id, name, kCandidateTable, reader.columnNames().at(c),
                                       CandidateFault::problemOf(fault, *length, value)};
        return PackageRefusal{candidate.text(captions) + QStringLiteral("，不能导入！"), where};
    }
    return std::nullopt;
}

// The rows of a package's rowset file, counted without keeping any, up to one
// past `limit`. -1 with `refusal` when the file cannot be read, or when a text is
// longer than `lengths` allow: a list is refused on its first reading.
int countRows(const QString &path, const QString &entry, const InfoCaptions &captions, int limit,
              PackageRefusal *refusal, const QHash<QString, rowset::RowsetColumn> &lengths = {})
{
    QFile file;
    rowset::RowsetStreamReader reader;
    if (!PackageFolder::openRowset(path, entry, file, reader, refusal))
        return -1;
    int rows = 0;
    while (rows <= limit && reader.next()) {
        ++rows;
        if (auto tooLong = lengthRefusal(reader, rows, entry, lengths, captions)) {
            fail(refusal, std::move(*tooLong));
            return -1;
        }
    }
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

bool ReadPackagePersonList(const PackageFolder &package, const InfoCaptions &captions,
                           const PackageColumns &candidateKinds, platform::db::RowSet &list, PackageRefusal *refusal)
{
    const QString entry = package.entryText(kListFile);
    const QString path = package.entryPath(kListFile);
    if (path.isEmpty())
        return fail(refusal, PackageFolder::missingEntry(entry));
    const int listed = countRows(path, entry, captions, MaxInstallationCandidates, refusal, shownLengths(candidateKinds));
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
