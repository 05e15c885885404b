#pragma once
// The window both document outputs share: the candidate selection list, 打印
// and 返回. 打印 hands the ticked candidates to the window's output object,
// which makes one document each. What tells the two windows apart is a
// Spec: captions, the output's name, the output class and the placement.
//
// While an output runs 打印 stays disabled and does nothing; closing the window
// then asks the output to stop after its current document, and the window
// closes only once the output has returned.

#include "core/output/OutputFrame.h"
#include "core/shell/FeatureWindow.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;

namespace quendal {

struct AppState;
class DocumentOutput;
class PersonSelectionList;

class DocumentOutputWindow : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    using OutputFactory = std::function<std::unique_ptr<DocumentOutput>(const AppState &)>;

    struct Spec {
        QString objectName;
        QString designCaption;  // the caption until the first output attempt
        QString outputName;     // the output's ClsName, its error title, the caption after an attempt
        int topOffsetTwips = 0; // every control this much lower
        OutputFactory makeOutput;
    };

    ~DocumentOutputWindow() override;

    void LoadForm() override;

    PersonSelectionList &selectionList() const { return *m_list; }

    // The output class the window makes for each 打印 (tests give their own).
    void setOutputFactory(OutputFactory factory) { m_spec.makeOutput = std::move(factory); }
    // True from handing the candidates to the output until it returns.
    bool outputRunning() const { return m_frame->outputRunning(); }

public slots:
    void cmdPrint_Click();
    void cmdExit_Click();

protected:
    DocumentOutputWindow(AppState &state, Spec spec, QWidget *parent);

    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    // Steps 1 to 8 of 打印: the checks, then the output. Failures are thrown.
    void printTicked();

    AppState &m_state;
    Spec m_spec;

    struct Ui {
        QPushButton *cmdPrint = nullptr;
        QPushButton *cmdExit = nullptr;
    };
    Ui m_ui;
    PersonSelectionList *m_list = nullptr;
    std::unique_ptr<OutputFrame> m_frame;
};

} // namespace quendal
