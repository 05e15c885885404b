/*
 * Builds the fixed-size about dialog in code, with the emblem, title and version above a line and
 * two buttons below it. The title and version are copied into labels once, at construction. The
 * system-information button looks for its program at each click, so a changed setting takes effect
 * while the dialog is open.
 */
#include "core/shell/frmAbout.h"

#include "core/common/Twips.h"
#include "core/shell/AppState.h"
#include "core/shell/Emblem.h"
#include "core/shell/SysInfo.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace quendal {

namespace {

const QString kCaption = QStringLiteral("关于");

QPixmap emblem(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content; without the fill, the area around the emblem could show
    // garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawEmblem(p, QPointF(size / 2.0, size / 2.0), size / 2.0 - 3, 3);
    return pixmap;
}

} // namespace

frmAbout::frmAbout(const AppState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_state(state)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(kCaption);
    // Set before the centring at the end of the constructor, which takes half of this size off the
    // screen's centre.
    setFixedSize(twipsToPixels(7050), twipsToPixels(4560));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(emblem(twipsToPixels(720)));
    Image2->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblTitle = new QLabel(m_state.AppTitle, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setWordWrap(true);
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblTitle->setFont(big);

    lblVersion = new QLabel(m_state.AppVersion, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter closes the dialog unless the other button has the focus.
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("系统信息"), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    auto *grid = new QGridLayout(this);
    // The emblem spans the title and version rows. Row 1 and column 1 take the spare space, which
    // keeps the line and buttons at the bottom and gives the wrapping title the width.
    grid->addWidget(Image2, 0, 0, 2, 1);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    grid->addWidget(Line1, 2, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addLayout(buttons);
    grid->addLayout(bottom, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // Centred on the screen, not on the owner.
    if (const QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void frmAbout::cmdOK_Click() { accept(); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo()
{
    // A configured program that fails to start leads straight to the message; the known programs
    // are not tried after it. The same message covers the case where no program was found. After a
    // successful start the dialog stays open.
    const QString program = FindSysInfoProgram(ConfiguredSysInfoPath(m_state.AppTitle));
    if (!program.isEmpty() && platform::launcher().startProcess(program, {}))
        return;
    platform::msgBox(QStringLiteral("System Information Is Unavailable At This Time"), platform::Buttons::Ok,
                     platform::Icon::Information, windowTitle());
}

} // namespace quendal
