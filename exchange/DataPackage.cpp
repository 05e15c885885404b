#include "exchange/DataPackage.h"

#include "archive/Bundra.h"
#include "core/common/ModFilesOrPrinter.h"
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "exchange/CandidateFault.h"
#include "exchange/InfoCaptions.h"
#include "exchange/InfoTableList.h"
#include "exchange/PackageColumns.h"
#include "formats/rowset/RowsetValue.h"
#include "formats/rowset/RowsetWriter.h"
#include "platform/BusyCursor.h"
#include "platform/CandidateId.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/FileLinks.h"
#include "platform/MessageBox.h"
#include "platform/PartialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace quendal {

namespace {

using rowset::RowsetColumn;
using rowset::RowsetValue;

const QString ExportTitle = QStringLiteral("人员信息导出");

// A step that failed, with the text the user is shown. With details, the text is
// already the clerk's sentence (a candidate's value) and the details say where.
// Paths are the program's business, not the clerk's: a file goes into the text by
// its name, and where it is (place) goes into the details.
// An export that fails leaves no package behind; the database is only read.
const platform::WriteFailure kNotExported{QStringLiteral("数据包没有导出"), false};

struct ExportError {
    QString text;
    QString details;
    QString place;
};

QString fileNameOf(const QString &path) { return QFileInfo(path).fileName(); }

// Whether a text names a place inside one of the folders.
bool namesAPlace(const QString &text, const QStringList &folders)
{
    for (const QString &folder : folders)
        if (!folder.isEmpty() &&
            (text.contains(QDir::cleanPath(folder)) || text.contains(QDir::toNativeSeparators(QDir::cleanPath(folder)))))
            return true;
    return false;
}

void addDetails(platform::FailureMessage &failure, const QString &place)
{
    if (!place.isEmpty())
        failure.details += (failure.details.isEmpty() ? QString() : QStringLiteral("\n")) + place;
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The work folder goes in every case, also after a refusal or an error.
class WorkFolder {
public:
    explicit WorkFolder(QString path) : m_path(std::move(path)) {}
    ~WorkFolder()
    {
        if (FolderExists(m_path))
            DeleteFolderAll(m_path);
    }
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    // Empty and present: what an earlier run left behind never reaches the package.
    void prepare() const
    {
        if (FolderExists(m_path) && !DeleteFolderAll(m_path))
            throw ExportError{QStringLiteral("程序的临时文件夹无法清空，数据包没有导出。"), QString(),
                              QDir::toNativeSeparators(m_path)};
        if (QFileInfo::exists(m_path) || !QDir().mkpath(m_path))
            throw ExportError{QStringLiteral("程序的临时文件夹无法创建，数据包没有导出。"), QString(),
                              QDir::toNativeSeparators(m_path)};
    }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }

private:
    QString m_path;
};

// The selected ids as a temporary table the queries join in: bound one by one, so no
// id is ever SQL text and their number meets no limit on bound values.
class SelectedIds {
public:
    SelectedIds(const QSqlDatabase &db, const QStringList &ids) : m_db(db)
    {
        platform::db::exec(m_db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS PackageIds "
                                                "(A00 TEXT COLLATE NOCASE PRIMARY KEY)"));
        m_created = true;
        platform::db::Transaction transaction(m_db);
        platform::db::exec(m_db, QStringLiteral("DELETE FROM temp.PackageIds"));
        QSqlQuery insert(m_db);
        if (!insert.prepare(QStringLiteral("INSERT OR IGNORE INTO temp.PackageIds (A00) VALUES (?)")))
            throw platform::db::DbError(insert.lastError());
        for (const QString &id : ids) {
            insert.bindValue(0, id);
            if (!insert.exec())
                throw platform::db::DbError(insert.lastError());
        }
        transaction.commit();
    }
    ~SelectedIds()
    {
        if (!m_created)
            return;
        try {
            platform::db::exec(m_db, QStringLiteral("DROP TABLE IF EXISTS temp.PackageIds"));
        } catch (const platform::db::DbError &) {
            // A temporary table goes with the connection anyway.
        }
    }
    SelectedIds(const SelectedIds &) = delete;
    SelectedIds &operator=(const SelectedIds &) = delete;

    // The condition that keeps the rows of the selected candidates.
    static QString filter(const QString &idColumn)
    {
        return idColumn + QStringLiteral(" IN (SELECT A00 FROM temp.PackageIds)");
    }

private:
    QSqlDatabase m_db;
    bool m_created = false;
};

// Where a column of a query's result is, its name compared without regard to case; -1 when it is not.
qsizetype indexOfName(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A peer's number, date or yes/no field holds no empty text: a blank there is no value.
QVariant packageValue(const QVariant &value, const RowsetColumn &column)
{
    if (!value.isValid() || value.isNull())
        return {};
    const bool text = column.kind == RowsetColumn::Kind::Text || column.kind == RowsetColumn::Kind::LongText;
    if (!text && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return {};
    return value;
}

// Writes the rowset files into the work folder, one query each, read forward only and
// written row by row, so only the row in hand is held in memory. Each file is handed to
// the package's zip as soon as it is complete, to be deflated while the next is written.
class PackageFiles {
public:
    PackageFiles(const QSqlDatabase &db, const WorkFolder &folder, bundra::cZip &zip)
        : m_db(db), m_folder(folder), m_zip(zip)
    {}

    QStringList written() const { return m_written; }

    // Runs the query; its columns are declared by `columnsOf` from the result's names.
    // The rows of a file that holds candidates' values (`candidateTable`: the set they
    // belong to) are refused in the clerk's words, naming candidate, set and field.
    template <typename ColumnsOf>
    void write(const QString &fileName, const QString &sql, const QVariantList &params, ColumnsOf columnsOf,
               const QString &candidateTable = QString())
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw platform::db::DbError(query.lastError());
        for (qsizetype i = 0; i < params.size(); ++i)
            query.bindValue(int(i), params.at(i));
        if (!query.exec())
            throw platform::db::DbError(query.lastError());
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        const QVector<RowsetColumn> columns = columnsOf(names);

        QFile file(m_folder.filePath(fileName));
        // The file is named in the text; where it lies goes into the details.
        const QString place = QDir::toNativeSeparators(file.fileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ExportError{QStringLiteral("无法写入文件“%1”：%2").arg(fileName, file.errorString()), QString(), place};
        rowset::RowsetWriter writer(&file);
        const auto failed = [&] {
            return ExportError{QStringLiteral("%1：%2").arg(fileName, writer.errorString()), QString(), place};
        };
        if (!writer.begin(columns))
            throw failed();
        QVector<QVariant> values(columns.size());
        while (query.next()) {
            for (qsizetype i = 0; i < columns.size(); ++i)
                values[i] = packageValue(query.value(int(i)), columns.at(i));
            if (!writer.writeRow(values)) {
                if (!candidateTable.isEmpty())
                    refuseCandidateValue(candidateTable, names, columns, values,
                                         QStringLiteral("%1：%2").arg(fileName, writer.errorString()));
                throw failed();
            }
        }
        if (query.lastError().isValid())
            throw platform::db::DbError(query.lastError());
        if (!writer.finish())
            throw failed();
        file.close();
        m_zip.DeflateAhead(file.fileName());
        m_written << fileName;
    }

    // A file of a fixed column list, selected by those names.
    void writeFixed(const QString &fileName, const QString &sql, const QVariantList &params,
                    const QVector<RowsetColumn> &columns, const QString &candidateTable = QString())
    {
        write(
            fileName, sql, params,
            [&](const QStringList &names) {
                if (names.size() != columns.size())
                    throw ExportError{QStringLiteral("%1：查询结果的列数不符").arg(fileName)};
                return columns;
            },
            candidateTable);
    }

    void addFile(const QString &fileName) { m_written << fileName; }

private:
    // Throws the clerk's sentence for the first value of the row the package cannot
    // carry; returns when the row's values all fit (the write failed otherwise).
    void refuseCandidateValue(const QString &table, const QStringList &names, const QVector<RowsetColumn> &columns,
                              const QVector<QVariant> &values, const QString &where) const
    {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const RowsetValue::Fault fault = RowsetValue::check(columns.at(i), values.at(i));
            if (fault == RowsetValue::Fault::None)
                continue;
            CandidateFault candidate;
            candidate.id = values.value(indexOfName(names, QStringLiteral("A00"))).toString();
            const qsizetype nameAt = indexOfName(names, QStringLiteral("A0101"));
            candidate.name =
                nameAt >= 0
                    ? values.at(nameAt).toString()
                    : platform::db::scalar(m_db, QStringLiteral("SELECT A0101 FROM A01 WHERE A00 = ?"), {candidate.id})
                          .toString();
            candidate.table = table;
            candidate.column = names.at(i);
            candidate.problem = CandidateFault::problemOf(fault, columns.at(i), values.at(i));
            throw ExportError{candidate.text(InfoCaptions::load(m_db)) + QStringLiteral("，不能导出！"), where};
        }
    }

    QSqlDatabase m_db;
    const WorkFolder &m_folder;
    bundra::cZip &m_zip;
    QStringList m_written;
};

QString selectList(const QVector<RowsetColumn> &columns)
{
    QStringList names;
    for (const RowsetColumn &column : columns)
        names << quoted(column.name);
    return names.join(QStringLiteral(", "));
}

void writePersonList(PackageFiles &files)
{
    // The short list the receiver shows: captions for the sex and the unit, the unit's
    // code under dmCod, the birth date as text.
    files.writeFixed(QStringLiteral("PersonLst.xml"),
                     QStringLiteral("SELECT A01.A0199, A01.A00, A01.A0101, A01.A0115, "
                                    "strftime('%Y-%m-%d', A01.A0104) AS A0104, GB2261_A0102.DmCpt AS A0102, "
                                    "KDTB76_A0115A.DmCod AS dmCod, KDTB76_A0115A.DmCpt AS A0115A "
                                    "FROM A01 LEFT JOIN GB2261 AS GB2261_A0102 ON A01.A0102 = GB2261_A0102.DmCod "
                                    "LEFT JOIN KDTB76 AS KDTB76_A0115A ON A01.A0115A = KDTB76_A0115A.DmCod "
                                    "WHERE ") +
                         SelectedIds::filter(QStringLiteral("A01.A00")) + QStringLiteral(" ORDER BY A01.A0199"),
                     {}, PackageColumns::personList(), QStringLiteral("A01"));
}

// False after the refusal: the nominating unit's edition sends nothing without its own unit.
bool writeUnitCode(PackageFiles &files, const AppState &state)
{
    const QSqlDatabase db = state.DbConn();
    const QVariant found =
        platform::db::scalar(db, QStringLiteral("SELECT count(*) FROM KDTB76 WHERE DmCod = ?"), {state.UserUnitCode});
    if (found.toLongLong() == 0 && state.RunMode == RunMode::NominatingUnit) {
        platform::msgBox(QStringLiteral("系统没有设置推选单位，不能上报！"), platform::Buttons::Ok,
                         platform::Icon::Information, QStringLiteral("数据上报"));
        return false;
    }
    files.writeFixed(QStringLiteral("UnitCod.xml"),
                     QStringLiteral("SELECT DmCod AS Dmcod, DmCpt, DmLevCod FROM KDTB76 WHERE DmCod = ?"),
                     {state.UserUnitCode}, PackageColumns::unitCode());
    return true;
}

void writeSet(PackageFiles &files, const QSqlDatabase &db, const InfoTableEntry &entry)
{
    // The name becomes a file name in the work folder: a plain table name only.
    static const QRegularExpression plainName(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]+")));
    if (!plainName.match(entry.TblName).hasMatch())
        throw ExportError{QStringLiteral("信息集的表名“%1”不能作为文件名。").arg(entry.TblName)};
    const QString fileName = entry.TblName + QStringLiteral(".xml");

    if (entry.isUnitTable()) {
        const QVector<RowsetColumn> columns = PackageColumns::units();
        files.writeFixed(fileName,
                         QStringLiteral("SELECT ") + selectList(columns) +
                             QStringLiteral(" FROM KDTB76 ORDER BY length(DmLevCod), DmLevCod"),
                         {}, columns);
        return;
    }

    QString order;
    if (entry.TblName.compare(QLatin1String("A01"), Qt::CaseInsensitive) == 0)
        order = QStringLiteral("t.A0199");
    else if (entry.MultiRow == 1)
        order = QStringLiteral("t.A00, t.") + quoted(entry.TblName + QStringLiteral("99"));
    else
        order = QStringLiteral("t.A00");
    const PackageColumns kinds = PackageColumns::forSet(db, entry.TblName);
    files.write(
        fileName,
        QStringLiteral("SELECT t.* FROM ") + quoted(entry.TblName) + QStringLiteral(" AS t WHERE ") +
            SelectedIds::filter(QStringLiteral("t.A00")) + QStringLiteral(" ORDER BY ") + order,
        {}, [&](const QStringList &names) { return kinds.columns(names); }, entry.TblName);
}

void copyPhotos(PackageFiles &files, const WorkFolder &folder, const QString &photoPath, const QStringList &ids)
{
    if (photoPath.isEmpty())
        return;
    for (const QString &id : ids) {
        // The id becomes part of a path: only the id form does.
        if (!platform::isCandidateId(id))
            continue;
        const QString name = id + QStringLiteral(".jpg");
        const QString source = QDir(photoPath).filePath(name);
        const QString target = folder.filePath(name);
        if (!QFileInfo(source).isFile() || QFileInfo::exists(target))
            continue;
        // The package only reads the photo: a link spares copying ten thousand files.
        QString why;
        if (!platform::linkOrCopyFile(source, target, &why))
            throw ExportError{QStringLiteral("照片“%1”无法复制：%2").arg(name, why), QString(),
                              QDir::toNativeSeparators(source)};
        files.addFile(name);
    }
}

// A new file beside the target under a name of its own, which the next start or the
// next package written into that folder recognises should this process not finish it;
// removed again unless released.
class PartialFile {
public:
    explicit PartialFile(const QString &target)
    {
        platform::removeAbandonedPartialFiles(QFileInfo(target).absolutePath());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = platform::partialFilePath(target);
            QFile file(candidate);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                m_path = candidate;
                return;
            }
            if (file.error() != QFileDevice::OpenError || !QFileInfo::exists(candidate))
                throw ExportError{QStringLiteral("无法写入数据包“%1”：%2").arg(fileNameOf(target), file.errorString()),
                                  QString(), QDir::toNativeSeparators(target)};
        }
        throw ExportError{QStringLiteral("无法写入数据包“%1”。").arg(fileNameOf(target)), QString(),
                          QDir::toNativeSeparators(target)};
    }
    ~PartialFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    QString path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    QString m_path;
};

QStringList sortedNames(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Packs the work folder with `zip` (which may have deflated files already) into a new
// archive beside the target and puts it in place only once it holds every file: an
// earlier package at `path` stays as it was otherwise, and never keeps entries of its own.
void pack(bundra::cZip &zip, const WorkFolder &folder, const QStringList &files, const QString &path)
{
    const QFileInfo target(path);
    PartialFile partial(target.absoluteFilePath());

    zip.ClearFileSpecs();
    zip.AddFileSpec(folder.filePath(QStringLiteral("*.*")));
    zip.setAllowAppend(false);
    zip.setZipFile(partial.path());
    zip.Zip();

    bundra::cUnzip check;
    check.setZipFile(partial.path());
    if (check.Directory() != 0)
        throw ExportError{QStringLiteral("压缩好的数据包“%1”无法读出，数据包没有导出。").arg(target.fileName()),
                          QString(), check.LastError()};
    QStringList packed;
    for (int i = 1; i <= check.FileCount(); ++i)
        packed << check.Filename(i);
    if (sortedNames(packed) != sortedNames(files))
        throw ExportError{
            QStringLiteral("数据包不完整：应有 %1 个文件，压缩文件中有 %2 个。").arg(files.size()).arg(packed.size())};

    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(partial.path()).toStdString()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).toStdString()), error);
    if (error)
        throw ExportError{QStringLiteral("无法保存数据包“%1”：%2")
                              .arg(target.fileName(), QString::fromLocal8Bit(error.message().c_str())),
                          QString(), QDir::toNativeSeparators(target.absoluteFilePath())};
    partial.release(); // its name is the package's now
}

} // namespace

bool PersonDataEmport(const AppState &state, const QString &path, const QStringList &ids)
{
    const QSqlDatabase db = state.DbConn();
    const WorkFolder folder(QDir(state.ProgramDir).filePath(files::ExportWork));
    std::optional<platform::BusyCursor> busy;
    platform::FailureMessage failure;
    try {
        folder.prepare();
        InfoTableList sets;
        if (!GetInfoTableList(db, sets))
            return false;
        const SelectedIds selected(db, ids);
        bundra::cZip zip;
        PackageFiles files(db, folder, zip);
        writePersonList(files);
        if (!writeUnitCode(files, state))
            return false;

        busy.emplace();
        for (const InfoTableEntry &entry : std::as_const(sets))
            writeSet(files, db, entry);
        files.writeFixed(QStringLiteral("Version.xml"),
                         QStringLiteral("SELECT ") + selectList(PackageColumns::version()) +
                             QStringLiteral(" FROM Version ORDER BY VerCod"),
                         {}, PackageColumns::version());
        copyPhotos(files, folder, state.PhotoPath, ids);
        pack(zip, folder, files.written(), path);
        return true;
    } catch (const ExportError &e) {
        // A refusal of a candidate's value comes with its details and says it all.
        failure = e.details.isEmpty() ? platform::writeFailureMessage(kNotExported, e.text)
                                      : platform::FailureMessage{e.text, e.details};
        addDetails(failure, e.place);
    } catch (const platform::db::DbError &e) {
        failure = platform::writeFailureMessage(kNotExported, e);
    } catch (const bundra::ArchiveError &e) {
        failure = platform::writeFailureMessage(kNotExported, e.text());
        // The archive names the files it packs by where they are: the program's working
        // folder, or the package's temporary name beside the target.
        if (namesAPlace(failure.text, {state.ProgramDir, QFileInfo(path).absolutePath()}))
            failure = {kNotExported.notDone + QStringLiteral("：压缩数据包时出错。"), e.text()};
    }
    busy.reset();
    platform::MessageRequest box{failure.text, platform::Buttons::Ok, platform::Icon::Exclamation, ExportTitle};
    box.details = failure.details;
    platform::msgBox(std::move(box));
    return false;
}

} // namespace quendal
