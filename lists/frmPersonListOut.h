#pragma once
// The overview list window: the candidate selection list with a unit drop-down, 打印
// (printed, or previewed page by page with 打印预览 ticked) and the export of the ticked
// rows to a workbook.
//
// While a print runs 打印 stays disabled, even when the window is activated; closing the
// window then stops the run after its current page, and the window closes once the run has
// returned.

#include "core/output/OutputFrame.h"
#include "core/shell/FeatureWindow.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

namespace quendal {

struct AppState;
class ListView;
class PersonSelectionList;

class frmPersonListOut : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    // The copy of a list into a workbook (ticked rows only, or all).
    using ListExport = std::function<void(ListView *list, bool onlyChecked)>;

    explicit frmPersonListOut(AppState &state, QWidget *parent = nullptr);
    ~frmPersonListOut() override;

    void LoadForm() override;

    PersonSelectionList &selectionList() const { return *m_list; }

    // The export 输出到 EXCEL runs (the workbook export at first).
    void setListExport(ListExport exporter) { m_export = std::move(exporter); }
    // True from handing the candidates to the output until it returns.
    bool outputRunning() const { return m_frame->outputRunning(); }

public slots:
    void cmdPrint_Click();
    void cmdExportToFile_Click();
    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    // Closes the window, or its frame when it sits inside the main window.
    void closeWindow();
    // Steps 1 to 4 of 打印; failures are thrown.
    void printTicked();

    AppState &m_state;

    struct Ui {
        QCheckBox *ChkPrintView = nullptr;
        QPushButton *cmdPrint = nullptr;
        QPushButton *cmdExportToFile = nullptr;
        QPushButton *cmdExit = nullptr;
    };
    Ui m_ui;
    PersonSelectionList *m_list = nullptr;
    ListExport m_export;
    std::unique_ptr<OutputFrame> m_frame;
};

} // namespace quendal
