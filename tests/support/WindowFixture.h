#pragma once
// Fixtures for the window tests: a program folder with its own connection and
// settings store, and feature windows whose loading the test steers.

#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/shell/AppState.h"
#include "core/shell/EndProgram.h"
#include "core/shell/FeatureWindow.h"
#include "core/shell/FrmMain.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>

// A feature window whose loading the test decides; counts its instances.
class ProbeWindow : public QWidget, public quendal::FeatureWindow {
public:
    enum class Load { Succeeds, Refuses, Throws, ThrowsFromDatabase };
    static inline int created = 0;
    static inline int alive = 0;
    static inline Load next = Load::Succeeds;

    explicit ProbeWindow(quendal::AppState &)
    {
        ++created;
        ++alive;
    }
    ~ProbeWindow() override { --alive; }

    void LoadForm() override
    {
        IsLoadError = false;
        if (next == Load::Refuses) {
            platform::msgBox(QStringLiteral("窗口载入失败"), platform::Buttons::Ok, platform::Icon::Critical,
                             QStringLiteral("探测窗口"));
            IsLoadError = true;
        } else if (next == Load::Throws) {
            throw std::runtime_error("载入时出错");
        } else if (next == Load::ThrowsFromDatabase) {
            throw platform::db::DbError::fromDriverText(QStringLiteral("no such table: KDTB99"));
        }
    }
    static void reset()
    {
        created = 0;
        alive = 0;
        next = Load::Succeeds;
    }
};

// A modal dialog standing in for one that is not built yet; it loads as
// ProbeWindow::next says.
class ProbeDialog : public QDialog, public quendal::FeatureWindow {
public:
    explicit ProbeDialog(quendal::AppState &) { setObjectName(QStringLiteral("ProbeDialog")); }
    void LoadForm() override
    {
        IsLoadError = false;
        if (ProbeWindow::next == ProbeWindow::Load::Refuses) {
            platform::msgBox(QStringLiteral("对话框载入失败"), platform::Buttons::Ok, platform::Icon::Critical,
                             QStringLiteral("探测对话框"));
            IsLoadError = true;
        } else if (ProbeWindow::next == ProbeWindow::Load::Throws) {
            throw std::runtime_error("对话框出错");
        }
    }
};

// Deletes every top-level window left over, each once even when deleting one
// takes others along. Windows with a parent (a combo box's popup, a dialog of a
// window) go with their parent: deleting them on their own first would leave
// the parent holding a dangling pointer, and the order of the list is random.
inline void deleteTopLevelWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows << w;
    for (const QPointer<QWidget> &w : std::as_const(windows))
        delete w.data();
}

// Gives every child and separate window of the menu table a probe window.
inline void installProbeWindows(quendal::FrmMain &w)
{
    for (const quendal::MenuRow &row : quendal::MenuTable())
        if (row.window == quendal::WindowKind::Child || row.window == quendal::WindowKind::TopLevel)
            w.setWindowFactory(row.name, quendal::makeWindow<ProbeWindow>());
}

// Fails the test for every top-level window still shown.
inline void expectNoVisibleWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->objectName().toStdString();
}

// Closes and removes a connection that a start-up under test opened.
inline void removeConnection(const QString &name)
{
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

// A fresh program folder with its own connection, settings store and a fixed
// clock; the main window is made on demand.
struct WindowFixture : ::testing::Test {
    TestHome home;
    QTemporaryDir settingsDir;
    quendal::AppState state;
    // Held weakly: a window that another one owns or deletes goes only once.
    QPointer<quendal::FrmMain> main;

    WindowFixture()
    {
        state.ProgramDir = home.path();
        state.DbConnName = QStringLiteral("DbConn-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString error;
        EXPECT_TRUE(platform::db::openDatabase(home.dbPath(), state.DbConnName, &error)) << error.toStdString();
        state.AppTitle = QStringLiteral("测试系统");
        state.AppVersion = QStringLiteral("V2.5");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        platform::Clock::set(QDateTime(QDate(2024, 5, 6), QTime(9, 30, 15)));
        quendal::resetProgramEnded();
        ProbeWindow::reset();
    }
    ~WindowFixture() override
    {
        delete main.data();
        deleteTopLevelWindows();
        removeConnection(state.DbConnName);
        platform::Clock::reset();
        quendal::resetProgramEnded();
    }
    QSqlDatabase db() const { return state.DbConn(); }
    void sql(const QString &statement, const QVariantList &params = {}) { platform::db::exec(db(), statement, params); }
    void insertUnit(const QVariant &name, const QVariant &address = "某路1号", const QVariant &phone = "010-1",
                    const QVariant &person = "张三")
    {
        sql("insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address,PostalCode,PhoneCode,PersonName) "
            "values ('001000000000000',?,'001',?,'100000',?,?)",
            {name, address, phone, person});
    }
    quendal::FrmMain *makeMain()
    {
        main = new quendal::FrmMain(state);
        state.MainForm = main;
        return main;
    }
};

// Lets windows closed with deleteLater go, and the frames they take along.
inline void flushDeletes()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
