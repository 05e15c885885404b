#pragma once
// Folders, files and hand-built archives for the archive tests.

#include "TestFiles.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <zip.h>

// Readable failure output for texts and lists of them.
void PrintTo(const QString &text, std::ostream *os);

namespace fixtures {

// A fixed local time with an even second count, which zip times hold exactly.
QDateTime stamp(int day, int hour = 10, int minute = 20, int second = 30);

// Writes the file (and its folder) and gives it a modification time.
void writeStampedFile(const QString &path, const QByteArray &data, const QDateTime &modified = stamp(1));
using ::readFile;
// A file by the bytes of its path, folders made on the way: for names that are not UTF-8, such
// as a tool leaves that unpacked a GBK archive, and that QFile cannot spell.
void writeRawFile(const QByteArray &path, const QByteArray &data);
// Removes a folder with everything in it, names that are not UTF-8 too (QDir skips those).
void removeRawTree(const QString &root);
quint32 crc32(const QByteArray &data);

// Every file, folder and link below root, relative, "/"-separated, sorted; folders end in "/".
QStringList tree(const QString &root);

struct RawEntry {
    QByteArray name;
    QByteArray data;
    zip_flags_t nameFlags = ZIP_FL_ENC_GUESS;
    bool link = false;                      // a Unix symbolic link whose target is data
    zip_uint8_t madeBy = ZIP_OPSYS_DEFAULT; // MS-DOS entries get the attributes a Windows peer writes
    bool unflagged = false;                 // without the UTF-8 flag whatever the bytes, as Info-ZIP's zip writes names
};
// Builds an archive with libzip directly, names stored as given.
void buildArchive(const QString &path, const QList<RawEntry> &entries);

struct StoredEntry {
    QByteArray rawName;
    bool utf8Flag = false;
    QByteArray data;
    bool encrypted = false;
    zip_uint8_t madeBy = 0;
    zip_uint32_t attributes = 0;
};
// Reads an archive back with libzip directly (no passwords).
QList<StoredEntry> readArchive(const QString &path);
// Entry names as a peer reads them: UTF-8 where flagged, GBK otherwise; sorted.
QStringList entryNames(const QString &path);

// The number and text of the ArchiveError a call throws; 0 and empty when it throws none.
int errorNumber(const std::function<void()> &call);
QString errorText(const std::function<void()> &call);

// Gives an archive libzip wrote without a comment the comment bytes, whatever they hold (libzip
// itself takes only text).
void setArchiveComment(const QString &path, const QByteArray &comment);

// Overwrites every occurrence of from in the file with to (of the same length); gives two entries
// one name, say, which libzip refuses to write but other tools do.
void replaceBytes(const QString &path, const QByteArray &from, const QByteArray &to);

// Overwrites the declared uncompressed size of the first entry in the central directory.
void patchDeclaredSize(const QString &path, quint32 size);

} // namespace fixtures
