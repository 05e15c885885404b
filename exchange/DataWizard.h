#pragma once
// The frame both data-exchange wizards stand on: four steps of which one is in
// view, the navigation buttons, and the candidate step, a checkable list on
// which two candidates of the same name, sex and birth date are never both
// ticked, with a check-all box and a count of the ticked rows.

#include "core/common/clsFillDataToListView.h"
#include "core/output/PersonSelectionList.h"
#include "core/shell/FeatureWindow.h"

#include <QStringList>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quendal {

struct AppState;

class DataWizard : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    static constexpr int StepCount = 4;
    // The navigation buttons by their number.
    enum Nav { NavCancel = 1, NavBack = 2, NavNext = 3, NavFinish = 4 };
    // What tells the two wizards apart in the shared parts.
    struct Texts {
        QString designCaption;  // the caption until the first step is shown
        QString wizardName;     // "数据导出向导": the caption's first part
        QString exportOrImport; // the last word of the duplicate message
        std::array<QString, StepCount> stepCaptions;
    };

    int CurrentStep() const { return m_currentStep; }
    bool CanFinish() const { return m_canFinish; }
    // The ticked candidates' ids, taken when leaving the candidate step and at the finish.
    QStringList PersonCollection;

    // The ticked rows as last counted.
    int selectedCount() const { return m_list->selectedCount(); }

public slots:
    void cmdNav_Click(int index);
    // The check-all box changed: tick every row that is no duplicate, or untick all.
    void chkAllPerson_Click();
    // A row's tick changed by the user.
    void lvPerson_ItemCheck(int row);

protected:
    DataWizard(AppState &state, const Texts &texts, QWidget *parent);

    // 下一步 on a step after the first: its checks, then ShowStep as they allow.
    virtual void nextFrom(int step) = 0;
    virtual void finish() = 0;

    // The layout of a step's frame, for its content.
    QVBoxLayout *stepLayout(int step) const;
    // The candidate step's widgets, placed in the given step's frame.
    void placeCandidateStep(int step);
    // An explanatory line with the program's picture, as the introduction and last steps show.
    void addStepText(int step, const QString &text, const QString &objectName = QString());

    void ShowStep(int step);
    void SetWizardCaption(int step);
    void SetNavButtons(int step);
    // The list's column table, built into the list's header.
    void InitCandidateColumns();
    // True unless another ticked row has the same name, sex and birth date as the
    // row with this key; with showMessage the duplicate is named in a box.
    bool CheckSameCandidate(const QString &key, bool showMessage);
    // The ticked ids into a fresh PersonCollection; false after telling the user.
    bool takeTickedIds();
    // After a finish that changed something: 完成 stays disabled whatever step follows.
    void lockFinish();
    // Back to an earlier step at once, as if through every step between.
    void returnToStep(int step);

    AppState &m_state;
    ListColumns m_columns;
    // The candidate step's widgets, which the wizards fill.
    ListView *lvPerson = nullptr;
    QCheckBox *chkAllPerson = nullptr;
    QLabel *lblSta = nullptr;

private:
    Texts m_texts;
    PersonSelectionList *m_list = nullptr;
    QStackedWidget *m_stack = nullptr;
    std::array<QGroupBox *, StepCount> m_frames{};
    std::array<QPushButton *, 5> m_nav{}; // [0] unused: the buttons count from 1
    int m_currentStep = 0;
    bool m_canFinish = false;
    bool m_finishLocked = false;
};

} // namespace quendal
