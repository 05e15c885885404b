#include "exchange/StagedPhotos.h"

#include "exchange/MergePlan.h"
#include "platform/CandidateId.h"
#include "platform/Db.h"
#include "platform/DiskFlush.h"
#include "platform/FileWrites.h"
#include "platform/FolderNames.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <filesystem>

namespace quendal {

namespace {

const QString kMarkTable = QStringLiteral("S_PhotoMerge");

bool renameOnDisk(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    if (ec)
        *error = QString::fromLocal8Bit(ec.message());
    return !ec;
}

StagedPhotos::Rename &renameFunction()
{
    static StagedPhotos::Rename rename;
    return rename;
}

bool renameInto(const QString &from, const QString &to, QString *error)
{
    const StagedPhotos::Rename &rename = renameFunction();
    return rename ? rename(from, to, error) : renameOnDisk(from, to, error);
}

StagedPhotos::Flush &flushFunction()
{
    static StagedPhotos::Flush flush;
    return flush;
}

bool flushStaged(const QString &folder, const QStringList &files, QString *error)
{
    const StagedPhotos::Flush &flush = flushFunction();
    return flush ? flush(folder, files, error) : platform::flushWrittenFiles(folder, files, error);
}

QString photoName(const QString &id) { return id + QStringLiteral(".jpg"); }

QString stagedName(const QString &id, const QString &mergeId)
{
    return photoName(id) + u'.' + mergeId + QStringLiteral(".part");
}

bool hasMarkTable(const QSqlDatabase &db)
{
    return platform::db::scalar(
               db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {kMarkTable})
               .toInt() > 0;
}

// Writes one photo as a new file; an error names why.
QString writeStaged(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    // One byte past the cap tells a photo that grew since it was checked.
    const QByteArray bytes = source.read(MergePlan::MaxPhotoBytes + 1);
    if (source.error() != QFileDevice::NoError)
        return source.errorString();
    if (bytes.size() > MergePlan::MaxPhotoBytes)
        return QStringLiteral("照片太大");
    QFile out(to);
    // Never opened through a link: the name is new to this merge.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return out.errorString();
    QString error;
    if (!platform::writeAll(out, bytes) || !platform::flushAll(out))
        error = out.errorString();
    out.close();
    if (error.isEmpty() && out.error() != QFileDevice::NoError)
        error = out.errorString();
    if (!error.isEmpty())
        QFile::remove(to);
    return error;
}

} // namespace

StagedPhotos::StagedPhotos(const QString &photoFolder)
    : m_folder(photoFolder), m_mergeId(QUuid::createUuid().toString(QUuid::Id128))
{}

bool StagedPhotos::stage(const QVector<MergePhoto> &photos, QString *error)
{
    if (m_folder.isEmpty())
        return true;
    const QDir folder(m_folder);
    QStringList staged;
    for (const MergePhoto &photo : photos) {
        const QString why = writeStaged(photo.path, folder.filePath(stagedName(photo.id, m_mergeId)));
        if (!why.isEmpty()) {
            *error = QStringLiteral("照片 %1 无法复制：%2").arg(folder.filePath(photoName(photo.id)), why);
            discard();
            return false;
        }
        m_ids << photo.id;
        staged << stagedName(photo.id, m_mergeId);
    }
    // On the disk before the merge can commit: once it has, the photos are all it has.
    QString why;
    if (!staged.isEmpty() && !flushStaged(m_folder, staged, &why)) {
        *error = QStringLiteral("照片无法写入磁盘：%1").arg(why);
        discard();
        return false;
    }
    return true;
}

bool StagedPhotos::record(const QSqlDatabase &db)
{
    if (m_ids.isEmpty() || !hasMarkTable(db))
        return false;
    platform::db::exec(db, QStringLiteral("INSERT INTO S_PhotoMerge (MergeId) VALUES (?)"), {m_mergeId});
    m_recorded = true;
    return true;
}

bool StagedPhotos::put(const QSqlDatabase &db, QString *error)
{
    const QDir folder(m_folder);
    QString first;
    for (const QString &id : std::as_const(m_ids)) {
        const QString target = folder.filePath(photoName(id));
        QString why;
        if (!renameInto(folder.filePath(stagedName(id, m_mergeId)), target, &why) && first.isEmpty())
            first = QStringLiteral("照片 %1 无法复制：%2").arg(target, why);
    }
    m_ids.clear();
    if (!first.isEmpty()) {
        *error = first;
        return false;
    }
    // The row goes only once the renames are on the disk: a row lost before them
    // would have the next settling remove the photos as those of a merge that never
    // committed. A row left behind here only tells of a merge already complete; the
    // next settling drops it.
    QString why;
    if (m_recorded && platform::flushFolder(m_folder, &why)) {
        try {
            platform::db::exec(db, QStringLiteral("DELETE FROM S_PhotoMerge WHERE MergeId = ?"), {m_mergeId});
        } catch (const platform::db::DbError &) {}
    }
    return true;
}

void StagedPhotos::discard()
{
    const QDir folder(m_folder);
    for (const QString &id : std::as_const(m_ids))
        QFile::remove(folder.filePath(stagedName(id, m_mergeId)));
    m_ids.clear();
}

StagedPhotos::Settled StagedPhotos::finishInterrupted(const QSqlDatabase &db, const QString &photoFolder)
{
    Settled settled;
    const QDir folder(photoFolder);
    if (photoFolder.isEmpty() || !folder.exists())
        return settled;
    // "<id>.jpg.<merge id>.part" of a merge, or "<id>.jpg.part" as a copy of an older version left it.
    static const QRegularExpression staged(QStringLiteral("^(.{36})\\.jpg(?:\\.([0-9a-f]{32}))?\\.part$"),
                                           QRegularExpression::CaseInsensitiveOption);
    struct Waiting {
        QString file;
        QString id;
        QString mergeId;
    };
    QVector<Waiting> waiting;
    // Only the waiting photos' names: the folder holds a photo per candidate.
    for (const QString &file : platform::namesEndingWith(photoFolder, QStringLiteral(".part"))) {
        const QRegularExpressionMatch m = staged.match(file);
        if (m.hasMatch() && platform::isCandidateId(m.captured(1)))
            waiting.append({file, m.captured(1), m.captured(2).toLower()});
    }

    QSet<QString> committed;
    try {
        if (hasMarkTable(db)) {
            auto rs = platform::db::query(db, QStringLiteral("SELECT MergeId FROM S_PhotoMerge"));
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                committed.insert(rs.text(QStringLiteral("MergeId")).toLower());
        }
    } catch (const platform::db::DbError &e) {
        // Without knowing which merges committed, no waiting photo may go either way.
        settled.error = e.message();
        return settled;
    }

    for (const Waiting &w : std::as_const(waiting)) {
        const QString path = folder.filePath(w.file);
        if (!w.mergeId.isEmpty() && committed.contains(w.mergeId)) {
            QString why;
            if (renameInto(path, folder.filePath(photoName(w.id)), &why))
                ++settled.placed;
            else if (settled.error.isEmpty())
                settled.error = QStringLiteral("照片 %1 无法放入：%2").arg(path, why);
        } else if (QFile::remove(path)) {
            ++settled.removed;
        } else if (settled.error.isEmpty()) {
            settled.error = QStringLiteral("文件 %1 无法删除。").arg(path);
        }
    }
    if (settled.error.isEmpty() && !committed.isEmpty()) {
        try {
            platform::db::exec(db, QStringLiteral("DELETE FROM S_PhotoMerge"));
        } catch (const platform::db::DbError &e) {
            settled.error = e.message();
        }
    }
    return settled;
}

void StagedPhotos::setRename(Rename rename) { renameFunction() = std::move(rename); }

void StagedPhotos::setFlush(Flush flush) { flushFunction() = std::move(flush); }

} // namespace quendal
