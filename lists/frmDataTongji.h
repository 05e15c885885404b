#pragma once
// The candidate statistics window: counts on three tabs (overview, sectors, subjects) for
// the whole database or the unit chosen in the drop-down, the candidates behind a count
// on a double click, and the counts printed as one sheet.

#include "core/shell/FeatureWindow.h"
#include "lists/StatisticsEngine.h"

#include <QString>
#include <QVector>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace quendal {

struct AppState;
class CountLabel;
class frmPersonReQuery;

class frmDataTongji : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    using Tab = StatisticsEngine::Tab;

    explicit frmDataTongji(AppState &state, QWidget *parent = nullptr);
    ~frmDataTongji() override;

    // Fills the drop-down, takes the year, empties the counts. Failures are thrown to
    // the menu item.
    void LoadForm() override;

    const QVector<CountLabel *> &cells(Tab tab) const;
    int StatYear() const { return m_statYear; }
    QString StatUnitLevCod() const { return m_statUnitLevCod; }
    // The drill-down list, made on the first drill-down (null before).
    frmPersonReQuery *reQueryWindow() const { return m_reQuery; }

    // The sheet of the counts on screen; true once it went to the printer and the wait ended.
    bool PrintStatReport();

public slots:
    void cmdTongji_Click();
    void cmdPrint_Click();
    void cmdExit_Click();
    // A double click on a count: the candidates behind it.
    void cellDoubleClicked(quendal::StatisticsEngine::Tab tab, int cell);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    QWidget *buildTab(int index, const char *const headings[], int count, const char *prefix,
                      QVector<CountLabel *> &cells, const QList<QList<int>> &rows);
    bool ClearCounts();
    // The unit of the drop-down's text as a level code; false after telling the user that
    // no unit has that code or name.
    bool readUnitChoice(QString &levelCode);
    void showCounts(const StatisticsEngine::Counts &counts);
    StatisticsEngine engine() const;
    void placeUnitChoice(int tab);

    AppState &m_state;

    struct Ui {
        QComboBox *CboUnit = nullptr;
        QLabel *Label46[3] = {};
        QTabWidget *tabs = nullptr;
        QVector<CountLabel *> lbltjzl, lbltjhy, lbltjxk;
        QPushButton *cmdTongji = nullptr;
        QPushButton *cmdPrint = nullptr;
        QPushButton *cmdExit = nullptr;
    };
    Ui m_ui;
    int m_statYear = 0;
    QString m_statUnitLevCod;
    frmPersonReQuery *m_reQuery = nullptr;
    int m_printing = 0; // nested prints: a second press runs inside the first one's wait
    bool m_closeAfterPrint = false;
};

} // namespace quendal
