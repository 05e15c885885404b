/*
 * Sets up a fixed-size, frameless window that stays on top and paints its own background. The
 * constructor fills two labels from AppState, hands the title to the platform layer and centres
 * the window; paintEvent draws the gradient, emblem and border, over which the child labels then
 * appear. The labels' left margin and the emblem's position depend on each other.
 */
#include "core/shell/frmSplash.h"

#include "core/common/Twips.h"
#include "core/shell/AppState.h"
#include "core/shell/Emblem.h"
#include "platform/MessageBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace quendal {

frmSplash::frmSplash(const AppState &state, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing only hides the window; whoever owns the object still has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(twipsToPixels(7950), twipsToPixels(4710));

    lblProductName = new QLabel(state.AppTitle, this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    lblProductName->setWordWrap(true);
    lblProductName->setAlignment(Qt::AlignCenter);
    QFont f = lblProductName->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    lblProductName->setFont(f);
    lblProductName->setStyleSheet(QStringLiteral("color: #0b2f5b;"));

    lblVersion = new QLabel(QStringLiteral("版本：") + state.AppVersion, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignRight);
    lblVersion->setStyleSheet(QStringLiteral("color: #0b2f5b;"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(twipsToPixels(1800), twipsToPixels(600), twipsToPixels(480), twipsToPixels(360));
    // Spare height is split 2 to 3: of 100 spare pixels, 40 go above the title and 60 between it
    // and the version.
    layout->addStretch(2);
    layout->addWidget(lblProductName);
    layout->addStretch(3);
    layout->addWidget(lblVersion);

    // The per-user settings store keeps the program's values under this title.
    platform::setApplicationTitle(state.AppTitle);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0, QColor(0xe8, 0xf1, 0xfb));
    sky.setColorAt(1, QColor(0xb9, 0xd3, 0xf0));
    p.fillRect(rect(), sky);

    // The emblem on the left.
    drawEmblem(p, QPointF(twipsToPixels(900), height() / 2.0), twipsToPixels(600), 4);

    p.setPen(QPen(QColor(0x0b, 0x2f, 0x5b), 2));
    p.setBrush(Qt::NoBrush);
    // The 2-wide pen straddles the outline, so the inset keeps the stroke's outer half inside the
    // window.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

} // namespace quendal
