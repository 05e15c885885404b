/*
 * Checks the helpers and the dialog that put a candidate's photo into the photo folder, working on
 * real files under the test home. A test typically writes a picture to choose, scripts the file
 * dialog and the message boxes, then clicks cmdSelPic to choose and cmdOK to copy the choice to
 * the target path. The scripts have to exist before the click that opens their box. Afterwards the
 * tests look at the bytes at the target, at IsCancel and at what else lies in the folder. The main
 * rule is that a refused or failed change leaves the old photo whole.
 */
#include "ScriptedDialogs.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "WindowChild.h"
#include "editor/PhotoFiles.h"
#include "editor/frmPicturePreview.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace dossora;
using platform::Answer;
using platform::Icon;

namespace {

const QString kId = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

// A JPEG picture of the given size in bytes: a small picture padded with
// comment segments, so that the JPEG reader reads it whatever its size.
QByteArray jpegBytes(qint64 size = 0, QColor colour = Qt::red)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    if (size == 0)
        return bytes;
    EXPECT_GE(size, bytes.size());
    QByteArray padding;
    qint64 missing = size - bytes.size();
    while (missing > 0) {
        // A segment has two marker bytes and a two-byte length that counts itself but not the
        // marker, so 2 + 65535 = 65537 bytes is the largest. The length written is segment - 2,
        // high byte first, and the filler is segment - 4.
        qint64 segment = std::min<qint64>(missing, 65537);
        // A rest of 1 to 3 bytes is too short for a segment, which needs at least four. With 65539
        // missing, a full segment would leave 2; taking 65533 leaves 6, enough for the next.
        if (missing - segment > 0 && missing - segment < 4)
            segment -= 4;
        padding += char(0xFF);
        padding += char(0xFE);
        padding += char((segment - 2) >> 8);
        padding += char((segment - 2) & 0xFF);
        padding += QByteArray(segment - 4, 'x');
        missing -= segment;
    }
    return bytes.left(2) + padding + bytes.mid(2); // after the start-of-image marker
}

// A good picture in the wrong format. Stored under a .jpg name, it shows whether the content is
// tested and not just the extension.
QByteArray pngBytes()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A source that delivers some bytes and then fails, as a disk or network would.
class FailingSource : public QIODevice {
public:
    explicit FailingSource(qint64 goodBytes) : m_good(goodBytes) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The error comes on the read after the good bytes have run out: with 40000 good bytes,
        // these are delivered before the -1. The text set here is the one writePhoto has to pass
        // on.
        if (m_done >= m_good) {
            setErrorString("读取中断");
            return -1;
        }
        const qint64 n = std::min(maxSize, m_good - m_done);
        std::fill(data, data + n, 'z');
        m_done += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_good;
    qint64 m_done = 0;
};

// The members are built in order: photos needs home, and target needs photos. Files to choose go
// into home, outside the photo folder, so they do not show up in photoFolder().
struct PhotoTest : ::testing::Test {
    TestHome home{false};
    QString photos = home.file("QuenPhotos");
    QString target = QDir(photos).filePath(kId + ".jpg");

    QString writeChosen(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.file(name);
        writeFile(path, bytes);
        return path;
    }
    // Hidden files are listed too, so a leftover temporary file whose name begins with a dot is
    // found as well.
    QStringList photoFolder() const { return QDir(photos).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

// The id must have its upper-case form; lower case, added path parts or an empty id give an empty
// path, as does an empty folder. A slash at the end of the folder must not be doubled.
TEST_F(PhotoTest, PhotoFileNameOnlyForACandidateId)
{
    const struct {
        QString folder, id, expected;
    } cases[] = {
        {"/p/QuenPhotos", kId, "/p/QuenPhotos/" + kId + ".jpg"},
        {"/p/QuenPhotos/", kId, "/p/QuenPhotos/" + kId + ".jpg"},
        {"/p/QuenPhotos", kId.toLower(), ""},
        {"/p/QuenPhotos", "../../etc/passwd", ""},
        {"/p/QuenPhotos", kId + "/../x", ""},
        {"/p/QuenPhotos", "", ""},
        {"", kId, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(photoFilePath(c.folder, c.id), c.expected) << c.id.toStdString();
}

TEST_F(PhotoTest, IsFileExist)
{
    writeFile(target, "x");
    EXPECT_TRUE(IsFileExist(target));
    EXPECT_FALSE(IsFileExist(target + ".gone"));
    EXPECT_FALSE(IsFileExist(photos)); // a folder
    EXPECT_FALSE(IsFileExist(QString()));
}

TEST_F(PhotoTest, LoadPhotoOnlyIntoThePersonImage)
{
    writeFile(target, jpegBytes());
    const QString notJpeg = writeChosen("png.jpg", pngBytes());
    const QString large = writeChosen("large.jpg", jpegBytes(MaxPhotoBytes + 100000));
    const struct {
        const char *label;
        QString file;
        bool shown;
    } cases[] = {
        {"imgPerson", target, true},   {"imgPerson", large, true}, // the size limit is for choosing, not for showing
        {"imgOther", target, false},   {"imgPerson", target + ".gone", false},
        {"imgPerson", notJpeg, false},
    };
    for (const auto &c : cases) {
        QLabel image;
        image.setObjectName(c.label);
        // The return value and the pixmap must agree: true means a picture was set, false that the
        // label stayed empty. A label with another name is left alone even when the file is good.
        EXPECT_EQ(LoadPhoto(&image, c.file), c.shown) << c.label << " " << c.file.toStdString();
        EXPECT_EQ(!image.pixmap().isNull(), c.shown) << c.label << " " << c.file.toStdString();
    }
}

TEST_F(PhotoTest, DelPhotoDeletesAReadOnlyPhoto)
{
    writeFile(target, jpegBytes());
    // On Windows a read-only file cannot be deleted until it is made writable again; on Unix the
    // permission of the folder decides.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    EXPECT_TRUE(DelPhoto(kId, photos));
    EXPECT_FALSE(QFile::exists(target));
    // A candidate without a photo: no error, no box.
    EXPECT_TRUE(DelPhoto(kId, photos));
}

TEST_F(PhotoTest, DelPhotoWithABadIdTouchesNothing)
{
    // From the photo folder, ../victim would lead to exactly this file. The next file lies where
    // the lower-case id would lead, so an id used unchecked would show as a lost file.
    writeFile(home.file("victim.jpg"), "keep");
    writeFile(QDir(photos).filePath(kId.toLower() + ".jpg"), "keep");
    for (const QString &id : {QString("../victim"), kId.toLower(), QString()})
        EXPECT_FALSE(DelPhoto(id, photos)) << id.toStdString();
    EXPECT_EQ(readFile(home.file("victim.jpg")), "keep");
    EXPECT_EQ(photoFolder(), QStringList{kId.toLower() + ".jpg"});
}

TEST_F(PhotoTest, DialogWithoutPresentPhoto)
{
    frmPicturePreview dialog(photos, kId);
    EXPECT_EQ(dialog.objectName(), "frmPicturePreview");
    EXPECT_EQ(dialog.windowTitle(), "照片预览");
    EXPECT_EQ(child<QPushButton>(dialog, "cmdSelPic")->text(), "选择(&S)...");
    EXPECT_EQ(child<QPushButton>(dialog, "cmdOK")->text(), "确   定");
    EXPECT_EQ(child<QPushButton>(dialog, "cmdCancel")->text(), "取   消");
    EXPECT_EQ(child<QLabel>(dialog, "lblNewPicture")->text(), "新照片");
    EXPECT_EQ(child<QLabel>(dialog, "lblOldPicture")->text(), "当前没有照片");
    EXPECT_EQ(dialog.personID(), kId);
    EXPECT_EQ(dialog.OldPhotoFile(), "");
    EXPECT_EQ(dialog.TargetPhotoFile(), target);
    EXPECT_TRUE(dialog.IsCancel());
    EXPECT_TRUE(child<QLabel>(dialog, "imgOld")->pixmap().isNull());
}

TEST_F(PhotoTest, DialogShowsThePresentPhoto)
{
    writeFile(target, jpegBytes(400000)); // larger than a user may choose: it came from elsewhere
    frmPicturePreview dialog(photos, kId);
    EXPECT_EQ(child<QLabel>(dialog, "lblOldPicture")->text(), "当前照片");
    EXPECT_FALSE(child<QLabel>(dialog, "imgOld")->pixmap().isNull());
    EXPECT_EQ(dialog.OldPhotoFile(), target);

    // The path stays known though the content is no picture. A file that exists but cannot be
    // shown gets its own caption, different from the one for no file at all.
    writeFile(target, "no picture");
    frmPicturePreview broken(photos, kId);
    EXPECT_EQ(child<QLabel>(broken, "lblOldPicture")->text(), "没有找到照片");
    EXPECT_EQ(broken.OldPhotoFile(), target);
}

TEST_F(PhotoTest, ChosenFileSizeLimit)
{
    const struct {
        qint64 size;
        bool accepted;
    } cases[] = {{MaxPhotoBytes, true}, {MaxPhotoBytes + 1, false}};
    for (const auto &c : cases) {
        const QString chosen = writeChosen("chosen.jpg", jpegBytes(c.size));
        // The limit is inclusive, so a single byte decides. A padded picture of the wrong size
        // would make the case worthless, hence the ASSERT.
        ASSERT_EQ(QFileInfo(chosen).size(), c.size);
        ScriptedFileDialogs files;
        files.expectOpenFile(chosen);
        ScriptedMessages messages;
        if (!c.accepted)
            messages.expect("所选照片文件不能大于300K,请重新选择");
        frmPicturePreview dialog(photos, kId);
        child<QPushButton>(dialog, "cmdSelPic")->click();
        if (c.accepted) {
            EXPECT_EQ(dialog.NewPhotoFile(), chosen);
            EXPECT_EQ(child<QLabel>(dialog, "lblNewPicture")->text(), "新照片");
            EXPECT_FALSE(child<QLabel>(dialog, "imgNew")->pixmap().isNull());
        } else {
            const platform::MessageRequest box = messages.only();
            EXPECT_EQ(box.text, "所选照片文件不能大于300K,请重新选择");
            EXPECT_EQ(box.icon, Icon::Exclamation);
            EXPECT_EQ(box.buttons, platform::Buttons::Ok);
            EXPECT_EQ(box.title, "选择照片");
            EXPECT_EQ(dialog.NewPhotoFile(), "");
            EXPECT_EQ(child<QLabel>(dialog, "lblNewPicture")->text(), "当前没有照片");
        }
        // After a refused choice there is nothing to copy: OK still counts as not cancelled and
        // the target stays absent, which readFile reports through its second argument.
        child<QPushButton>(dialog, "cmdOK")->click();
        EXPECT_FALSE(dialog.IsCancel());
        EXPECT_EQ(readFile(target, "<none>"), c.accepted ? readFile(chosen) : QByteArray("<none>")) << c.size;
        // The second pass expects no file at the target, and the first one has just written it.
        QFile::remove(target);
    }
}

TEST_F(PhotoTest, FileDialogRequest)
{
    writeFile(target, jpegBytes());
    ScriptedFileDialogs files;
    files.expectOpenFile(ScriptedFileDialogs::cancel);
    frmPicturePreview dialog(photos, kId);
    child<QPushButton>(dialog, "cmdSelPic")->click();
    const platform::FileDialogRequest request = files.only();
    EXPECT_EQ(request.kind, platform::FileDialogKind::OpenFile);
    EXPECT_EQ(request.title, "");
    EXPECT_EQ(request.filter, "图片文件 (*.jpg)");
    EXPECT_EQ(request.folder, target);
    EXPECT_EQ(child<QLabel>(dialog, "lblNewPicture")->text(), "当前没有照片");
    EXPECT_EQ(dialog.NewPhotoFile(), "");
}

TEST_F(PhotoTest, ChosenFileThatIsNotAJpegIsRefused)
{
    for (const QByteArray &content : {QByteArray("just text"), pngBytes(), QByteArray()}) {
        const QString chosen = writeChosen("picture.jpg", content);
        ScriptedFileDialogs files;
        files.expectOpenFile(chosen);
        frmPicturePreview dialog(photos, kId);
        child<QPushButton>(dialog, "cmdSelPic")->click();
        // The refusal shows in the caption, and no message box is scripted here. OK afterwards
        // acts as if nothing had been chosen, so no target appears.
        EXPECT_EQ(child<QLabel>(dialog, "lblNewPicture")->text(), "没有找到照片");
        EXPECT_EQ(dialog.NewPhotoFile(), "");
        EXPECT_TRUE(child<QLabel>(dialog, "imgNew")->pixmap().isNull());
        child<QPushButton>(dialog, "cmdOK")->click();
        EXPECT_FALSE(dialog.IsCancel());
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST_F(PhotoTest, ReplacingAsksFirst)
{
    const QByteArray old = jpegBytes(0, Qt::green);
    writeFile(target, old);
    const QString chosen = writeChosen("new.jpg", jpegBytes(5000, Qt::blue));
    ScriptedFileDialogs files;
    files.expectOpenFile(chosen);
    ScriptedMessages messages;
    messages.expect("确定替换现有照片文件吗？", Answer::No).expect("确定替换现有照片文件吗？", Answer::Yes);

    ScriptedDialogs dialogs;
    // This runs while choosePhoto has the dialog open, so isVisible() tells whether an OK has
    // closed it: No keeps it open and still cancelled, Yes closes it.
    dialogs.expect("frmPicturePreview", [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmPicturePreview &>(d);
        child<QPushButton>(dialog, "cmdSelPic")->click();
        child<QPushButton>(dialog, "cmdOK")->click(); // No
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.IsCancel());
        EXPECT_EQ(readFile(target), old);
        child<QPushButton>(dialog, "cmdOK")->click(); // Yes
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(choosePhoto(photos, kId));
    EXPECT_EQ(readFile(target), readFile(chosen));
    const platform::MessageRequest ask = messages.shown().first();
    EXPECT_EQ(ask.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(ask.icon, Icon::Question);
    EXPECT_EQ(ask.title, "照片预览");
    EXPECT_EQ(photoFolder(), QStringList{kId + ".jpg"}); // no temporary file left
}

TEST_F(PhotoTest, OkWithoutChoiceAndCancel)
{
    const QByteArray old = jpegBytes();
    writeFile(target, old);
    {
        ScriptedDialogs dialogs;
        dialogs.expect("frmPicturePreview",
                       [](QDialog &d) { child<QPushButton>(dynamic_cast<frmPicturePreview &>(d), "cmdOK")->click(); });
        EXPECT_TRUE(choosePhoto(photos, kId)); // the panel shows the unchanged photo again
    }
    const QString chosen = writeChosen("new.jpg", jpegBytes(0, Qt::blue));
    for (const bool closeBox : {false, true}) {
        ScriptedFileDialogs files;
        files.expectOpenFile(chosen);
        ScriptedDialogs dialogs;
        dialogs.expect("frmPicturePreview", [&](QDialog &d) {
            auto &dialog = dynamic_cast<frmPicturePreview &>(d);
            child<QPushButton>(dialog, "cmdSelPic")->click();
            if (closeBox)
                dialog.reject();
            else
                child<QPushButton>(dialog, "cmdCancel")->click();
            // Cancelling has to forget the choice as well, whether it comes from the button or
            // from reject(), which stands for the close box.
            EXPECT_EQ(dialog.NewPhotoFile(), "");
            EXPECT_TRUE(dialog.IsCancel());
        });
        EXPECT_FALSE(choosePhoto(photos, kId));
        EXPECT_EQ(readFile(target), old);
    }
}

TEST_F(PhotoTest, ChosenFileMustStillBeAJpegAtOk)
{
    const QByteArray old = jpegBytes();
    writeFile(target, old);
    const QString chosen = writeChosen("new.jpg", jpegBytes(0, Qt::blue));
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"overwritten with text", [&] { writeFile(chosen, "no longer a picture"); }},
        {"grown too large", [&] { writeFile(chosen, jpegBytes(MaxPhotoBytes + 10)); }},
        {"removed", [&] { QFile::remove(chosen); }},
    };
    for (const auto &c : cases) {
        // Restores a good file, since the pass before has spoiled or removed it; otherwise the
        // choice itself would be refused.
        writeFile(chosen, jpegBytes(0, Qt::blue));
        ScriptedFileDialogs files;
        files.expectOpenFile(chosen);
        ScriptedMessages messages;
        messages.expect("确定替换现有照片文件吗？", Answer::Yes).expect("更新此人员的照片出错！原因是：");
        frmPicturePreview dialog(photos, kId);
        child<QPushButton>(dialog, "cmdSelPic")->click();
        ASSERT_EQ(dialog.NewPhotoFile(), chosen);
        // The file changes between the choice and OK, so the check made at choosing no longer
        // holds. The error comes after the Yes to the replace question, which means the file has
        // to be checked again when it is copied.
        c.change();
        child<QPushButton>(dialog, "cmdOK")->click();
        EXPECT_TRUE(dialog.IsCancel()) << c.what;
        EXPECT_EQ(readFile(target), old) << c.what;
        const platform::MessageRequest error = messages.shown().last();
        EXPECT_EQ(error.icon, Icon::Information);
        EXPECT_EQ(error.title, "照片预览");
    }
}

TEST_F(PhotoTest, MissingPhotoFolderIsReported)
{
    const QString chosen = writeChosen("new.jpg", jpegBytes());
    ScriptedFileDialogs files;
    files.expectOpenFile(chosen);
    ScriptedMessages messages;
    // No replace question is expected, as there is no present photo. The folder must not be
    // created just to make the copy succeed.
    messages.expect("更新此人员的照片出错！原因是：");
    frmPicturePreview dialog(home.file("NoSuchFolder"), kId);
    child<QPushButton>(dialog, "cmdSelPic")->click();
    child<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_TRUE(dialog.IsCancel());
    EXPECT_FALSE(QDir(home.file("NoSuchFolder")).exists());
}

TEST_F(PhotoTest, BadIdWritesNothing)
{
    const QString chosen = writeChosen("new.jpg", jpegBytes());
    ScriptedFileDialogs files;
    files.expectOpenFile(chosen);
    ScriptedMessages messages;
    messages.expect("更新此人员的照片出错！原因是：");
    frmPicturePreview dialog(photos, "../evil");
    EXPECT_EQ(dialog.TargetPhotoFile(), "");
    EXPECT_EQ(dialog.OldPhotoFile(), "");
    child<QPushButton>(dialog, "cmdSelPic")->click();
    child<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_TRUE(dialog.IsCancel());
    EXPECT_TRUE(photoFolder().isEmpty());
    // An id of ../evil would put evil.jpg here, one level above the photo folder, so the chosen
    // file must be alone.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"new.jpg"});
}

TEST_F(PhotoTest, FailedCopyKeepsTheOldPhoto)
{
    const QByteArray old = jpegBytes();
    writeFile(target, old);
    // The source breaks off after more than one chunk has been written.
    FailingSource source(40000);
    QString error;
    // The target may be replaced only after the whole source has been read. Writing straight into
    // it would leave the bytes delivered so far in place of the old picture.
    EXPECT_FALSE(writePhoto(source, target, &error));
    EXPECT_EQ(error, "读取中断");
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(photoFolder(), QStringList{kId + ".jpg"});
}

#ifdef Q_OS_UNIX
TEST_F(PhotoTest, FailedWriteThroughTheDialogKeepsTheOldPhoto)
{
    const QByteArray old = jpegBytes();
    writeFile(target, old);
    const QString chosen = writeChosen("new.jpg", jpegBytes(60000, Qt::blue));
    ScriptedFileDialogs files;
    files.expectOpenFile(chosen);
    ScriptedMessages messages;
    messages.expect("确定替换现有照片文件吗？", Answer::Yes).expect("更新此人员的照片出错！原因是：");
    frmPicturePreview dialog(photos, kId);
    child<QPushButton>(dialog, "cmdSelPic")->click();

    // The file system takes no more than 20000 bytes of a file: the write fails part way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with an error that
    // the dialog can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit is lowered, as a process may raise it again up to the hard limit. This
    // happens after the 60000-byte file has been written and chosen, since that write would fail
    // too.
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    child<QPushButton>(dialog, "cmdOK")->click();
    // The limit holds for the whole process, so it is lifted before the checks and whatever the
    // test run writes next.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(dialog.IsCancel());
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(photoFolder(), QStringList{kId + ".jpg"});
}
#endif
