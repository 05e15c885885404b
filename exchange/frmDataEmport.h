#pragma once
// The export wizard: the clerk ticks the candidates to send up, names the
// package file and finishes; the package writer does the rest.

#include "exchange/DataWizard.h"

class QLineEdit;

namespace quendal {

class frmDataEmport : public DataWizard {
    Q_OBJECT
public:
    explicit frmDataEmport(AppState &state, QWidget *parent = nullptr);

    void LoadForm() override;

    // The package path taken at the finish.
    QString FilePath() const { return m_filePath; }

public slots:
    void cmdBrowse_Click();

protected:
    void nextFrom(int step) override;
    void finish() override;

private:
    void FillCandidateList();
    // Fills an empty path box with the documents folder (else the home
    // folder) and a name after this unit.
    void SuggestPackagePath();
    bool CheckPackagePath();
    bool refusePath(const QString &message, bool clear);

    QLineEdit *txtFileDir = nullptr;
    QPushButton *cmdBrowse = nullptr;

    QString m_filePath;
};

} // namespace quendal
