/*
 * Finds, shows, checks, deletes and writes candidates' photos, stored as one .jpg file per
 * candidate id. Showing a stored photo and reading a chosen one both decode through decodeJpeg, so
 * they accept the same format, but only readPhoto limits the size. readPhoto and writePhoto hand
 * failure texts back through the error pointer, which must not be null, while DelPhoto shows its
 * own message.
 */
#include "editor/PhotoFiles.h"

#include "platform/CandidateId.h"
#include "platform/FailureBox.h"
#include "platform/FileWrites.h"
#include "platform/MessageBox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QSaveFile>

namespace dossora {

QString photoFilePath(const QString &photoPath, const QString &personId)
{
    // An id that isCandidateId refuses never becomes part of a path; the empty result tells the
    // caller that there is no file name.
    if (photoPath.isEmpty() || !platform::isCandidateId(personId))
        return QString();
    return QDir(photoPath).filePath(personId + QStringLiteral(".jpg"));
}

bool IsFileExist(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    return QFileInfo(fileName).isFile();
}

bool LoadPhoto(QLabel *image, const QString &fileName)
{
    // Only the label named imgPerson is filled. On any failure the label keeps the picture it had,
    // so clearing an old photo is up to the caller.
    if (!image || image->objectName() != QLatin1String("imgPerson") || !IsFileExist(fileName))
        return false;
    // No size limit here: photos from a data package may be larger than a user may choose.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QImage picture = decodeJpeg(file.readAll());
    if (picture.isNull())
        return false;
    image->setPixmap(QPixmap::fromImage(picture));
    return true;
}

bool DelPhoto(const QString &personId, const QString &photoPath)
{
    const QString fileName = photoFilePath(photoPath, personId);
    if (fileName.isEmpty())
        return false;
    // A photo that is already absent counts as deleted, so repeating the call succeeds.
    if (!IsFileExist(fileName))
        return true;
    QFile file(fileName);
    // A read-only photo is deleted too.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    if (file.remove())
        return true;
    platform::showWriteFailure({QStringLiteral("照片文件没有删除"), false}, file.errorString(),
                               QStringLiteral("人员照片删除"), platform::Icon::Exclamation);
    return false;
}

QImage decodeJpeg(const QByteArray &bytes)
{
    QByteArray data = bytes;
    // QBuffer needs a non-const array that outlives it, hence the local copy.
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoDetectImageFormat(false); // a PNG named .jpg is not a photo
    return reader.read();
}

bool readPhoto(const QString &fileName, PhotoData *photo, QString *error)
{
    QFile file(fileName);
    if (!IsFileExist(fileName)) {
        *error = QStringLiteral("文件不存在：") + QDir::toNativeSeparators(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // Read one byte more than allowed, so that a file that grew since it was chosen is still caught.
    const QByteArray bytes = file.read(MaxPhotoBytes + 1);
    // A failed read can return fewer bytes, so the error is checked before size and format;
    // otherwise a cut-off read could be reported as a wrong format.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    // A file of exactly MaxPhotoBytes passes; the one extra byte requested above is what reveals a
    // larger one.
    if (bytes.size() > MaxPhotoBytes) {
        *error = QStringLiteral("照片文件大于300K");
        return false;
    }
    const QImage image = decodeJpeg(bytes);
    if (image.isNull()) {
        *error = QStringLiteral("不是JPEG格式的照片");
        return false;
    }
    // The result is filled only after every check, so a failure leaves the caller's photo
    // unchanged. The file's own bytes are kept beside the decoded image, so storing them needs no
    // second JPEG compression.
    photo->bytes = bytes;
    photo->image = image;
    return true;
}

bool writePhoto(QIODevice &source, const QString &target, QString *error)
{
    if (target.isEmpty()) {
        *error = QStringLiteral("没有照片文件名");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a copy that
    // fails midway leaves an existing photo intact.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    return platform::copyAndCommit(source, out, error);
}

} // namespace dossora
