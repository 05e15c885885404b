#pragma once
// The splash window shown while the main window loads.

#include <QWidget>

class QLabel;

namespace quendal {

struct AppState;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(const AppState &state, QWidget *parent = nullptr);

    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quendal
