#pragma once
// Counts of every candidate of the database by the category of the work unit (A0123) and
// by its affiliation (A0125), and the candidates behind a count, in order-number order.

#include "core/shell/FeatureWindow.h"

#include <QVector>
#include <QWidget>

class QPushButton;

namespace quendal {

struct AppState;
class CountLabel;
class frmPersonReQuery;

class frmPersonTongji : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    explicit frmPersonTongji(AppState &state, QWidget *parent = nullptr);
    ~frmPersonTongji() override;

    void LoadForm() override;
    frmPersonReQuery *reQueryWindow() const { return m_reQuery; }

public slots:
    void cmdTongji_Click();
    void cmdExit_Click();
    // cell: the position in the counting order.
    void cellDoubleClicked(int cell);

private:
    AppState &m_state;

    struct Ui {
        // Label3, Label2, Label1, Label4, Label5, Label6, Label7: the counting order.
        QVector<CountLabel *> counts;
        QPushButton *cmdTongji = nullptr;
        QPushButton *cmdExit = nullptr;
    };
    Ui m_ui;
    frmPersonReQuery *m_reQuery = nullptr;
};

} // namespace quendal
