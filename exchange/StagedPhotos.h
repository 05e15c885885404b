#pragma once
// The photos of one package merge, kept in step with the merge's rows whatever
// moment the program is stopped at. Every photo is first written beside its
// place as "<id>.jpg.<merge id>.part"; the merge's transaction then records the
// merge in S_PhotoMerge, and only after the commit are the photos renamed into
// place. The staged photos are flushed to the disk before the commit, and the
// renames before the merge's row is dropped, so that a power cut cannot leave a
// committed merge without its photos. Whatever a stop leaves is settled by finishInterrupted() (at start-up
// and before the next merge): the photos of a merge whose row is there are put
// in place, those of a merge that never committed are removed, so an
// uncommitted photo never replaces an existing one.
//
// A database made before S_PhotoMerge existed cannot prove a commit: there the
// waiting photos of an interrupted merge are removed and the candidates keep
// the photos they had.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace quendal {

struct MergePhoto;

class StagedPhotos {
public:
    // A new merge into the photo folder; an empty folder takes no photos.
    explicit StagedPhotos(const QString &photoFolder);

    QString mergeId() const { return m_mergeId; }

    // Writes every photo beside its place and flushes them to the disk. False
    // with the reason (naming the photo); then nothing of this merge is left in
    // the folder.
    bool stage(const QVector<MergePhoto> &photos, QString *error);
    // Inside the merge's transaction: the row that proves the merge committed.
    // False, with nothing written, when the database has no S_PhotoMerge.
    // DbError when the write fails.
    bool record(const QSqlDatabase &db);
    // After the commit: renames every staged photo into place and then drops the
    // merge's row. False with the reason of the first photo that could not be put
    // in place; that photo waits for finishInterrupted().
    bool put(const QSqlDatabase &db, QString *error);
    // The merge did not commit: its staged photos go.
    void discard();

    struct Settled {
        int placed = 0;  // photos of committed merges put in place
        int removed = 0; // photos of merges that never committed
        QString error;   // why a photo could not be settled; empty when all were
    };
    // Settles the photos interrupted merges left in the folder.
    static Settled finishInterrupted(const QSqlDatabase &db, const QString &photoFolder);

    // How a staged photo is put in place; tests replace it to stop a merge at a
    // chosen photo. Null restores the file system's own rename.
    using Rename = std::function<bool(const QString &from, const QString &to, QString *error)>;
    static void setRename(Rename rename);
    // How the staged photos are flushed to the disk; tests replace it to make the
    // flush fail. Null restores the system's own flush.
    using Flush = std::function<bool(const QString &folder, const QStringList &files, QString *error)>;
    static void setFlush(Flush flush);

private:
    QString m_folder;
    QString m_mergeId;
    QStringList m_ids; // the staged photos' candidates
    bool m_recorded = false;
};

} // namespace quendal
