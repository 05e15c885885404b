#include "exchange/PackageMerge.h"

#include "core/common/PublicFunction.h"
#include "core/shell/AppState.h"
#include "exchange/MergePlan.h"
#include "exchange/PackageFolder.h"
#include "exchange/PackageMergeSteps.h"
#include "exchange/UnitTakeover.h"
#include "formats/rowset/RowsetReader.h"
#include "platform/BusyCursor.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

#include <QDir>

#include <filesystem>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace quendal {

namespace {

const QString kPersonsTitle = QStringLiteral("人员信息导入");
const QString kUnitsTitle = QStringLiteral("单位信息导入");
const QString kPhotosTitle = QStringLiteral("人员照片导入");

// The most values bound in one statement; SQLite's own limit may be as low as 999.
constexpr qsizetype kIdsPerStatement = 500;

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

void showRefusal(const MergePlan &plan)
{
    if (!plan.refusalText().isEmpty())
        platform::msgBox(plan.refusalText(), platform::Buttons::Ok, platform::Icon::Critical, plan.refusalTitle());
}

// A statement prepared once and run for every row.
class PreparedStatement {
public:
    PreparedStatement(const QSqlDatabase &db, const QString &sql) : m_query(db)
    {
        if (!m_query.prepare(sql))
            throw platform::db::DbError(m_query.lastError());
    }
    void run(const QVector<QVariant> &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values[i]);
        if (!m_query.exec())
            throw platform::db::DbError(m_query.lastError());
    }

private:
    QSqlQuery m_query;
};

qint64 maxPersonOrder(const QSqlDatabase &db)
{
    return GetFieldStr(platform::db::scalar(db, QStringLiteral("select max(A0199) from A01")), 1).toLongLong();
}

QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList quotedColumns;
    for (const QString &c : columns)
        quotedColumns << quoted(c);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(quoted(table), quotedColumns.join(u','), platform::db::placeholders(columns.size()));
}

// The candidates' writes of a checked plan, inside the caller's transaction: the
// rows are checked as they are read, so false (a refusal, in the plan) means the
// caller must roll back. DbError when the database fails.
bool writePersons(const QSqlDatabase &db, MergePlan &plan)
{
    const QStringList &ids = plan.ids();
    for (qsizetype at = 0; at < ids.size(); at += kIdsPerStatement) {
        QVariantList params;
        const QString in = platform::db::bindInList(ids.mid(at, kIdsPerStatement), params);
        platform::db::exec(db, QStringLiteral("DELETE FROM A01 WHERE A00 IN ") + in, params);
    }
    qint64 next = maxPersonOrder(db) + 1;
    std::optional<PreparedStatement> insert;
    return plan.readSets([&](const MergeSet &set) { insert.emplace(db, insertSql(set.table, set.columns)); },
                         [&](const MergeSet &set, QVector<QVariant> &values) {
                             if (set.orderColumn >= 0)
                                 values[set.orderColumn] = next++;
                             insert->run(values);
                         });
}

// The units of a checked plan, each replacing the unit of its code.
void writeUnits(const QSqlDatabase &db, const MergePlan &plan)
{
    platform::db::Transaction transaction(db);
    const MergeTable &units = plan.units();
    if (!units.rows.isEmpty()) {
        PreparedStatement remove(db, QStringLiteral("DELETE FROM KDTB76 WHERE DmCod = ?"));
        QStringList columns;
        for (const QString &c : units.columns)
            columns << quoted(c);
        PreparedStatement insert(db, QStringLiteral("INSERT INTO KDTB76 (%1) VALUES %2")
                                         .arg(columns.join(u','), platform::db::placeholders(units.columns.size())));
        for (int r = 0; r < units.rows.size(); ++r) {
            remove.run({plan.unitCodes()[r]});
            insert.run(units.rows[r]);
        }
    }
    transaction.commit();
}

// Writes one photo beside its final name and renames it into place, so a failed
// copy never leaves a half-written photo. The photos come after the commit and
// each is only a copy of a file still in the package, so no photo is flushed to
// disk on its own: thousands of flushes would cost far more than the merge.
// Empty, or the reason it failed.
QString copyPhoto(const QString &from, const QString &target)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    // One byte past the cap tells a photo that grew since it was checked.
    const QByteArray bytes = source.read(MergePlan::MaxPhotoBytes + 1);
    if (bytes.size() > MergePlan::MaxPhotoBytes || source.error() != QFileDevice::NoError)
        return source.error() != QFileDevice::NoError ? source.errorString() : QStringLiteral("照片太大");

    const QString temporary = target + QStringLiteral(".part");
    QFile out(temporary);
    // A leftover of an interrupted copy is ours to replace; a new file is never opened through a link.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        QFile::remove(temporary);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return out.errorString();
    }
    QString error;
    if (out.write(bytes) != bytes.size() || !out.flush())
        error = out.errorString();
    out.close();
    if (error.isEmpty() && out.error() != QFileDevice::NoError)
        error = out.errorString();
    if (error.isEmpty()) {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(),
                                ec);
        if (ec)
            error = QString::fromLocal8Bit(ec.message());
    }
    if (!error.isEmpty())
        QFile::remove(temporary);
    return error;
}

// Copies the plan's photos. False after a message.
bool copyPhotos(const AppState &state, const MergePlan &plan)
{
    if (state.PhotoPath.isEmpty() || !QFileInfo(state.PhotoPath).isDir())
        return true;
    const QDir photos(state.PhotoPath);
    for (const MergePhoto &photo : plan.photos()) {
        const QString target = photos.filePath(photo.id + QStringLiteral(".jpg"));
        const QString error = copyPhoto(photo.path, target);
        if (!error.isEmpty()) {
            platform::msgBox(QStringLiteral("照片 %1 无法复制：%2").arg(target, error), platform::Buttons::Ok,
                             platform::Icon::Exclamation, kPhotosTitle);
            return false;
        }
    }
    return true;
}

} // namespace

bool PersonDataImport(const AppState &state, const QString &folder, const QStringList &ids, const QString &target)
{
    const QSqlDatabase db = state.DbConn();
    MergePlan plan;
    if (!plan.load(db, folder, ids, target, MergePlan::Persons)) {
        showRefusal(plan);
        return false;
    }
    bool refused = false;
    try {
        platform::BusyCursor busy;
        // A refusal found in the rows leaves the transaction uncommitted: it rolls back here.
        platform::db::Transaction transaction(db);
        refused = !writePersons(db, plan);
        if (!refused)
            transaction.commit();
    } catch (const platform::db::DbError &e) {
        platform::msgBox(e.message(), platform::Buttons::Ok, platform::Icon::Exclamation, kPersonsTitle);
        return false;
    }
    if (refused)
        showRefusal(plan);
    return !refused;
}

bool PersonPhotoImport(const AppState &state, const QString &folder, const QStringList &ids)
{
    MergePlan plan;
    if (!plan.load(state.DbConn(), folder, ids, QString(), MergePlan::Photos)) {
        showRefusal(plan);
        // A package without any file has no photo to copy either.
        return plan.refusalText().isEmpty();
    }
    return copyPhotos(state, plan);
}

bool UnitDataImport(const AppState &state, const QString &folder, const QString &target)
{
    const QSqlDatabase db = state.DbConn();
    MergePlan plan;
    if (!plan.load(db, folder, {}, target, MergePlan::Units)) {
        showRefusal(plan);
        return false;
    }
    try {
        if (!ConfirmUnitTakeovers(db, plan))
            return false;
        platform::BusyCursor busy;
        writeUnits(db, plan);
    } catch (const platform::db::DbError &e) {
        platform::msgBox(e.message(), platform::Buttons::Ok, platform::Icon::Exclamation, kUnitsTitle);
        return false;
    }
    return true;
}

QString GetPackUnitLevCod(const QString &unitCode, const QString &unitFile)
{
    const QFileInfo info(unitFile);
    if (!info.isFile()) {
        platform::msgBox(QStringLiteral("数据包中文件 %1 不存在！").arg(unitFile), platform::Buttons::Ok,
                         platform::Icon::Information, QStringLiteral("数据导入"));
        return {};
    }
    const QString title = QStringLiteral("获得上报数据中的单位级码");
    QFile file(unitFile);
    rowset::RowsetReader reader;
    QString why;
    if (file.size() > PackageFolder::MaxRowsetBytes)
        why = QStringLiteral("数据包中文件 %1 太大，不能读取。").arg(unitFile);
    else if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else if (!reader.read(&file))
        why = reader.errorString();
    if (!why.isEmpty()) {
        platform::msgBox(why, platform::Buttons::Ok, platform::Icon::Critical, title);
        return {};
    }
    const int code = reader.indexOf(QStringLiteral("DmCod"));
    const int level = reader.indexOf(QStringLiteral("DmLevCod"));
    for (const auto &row : reader.rows()) {
        if (row.value(code).toString() == unitCode)
            return trimSpaces(row.value(level).toString());
    }
    return {};
}

qint64 GetMaxPersonOrder(const QSqlDatabase &db)
{
    try {
        return maxPersonOrder(db);
    } catch (const platform::db::DbError &e) {
        platform::msgBox(e.message(), platform::Buttons::Ok, platform::Icon::Critical, QStringLiteral("获取人员序号"));
        return 0;
    }
}

int LongestPackageLevelCode(const QString &folder)
{
    const PackageFolder package(folder);
    rowset::RowsetReader reader;
    if (!package.readRowset(QStringLiteral("KDTB76.xml"), reader, nullptr))
        return -1;
    const int level = reader.indexOf(QStringLiteral("DmLevCod"));
    int longest = 0;
    for (const auto &row : reader.rows())
        longest = qMax(longest, int(trimSpaces(row.value(level).toString()).size()));
    return longest;
}

MergeOutcome MergePackage(const AppState &state, const QString &folder, const QStringList &ids, const QString &target)
{
    const QSqlDatabase db = state.DbConn();
    MergePlan plan;
    bool loaded = false;
    {
        const platform::BusyCursor busy;
        loaded = plan.load(db, folder, ids, target, MergePlan::Persons | MergePlan::Units | MergePlan::Photos);
    }
    if (!loaded) {
        showRefusal(plan);
        return MergeOutcome::Refused;
    }
    bool refused = false;
    try {
        // Asked before the first write, without the hourglass over the question.
        if (!ConfirmUnitTakeovers(db, plan))
            return MergeOutcome::Declined;
        platform::BusyCursor busy;
        // A refusal found in the rows leaves the transaction uncommitted: it rolls back here.
        platform::db::Transaction transaction(db);
        refused = !writePersons(db, plan);
        if (!refused) {
            writeUnits(db, plan);
            transaction.commit();
        }
    } catch (const platform::db::DbError &e) {
        platform::msgBox(e.message(), platform::Buttons::Ok, platform::Icon::Exclamation, kPersonsTitle);
        return MergeOutcome::Refused;
    }
    if (refused) {
        showRefusal(plan);
        return MergeOutcome::Refused;
    }
    return copyPhotos(state, plan) ? MergeOutcome::Merged : MergeOutcome::PhotosFailed;
}

} // namespace quendal
