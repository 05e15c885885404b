#include "exchange/PackageMerge.h"

#include "core/common/PublicFunction.h"
#include "core/shell/AppState.h"
#include "exchange/MergePlan.h"
#include "exchange/PackageFolder.h"
#include "exchange/PackageMergeSteps.h"
#include "exchange/StagedPhotos.h"
#include "exchange/UnitTakeover.h"
#include "formats/rowset/RowsetReader.h"
#include "platform/BusyCursor.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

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
    if (plan.refusalText().isEmpty())
        return;
    platform::MessageRequest box{plan.refusalText(), platform::Buttons::Ok, platform::Icon::Critical,
                                 plan.refusalTitle()};
    box.details = plan.refusalDetails();
    platform::msgBox(std::move(box));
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
    return GetFieldStr(platform::db::scalar(db, QStringLiteral("select max(A0199) from A01")),
                       FieldStrMode::ZeroIfBlank)
        .toLongLong();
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

// The photo folder a merge puts photos into; empty when there is none (then no photo is copied).
QString photoFolder(const AppState &state)
{
    return !state.PhotoPath.isEmpty() && QFileInfo(state.PhotoPath).isDir() ? state.PhotoPath : QString();
}

// What a failed import did not do; the database is as it was before.
const platform::WriteFailure kPersonsNotImported{QStringLiteral("人员信息没有导入"), true};
const platform::WriteFailure kUnitsNotImported{QStringLiteral("单位信息没有导入"), true};
// The rows are in, and the photos wait for the next start to be put in place.
const platform::WriteFailure kPhotosNotPut{QStringLiteral("人员信息已导入，但照片没有全部放入照片文件夹"), false};

bool tellPhotoFailure(const platform::WriteFailure &write, const QString &text)
{
    platform::showWriteFailure(write, text, kPhotosTitle, platform::Icon::Exclamation);
    return false;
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
    } catch (const std::exception &e) {
        // The database's failure, or the reading worker's: either way nothing is kept.
        platform::showWriteFailure(kPersonsNotImported, e, kPersonsTitle, platform::Icon::Exclamation);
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
    StagedPhotos photos(photoFolder(state));
    QString error;
    if (!photos.stage(plan.photos(), &error))
        return tellPhotoFailure({QStringLiteral("照片没有导入"), true}, error);
    if (!photos.put(state.DbConn(), &error))
        return tellPhotoFailure({QStringLiteral("照片没有全部放入照片文件夹"), false}, error);
    return true;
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
        platform::showWriteFailure(kUnitsNotImported, e, kUnitsTitle, platform::Icon::Exclamation);
        return false;
    }
    return true;
}

QString GetPackUnitLevCod(const QString &unitCode, const QString &unitFile)
{
    // The unit file lies in the program's working folder: it is named as an entry of the package, not by its path.
    const QFileInfo info(unitFile);
    const QString entry = PackageFolder::entryText(QString(), info.fileName());
    rowset::RowsetReader reader;
    PackageRefusal why;
    if (!info.isFile()) {
        platform::msgBox(PackageFolder::missingEntry(entry).text, platform::Buttons::Ok, platform::Icon::Information,
                         QStringLiteral("数据导入"));
        return {};
    }
    if (!PackageFolder::readRowsetFile(unitFile, entry, reader, &why)) {
        platform::MessageRequest box{why.text, platform::Buttons::Ok, platform::Icon::Critical,
                                     QStringLiteral("获得上报数据中的单位级码")};
        box.details = why.details;
        platform::msgBox(std::move(box));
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
        platform::showFailure(e, QStringLiteral("获取人员序号"));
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

bool FinishPhotoMerges(const AppState &state)
{
    const StagedPhotos::Settled settled = StagedPhotos::finishInterrupted(state.DbConn(), photoFolder(state));
    if (!settled.error.isEmpty())
        return tellPhotoFailure({QStringLiteral("上次数据导入中断后留下的照片未能处理"), false}, settled.error);
    if (settled.placed > 0)
        platform::msgBox(QStringLiteral("上次数据导入在放入照片时中断，现已补齐 %1 张照片。").arg(settled.placed),
                         platform::Buttons::Ok, platform::Icon::Information, kPhotosTitle);
    return true;
}

MergeOutcome MergePackage(const AppState &state, const QString &folder, const QStringList &ids, const QString &target,
                          const QString &packageName)
{
    const QSqlDatabase db = state.DbConn();
    MergePlan plan;
    bool loaded = false;
    {
        const platform::BusyCursor busy;
        loaded = plan.load(db, folder, ids, target, MergePlan::Persons | MergePlan::Units | MergePlan::Photos,
                           packageName);
    }
    if (!loaded) {
        showRefusal(plan);
        return MergeOutcome::Refused;
    }
    // An earlier merge's waiting photos could otherwise land over this merge's.
    if (!FinishPhotoMerges(state))
        return MergeOutcome::Refused;
    // The photos wait beside their places until the rows are committed.
    StagedPhotos photos(photoFolder(state));
    QString error;
    if (!photos.stage(plan.photos(), &error)) {
        tellPhotoFailure(kPersonsNotImported, error);
        return MergeOutcome::Refused;
    }
    bool refused = false;
    try {
        // Asked before the first row is written, without the hourglass over the question.
        if (!ConfirmUnitTakeovers(db, plan)) {
            photos.discard();
            return MergeOutcome::Declined;
        }
        platform::BusyCursor busy;
        // A refusal found in the rows leaves the transaction uncommitted: it rolls back here.
        platform::db::Transaction transaction(db);
        refused = !writePersons(db, plan);
        if (!refused) {
            writeUnits(db, plan);
            photos.record(db);
            transaction.commit();
        }
    } catch (const platform::db::DbError &e) {
        photos.discard();
        platform::showWriteFailure(kPersonsNotImported, e, kPersonsTitle, platform::Icon::Exclamation);
        return MergeOutcome::Refused;
    }
    if (refused) {
        photos.discard();
        showRefusal(plan);
        return MergeOutcome::Refused;
    }
    if (!photos.put(db, &error)) {
        tellPhotoFailure(kPhotosNotPut, error);
        return MergeOutcome::PhotosFailed;
    }
    return MergeOutcome::Merged;
}

} // namespace quendal
