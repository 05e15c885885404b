/*
 * Drives the frmAbout dialog through its child widgets and checks its texts, how it closes and
 * which program cmdSysInfo starts. A configured path takes precedence over a search of the PATH,
 * and an information box appears when no program starts. Each button test sets the PATH, the
 * setting, the launcher and the message script before the click, because the choice is observed
 * only through what those recorders saw. The PATH belongs to the whole process, so it is replaced
 * by a scoped object.
 */
#include "WindowFixture.h"

#include "RecordingLauncher.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "WindowChild.h"
#include "core/shell/SysInfo.h"
#include "core/shell/WindowPlacement.h"
#include "core/shell/frmAbout.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace quendal;
using platform::Icon;

namespace {

// Puts the PATH to a folder of the test's own while it lives.
class PathOverride {
public:
    // The old value is read in the initializer, before the body overwrites it.
    explicit PathOverride(const QString &path) : m_saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

struct AboutTest : WindowFixture {
    QTemporaryDir bin;

    QString addProgram(const QString &name)
    {
        // The execute permission matters: a file without it does not count as a program in the
        // search. The full path is returned so that a test can compare it with what was started.
        const QString path = bin.filePath(name);
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    void configure(const QString &path) { UserSettings(state.AppTitle)->setValue("SysInfo/Path", path); }
};

} // namespace

TEST_F(AboutTest, ShowsTitleVersionAndButtons)
{
    frmAbout about(state);
    EXPECT_EQ(about.windowTitle(), "关于");
    EXPECT_EQ(child<QLabel>(about, "lblTitle")->text(), "测试系统");
    EXPECT_EQ(child<QLabel>(about, "lblVersion")->text(), "V2.5");
    EXPECT_EQ(child<QPushButton>(about, "cmdOK")->text(), "确定");
    EXPECT_EQ(child<QPushButton>(about, "cmdSysInfo")->text(), "系统信息");
    EXPECT_FALSE(child<QLabel>(about, "Image2")->pixmap().isNull());
    // Shown first, since a dialog that was never visible would pass the check after the click
    // anyway.
    about.show();
    child<QPushButton>(about, "cmdOK")->click();
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutTest, AConfiguredProgramIsStartedWithoutCheckingIt)
{
    PathOverride path(bin.path());
    // With hardinfo also on the PATH, a search would record a different path from the configured
    // one, which this test never creates.
    addProgram("hardinfo");
    configure("/opt/tools/sysinfo-viewer");
    RecordingLauncher launcher;
    ScriptedMessages none;
    frmAbout about(state);
    child<QPushButton>(about, "cmdSysInfo")->click();
    EXPECT_EQ(launcher.started, QStringList{"/opt/tools/sysinfo-viewer"});
}

TEST_F(AboutTest, OtherwiseTheFirstKnownProgramOnThePathIsStarted)
{
    PathOverride path(bin.path());
    // Created first and first by name too, yet hardinfo must win, so neither creation order nor
    // the alphabet decides.
    addProgram("gnome-system-monitor");
    const QString hardinfo = addProgram("hardinfo");
    RecordingLauncher launcher;
    ScriptedMessages none;
    frmAbout about(state);
    child<QPushButton>(about, "cmdSysInfo")->click();
    EXPECT_EQ(launcher.started, QStringList{hardinfo});
}

TEST_F(AboutTest, WithoutAProgramThatStartsTheToolIsUnavailable)
{
    struct Case {
        const char *name;
        bool onPath;     // "hardinfo" is on the PATH
        bool executable; // and may be run
        const char *configured;
        bool starts;
    };
    // In the first two cases the launcher would succeed, so the box can only come from finding
    // nothing to start. In the last two a program is chosen and the launcher refuses it.
    const Case cases[] = {
        {"nothing found", false, false, "", true},
        {"a file on the PATH that is no program", true, false, "", true},
        {"the configured program does not start", false, false, "/opt/tools/sysinfo-viewer", false},
        {"the program found does not start", true, true, "", false},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        PathOverride path(folder.path());
        if (c.onPath) {
            const QString program = folder.filePath("hardinfo");
            ASSERT_NO_FATAL_FAILURE(writeFile(program, {}));
            QFile::setPermissions(program, c.executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        }
        // Written in every round, because the fourth case would otherwise still see the path
        // configured by the third.
        configure(c.configured);
        RecordingLauncher launcher;
        launcher.startSucceeds = c.starts;
        ScriptedMessages boxes;
        boxes.expect("System Information Is Unavailable At This Time");
        frmAbout about(state);
        child<QPushButton>(about, "cmdSysInfo")->click();
        EXPECT_EQ(boxes.only().text, "System Information Is Unavailable At This Time") << c.name;
        EXPECT_EQ(boxes.only().title, "关于") << c.name;
        EXPECT_EQ(boxes.only().icon, Icon::Information) << c.name;
    }
}
