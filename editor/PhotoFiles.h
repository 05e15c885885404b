#pragma once
// A candidate's photo: the JPEG file <photo folder>/<A00>.jpg. The database
// holds no reference to it; the name alone ties it to the candidate, and the
// documents and data packages read the same files under the same names.
//
// Ids may come from an imported package, so a path is built from an id only
// when it has the candidate-id form; otherwise nothing is read, written or deleted.

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;
class QLabel;

namespace dossora {

// The largest photo file a user may choose (300 K); a file of exactly this size is accepted.
inline constexpr qint64 MaxPhotoBytes = 307200;

// <photoPath>/<personId>.jpg; empty text when personId is not a candidate id
// or photoPath is empty.
QString photoFilePath(const QString &photoPath, const QString &personId);

// True when the file exists (a folder does not count); false on any error.
bool IsFileExist(const QString &fileName);

// Shows the picture of the file in the photo image of the basic-record panel:
// only a label named "imgPerson" is changed, and only when the file exists and
// reads as a JPEG picture, of any size. True when the picture was shown.
bool LoadPhoto(QLabel *image, const QString &fileName);

// Deletes the candidate's photo file when it exists, read-only or not. Called
// after the candidate's deletion is committed, so it never throws: a failure
// is shown (its text, exclamation icon, title "人员照片删除") and false is
// returned. An id that is not a candidate id touches nothing (false).
bool DelPhoto(const QString &personId, const QString &photoPath);

// A photo file read whole and decoded with the JPEG reader.
struct PhotoData {
    QByteArray bytes;
    QImage image;
};

// Reads a file as a photo: it must exist, hold at most MaxPhotoBytes bytes and
// decode as JPEG (whatever its name says). False with the reason in *error.
bool readPhoto(const QString &fileName, PhotoData *photo, QString *error);
// Decodes bytes as JPEG only; a null image when they are not a JPEG picture.
QImage decodeJpeg(const QByteArray &bytes);

// Replaces `target` by the bytes read from `source`: they are written to a
// temporary file beside the target, which is renamed over it only when every
// byte arrived. On any failure the target is left as it was, byte for byte,
// no temporary file is left behind, and the reason is in *error.
bool writePhoto(QIODevice &source, const QString &target, QString *error);

} // namespace dossora
