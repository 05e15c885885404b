/*
 * Lets the user put a chosen JPEG in place of a candidate's photo, and writes nothing before OK.
 * The constructor builds the widgets and then loads the present photo, which settles the target
 * file name and whether a present file exists. Choosing a file records its path only after it has
 * been read and shown, so a non-empty path means a picture is on view. OK reads that file again
 * and writes it to the target. Every other way out goes through reject(), which drops the choice
 * and leaves the cancel flag set for choosePhoto() to read.
 */
#include "editor/frmPicturePreview.h"

#include "editor/PhotoFiles.h"
#include "platform/FileDialog.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dossora {

namespace {

const QString kCaption = QStringLiteral("照片预览");
const QString kPresentPhoto = QStringLiteral("当前照片");
const QString kNewPhoto = QStringLiteral("新照片");
const QString kNoPhoto = QStringLiteral("当前没有照片");
const QString kPhotoNotFound = QStringLiteral("没有找到照片");

// The image boxes are 1695 by 2175 twips.
constexpr int kImageWidth = 113;
// At 15 twips to the pixel, 1695 / 15 = 113 and 2175 / 15 = 145.
constexpr int kImageHeight = 145;

// The parent owns the label. The fixed size takes effect at once, and showPicture() relies on it:
// the constructor draws the present photo before the dialog is ever shown.
QLabel *imageBox(QWidget *parent, const char *name)
{
    auto *image = new QLabel(parent);
    image->setObjectName(QLatin1String(name));
    image->setFixedSize(kImageWidth, kImageHeight);
    image->setFrameShape(QFrame::Box);
    image->setAlignment(Qt::AlignCenter);
    return image;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(83, 25); // 1245 by 375 twips
    return b;
}

// The whole picture, scaled down to the box when it is larger.
void showPicture(QLabel *image, const QImage &picture)
{
    QPixmap pixmap = QPixmap::fromImage(picture);
    // Either side being too large triggers the scaling, and the aspect ratio is kept: a 400 by 580
    // picture becomes 100 by 145. A 100 by 120 picture is left as it is and stands centred in the
    // box.
    if (pixmap.width() > image->width() || pixmap.height() > image->height())
        pixmap = pixmap.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image->setPixmap(pixmap);
}

} // namespace

// The order matters: showPresentPhoto() writes into the labels and uses the window title, both
// made by buildWindow(). A read failure shows its message from here, before the dialog is visible.
frmPicturePreview::frmPicturePreview(const QString &photoPath, const QString &personID, QWidget *parent)
    : QDialog(parent), m_photoPath(photoPath), m_personID(personID)
{
    buildWindow();
    showPresentPhoto();
}

void frmPicturePreview::buildWindow()
{
    setObjectName(QStringLiteral("frmPicturePreview"));
    setWindowTitle(kCaption);

    m_ui.lblOldPicture = caption(this, "lblOldPicture", kPresentPhoto);
    m_ui.imgOld = imageBox(this, "imgOld");
    m_ui.lblNewPicture = caption(this, "lblNewPicture", kNewPhoto);
    m_ui.imgNew = imageBox(this, "imgNew");
    m_ui.cmdSelPic = button(this, "cmdSelPic", QStringLiteral("选择(&S)..."));
    m_ui.cmdOK = button(this, "cmdOK", QStringLiteral("确   定"));
    m_ui.cmdCancel = button(this, "cmdCancel", QStringLiteral("取   消"));
    connect(m_ui.cmdSelPic, &QPushButton::clicked, this, &frmPicturePreview::cmdSelPic_Click);
    connect(m_ui.cmdOK, &QPushButton::clicked, this, &frmPicturePreview::cmdOK_Click);
    connect(m_ui.cmdCancel, &QPushButton::clicked, this, &frmPicturePreview::cmdCancel_Click);

    // Two photos side by side with their captions above; the buttons one under
    // the other at their right, the first level with the upper part of the photos.
    auto *buttons = new QVBoxLayout;
    buttons->addSpacing(40);
    buttons->addWidget(m_ui.cmdSelPic);
    buttons->addSpacing(15);
    buttons->addWidget(m_ui.cmdOK);
    buttons->addSpacing(15);
    buttons->addWidget(m_ui.cmdCancel);
    buttons->addStretch();
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_ui.lblOldPicture, 0, 0);
    layout->addWidget(m_ui.lblNewPicture, 0, 1);
    layout->addWidget(m_ui.imgOld, 1, 0);
    layout->addWidget(m_ui.imgNew, 1, 1);
    // The button column spans both the caption row and the photo row, so its spacing is measured
    // from the top of the captions.
    layout->addLayout(buttons, 0, 2, 2, 1);
    layout->setHorizontalSpacing(20);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The layout has to settle the size first, because the centring below uses width() and
    // height(). The screen's own origin is added since a second screen need not start at 0: on one
    // that starts at x 1920 and is 1920 wide, a 400 wide dialog goes to 1920 + 760 = 2680.
    adjustSize();
    if (const QScreen *s = screen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void frmPicturePreview::showPresentPhoto()
{
    m_targetPhotoFile = photoFilePath(m_photoPath, m_personID);
    m_oldPhotoFile = IsFileExist(m_targetPhotoFile) ? m_targetPhotoFile : QString();
    if (m_oldPhotoFile.isEmpty()) {
        m_ui.lblOldPicture->setText(kNoPhoto);
        return;
    }
    // The present photo may come from a data package: no size limit applies to it.
    QFile file(m_oldPhotoFile);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A failed open leaves the file closed, while a failure during reading shows up in error(), so
    // both are tested.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        platform::showFailureAfter(QStringLiteral("读取此人员的照片出错！原因是："), file.errorString(), windowTitle(),
                                   platform::Icon::Information);
        m_oldPhotoFile.clear();
        m_ui.lblOldPicture->setText(kNoPhoto);
        return;
    }
    const QImage picture = decodeJpeg(bytes);
    // A file that was read but does not decode keeps its name in m_oldPhotoFile, so OK still asks
    // before replacing it.
    if (picture.isNull()) {
        m_ui.lblOldPicture->setText(kPhotoNotFound);
        return;
    }
    showPicture(m_ui.imgOld, picture);
    m_ui.lblOldPicture->setText(kPresentPhoto);
}

void frmPicturePreview::cmdSelPic_Click()
{
    QString chosen = platform::askOpenFile(QString(), m_oldPhotoFile, QStringLiteral("图片文件 (*.jpg)"));
    // A file of exactly MaxPhotoBytes passes. A larger one is treated below as if nothing had been
    // chosen.
    if (!chosen.isEmpty() && QFileInfo(chosen).size() > MaxPhotoBytes) {
        platform::msgBox(QStringLiteral("所选照片文件不能大于") + QStringLiteral("300") +
                             QStringLiteral("K,请重新选择"),
                         platform::Buttons::Ok, platform::Icon::Exclamation, QStringLiteral("选择照片"));
        chosen.clear();
    }
    // The earlier choice goes before the new one is examined. Closing the file dialog without a
    // file, or picking an unreadable one, therefore leaves nothing chosen.
    m_newPhotoFile.clear();
    m_ui.imgNew->clear();
    if (chosen.isEmpty()) {
        m_ui.lblNewPicture->setText(kNoPhoto);
        return;
    }
    PhotoData photo;
    QString error;
    if (!readPhoto(chosen, &photo, &error)) {
        m_ui.lblNewPicture->setText(kPhotoNotFound);
        return;
    }
    showPicture(m_ui.imgNew, photo.image);
    m_ui.lblNewPicture->setText(kNewPhoto);
    // Set last, once the picture is shown, because OK takes a non-empty path as the order to
    // write.
    m_newPhotoFile = QFileInfo(chosen).absoluteFilePath();
}

// With nothing chosen this writes nothing, yet still counts as OK. Answering No or failing to
// write returns early: the dialog stays open with the choice kept and the cancel flag still true.
void frmPicturePreview::cmdOK_Click()
{
    if (!m_newPhotoFile.isEmpty()) {
        if (!m_oldPhotoFile.isEmpty() &&
            platform::msgBox(QStringLiteral("确定替换现有照片文件吗？"), platform::Buttons::YesNo,
                             platform::Icon::Question, windowTitle()) != platform::Answer::Yes)
            return;
        QString error;
        if (!replacePhoto(&error)) {
            platform::showFailureAfter(QStringLiteral("更新此人员的照片出错！原因是："), error, windowTitle(),
                                       platform::Icon::Information);
            return;
        }
    }
    m_isCancel = false;
    accept();
}

// Expects a chosen file and a non-null error. Returns false with the present photo's name
// untouched when there is no target, or when reading or writing fails.
bool frmPicturePreview::replacePhoto(QString *error)
{
    const QString target = m_oldPhotoFile.isEmpty() ? m_targetPhotoFile : m_oldPhotoFile;
    if (target.isEmpty()) {
        *error = QStringLiteral("人员编号不正确：") + m_personID;
        return false;
    }
    // The chosen file is read and checked again: it may have changed since it was chosen.
    PhotoData photo;
    if (!readPhoto(m_newPhotoFile, &photo, error))
        return false;
    // The buffer works directly on photo.bytes, so photo must outlive it; being declared first, it
    // is destroyed last.
    QBuffer source(&photo.bytes);
    source.open(QIODevice::ReadOnly);
    return writePhoto(source, target, error);
}

void frmPicturePreview::cmdCancel_Click() { reject(); }

void frmPicturePreview::reject()
{
    m_newPhotoFile.clear();
    m_isCancel = true;
    QDialog::reject();
}

// The dialog lives on the stack, so its cancel flag can still be read after the modal loop ends.
bool choosePhoto(const QString &photoPath, const QString &personID, QWidget *parent)
{
    frmPicturePreview dialog(photoPath, personID, parent);
    platform::showModal(dialog);
    return !dialog.IsCancel();
}

} // namespace dossora
