/*
 * Drives the export wizard through its four steps, 0 to 3, against a test database and checks what
 * the user would see: rows, ticks, buttons, captions, message boxes and finally the package on
 * disk. A test adds candidates first, then loads the window, because the list is read during
 * loading. The steps are taken by calling the window's own handlers, while scripted message and
 * file dialogs stand in for the user's answers. Such a script has to be in place before the action
 * that raises its box. Most tests keep the window in the fixture; the menu test lets the main
 * window create it instead.
 */
#include "ListRows.h"
#include "WindowFixture.h"

#include "ScopedDocuments.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "WindowChild.h"
#include "archive/Bundra.h"
#include "core/common/ModTreeViewOrListView.h"
#include "exchange/frmDataEmport.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace quendal;
using platform::Answer;
using platform::Icon;

namespace {

// Pads the number to eight decimal digits, so idOf(3) is "00000003-0000-4000-8000-000000000000".
// Up to eight digits, ids therefore sort as text in the same order as their numbers.
QString idOf(int n) { return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 10, QLatin1Char('0')); }

// Takes whatever boxes come, for a step whose own report belongs to another unit.
class AnyMessages : public platform::MessageService {
public:
    // Installs itself as the message service and keeps the one it replaces, which the destructor
    // puts back. Nested services must therefore end in reverse order of creation, as local
    // variables do.
    AnyMessages() : m_previous(platform::setMessageService(this)) {}
    ~AnyMessages() override { platform::setMessageService(m_previous); }
    platform::Answer show(const platform::MessageRequest &request) override
    {
        // Each box is recorded and answered at once with what escapeAnswer gives for its buttons,
        // so no step waits for a user.
        shown << request;
        return platform::escapeAnswer(request.buttons);
    }
    QList<platform::MessageRequest> shown;

private:
    platform::MessageService *m_previous;
};

// The window is a member here, so it is destroyed before the base fixture's members, including the
// state it was built with.
struct DataEmportTest : WindowFixture {
    std::unique_ptr<frmDataEmport> win;
    QTemporaryDir out;

    // The window's controls, by object name.
    QCheckBox *chkAllPerson() const { return child<QCheckBox>(*win, "chkAllPerson"); }
    QPushButton *cmdBrowse() const { return child<QPushButton>(*win, "cmdBrowse"); }
    QLabel *lblSta() const { return child<QLabel>(*win, "lblSta"); }
    ListView *lvPerson() const { return child<ListView>(*win, "lvPerson"); }
    QLineEdit *txtFileDir() const { return child<QLineEdit>(*win, "txtFileDir"); }
    QPushButton *cmdNav(int index) const { return child<QPushButton>(*win, QStringLiteral("cmdNav_%1").arg(index)); }
    QGroupBox *fraStep(int step) const { return child<QGroupBox>(*win, QStringLiteral("fraStep_%1").arg(step)); }

    // Candidates in order of their numbers: name, sex code, birth date.
    void addPerson(int n, const QString &name, const QVariant &sex, const QVariant &birth,
                   const QVariant &unit = QVariant())
    {
        // A0115 holds the same text for everyone, while A0115A takes the unit code and is null
        // unless one is passed. The number goes in twice, inside the id and as A0199.
        sql("insert into A01 (A00, A0101, A0102, A0104, A0115, A0115A, A0199) values (?, ?, ?, ?, '某所', ?, ?)",
            {idOf(n), name, sex, birth, unit, n});
    }
    // Five candidates; the fourth is the second's double (name, sex, birth date).
    void addFive()
    {
        addPerson(1, "张三", "1", "1960-03-01");
        addPerson(2, "李四", "2", "1970-01-02");
        addPerson(3, "王五", "1", "1980-05-06");
        addPerson(4, "李四", "2", "1970-01-02");
        // Null sex and birth date: this row shows that missing values do not keep a candidate from
        // being ticked on load.
        addPerson(5, "赵六", QVariant(), QVariant());
    }
    frmDataEmport &open()
    {
        // Assigning a new window destroys the one before it, so a test may call this repeatedly
        // and start each time from step 0. The check below is an EXPECT because an ASSERT cannot
        // be used in a function that returns a value.
        win = std::make_unique<frmDataEmport>(state);
        win->LoadForm();
        EXPECT_FALSE(win->IsLoadError);
        win->show();
        return *win;
    }
    ShownRow row(int i) const { return shownRow(lvPerson(), i); }
    // Reads the check boxes in row order, so element 3 belongs to the fourth row shown.
    QList<bool> ticks() const
    {
        QList<bool> t;
        for (int i = 0; i < lvPerson()->rowCount(); ++i)
            t << listItemChecked(row(i));
        return t;
    }
    // The user's click on a row's check box.
    void tick(int i, bool on) { row(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    // This is the text the window wrote to its label, not a count made here; comparing it with
    // ticks() shows whether the two agree.
    QString count() const { return lblSta()->text(); }
    // The defaulted comparison lets one EXPECT_EQ check all four buttons together.
    struct Nav {
        bool cancel, back, next, finish;
        bool operator==(const Nav &) const = default;
    };
    Nav nav() const
    {
        return {cmdNav(1)->isEnabled(), cmdNav(2)->isEnabled(), cmdNav(3)->isEnabled(), cmdNav(4)->isEnabled()};
    }
    // Calls the handler directly instead of clicking, so it runs whether or not the button is
    // enabled; nav() checks the enabled state separately.
    void next() { win->cmdNav_Click(DataWizard::NavNext); }
    void back() { win->cmdNav_Click(DataWizard::NavBack); }
    // From the introduction to the path step, with the path given.
    void toPathStep(const QString &path)
    {
        // Counts on starting at step 0, as two moves lead to step 2. At least one candidate must
        // be ticked, or the second move is refused. A failed ASSERT leaves only this helper, not
        // the test that called it.
        next();
        txtFileDir()->setText(path);
        next();
        ASSERT_EQ(win->CurrentStep(), 2);
    }
};

} // namespace

TEST_F(DataEmportTest, LoadingTicksEveryoneButLaterDoublesWithoutAWord)
{
    addFive();
    ScriptedMessages messages; // none expected
    open();
    EXPECT_EQ(win->windowTitle(), "数据导出向导 - 简介");
    EXPECT_EQ(win->CurrentStep(), 0);
    ASSERT_EQ(lvPerson()->rowCount(), 5);
    EXPECT_EQ(listItemKey(row(0)), idOf(1));
    EXPECT_EQ(row(0)->text(0), "张三");
    EXPECT_EQ(row(0)->text(1), "男");
    EXPECT_EQ(row(0)->text(2), "1960-03-01");
    EXPECT_TRUE(lvPerson()->isColumnHidden(5));
    // Row 3 repeats the name, sex and birth date of row 1, so only the later of the two starts
    // unticked: five rows less one gives the count of 4. The check-all box is still ticked, so a
    // skipped double does not count against it.
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true, false, true}));
    EXPECT_TRUE(chkAllPerson()->isChecked());
    EXPECT_EQ(count(), "4个人被选中");
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(DataEmportTest, TheListShowsTheUnitAndItsCodeAndOnlyTheGivenCandidates)
{
    insertUnit("本单位");
    addFive();
    sql("update A01 set A0115A = '001000000000000' where A00 = ?", {idOf(3)});
    win = std::make_unique<frmDataEmport>(state);
    // The collection has to be set between construction and LoadForm, which is why open() is not
    // used. It is given as 3, 1 but the rows come as 1, 3: it chooses the candidates, not their
    // order.
    win->PersonCollection = {idOf(3), idOf(1)};
    win->LoadForm();
    ASSERT_EQ(lvPerson()->rowCount(), 2);
    EXPECT_EQ(listItemKey(row(0)), idOf(1));
    EXPECT_EQ(row(1)->text(4), "本单位");
    EXPECT_EQ(row(1)->text(5), "001000000000000");
}

TEST_F(DataEmportTest, TickingADoubleNamesTheOtherCandidateAndUntickesIt)
{
    addFive();
    open();
    ScriptedMessages messages;
    messages.expect("当前人员与编号为 " + idOf(2));
    // Row 1 is already ticked, so ticking its double raises the box and the handler takes the tick
    // back. The selection ends as it began.
    tick(3, true);
    const platform::MessageRequest box = messages.only();
    EXPECT_EQ(box.text, "当前人员与编号为 " + idOf(2) +
                            " 的人同名同性同出生日期，并且该人员已经被选中！\n\r所以当前人员不能被导出！");
    EXPECT_EQ(box.icon, Icon::Exclamation);
    EXPECT_EQ(box.title, "人员选择");
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true, false, true}));
    EXPECT_EQ(count(), "4个人被选中");

    // Once the first is unticked the double may go instead.
    tick(1, false);
    tick(3, true);
    EXPECT_EQ(ticks(), (QList<bool>{true, false, true, true, true}));
    EXPECT_EQ(count(), "4个人被选中");
    // Still the one box from the first attempt: swapping the two doubles raised none.
    EXPECT_EQ(messages.shown().size(), 1);
}

TEST_F(DataEmportTest, TheCheckAllBoxFollowsTheRowsWithoutUntickingThem)
{
    // Same sex and birth date but different names, so none is a double of another and all three
    // can be ticked together.
    addPerson(1, "甲", "1", "1960-01-01");
    addPerson(2, "乙", "1", "1960-01-01");
    addPerson(3, "丙", "1", "1960-01-01");
    ScriptedMessages messages;
    open();
    next();
    EXPECT_EQ(count(), "3个人被选中");

    tick(1, false);
    EXPECT_FALSE(chkAllPerson()->isChecked());
    EXPECT_EQ(ticks(), (QList<bool>{true, false, true})) << "the box's handler must not untick the rest";
    EXPECT_EQ(count(), "2个人被选中");

    tick(1, true);
    EXPECT_TRUE(chkAllPerson()->isChecked());
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
    EXPECT_EQ(count(), "3个人被选中");

    // A real click, unlike the change that followed a row above, does carry over to the rows: off
    // clears all three, on ticks them again.
    chkAllPerson()->click();
    EXPECT_EQ(ticks(), (QList<bool>{false, false, false}));
    EXPECT_EQ(count(), "0个人被选中");
    chkAllPerson()->click();
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(DataEmportTest, TheButtonsFollowTheStepsAndGoingBackDisablesFinish)
{
    addFive();
    open();
    EXPECT_EQ(nav(), (Nav{true, false, true, false}));
    next();
    EXPECT_EQ(win->windowTitle(), "数据导出向导 - 选择人员");
    EXPECT_EQ(nav(), (Nav{true, true, true, false}));
    txtFileDir()->setText(out.filePath("unit.arj"));
    next();
    EXPECT_EQ(win->windowTitle(), "数据导出向导 - 指定导出人员要保存的文件名");
    EXPECT_EQ(nav(), (Nav{true, true, true, false}));
    // Only the last step offers finish, and it offers no next. Its frame is enabled while that of
    // step 2 is disabled.
    next();
    EXPECT_EQ(win->windowTitle(), "数据导出向导 - 数据选择完毕，请导出！");
    EXPECT_EQ(nav(), (Nav{true, true, false, true}));
    EXPECT_TRUE(win->CanFinish());
    EXPECT_TRUE(fraStep(3)->isEnabled());
    EXPECT_FALSE(fraStep(2)->isEnabled());

    back();
    EXPECT_EQ(win->CurrentStep(), 2);
    EXPECT_FALSE(win->CanFinish());
    EXPECT_EQ(nav(), (Nav{true, true, true, false}));
    // On again, the path is checked again.
    txtFileDir()->setText(out.filePath("unit.zip"));
    ScriptedMessages messages;
    messages.expect("请输入合法的文件扩展名！");
    next();
    EXPECT_EQ(win->CurrentStep(), 2);
    // The test never fills this collection; the wizard put the ticked candidates there on its way
    // through the steps.
    EXPECT_TRUE(win->PersonCollection.contains(idOf(1)));
}

TEST_F(DataEmportTest, NothingTickedStaysButSuggestsAPathInTheDocumentsFolder)
{
    addFive();
    QTemporaryDir home;
    const ScopedDocuments scoped(home.path());
    struct Case {
        bool documents;
        QString unitName;
        QString expected; // relative to the home folder
    };
    const Case cases[] = {
        {true, "", "Documents/推选单位名称.arj"},
        {false, "", "推选单位名称.arj"},
        {true, "某研究所", "Documents/某研究所.arj"},
    };
    for (const Case &c : cases) {
        // The folder is made or removed for each case: with it the suggestion lies inside
        // Documents, without it directly in the home folder. An empty unit name gives the stock
        // name 推选单位名称.
        if (c.documents)
            QDir(home.path()).mkpath("Documents");
        else
            QDir(home.filePath("Documents")).removeRecursively();
        state.UserUnitName = c.unitName;
        // A new window per case, opened after the unit name is set, so no path suggested earlier
        // remains in the box.
        open();
        next();
        // Everyone is ticked after loading, so one click clears all the rows.
        chkAllPerson()->click();
        ScriptedMessages messages;
        messages.expect("请选择要导出的人员");
        next();
        EXPECT_EQ(messages.only().icon, Icon::Information);
        EXPECT_EQ(messages.only().title, "选择人员");
        EXPECT_EQ(win->CurrentStep(), 1);
        EXPECT_EQ(txtFileDir()->text(), home.filePath(c.expected));
    }
}

TEST_F(DataEmportTest, ThePathChecksRunInTheirOrder)
{
    addFive();
    QDir(out.path()).mkpath("out");
    const QString dir = out.filePath("out");
    struct Case {
        QString path;
        QString message; // empty: passes
        bool cleared;
    };
    const Case cases[] = {
        {"", "请指定导出的文件需存放的地方！", false},
        {"   ", "请指定导出的文件需存放的地方！", false},
        {dir + "/unit.zip", "请输入合法的文件扩展名！", true},
        {dir + "/unit", "指定导出的文件名或路径不合法！", false},
        {"unit.arj", "指定导出的文件名或路径不合法！", false},
        {dir + "/a.b.arj", "请输入合法的文件扩展名！", true},
        {dir + "/a*.arj", "请输入合法的文件名!", true},
        {out.filePath("missing") + "/u.arj", "请指定一个存在的文件夹!", true},
        {"/u.arj", "请指定一个存在的文件夹!", true},
        {dir + "/UNIT.ARJ", "", false},
        {" " + dir + "/unit.arj ", "", false},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        txtFileDir()->setText(dir + "/unit.arj");
        // A case that passed leaves the wizard on step 3, so it goes back first. The helper below
        // is for the first case, when the window is still on step 0.
        if (win->CurrentStep() == 3)
            back();
        if (win->CurrentStep() != 2)
            toPathStep(dir + "/unit.arj");
        txtFileDir()->setText(c.path);
        ScriptedMessages messages;
        if (!c.message.isEmpty())
            messages.expect(c.message);
        next();
        if (c.message.isEmpty()) {
            EXPECT_EQ(win->CurrentStep(), 3);
            continue;
        }
        EXPECT_EQ(win->CurrentStep(), 2);
        const platform::MessageRequest box = messages.only();
        EXPECT_EQ(box.icon, Icon::Information);
        EXPECT_EQ(box.title, "数据导出向导 - 指定导出人员要保存的文件名");
        // Some refusals empty the box and others leave the text as typed, spaces included; focus
        // goes to the browse button in both.
        EXPECT_EQ(txtFileDir()->text(), c.cleared ? QString() : c.path);
        EXPECT_EQ(win->focusWidget(), cmdBrowse());
    }
}

TEST_F(DataEmportTest, TheSaveDialogAsksBeforeAnExistingFileGoes)
{
    addFive();
    state.UserUnitName = "某研究所";
    open();
    toPathStep(out.filePath("unit.arj"));
    const QString existing = out.filePath("old.arj");
    struct Case {
        Answer answer;
        bool kept;
    };
    for (const Case c : {Case{Answer::No, true}, Case{Answer::Yes, false}}) {
        // Written anew in each pass, since answering yes deletes the file while browsing, before
        // any export has run. The chosen path goes into the box whichever answer is given.
        writeFile(existing, "old package");
        ScriptedFileDialogs dialogs;
        dialogs.expectSaveFile(existing);
        ScriptedMessages messages;
        messages.expect("是否覆盖现有文件", c.answer);
        win->cmdBrowse_Click();
        const platform::FileDialogRequest asked = dialogs.only();
        EXPECT_EQ(asked.title, "保存");
        EXPECT_EQ(asked.filter, "推荐单位(*.arj)");
        EXPECT_EQ(asked.folder, out.path());
        EXPECT_EQ(messages.only().icon, Icon::Question);
        EXPECT_EQ(messages.only().title, "提示");
        EXPECT_EQ(QFileInfo::exists(existing), c.kept);
        EXPECT_EQ(txtFileDir()->text(), existing);
    }

    // A new file asks nothing; cancelling changes nothing; an empty box proposes the unit's name.
    txtFileDir()->clear();
    ScriptedFileDialogs dialogs;
    // The replies are used in order: the first browse picks a new file, the second is cancelled.
    dialogs.expectSaveFile(out.filePath("new.arj")).expectSaveFile(ScriptedFileDialogs::cancel);
    win->cmdBrowse_Click();
    EXPECT_EQ(dialogs.requests().at(0).defaultText, "某研究所");
    EXPECT_EQ(txtFileDir()->text(), out.filePath("new.arj"));
    win->cmdBrowse_Click();
    EXPECT_EQ(dialogs.requests().at(1).defaultText, "new.arj");
    EXPECT_EQ(txtFileDir()->text(), out.filePath("new.arj"));
}

TEST_F(DataEmportTest, TheMenuItemOpensTheWizardAndAFinishWritesThePackage)
{
    insertUnit("本单位");
    state.UserUnitCode = kUserUnitCode;
    state.UserUnitName = "本单位";
    addFive();
    FrmMain *w = makeMain();
    w->setWindowFactory("MnuDataEmport", makeWindow<frmDataEmport>());
    w->openFeatureWindow("MnuDataEmport");
    auto *wizard = w->findChild<frmDataEmport *>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(w->menuItem("MnuDataEmport")->isEnabled());
    EXPECT_EQ(wizard->windowTitle(), "数据导出向导 - 简介");

    const QString package = out.filePath("unit.arj");
    // The main window created this wizard, so the fixture's own window pointer is empty and its
    // helpers cannot be used here.
    wizard->cmdNav_Click(DataWizard::NavNext);
    child<QLineEdit>(*wizard, "txtFileDir")->setText(package);
    wizard->cmdNav_Click(DataWizard::NavNext);
    wizard->cmdNav_Click(DataWizard::NavNext);
    ASSERT_EQ(wizard->CurrentStep(), 3);
    QPointer<frmDataEmport> alive(wizard);
    {
        ScriptedMessages messages;
        messages.expect("信息导出成功！");
        wizard->cmdNav_Click(DataWizard::NavFinish);
        ASSERT_EQ(messages.shown().size(), 1) << "the export reported no success";
        EXPECT_EQ(messages.only().title, "数据导出");
        EXPECT_EQ(messages.only().icon, Icon::Information);
        // Where the package went, so the clerk can find it to send it on.
        EXPECT_EQ(messages.only().details, QDir::toNativeSeparators(package));
    }
    // The closed window is deleted through the event loop, so pending deletions must run before
    // the pointer can be null and the menu item enabled again.
    flushDeletes();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(w->menuItem("MnuDataEmport")->isEnabled());

    bundra::cUnzip unzip;
    unzip.setZipFile(package);
    ASSERT_EQ(unzip.Directory(), 0) << unzip.LastError().toStdString();
    QStringList names;
    // Entries are numbered from 1 to FileCount inclusive.
    for (int i = 1; i <= unzip.FileCount(); ++i)
        names << unzip.Filename(i);
    for (const char *entry : {"PersonLst.xml", "UnitCod.xml", "Version.xml", "A01.xml", "KDTB76.xml"})
        EXPECT_TRUE(names.contains(entry)) << entry;
}

TEST_F(DataEmportTest, AFailedExportStaysOnTheLastStep)
{
    addFive();
    open();
    // The package cannot be written where a folder of that name stands.
    QDir(out.path()).mkpath("taken.arj");
    toPathStep(out.filePath("taken.arj"));
    next();
    ASSERT_EQ(win->CurrentStep(), 3);
    QPointer<frmDataEmport> alive(win.get());
    // Which boxes a failed export shows is left open; the loop below only rules out the success
    // message.
    AnyMessages messages;
    win->cmdNav_Click(DataWizard::NavFinish);
    for (const platform::MessageRequest &box : messages.shown)
        EXPECT_NE(box.text, "信息导出成功！");
    EXPECT_FALSE(alive.isNull());
    EXPECT_EQ(win->CurrentStep(), 3);
    EXPECT_TRUE(win->isVisible());
}

TEST_F(DataEmportTest, AListThatCannotBeReadIsReportedUnderTheDesignCaptionAndTheWindowOpens)
{
    addFive();
    sql("drop table GB2261");
    ScriptedMessages messages;
    // The dropped table makes reading the list fail during loading, so the script must exist
    // before open(). That helper also expects IsLoadError to be false: the failure is reported,
    // yet the window opens with an empty list.
    messages.expectDbFailure("GB2261");
    open();
    EXPECT_EQ(messages.only().icon, Icon::Critical);
    EXPECT_EQ(messages.only().title, "数据上报、数据导出");
    EXPECT_EQ(lvPerson()->rowCount(), 0);
    EXPECT_EQ(win->windowTitle(), "数据导出向导 - 简介");
}
