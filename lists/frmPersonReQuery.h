#pragma once
// The drill-down list: the candidates behind one count of a statistics window, listed
// from the query the window left in ReQuerySql (with its bound values), read once each
// time the list is shown. The clerk ticks them and prints the overview list of the ticked
// ones (without a unit name) or copies them into a workbook.
//
// While a print runs 打印 stays disabled; closing the window then asks the output to stop
// after its current page, and the window closes once the output has returned.

#include "core/output/OutputFrame.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

namespace quendal {

struct AppState;
class ListView;
class OutputObject;
class PersonSelectionList;

class frmPersonReQuery : public QDialog {
    Q_OBJECT
public:
    // The two outputs of the list, installed once by the program (tests record them).
    struct Outputs {
        // The overview list's output object, previewing or printing.
        std::function<std::unique_ptr<OutputObject>(bool preview)> makeListOut;
        // Asks a running overview list to stop after its current page.
        std::function<void(OutputObject &)> requestStop;
        // Copies the list into a workbook: the list, ticked rows only, the output's name.
        std::function<void(ListView *, bool, const QString &)> exportList;
    };
    static void setOutputs(Outputs outputs);

    explicit frmPersonReQuery(AppState &state, QWidget *parent = nullptr);
    ~frmPersonReQuery() override;

    PersonSelectionList &selectionList() const { return *m_list; }

    // Fills the list afresh from ReQuerySql; a failing query is shown under the caption
    // and leaves the list empty.
    void LoadForm();
    // LoadForm, then shows the window modally until it is closed.
    int showModalList();

    bool outputRunning() const { return m_frame->outputRunning(); }

public slots:
    void cmdPrint_Click();
    void cmdExportToFile_Click();
    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool FillReQueryList();
    void printTicked();

    AppState &m_state;

    // The overview list window's controls: it is the same output.
    struct Ui {
        QCheckBox *ChkPrintView = nullptr;
        QPushButton *cmdPrint = nullptr;
        QPushButton *cmdExportToFile = nullptr;
        QPushButton *cmdExit = nullptr;
    };
    Ui m_ui;
    PersonSelectionList *m_list = nullptr;
    std::unique_ptr<OutputFrame> m_frame;
};

} // namespace quendal
