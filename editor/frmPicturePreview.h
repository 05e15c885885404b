#pragma once
// The photo dialog: shows a candidate's present photo beside a newly chosen
// JPEG file and, on OK, makes the chosen file the candidate's photo. A new
// dialog is made for every use; the basic-record panel calls choosePhoto().

#include <QDialog>

class QLabel;
class QPushButton;

namespace dossora {

class frmPicturePreview : public QDialog {
    Q_OBJECT
public:
    // Reads the candidate's present photo from <photoPath>/<personID>.jpg. An
    // id that is not a candidate id gives no photo and no target file.
    frmPicturePreview(const QString &photoPath, const QString &personID, QWidget *parent = nullptr);

    QString personID() const { return m_personID; }
    // The candidate's present photo file; empty when there is none.
    QString OldPhotoFile() const { return m_oldPhotoFile; }
    // The file chosen in the dialog; empty when none is chosen (or after Cancel).
    QString NewPhotoFile() const { return m_newPhotoFile; }
    // The candidate's photo file name, whether it exists or not.
    QString TargetPhotoFile() const { return m_targetPhotoFile; }
    // True unless the dialog was left with OK: false means the photo may have changed.
    bool IsCancel() const { return m_isCancel; }

public slots:
    void cmdSelPic_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The close box and Escape count as Cancel.
    void reject() override;

private:
    void buildWindow();
    void showPresentPhoto();
    bool replacePhoto(QString *error);

    struct Ui {
        QLabel *imgOld = nullptr;
        QLabel *lblOldPicture = nullptr;
        QLabel *imgNew = nullptr;
        QLabel *lblNewPicture = nullptr;
        QPushButton *cmdSelPic = nullptr;
        QPushButton *cmdOK = nullptr;
        QPushButton *cmdCancel = nullptr;
    };
    Ui m_ui;
    QString m_photoPath;
    QString m_personID;
    QString m_oldPhotoFile;
    QString m_newPhotoFile;
    QString m_targetPhotoFile;
    bool m_isCancel = true;
};

// Lets the user choose a new photo for the candidate. True when the dialog was
// left with OK, so that the caller shows the photo file again.
bool choosePhoto(const QString &photoPath, const QString &personID, QWidget *parent = nullptr);

} // namespace dossora
