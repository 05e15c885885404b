#pragma once
// The import wizard: unpacks a package a subordinate unit sent up, checks its
// version and unit codes, lets the clerk tick its candidates and name the
// receiving unit, and has the package merged under that unit.

#include "exchange/DataWizard.h"


class QComboBox;
class QLineEdit;

namespace quendal {

class PackageFolder;

class frmDataImport : public DataWizard {
    Q_OBJECT
public:
    explicit frmDataImport(AppState &state, QWidget *parent = nullptr);
    ~frmDataImport() override;

    void LoadForm() override;

    // The working folder the package is unpacked into.
    QString FilePath() const { return m_filePath; }
    // The package last unpacked that passed every check; empty once the
    // window was activated again (it is then unpacked anew).
    QString LoadedPackage() const { return m_loadedPackage; }
    QString SenderLevCod() const { return m_senderLevCod; }
    QString SenderUnitName() const { return m_senderUnitName; }

    // The receiving unit's level code as the finish works it out from the
    // drop-down: the unit of a picked entry, else the first unit whose caption
    // is the text, else a new unit under this installation's unit. Empty after
    // a refusal (shown: the package's codes would grow past five levels under
    // it) or when no new code could be given.
    QString targetLevelCode();

public slots:
    // Runs each time the window becomes the active window of the workspace.
    void Form_Activate();
    void cmdBrowse_Click();

protected:
    void nextFrom(int step) override;
    void finish() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void nextFromFileStep();
    // Removes the working folder with whatever was unpacked into it, so that a
    // refused package, however large, does not stay in the program folder; the
    // next 下一步 on the file step unpacks the package anew.
    void discardPackage();
    bool refusePath(const QString &message, bool clear);
    // The package's entries the file step reads; false when one stops it.
    bool checkVersion(const PackageFolder &package);
    bool fillPersonList(const PackageFolder &package);
    bool readSender(const PackageFolder &package);
    bool checkPackageDepth(const PackageFolder &package);

    QLineEdit *txtFileDir = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QComboBox *cmbUnitGK = nullptr;

    QString m_filePath;
    QString m_packageName; // the unpacked package's file name, by which messages name its entries
    QString m_loadedPackage;
    QString m_senderLevCod;
    QString m_senderUnitName;
};

} // namespace quendal
