#pragma once
// The window both review tables share: a selector above the review list (the candidate
// selection list with columns and a loader of its own), "输出到 EXCEL" and "返回(&X)".
// The mode tells the two apart: the comprehensive table lists a unit's candidates and
// shows their review group, the group table lists one review group's candidates.

#include "core/common/UnitCodes.h"
#include "core/common/clsFillDataToListView.h"
#include "core/shell/FeatureWindow.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace quendal {

struct AppState;
class OutputFrame;
class PersonSelectionList;

class ReviewTableWindow : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    enum class Mode {
        Comprehensive, // by unit, into SyndicColligate.xlsx
        Group,         // by review group, into SyndicGroup.xlsx
    };

    // The review list's filter for a selector text: the unit condition of the selection
    // list, or the group's code (bound as it is). groupCaption receives the text after
    // the last "|" in the group mode.
    struct Filter {
        SqlCondition condition;
        QString groupCaption;
    };

    using Exporter = std::function<void(const ReviewTableWindow &window)>;

    ~ReviewTableWindow() override;

    Mode mode() const { return m_mode; }
    PersonSelectionList &selectionList() const { return *m_list; }
    // The caption of the group the list shows; empty in the comprehensive mode.
    QString groupCaption() const { return m_groupCaption; }

    void LoadForm() override;

    // The list's columns in the mode; the comprehensive table has 分组 last.
    static ListColumns InitReviewListCols(Mode mode);
    static Filter reviewFilter(const AppState &state, Mode mode, const QString &selectorText);
    // The review list's query; the current year is bound first, then the filter's values.
    static QString reviewListSql(const AppState &state, const SqlCondition &filter);

    // Reloads the list for the selector's entry: every row ticked. False after an error,
    // shown under the window's caption.
    bool FillReviewList();

    // What "输出到 EXCEL" hands the ticked rows to (tests give their own).
    void setExporter(Exporter exporter) { m_exporter = std::move(exporter); }

public slots:
    void selector_Click();
    void cmdExportToFile_Click();
    void cmdExit_Click();

protected:
    ReviewTableWindow(AppState &state, Mode mode, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void fillSelector();
    // The ticked rows into the mode's workbook.
    void exportList();
    QString exportTitle() const;
    QString selectorErrorTitle() const;

    AppState &m_state;
    const Mode m_mode;

    struct Ui {
        QComboBox *selector = nullptr; // cmbUnitGK or cmbFenZu
        QLabel *lblDataDesc = nullptr;
        QPushButton *cmdExportToFile = nullptr;
        QPushButton *cmdExit = nullptr;
    };
    Ui m_ui;
    PersonSelectionList *m_list = nullptr;
    std::unique_ptr<OutputFrame> m_frame;
    QString m_groupCaption;
    Exporter m_exporter;
};

} // namespace quendal
