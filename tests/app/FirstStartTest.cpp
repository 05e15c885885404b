// The main window at first start and at start-up with the program's own
// feature windows: this unit's settings, the browse options.
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "WindowChild.h"
#include "admin/frmUserUnitSet.h"
#include "app/FeatureWiring.h"
#include "core/common/Twips.h"
#include "core/shell/MenuTable.h"
#include "core/shell/Startup.h"
#include "core/shell/frmSplash.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace quendal;
using platform::Answer;

namespace {

// The main window's fixture, wired as the program is.
struct WiredFixture : WindowFixture {
    // Runs before the derived constructors and test bodies, so main windows made there find the
    // feature windows installed.
    WiredFixture() { installFeatureWindows(state.Windows); }
};

// The program's wiring, and a probe for every child and separate window.
struct WiredProtocolTest : WiredFixture {
    FrmMain *w = nullptr;
    WiredProtocolTest()
    {
        // The unit has to exist before LoadForm(), or the first-start settings dialog would open.
        // The probes go in after loading, so they stand in only for windows opened later from the
        // menu.
        insertUnit("某研究所");
        w = makeMain();
        EXPECT_TRUE(w->LoadForm());
        installProbeWindows(*w);
    }
};

// A start-up on the fixture's program folder; the shared connection is the start-up's own.
struct WiredStartupFixture : WiredFixture {
    // Frees the fixture's connection and picks a new name, so that Startup opens one of its own.
    // Tests on this fixture must therefore not use db().
    WiredStartupFixture()
    {
        removeConnection(state.DbConnName);
        state.DbConnName += QStringLiteral("-startup");
    }
    // Hides the base fixture's sql() and goes through home.db(), which does not depend on the
    // removed connection.
    void sql(const QString &statement) { platform::db::exec(home.db(), statement); }
};

// A browser stand-in: counts how often PersonDataEdit created it.
void withBrowser(FrmMain &w) { w.setWindowFactory("MnuDataEdit", makeWindow<ProbeWindow>()); }

// Fills this unit's settings and saves them.
void saveUnit(QDialog &dialog)
{
    // A cast to a reference throws std::bad_cast if a different dialog was opened.
    auto &d = dynamic_cast<frmUserUnitSet &>(dialog);
    // At first start the dialog is already in editing mode, so the single click on cmdOK below
    // saves instead of starting the edit.
    ASSERT_TRUE(d.isEditing());
    // The blanks around the name are deliberate: the tests expect it back as 新单位 without them.
    child<QLineEdit>(d, "txtUnitName")->setText("  新单位 ");
    child<QLineEdit>(d, "txtAddress")->setText("新街2号");
    child<QLineEdit>(d, "txtPostalCode")->setText("200000");
    child<QLineEdit>(d, "txtPhoneCode")->setText("021-5");
    child<QLineEdit>(d, "txtPersonName")->setText("李四");
    child<QPushButton>(d, "cmdOK")->click();
}

} // namespace

TEST_F(WiredFixture, FirstStartAsksForTheUnitBeforeTheBrowser)
{
    FrmMain *w = makeMain();
    withBrowser(*w);
    ScriptedDialogs dialogs;
    // The handler runs while LoadForm() is still waiting for the dialog, which is the moment to
    // see that no browser exists yet.
    dialogs.expect("frmUserUnitSet", [&](QDialog &d) {
        EXPECT_EQ(ProbeWindow::created, 0) << "the browser opened before the unit settings";
        saveUnit(d);
    });
    ASSERT_TRUE(w->LoadForm());
    EXPECT_EQ(w->statusPanelText(1), "推选单位:新单位  地址:新街2号  电话:021-5  联系人:李四");
    // The first unit gets level 001, filled up with zeros to fifteen digits.
    EXPECT_EQ(state.UserUnitCode, "001000000000000");
    EXPECT_EQ(state.UserUnitName, "新单位");
    EXPECT_EQ(ProbeWindow::alive, 1);
    EXPECT_TRUE(w->isStatusPanelVisible(2));
}

TEST_F(WiredFixture, FirstStartClosedWithoutSavingOpensTheBrowserWithoutAUnit)
{
    FrmMain *w = makeMain();
    withBrowser(*w);
    ScriptedDialogs dialogs;
    // Without a handler the dialog is simply closed. Unlike cmdExit in the next test, that brings
    // no question and loading goes on.
    dialogs.expect("frmUserUnitSet"); // closed by its close box
    ASSERT_TRUE(w->LoadForm());
    EXPECT_EQ(w->statusPanelText(1), "");
    EXPECT_EQ(state.UserUnitName, "");
    EXPECT_EQ(ProbeWindow::alive, 1);
}

TEST_F(WiredFixture, GivingUpAtFirstStartEndsTheProgram)
{
    FrmMain *w = makeMain();
    withBrowser(*w);
    ScriptedMessages boxes;
    boxes.expect("单位推选版必须设置本单位信息！", Answer::Yes);
    ScriptedDialogs dialogs;
    dialogs.expect("frmUserUnitSet", [](QDialog &d) { child<QPushButton>(d, "cmdExit")->click(); });
    // Answering Yes makes LoadForm() return false before the browser is created, and no unit row
    // is written.
    EXPECT_FALSE(w->LoadForm());
    EXPECT_TRUE(ProgramEnded());
    EXPECT_EQ(ProbeWindow::created, 0);
    EXPECT_EQ(platform::db::scalar(db(), "select count(*) from KDTB76").toInt(), 0);
}

TEST_F(WiredFixture, GivingUpDuringStartUpEndsItWithoutAnyWindow)
{
    // With no main window in the shared state, the exit button asks a different question from the
    // one in the test above.
    state.MainForm = nullptr;
    ScriptedMessages boxes;
    boxes.expect("放弃进入吗？", Answer::Yes);
    ScriptedDialogs dialogs;
    dialogs.expect("frmUserUnitSet", [](QDialog &d) { child<QPushButton>(d, "cmdExit")->click(); });
    AppState fresh;
    installFeatureWindows(fresh.Windows);
    fresh.ProgramDir = home.path();
    fresh.DbConnName = state.DbConnName + "-startup";
    {
        Startup s(fresh);
        EXPECT_FALSE(s.Main());
    }
    EXPECT_EQ(fresh.MainForm, nullptr);
    flushDeletes();
    expectNoVisibleWindow();
    removeConnection(fresh.DbConnName);
}

TEST_F(WiredProtocolTest, ModalItemsCloseNothing)
{
    w->menuItem("MnuPersonOrder")->trigger();
    ASSERT_EQ(ProbeWindow::alive, 1);
    // Only this item gets a probe dialog; the other three open the program's real ones.
    w->setWindowFactory("mnuCreateCode", makeWindow<ProbeDialog>());
    ScriptedDialogs dialogs;
    dialogs.expect("ProbeDialog").expect("frmUserUnitSet").expect("dlgBrowseOption").expect("frmAbout");
    w->menuItem("mnuCreateCode")->trigger();
    w->menuItem("MnuUserUnitSet")->trigger();
    w->menuItem("MnuBrowseOption")->trigger();
    w->menuItem("MnuAbout")->trigger();
    EXPECT_EQ(ProbeWindow::alive, 1);
    // An item is disabled while its window is open, so this shows that the window still counts as
    // open. The modal item is enabled again once its dialog has closed.
    EXPECT_FALSE(w->menuItem("MnuPersonOrder")->isEnabled());
    EXPECT_TRUE(w->menuItem("mnuCreateCode")->isEnabled());
}

TEST_F(WiredStartupFixture, SplashShowsTitleAndVersionWhileTheMainWindowLoadsAndThenGoes)
{
    // No unit yet: this unit's settings open while the main window loads.
    sql("delete from KDTB76");
    sql("update Version set Ver = 'V3.2', VerRemark = '测试标题'");
    ScriptedMessages boxes;
    ScriptedDialogs dialogs;
    // A QPointer turns null when the splash is destroyed, so it can be tested after the start-up
    // has ended.
    QPointer<frmSplash> splash;
    // The settings dialog holds up the loading, which gives the test a moment when the splash is
    // up and the main window is not yet shown.
    dialogs.expect("frmUserUnitSet", [&](QDialog &) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<frmSplash *>(w))
                splash = s;
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->isVisible());
        EXPECT_EQ(child<QLabel>(*splash, "lblProductName")->text(), "测试标题");
        EXPECT_EQ(child<QLabel>(*splash, "lblVersion")->text(), "版本：V3.2");
        EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        // A twip is 1/1440 inch, so at 96 dots per inch this is 530 by 314 pixels.
        EXPECT_EQ(splash->size(), QSize(twipsToPixels(7950), twipsToPixels(4710)));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Allows two pixels in total, across and down, for rounding when the sizes do not halve
        // evenly.
        EXPECT_LE((splash->geometry().center() - screenCentre).manhattanLength(), 2);
        // The main window exists and is the shared one, but is shown only once loaded.
        ASSERT_NE(state.MainForm, nullptr);
        EXPECT_FALSE(state.MainForm->isVisible());
    });
    Startup s(state);
    ASSERT_TRUE(s.Main());
    EXPECT_TRUE(state.MainForm->isVisible());
    // Right after Main() the splash may be merely hidden with its deletion pending; after
    // flushDeletes() it must be gone.
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
    flushDeletes();
    EXPECT_TRUE(splash.isNull());
}

TEST_F(WiredStartupFixture, StartUpFinishesThePhotosOfACommittedMergeAndDropsThoseOfAnother)
{
    // Has to come before Main(), which runs the repairs.
    installStartupRepairs(state);
    // With a unit present the settings dialog stays away, and this test scripts none.
    sql("insert into KDTB76 (DmCod, DmCpt, DmLevCod) values ('001000000000000', '某研究所', '001')");
    // Both merges leave a part file, but only the first gets a row in S_PhotoMerge. That row is
    // what decides between finishing and dropping.
    const QString committed = "0123456789abcdef0123456789abcdef", never = "fedcba9876543210fedcba9876543210";
    const QString placed = "11111111-2222-4333-8444-555555555555", kept = "66666666-7777-4888-9999-AAAAAAAAAAAA";
    const QDir photos(home.file("QuenPhotos"));
    // This part file carries no merge id. It must disappear and not end up as the photo.
    writeFile(photos.filePath(placed + ".jpg.part"), "half of an older copy");
    writeFile(photos.filePath(placed + ".jpg." + committed + ".part"), "merged photo");
    writeFile(photos.filePath(kept + ".jpg"), "photo before");
    writeFile(photos.filePath(kept + ".jpg." + never + ".part"), "never committed");
    sql("insert into S_PhotoMerge (MergeId) values ('" + committed + "')");
    ScriptedMessages boxes;
    // One photo is counted: the committed part that becomes the .jpg of placed. Dropped files do
    // not count.
    boxes.expect("现已补齐 1 张照片");

    Startup s(state);
    ASSERT_TRUE(s.Main());
    EXPECT_EQ(readFile(photos.filePath(placed + ".jpg")), "merged photo");
    EXPECT_EQ(readFile(photos.filePath(kept + ".jpg")), "photo before");
    // Hidden files are listed too, so a leftover part file would show. Sorted by name, 1111… comes
    // before 6666….
    EXPECT_EQ(photos.entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({placed + ".jpg", kept + ".jpg"}));
    // The merge's row is removed once its photos are in place, so the next start has nothing left
    // to finish.
    EXPECT_EQ(platform::db::scalar(home.db(), "select count(*) from S_PhotoMerge").toInt(), 0);
}
