/*
 * Runs the main window: it builds menus and status bar from the menu table, adapts them to the
 * edition, and opens and closes the feature windows. LoadForm must come before the first show,
 * because it places the window and usually opens the browser. A menu choice reaches
 * openFeatureWindow, which picks a protocol by the row's window kind; the protocols share
 * createLoaded and reportFailure. A menu item is enabled while m_windows has a factory for it, and
 * is disabled while its non-modal window lives; the window's destroyed signal brings it back.
 */
#include "core/shell/FrmMain.h"

#include "core/common/ModFilesOrPrinter.h"
#include "core/common/PublicFunction.h"
#include "core/common/cError.h"
#include "core/shell/AppState.h"
#include "core/shell/EndProgram.h"
#include "core/shell/FeatureWindow.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/WindowPlacement.h"
#include "core/shell/frmAbout.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/FailureBox.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <memory>
#include <utility>

namespace quendal {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

namespace {

// These names must match rows of the menu table; a name without a row ends in reportProgramFault.
const QString kDataEdit = QStringLiteral("MnuDataEdit");
const QString kBrowseOption = QStringLiteral("MnuBrowseOption");
const QString kUserUnitSet = QStringLiteral("MnuUserUnitSet");

// Lets the windows just closed run their closing code and go away.
void yieldToClosedWindows()
{
    // Processing events alone can leave deferred deletions of the current loop level waiting, so
    // they are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::processEvents();
}

} // namespace

FrmMain::FrmMain(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state), m_windows(state.Windows)
{
    setObjectName(QStringLiteral("FrmMain"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // The viewport is watched, not the area itself, because the gradient and the child positions
    // are measured against it.
    m_mdi->viewport()->installEventFilter(this);
    paintWorkspace();
    setCentralWidget(m_mdi);

    // Must exist before buildMenus, which reaches item() through updateItemAvailability; item()
    // falls back on this action.
    m_missingItem = new QAction(this);
    m_missingItem->setVisible(false);
    buildMenus();
    buildStatusBar();
    connect(&m_state.Notifier, &AppNotifier::userUnitChanged, this, &FrmMain::showUserUnit);
}

// The workspace's gradient spans the whole workspace: a gradient relative to the
// painted area would repaint the place of a closed window in other shades.
void FrmMain::paintWorkspace()
{
    // The lower bound of 1 keeps the gradient from having zero length while the viewport has no
    // height.
    QLinearGradient background(0, 0, 0, qMax(1, m_mdi->viewport()->height()));
    background.setColorAt(0, QColor(0x2d, 0x5b, 0x8c));
    background.setColorAt(1, QColor(0x9c, 0xbc, 0xdc));
    m_mdi->setBackground(QBrush(background));
}

bool FrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        paintWorkspace();
        // A window the workspace pushed out of sight while it was small comes back into it.
        for (QMdiSubWindow *sub : m_mdi->subWindowList())
            if (sub->x() < 0 || sub->y() < 0)
                sub->move(qMax(0, sub->x()), qMax(0, sub->y()));
    }
    // The resize is only observed here; passing it on lets the workspace handle it as usual.
    return QMainWindow::eventFilter(watched, event);
}

// Child windows are deleted by the base class destructor, when m_items and m_windows are already
// gone. Their destroyed handlers use both, so they are disconnected first.
FrmMain::~FrmMain()
{
    // The windows go with this one; their going must not reach back into it.
    for (QWidget *w : openFeatureWindows())
        disconnect(w, nullptr, this, nullptr);
    // Separate windows have no parent here to delete them. Those already gone read as null, and
    // deleting null does nothing.
    for (const QPointer<QWidget> &w : std::as_const(m_topLevel))
        delete w.data();
}

// Makes one pass over the table, so a top menu's row must stand before the rows that name it:
// menus.value would otherwise give null, which is dereferenced.
void FrmMain::buildMenus()
{
    QHash<QString, QMenu *> menus;
    for (const MenuRow &row : MenuTable()) {
        QAction *action = nullptr;
        switch (row.kind) {
        case MenuRowKind::TopMenu: {
            QMenu *menu = menuBar()->addMenu(row.caption);
            menu->setObjectName(row.name);
            menus.insert(row.name, menu);
            action = menu->menuAction();
            break;
        }
        case MenuRowKind::Separator: action = menus.value(row.menu)->addSeparator(); break;
        case MenuRowKind::Item:
            action = menus.value(row.menu)->addAction(row.caption);
            if (row.window == WindowKind::None) {
                connectCommand(row.name, action);
            } else {
                const QString name = row.name;
                connect(action, &QAction::triggered, this, [this, name] { openFeatureWindow(name); });
            }
            break;
        }
        action->setObjectName(row.name);
        action->setVisible(!row.editions.hiddenAlways);
        // The action has to be registered before updateItemAvailability looks it up by name.
        m_items.insert(row.name, action);
        if (row.window != WindowKind::None)
            updateItemAvailability(row.name);
    }
}

void FrmMain::connectCommand(const QString &name, QAction *action)
{
    static const QHash<QString, void (FrmMain::*)()> commands = {
        {QStringLiteral("MnuSystemExit"), &FrmMain::MnuSystemExit_Click},
        {QStringLiteral("MnuHelp"), &FrmMain::MnuHelp_Click},
        {QStringLiteral("MnuAbout"), &FrmMain::MnuAbout_Click},
    };
    // A name without an entry yields a null member pointer and stays unconnected, as with the
    // hidden MnuUserUnitSet1.
    if (const auto slot = commands.value(name))
        connect(action, &QAction::triggered, this, slot);
}

void FrmMain::buildStatusBar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(true);
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(sbStatusBar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        // Only the first panel stretches; it takes the spare width, and the other three stay as
        // wide as their text needs.
        sbStatusBar->addWidget(panel, i == 0 ? 1 : 0);
        m_panels[i] = panel;
    }
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &FrmMain::refreshClock);
    m_clock->start(1000);
    // Fills date and time at once; the timer's first tick comes a second later.
    refreshClock();
}

void FrmMain::refreshClock()
{
    const QDateTime now = platform::Clock::now();
    m_panels[2]->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
    m_panels[3]->setText(now.toString(QStringLiteral("HH:mm")));
}

QAction *FrmMain::menuItem(const QString &name) const { return m_items.value(name); }

// Returns a reference so that callers can change the action without a null check. After an unknown
// name their change lands on the invisible m_missingItem, whereas menuItem returns null.
QAction &FrmMain::item(const QString &name) const
{
    if (QAction *a = m_items.value(name))
        return *a;
    reportProgramFault(QStringLiteral("菜单项“%1”不存在").arg(name));
    return *m_missingItem;
}

QString FrmMain::statusPanelText(int panel) const
{
    // Panels count from 1 and the array from 0, so panel 3 reads m_panels[2]. A number outside 1
    // to 4 gives an empty text.
    return panel >= 1 && panel <= 4 ? m_panels[panel - 1]->text() : QString();
}

void FrmMain::setStatusPanelText(int panel, const QString &text)
{
    if (panel >= 1 && panel <= 4)
        m_panels[panel - 1]->setText(text);
}

bool FrmMain::isStatusPanelVisible(int panel) const
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false for every
    // panel while the main window is not yet shown.
    return panel >= 1 && panel <= 4 && !m_panels[panel - 1]->isHidden();
}

void FrmMain::setStatusPanelVisible(int panel, bool visible)
{
    if (panel >= 1 && panel <= 4)
        m_panels[panel - 1]->setVisible(visible);
}

bool FrmMain::LoadForm()
{
    const QRect placement = ReadPlacement(m_state.AppTitle);
    move(placement.topLeft());
    resize(placement.size());
    // The default size is far smaller than the browser opened at start-up.
    m_growOnFirstShow = !HasStoredSize(m_state.AppTitle);
    setWindowTitle(m_state.AppTitle);
    m_state.PhotoPath = m_state.programFile(files::Photos);
    // The repairs run before applyEditionSwitches, which reads the unit and may open windows on
    // the state.
    for (const auto &repair : std::as_const(m_state.StartupRepairs))
        repair(m_state);
    // Has to precede applyEditionSwitches: opening the browser there shows panel 2, and hiding it
    // afterwards would lose the count.
    setStatusPanelVisible(2, false);
    applyEditionSwitches();
    return !ProgramEnded();
}

// Takes the rule as a pointer to member, so one loop serves every edition rule. It only hides; an
// item hidden by an earlier rule stays hidden when a later one does not apply.
void FrmMain::hideItems(bool EditionRules::*rule)
{
    for (const MenuRow &row : MenuTable())
        if (row.editions.*rule)
            item(row.name).setVisible(false);
}

// Both run mode branches lead to the browser: directly outside NominatingUnit, where the user unit
// is cleared, and otherwise through LoadUserUnit, which needs the unit first. The hiding rules add
// up, so an item shows only if no applicable rule hides it.
void FrmMain::applyEditionSwitches()
{
    if (m_state.UnitKind == UnitKind::Unit)
        hideItems(&EditionRules::hiddenForUnitKind2);
    if (m_state.RunMode != RunMode::NominatingUnit) {
        hideItems(&EditionRules::hiddenOutsideRunMode1);
        m_state.UserUnitCode.clear();
        m_state.UserUnitName.clear();
        PersonDataEdit();
    } else {
        LoadUserUnit();
        // The unit dialog may have ended the program, and then the remaining menu changes are
        // pointless.
        if (ProgramEnded())
            return;
    }
    if (m_state.UnitKind == UnitKind::SectorGroup) {
        for (const MenuRow &row : MenuTable())
            if (!row.editions.captionForUnitKind3.isEmpty())
                item(row.name).setText(row.editions.captionForUnitKind3);
        hideItems(&EditionRules::hiddenForUnitKind3);
    }
}

// Reads the stored unit and shows it in panel 1, or opens the unit dialog when the stored name is
// empty. The browser follows in both cases unless the program has ended. If reading fails, the
// error is shown and the browser stays closed, but LoadForm carries on.
void FrmMain::LoadUserUnit()
{
    try {
        const UserUnit unit = readUserUnit(m_state.DbConn());
        m_state.UserUnitCode = unit.code;
        m_state.UserUnitName = unit.name;
        if (!m_state.UserUnitName.isEmpty()) {
            showUserUnit(unit);
        } else {
            // Returns only after the modal dialog is gone, so ProgramEnded can be asked right
            // after it.
            MnuUserUnitSet_Click();
            if (ProgramEnded())
                return;
        }
        PersonDataEdit();
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("读本单位信息"));
    }
}

void FrmMain::showUserUnit(const UserUnit &unit) { setStatusPanelText(1, UnitStatusLine(unit)); }

void FrmMain::updateItemAvailability(const QString &menuItem)
{
    // Availability depends on the factory alone, so the destroyed handlers can call this without
    // enabling an item that has nothing to open.
    item(menuItem).setEnabled(bool(m_windows.factory(menuItem)));
}

void FrmMain::setWindowFactory(const QString &menuItem, WindowFactory factory)
{
    if (m_windows.install(menuItem, std::move(factory)))
        updateItemAvailability(menuItem);
}

QList<QWidget *> FrmMain::openFeatureWindows() const
{
    QList<QWidget *> open;
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget())
            open << sub->widget();
    for (const QPointer<QWidget> &w : m_topLevel)
        if (w)
            open << w.data();
    return open;
}

void FrmMain::reportFailure(const MenuRow &row, const std::exception &e)
{
    const FailureReport &f = row.failure;
    // MnuBrowseOption, for instance, has a fixed text but no title, so its message appears under
    // the main window's title.
    const QString title = f.title.isEmpty() ? windowTitle() : f.title;
    // Without a fixed text the failure speaks for itself, its own words in the details.
    if (f.text.isEmpty())
        platform::showFailure(e, title, f.icon);
    else
        msgBox(f.text, Buttons::Ok, f.icon, title);
}

// The unique_ptr owns the window until release, so a throw or a refused load deletes it. Callers
// take over ownership of the result. They must treat null as a quiet end, since the window has
// already shown its own error, while exceptions go to reportFailure.
QWidget *FrmMain::createLoaded(const MenuRow &row)
{
    const WindowFactory create = m_windows.factory(row.name);
    std::unique_ptr<QWidget> window(create ? create(m_state) : nullptr);
    if (!window)
        throw RunError(ErrObjectNotSet);
    // FeatureWindow is a separate base beside QWidget and no QObject, so only dynamic_cast can
    // cross over to it.
    auto *feature = dynamic_cast<FeatureWindow *>(window.get());
    if (!feature)
        throw RunError(ErrTypeMismatch);
    // Passing the flags along keeps the dialog a window of its own; setParent with the parent
    // alone would clear its window type and embed it.
    if (row.window == WindowKind::Modal)
        window->setParent(this, window->windowFlags());
    feature->LoadForm();
    if (feature->IsLoadError)
        return nullptr;
    return window.release();
}

void FrmMain::closeOtherWindows(bool yieldAgain)
{
    // A window's closing code may close others too: hold them all weakly.
    QList<QPointer<QWidget>> open;
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        open << sub;
    open += m_topLevel;
    for (const QPointer<QWidget> &w : std::as_const(open)) {
        if (!w)
            continue;
        w->close();
        // Lets this window's destroyed handler enable its menu item before the next window is
        // touched. A handler running late would undo the disabling that openWindow does for a new
        // window of the same item.
        yieldToClosedWindows();
    }
    // Drops the entries whose windows are gone; a null QPointer equals the empty one given here.
    m_topLevel.removeAll(QPointer<QWidget>());
    if (yieldAgain)
        platform::processEvents();
}

void FrmMain::showAsChild(QWidget *window)
{
    // The size the window gave itself is its size inside the frame.
    const QSize wanted = window->size();
    QMdiSubWindow *sub = m_mdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself takes its frame with it.
    connect(window, &QObject::destroyed, sub, &QObject::deleteLater);
    sub->show();
    // Frame size minus content size is what the frame itself takes. With 600 by 400 wanted, a
    // frame of 510 by 330 around a content of 500 by 300 adds 10 by 30 and is resized to 610 by
    // 430. A window that never set its size keeps what the workspace gave it.
    if (window->testAttribute(Qt::WA_Resized))
        sub->resize(wanted + (sub->size() - window->size()));
    // A window larger than the workspace still starts with its frame in sight.
    if (sub->x() < 0 || sub->y() < 0)
        sub->move(qMax(0, sub->x()), qMax(0, sub->y()));
}

void FrmMain::growToHoldActiveChild()
{
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    if (!sub) {
        // No child need be active while the main window is just being shown; the last in this
        // order is the one activated most recently.
        const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (subs.isEmpty())
            return;
        sub = subs.last();
    }
    // The workspace may still have placed the frame partly left of or above its edge.
    sub->move(qMax(0, sub->x()), qMax(0, sub->y()));
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Bars may change their heights as the window widens: measure again after each step.
    for (int step = 0; step < 3; ++step) {
        const QSize workspace = m_mdi->viewport()->size();
        // Counts only what sticks out to the right and below. A frame at x 20, 900 wide, in a
        // workspace of 800 lacks 120, and one that fits lacks 0.
        const QSize missing(qMax(0, sub->x() + sub->width() - workspace.width()),
                            qMax(0, sub->y() + sub->height() - workspace.height()));
        if (missing.isNull())
            return;
        const QRect grown = GrowToHold(QRect(pos(), size()), size() + missing, screen->availableGeometry(),
                                       frameGeometry().size() - size());
        // An unchanged rectangle means there is no more room to gain, so further steps would
        // change nothing.
        if (grown == QRect(pos(), size()))
            return;
        move(grown.topLeft());
        resize(grown.size());
        if (layout())
            layout()->activate();
    }
}

void FrmMain::openFeatureWindow(const QString &menuItem)
{
    const MenuRow *row = findMenuRow(menuItem);
    if (!row || row->window == WindowKind::None) {
        reportProgramFault(QStringLiteral("菜单项“%1”不打开任何窗口").arg(menuItem));
        return;
    }
    // The start-up and the click methods call this without going through a menu action, so a
    // disabled item does not stop them; this check does.
    if (!m_windows.factory(menuItem))
        return;
    switch (row->window) {
    case WindowKind::Modal: openModal(*row); break;
    case WindowKind::Browser: openBrowser(*row); break;
    // Child and TopLevel share one protocol and differ only in how the window is shown.
    default: openWindow(*row); break;
    }
}

// Closes the other windows first, then creates, loads and shows the new one. The item is disabled
// last, so a failed or refused load leaves it usable.
void FrmMain::openWindow(const MenuRow &row)
{
    try {
        closeOtherWindows(row.yieldAgain);
        QWidget *window = createLoaded(row);
        if (!window)
            return;
        // Without deletion on close the destroyed signal would not come, and the menu item would
        // stay disabled.
        window->setAttribute(Qt::WA_DeleteOnClose);
        const QString name = row.name;
        connect(window, &QObject::destroyed, this, [this, name] { updateItemAvailability(name); });
        if (row.window == WindowKind::Child) {
            showAsChild(window);
        } else {
            // A separate window is in no workspace list, so it is remembered here for closing and
            // for deletion with the main window.
            m_topLevel << window;
            window->show();
        }
        item(row.name).setEnabled(false);
    } catch (const std::exception &e) {
        reportFailure(row, e);
    }
}

void FrmMain::openModal(const MenuRow &row)
{
    try {
        // Owns the dialog for the length of the call, so it is deleted when showModal returns.
        // Other windows stay open and the item is not disabled.
        std::unique_ptr<QWidget> window(createLoaded(row));
        if (!window)
            return;
        auto *dialog = qobject_cast<QDialog *>(window.get());
        if (!dialog)
            throw RunError(ErrTypeMismatch);
        // While the main window is still loading, the splash window stays on
        // top; the dialog has to stand above it.
        if (!isVisible())
            dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
        platform::showModal(*dialog);
    } catch (const std::exception &e) {
        reportFailure(row, e);
    }
}

// The browser opens beside whatever is open; while it is open neither its own
// item nor the browse options can be chosen, and panel 2 shows its count.
void FrmMain::openBrowser(const MenuRow &row)
{
    try {
        QWidget *window = createLoaded(row);
        if (!window)
            return;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Undoes the three changes made below once the browser is gone. If loading fails, neither
        // the changes nor this handler are made.
        connect(window, &QObject::destroyed, this, [this] {
            updateItemAvailability(kDataEdit);
            updateItemAvailability(kBrowseOption);
            setStatusPanelVisible(2, false);
        });
        showAsChild(window);
        setStatusPanelVisible(2, true);
        item(kDataEdit).setEnabled(false);
        item(kBrowseOption).setEnabled(false);
    } catch (const std::exception &e) {
        reportFailure(row, e);
    }
}

void FrmMain::PersonDataEdit() { openFeatureWindow(kDataEdit); }

void FrmMain::MnuUserUnitSet_Click() { openFeatureWindow(kUserUnitSet); }

void FrmMain::MnuBrowseOption_Click() { openFeatureWindow(kBrowseOption); }

void FrmMain::MnuSystemExit_Click()
{
    if (msgBox(QStringLiteral("要退出系统吗？"), Buttons::YesNo, Icon::Question, QStringLiteral("请确认")) ==
        Answer::Yes)
        close();
}

void FrmMain::MnuHelp_Click()
{
    const QString help = m_state.programFile(files::Help);
    // A missing help file is passed over silently; the message appears only when opening an
    // existing one fails.
    if (!FileExists(help))
        return;
    if (!platform::launcher().openFile(help))
        msgBox(QStringLiteral("不能打开帮助文件 ") + QDir::toNativeSeparators(help), Buttons::Ok, Icon::Information,
               QStringLiteral("联机帮助"));
}

void FrmMain::MnuAbout_Click()
{
    frmAbout about(m_state, this);
    platform::showModal(about);
}

void FrmMain::discard()
{
    // Neither hide nor deleteLater goes through closeEvent, so no window is asked, no placement is
    // written and the program is not told to quit.
    hide();
    deleteLater();
}

void FrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The workspace and the child windows have their sizes by now.
    if (std::exchange(m_growOnFirstShow, false))
        growToHoldActiveChild();
}

// Asks the children, then the separate windows, and stops at the first refusal. Windows closed
// before that stay closed, and the placement is not written.
void FrmMain::closeEvent(QCloseEvent *event)
{
    // The feature windows close first, each by its own closing code; one that
    // refuses keeps the program running.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (!sub->close()) {
            event->ignore();
            return;
        }
    for (const QPointer<QWidget> &w : std::as_const(m_topLevel))
        if (w && !w->close()) {
            event->ignore();
            return;
        }
    // A minimised window's geometry is not stored. Position with frame and size without it are the
    // pair that move and resize take in LoadForm.
    if (!isMinimized())
        WritePlacement(m_state.AppTitle, QRect(pos(), size()));
    event->accept();
    // Closing the main window ends the program with all its windows.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace quendal
