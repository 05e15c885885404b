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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;
};

} // namespace quendal
