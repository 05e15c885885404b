/*
 * Tests the dialog that sets state.ListType and state.OrderType and saves both to PersonList.Ini.
 * The fixture registers the dialog under its menu entry. Most tests open it through the main
 * window: a script sets options and presses a button while the dialog is up, and the state, the
 * file and any message are compared afterwards. Two tests build the dialog directly to look at its
 * captions and its first selection. The failure tests make the file impossible to write, and
 * expect the state to change all the same.
 */
#include "WindowFixture.h"

#include "FileSizeLimit.h"
#include "Permissions.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "WindowChild.h"
#include "admin/dlgBrowseOption.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>

#include <optional>

using namespace quendal;
using platform::Icon;

namespace {

struct BrowseOptionTest : WindowFixture {
    // Registers the dialog before each test's body, under the key of the menu item that
    // throughMenu works.
    BrowseOptionTest() { state.Windows.install("MnuBrowseOption", makeWindow<dlgBrowseOption>()); }
    QString iniPath() const { return home.file("PersonList.Ini"); }
    void writeIni(const QByteArray &content) { writeFile(iniPath(), content); }
    QByteArray ini() const { return readFile(iniPath(), "<missing>"); }
    // The option of each group that stands for a value (1 or 2).
    static QRadioButton *optBrowseType(const dlgBrowseOption &d, int value)
    {
        // The value is part of the object name: value 2 looks up "optBrowseType_2".
        return child<QRadioButton>(d, QStringLiteral("optBrowseType_%1").arg(value));
    }
    static QRadioButton *optOrderType(const dlgBrowseOption &d, int value)
    {
        return child<QRadioButton>(d, QStringLiteral("optOrderType_%1").arg(value));
    }
    // Shows the dialog through the main window's item and lets `drive` work it.
    void throughMenu(std::function<void(dlgBrowseOption &)> drive)
    {
        // An existing main window is used again, so a loop over cases can call this repeatedly on
        // one window.
        FrmMain *w = main ? main.data() : makeMain();
        ScriptedDialogs dialogs;
        // The script has to be in place before the click below. It holds drive by reference and is
        // used up before this method returns, which lets callers check state and file right
        // afterwards. The cast to a reference throws when a dialog of another type appears.
        dialogs.expect("dlgBrowseOption", [&](QDialog &d) { drive(dynamic_cast<dlgBrowseOption &>(d)); });
        w->MnuBrowseOption_Click();
    }
};

} // namespace

TEST_F(BrowseOptionTest, ControlsAndTheirCaptions)
{
    dlgBrowseOption d(state);
    EXPECT_EQ(d.windowTitle(), "人员查询模式设置");
    EXPECT_EQ(child<QGroupBox>(d, "Frame1")->title(), "显示模式");
    EXPECT_EQ(child<QGroupBox>(d, "Frame2")->title(), "排序模式");
    EXPECT_EQ(optBrowseType(d, 1)->text(), "仅显示当前单位推选的人员");
    EXPECT_EQ(optBrowseType(d, 2)->text(), "显示当前及其下属单位推选的所有人员");
    EXPECT_EQ(optOrderType(d, 1)->text(), "按归口单位排序");
    EXPECT_EQ(optOrderType(d, 2)->text(), "按录入或排定的顺序排序");
    EXPECT_EQ(child<QPushButton>(d, "cmdOK")->text(), "确定");
    EXPECT_EQ(child<QPushButton>(d, "cmdCancel")->text(), "取消");
}

TEST_F(BrowseOptionTest, OpensWithTheCurrentValuesSelected)
{
    struct Case {
        int listType, orderType;
        bool list1, list2, order1, order2;
    };
    const Case cases[] = {
        {1, 2, true, false, false, true},
        {2, 1, false, true, true, false},
        {7, 0, false, false, false, false}, // values from a hand-edited file select nothing
    };
    for (const Case &c : cases) {
        // The values are set before the dialog is built. No other call follows that could load
        // them, so the constructor itself has to select the options.
        state.ListType = c.listType;
        state.OrderType = c.orderType;
        dlgBrowseOption d(state);
        EXPECT_EQ(optBrowseType(d, 1)->isChecked(), c.list1) << c.listType;
        EXPECT_EQ(optBrowseType(d, 2)->isChecked(), c.list2) << c.listType;
        EXPECT_EQ(optOrderType(d, 1)->isChecked(), c.order1) << c.orderType;
        EXPECT_EQ(optOrderType(d, 2)->isChecked(), c.order2) << c.orderType;
    }
}

TEST_F(BrowseOptionTest, OkAppliesTheValuesAndWritesOnlyThemToTheFile)
{
    struct Case {
        const char *name;
        const char *before; // nullptr: no file
    };
    // Whatever the file held before, each case must end in the same three lines. The third case
    // shows that foreign sections ([Other], [Tail]) and the foreign key Extra do not survive,
    // because the file is replaced as a whole and not merged.
    const Case cases[] = {
        {"no file", nullptr},
        {"same values", "[Person]\nListType=1\nOrderType=2\n"},
        {"other sections and keys", "[Other]\nA=1\n\n[Person]\nListType=2\nExtra=x\nOrderType=1\n[Tail]\nB=2\n"},
        {"empty file", ""},
    };
    for (const Case &c : cases) {
        // The case before has left a file behind; without the removal a case with no file of its
        // own would not start from a missing one.
        QFile::remove(iniPath());
        if (c.before)
            writeIni(c.before);
        // Start from 1 and 2 and choose 2 and 1, so that both values have to change.
        state.ListType = 1;
        state.OrderType = 2;
        ScriptedMessages none;
        throughMenu([](dlgBrowseOption &d) {
            optBrowseType(d, 2)->setChecked(true);
            optOrderType(d, 1)->setChecked(true);
            child<QPushButton>(d, "cmdOK")->click();
            // Checked inside the script, while the dialog object still exists: OK has to close it.
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(state.ListType, 2) << c.name;
        EXPECT_EQ(state.OrderType, 1) << c.name;
        EXPECT_EQ(ini(), "[Person]\nListType=2\nOrderType=1\n") << c.name;
    }
}

TEST_F(BrowseOptionTest, OkWithoutAChangeStillRewritesTheFile)
{
    // The two values are the ones expected afterwards, but the file has a comment, CRLF line ends
    // and its keys in the other order. The exact comparison therefore fails if OK skips the
    // writing because nothing changed.
    writeIni("; kept by hand\r\n[Person]\r\nOrderType=2\r\nListType=1\r\n");
    throughMenu([](dlgBrowseOption &d) { child<QPushButton>(d, "cmdOK")->click(); });
    EXPECT_EQ(ini(), "[Person]\nListType=1\nOrderType=2\n");
}

TEST_F(BrowseOptionTest, ValuesNoOptionStandsForAreWrittenEmpty)
{
    // No option stands for 7, so none in that group is checked when OK is pressed. The state keeps
    // 7, while the file gets the key with nothing after "=".
    state.ListType = 7;
    state.OrderType = 2;
    throughMenu([](dlgBrowseOption &d) { child<QPushButton>(d, "cmdOK")->click(); });
    EXPECT_EQ(state.ListType, 7);
    EXPECT_EQ(ini(), "[Person]\nListType=\nOrderType=2\n");
}

TEST_F(BrowseOptionTest, CancelLeavesValuesAndFileAsTheyWere)
{
    // The foreign section and the CRLF line ends would be lost in a rewrite, so an equal file at
    // the end shows that Cancel wrote nothing.
    const QByteArray before = "[Other]\r\nA=1\r\n[Person]\r\nListType=2\r\nOrderType=1\r\n";
    writeIni(before);
    state.ListType = 2;
    state.OrderType = 1;
    throughMenu([](dlgBrowseOption &d) {
        optBrowseType(d, 1)->setChecked(true);
        optOrderType(d, 2)->setChecked(true);
        child<QPushButton>(d, "cmdCancel")->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(state.ListType, 2);
    EXPECT_EQ(state.OrderType, 1);
    EXPECT_EQ(ini(), before);
}

TEST_F(BrowseOptionTest, AFileThatCannotBeWrittenIsReported)
{
    struct Case {
        const char *name;
        // Makes the file impossible to write, in the way the case names.
        std::function<void()> setUp;
    };
    const Case cases[] = {
        // The file cannot be emptied.
        {"not a file", [this] { ASSERT_TRUE(QDir(home.path()).mkdir("PersonList.Ini")); }},
        // The file cannot be created.
        {"no program folder", [this] { state.ProgramDir = home.file("missing-folder"); }},
    };
    for (const Case &c : cases) {
        // What a case sets up stays for the next one: the folder named PersonList.Ini is still
        // there when the second case points ProgramDir elsewhere.
        c.setUp();
        state.ListType = 1;
        state.OrderType = 2;
        ScriptedMessages boxes;
        boxes.expect("PersonList.Ini");
        throughMenu([](dlgBrowseOption &d) {
            optBrowseType(d, 2)->setChecked(true);
            child<QPushButton>(d, "cmdOK")->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(boxes.only().title, "人员查询模式设置") << c.name;
        EXPECT_EQ(boxes.only().icon, Icon::Information) << c.name;
        // The message names the file, but not the folder it lies in.
        EXPECT_FALSE(boxes.only().text.contains(home.path())) << c.name;
        // The running program has the new value all the same.
        EXPECT_EQ(state.ListType, 2) << c.name;
    }
}

TEST_F(BrowseOptionTest, AFailedSaveKeepsTheOptionsSavedBefore)
{
    struct Case {
        const char *name;
        bool readOnlyFolder; // else the disk fills up
        const char *reason;  // the clerk's words for it
    };
    const Case cases[] = {
        {"full disk", false, "磁盘已满"},
        {"read-only program folder", true, "只读"},
    };
    const QByteArray before = "[Person]\nListType=1\nOrderType=2\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(before);
        state.ListType = 1;
        state.OrderType = 2;
        // Taken after the file is written and with hidden entries, so that a temporary file left
        // by the failed save would show up as a difference.
        const QStringList beside = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden);
        ScriptedMessages boxes;
        boxes.expect("查看选项没有保存到文件“PersonList.Ini”");
        // The main window is made before the folder is locked or the size limit set, so that only
        // the dialog's work meets the obstacle.
        FrmMain *w = main ? main.data() : makeMain();
        {
            // One of the two is filled for each case. Both end with this block, so the checks
            // after it run without them.
            std::optional<ReadOnlyFolder> locked;
            std::optional<FileSizeLimit> full;
            if (c.readOnlyFolder) {
                locked.emplace(home.path());
                // The skip ends the whole test; the full-disk case, first in the table, has run by
                // then.
                if (!locked->ok())
                    GTEST_SKIP() << "this file system keeps no immutable flag for root";
            } else {
                full.emplace(8);
                ASSERT_TRUE(full->isSet());
            }
            ScriptedDialogs dialogs;
            dialogs.expect("dlgBrowseOption", [](QDialog &d) {
                auto &options = dynamic_cast<dlgBrowseOption &>(d);
                optBrowseType(options, 2)->setChecked(true);
                child<QPushButton>(options, "cmdOK")->click();
            });
            w->MnuBrowseOption_Click();
        }
        const platform::MessageRequest box = boxes.only();
        EXPECT_TRUE(box.text.contains(c.reason)) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(home.path())) << box.text.toStdString();
        // Two neighbouring Latin words of three or more letters, such as "Permission denied",
        // would mean a system text had slipped into the message. "PersonList.Ini" does not match,
        // as the pattern needs a space.
        EXPECT_FALSE(box.text.contains(QRegularExpression("[A-Za-z]{3,} [A-Za-z]{3,}"))) << box.text.toStdString();
        // The full path belongs in the details, apart from the text.
        EXPECT_TRUE(box.details.contains(QDir::toNativeSeparators(iniPath()))) << box.details.toStdString();
        EXPECT_EQ(ini(), before);
        EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden), beside); // nothing left beside it
        EXPECT_EQ(state.ListType, 2);
    }
}

TEST_F(BrowseOptionTest, ItsItemIsUnavailableWhileTheBrowserIsOpen)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    // A probe window takes the place of the real one under this key.
    w->setWindowFactory("MnuDataEdit", makeWindow<ProbeWindow>());
    ASSERT_TRUE(w->LoadForm());
    EXPECT_FALSE(w->menuItem("MnuBrowseOption")->isEnabled());
    ScriptedDialogs none;
    // Triggers the item from code as well; the empty list below shows that no dialog comes up even
    // then.
    w->menuItem("MnuBrowseOption")->trigger();
    EXPECT_TRUE(none.shown.isEmpty());
}
