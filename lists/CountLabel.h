#pragma once
// A count on a statistics window: a framed label that reports a double click, read by a
// screen reader as its number followed by its heading.

#include <QLabel>

namespace quendal {

class CountLabel : public QLabel {
    Q_OBJECT
public:
    CountLabel(const QString &objectName, const QString &heading, QWidget *parent);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace quendal
