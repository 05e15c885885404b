/*
 * Tests the window in which the user enters the one row for the own unit, 001, in KDTB76. A unit
 * with a name opens for viewing and one without opens for entry, and the same two buttons mean
 * edit and close in the first mode, save and give up in the second. A save trims and checks the
 * fields, replaces the row, then brings the shared state and the main window's status line up to
 * date. Tests set up the row and the state before open(), and script any message box before the
 * click that raises it.
 */
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "admin/frmUserUnitSet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

using namespace quendal;
using platform::Answer;
using platform::Icon;

namespace {

// rows() fills this by position from its select list. The members are all strings, so a changed
// order would compile and put values under the wrong names.
struct UnitRow {
    QString code, name, lev, address, postal, phone, person;
};

struct UserUnitSetTest : WindowFixture {
    // Registers the window for the main window's menu, which the last test uses; the other tests
    // create the dialog directly.
    UserUnitSetTest() { state.Windows.install("MnuUserUnitSet", makeWindow<frmUserUnitSet>()); }
    std::unique_ptr<frmUserUnitSet> dlg;

    // The window's controls, by object name.
    QPushButton *cmdExit() const { return child<QPushButton>(*dlg, "cmdExit"); }
    QPushButton *cmdOK() const { return child<QPushButton>(*dlg, "cmdOK"); }
    QLabel *lblAddress() const { return child<QLabel>(*dlg, "lblAddress"); }
    QLabel *lblUnitName() const { return child<QLabel>(*dlg, "lblUnitName"); }
    QLineEdit *txtAddress() const { return child<QLineEdit>(*dlg, "txtAddress"); }
    QLineEdit *txtPersonName() const { return child<QLineEdit>(*dlg, "txtPersonName"); }
    QLineEdit *txtPhoneCode() const { return child<QLineEdit>(*dlg, "txtPhoneCode"); }
    QLineEdit *txtPostalCode() const { return child<QLineEdit>(*dlg, "txtPostalCode"); }
    QLineEdit *txtUnitName() const { return child<QLineEdit>(*dlg, "txtUnitName"); }

    // Loads and shows the dialog as the main window does.
    frmUserUnitSet &open()
    {
        // Replaces and destroys a dialog left from an earlier call, so opening again reads the row
        // and the state anew.
        dlg = std::make_unique<frmUserUnitSet>(state);
        dlg->LoadForm();
        EXPECT_FALSE(dlg->IsLoadError);
        dlg->show();
        // Keyboard tests send their keys to the focus widget of the application, which needs an
        // active window.
        QApplication::setActiveWindow(dlg.get());
        return *dlg;
    }
    // Sets the texts directly and so passes by the filter on typed keys. That is how a value such
    // as 12a456 gets as far as the checks at saving.
    void fill(const QString &name, const QString &address, const QString &postal, const QString &phone,
              const QString &person)
    {
        txtUnitName()->setText(name);
        txtAddress()->setText(address);
        txtPostalCode()->setText(postal);
        txtPhoneCode()->setText(phone);
        txtPersonName()->setText(person);
    }
    QList<UnitRow> rows()
    {
        QList<UnitRow> out;
        platform::db::RowSet rs = platform::db::query(
            db(), "select DmCod,DmCpt,DmLevCod,Address,PostalCode,PhoneCode,PersonName from KDTB76 order by DmCod");
        for (; !rs.eof(); rs.moveNext())
            out.append({rs.text("DmCod"), rs.text("DmCpt"), rs.text("DmLevCod"), rs.text("Address"),
                        rs.text("PostalCode"), rs.text("PhoneCode"), rs.text("PersonName")});
        return out;
    }
    QStringList fieldTexts() const
    {
        return {txtUnitName()->text(), txtAddress()->text(), txtPostalCode()->text(), txtPhoneCode()->text(),
                txtPersonName()->text()};
    }
    // Looks at the first and the last field and takes them as a sign for the five.
    bool fieldsEnabled() const { return txtUnitName()->isEnabled() && txtPersonName()->isEnabled(); }
};

} // namespace

TEST_F(UserUnitSetTest, AUnitWithANameOpensForViewing)
{
    // The null address is expected to show as a single blank, while the other values appear as
    // stored.
    insertUnit("某研究所", QVariant(), "010-1", "张三");
    state.UserUnitName = "某研究所";
    open();
    EXPECT_EQ(dlg->windowTitle(), "本级单位设置");
    EXPECT_FALSE(dlg->isEditing());
    EXPECT_FALSE(fieldsEnabled());
    EXPECT_EQ(cmdOK()->text(), "编辑(&E)");
    EXPECT_EQ(cmdExit()->text(), "返回(&X)");
    // In view mode the focus starts on the button that closes, so Enter does not begin an edit by
    // accident.
    EXPECT_EQ(dlg->focusWidget(), cmdExit());
    EXPECT_EQ(fieldTexts(), (QStringList{"某研究所", " ", "100000", "010-1", "张三"}));
    EXPECT_EQ(lblUnitName()->text(), "单位名称：");
    EXPECT_EQ(lblAddress()->text(), "单位地址：");
    // "编辑(&E)" enters edit mode, "放弃(&C)" goes back, "返回(&X)" closes.
    cmdOK()->click();
    EXPECT_TRUE(dlg->isEditing());
    EXPECT_TRUE(fieldsEnabled());
    EXPECT_EQ(cmdOK()->text(), "保存(&S)");
    EXPECT_EQ(cmdExit()->text(), "放弃(&C)");
    EXPECT_EQ(dlg->focusWidget(), txtUnitName());
    txtUnitName()->setText("改过的名称");
    // Giving up goes back to view mode and reads the stored values again, dropping the typed name.
    // The same button then closes the window on the next click.
    cmdExit()->click();
    EXPECT_FALSE(dlg->isEditing());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(txtUnitName()->text(), "某研究所");
    cmdExit()->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(UserUnitSetTest, AUnitWithoutANameOpensForEntry)
{
    struct Case {
        const char *name;
        // Runs after the table is emptied, so each case decides alone whether there is a row and
        // what name it has.
        std::function<void()> setUp;
        QStringList fields;
    };
    // Without a row the fields stay empty, but an empty or null name in an existing row shows as
    // one blank. All three must open for entry.
    const Case cases[] = {
        {"no row", [] {}, {"", "", "", "", ""}},
        {"empty name", [this] { insertUnit(""); }, {" ", "某路1号", "100000", "010-1", "张三"}},
        {"null name", [this] { insertUnit(QVariant()); }, {" ", "某路1号", "100000", "010-1", "张三"}},
    };
    for (const Case &c : cases) {
        sql("delete from KDTB76");
        c.setUp();
        state.UserUnitName = "";
        open();
        EXPECT_TRUE(dlg->isEditing()) << c.name;
        EXPECT_TRUE(fieldsEnabled()) << c.name;
        EXPECT_EQ(dlg->focusWidget(), txtUnitName()) << c.name;
        EXPECT_EQ(fieldTexts(), c.fields) << c.name;
        // The blank shown in the field is for display; it must not reach the shared name, where it
        // would pass for a unit that has one.
        EXPECT_EQ(state.UserUnitName, "") << c.name;
    }
}

TEST_F(UserUnitSetTest, SavingWritesTheRowTheSharedStateAndTheStatusLine)
{
    // The main window has to exist before the save for its status line to be checked afterwards.
    FrmMain *w = makeMain();
    open();
    // Blanks surround four of the values; the row, the state and the status line must all get them
    // trimmed.
    fill(" 新单位  ", " 新街2号 ", "200000", " 021-5 ", " 李四 ");
    // Nothing is scripted, because a successful save closes the window without a message.
    ScriptedMessages none;
    cmdOK()->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(rows().size(), 1);
    const UnitRow r = rows().first();
    EXPECT_EQ(r.code, "001000000000000");
    EXPECT_EQ(r.name, "新单位");
    EXPECT_EQ(r.lev, "001");
    EXPECT_EQ(r.address, "新街2号");
    EXPECT_EQ(r.postal, "200000");
    EXPECT_EQ(r.phone, "021-5");
    EXPECT_EQ(r.person, "李四");
    EXPECT_EQ(state.UserUnitCode, "001000000000000");
    EXPECT_EQ(state.UserUnitName, "新单位");
    EXPECT_EQ(w->statusPanelText(1), "推选单位:新单位  地址:新街2号  电话:021-5  联系人:李四");
}

TEST_F(UserUnitSetTest, SavingTwiceLeavesOneRow)
{
    open();
    fill("第一", "甲路", "111111", "1", "甲");
    cmdOK()->click();
    open();
    EXPECT_FALSE(dlg->isEditing());
    // The name from the first save makes the window open for viewing, so this click starts the
    // edit and the next one saves.
    cmdOK()->click();
    fill("第二", "乙路", "222222", "2", "乙");
    cmdOK()->click();
    // The row of the same unit is replaced, not joined by a second one.
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().name, "第二");
    EXPECT_EQ(rows().first().postal, "222222");
}

TEST_F(UserUnitSetTest, EachCheckStopsTheSaveWithItsMessage)
{
    struct Case {
        const char *name;
        QStringList values; // name, address, postal, phone, person
        const char *message;
        const char *field; // its object name
    };
    // Each case is valid up to its named field, so the message belongs to that check; the last
    // leaves everything empty and shows that checking stops at the first failure. The wide digits
    // are digits in Unicode too, so a test for any digit would let them through: the code must
    // consist of 0 to 9.
    const Case cases[] = {
        {"name empty", {"   ", "路", "123456", "1", "人"}, "单位名称不能为空！", "txtUnitName"},
        {"address empty", {"单位", "", "123456", "1", "人"}, "单位地址不能为空！", "txtAddress"},
        {"postal code empty", {"单位", "路", " ", "1", "人"}, "邮政编码不能为空！", "txtPostalCode"},
        {"postal code short", {"单位", "路", "12345", "1", "人"}, "邮政编码必须为六位数字编码！", "txtPostalCode"},
        {"postal code not all digits",
         {"单位", "路", "12a456", "1", "人"},
         "邮政编码必须为六位数字编码！",
         "txtPostalCode"},
        {"postal code in wide digits",
         {"单位", "路", "１２３４５６", "1", "人"},
         "邮政编码必须为六位数字编码！",
         "txtPostalCode"},
        {"phone empty", {"单位", "路", "123456", "", "人"}, "联系电话不能为空！", "txtPhoneCode"},
        {"person empty", {"单位", "路", "123456", "1", " "}, "联系人不能为空！", "txtPersonName"},
        {"first failure only", {"", "", "", "", ""}, "单位名称不能为空！", "txtUnitName"},
    };
    for (const Case &c : cases) {
        // Failed saves leave the table empty, so each new window opens in entry mode and needs no
        // click to start editing.
        open();
        fill(c.values[0], c.values[1], c.values[2], c.values[3], c.values[4]);
        ScriptedMessages boxes;
        boxes.expect(c.message);
        cmdOK()->click();
        const auto box = boxes.only();
        EXPECT_EQ(box.text, QString::fromUtf8(c.message)) << c.name;
        // These boxes have a title of their own, not the window's 本级单位设置.
        EXPECT_EQ(box.title, "系统初始化") << c.name;
        EXPECT_EQ(box.icon, Icon::Information) << c.name;
        // The focus goes to the field that failed, ready for correction.
        EXPECT_EQ(dlg->focusWidget(), child<QLineEdit>(*dlg, c.field)) << c.name;
        EXPECT_TRUE(dlg->isEditing()) << c.name;
        EXPECT_TRUE(dlg->isVisible()) << c.name;
        EXPECT_TRUE(rows().isEmpty()) << c.name;
    }
}

TEST_F(UserUnitSetTest, AFailedSaveKeepsTheStoredUnitAndTheTypedValues)
{
    insertUnit("旧单位");
    state.UserUnitName = "旧单位";
    state.UserUnitCode = "001000000000000";
    FrmMain *w = makeMain();
    w->setStatusPanelText(1, "旧状态");
    // The insertion fails after the deletion has run.
    sql("create trigger refuse before insert on KDTB76 begin select raise(abort, '拒绝写入'); end");
    open();
    // The stored unit opens for viewing, so this click only starts the edit.
    cmdOK()->click();
    fill("新单位", "新路", "654321", "9", "新人");
    ScriptedMessages boxes;
    boxes.expectDbFailure("拒绝写入");
    cmdOK()->click();
    EXPECT_EQ(boxes.only().title, "本级单位设置");
    EXPECT_EQ(boxes.only().icon, Icon::Critical);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().name, "旧单位");
    // The old address is back as well, so the deletion was undone together with the failed
    // insertion.
    EXPECT_EQ(rows().first().address, "某路1号");
    // State and status line may change only after the row is stored; otherwise they would show a
    // unit the database does not have.
    EXPECT_EQ(state.UserUnitName, "旧单位");
    EXPECT_EQ(w->statusPanelText(1), "旧状态");
    EXPECT_TRUE(dlg->isEditing());
    EXPECT_TRUE(dlg->isVisible());
    // The fields are not read again after a failure, so the user can retry without typing
    // everything again.
    EXPECT_EQ(fieldTexts(), (QStringList{"新单位", "新路", "654321", "9", "新人"}));
}

TEST_F(UserUnitSetTest, GivingUpWithoutAUnitAsksWhetherToEndTheProgram)
{
    open();
    fill("打了一半", "", "", "", "");
    {
        ScriptedMessages boxes;
        boxes.expect("单位推选版必须设置本单位信息！否则，不能进入该系统。放弃进入吗？", Answer::No);
        cmdExit()->click();
        EXPECT_EQ(boxes.only().title, "单位信息设置");
        EXPECT_EQ(boxes.only().icon, Icon::Information);
        EXPECT_EQ(boxes.only().buttons, platform::Buttons::YesNo);
    }
    EXPECT_FALSE(ProgramEnded());
    EXPECT_TRUE(dlg->isEditing());
    EXPECT_TRUE(dlg->isVisible());
    // Answering No keeps the window in entry mode, but the fields were read again and, with no
    // stored row, the typed name is gone.
    EXPECT_EQ(fieldTexts(), (QStringList{"", "", "", "", ""}));
    {
        ScriptedMessages boxes;
        // This is just the end of the message above; a part of the text is enough for expect().
        boxes.expect("放弃进入吗？", Answer::Yes);
        cmdExit()->click();
    }
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(UserUnitSetTest, OutsideTheUnitEditionGivingUpAsksNothing)
{
    state.RunMode = static_cast<RunMode>(2);
    open();
    ScriptedMessages none;
    cmdExit()->click();
    // Giving up here leads to view mode even though no unit is stored, and the window stays open
    // without ending the program.
    EXPECT_FALSE(dlg->isEditing());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(ProgramEnded());
}

TEST_F(UserUnitSetTest, SectorGroupEditionRelabelsNameAndAddress)
{
    state.UnitKind = UnitKind::SectorGroup;
    open();
    EXPECT_EQ(lblUnitName()->text(), "界别组名称");
    EXPECT_EQ(lblAddress()->text(), "地    址：");
    // The changed kind affects the two labels and leaves the title alone.
    EXPECT_EQ(dlg->windowTitle(), "本级单位设置");
}

TEST_F(UserUnitSetTest, FixedAlphabetFieldsRefuseOtherCharacters)
{
    struct Case {
        const char *field; // its object name
        const char *typed;
        const char *kept;
    };
    // The postal code keeps digits and stops at six: from 12 3-4.56789 it takes 1 to 6 and drops
    // the rest. The telephone also accepts hyphen, blank and point, while name and contact take
    // these characters as typed.
    const Case cases[] = {
        {"txtPostalCode", "1a2b3c", "123"},
        {"txtPostalCode", "12 3-4.56789", "123456"},
        {"txtPhoneCode", "010-1234 5.6x#", "010-1234 5.6"},
        {"txtUnitName", "Ab-1 x", "Ab-1 x"},
        {"txtPersonName", "Li Si#2", "Li Si#2"},
    };
    open();
    for (const Case &c : cases) {
        QLineEdit *field = child<QLineEdit>(*dlg, c.field);
        field->clear();
        field->setFocus();
        // Sends one key per character, so a refused character is dropped alone and those after it
        // still arrive. Pasted text is judged as a whole instead.
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.kept)) << c.typed;
    }
    // Backspace and Delete still edit, Delete also where the desktop gives it
    // the text DEL.
    struct Edit {
        const char *field; // its object name
        Qt::Key key;
        const char *text;
        const char *kept;
    };
    const Edit edits[] = {
        {"txtPostalCode", Qt::Key_Backspace, "\b", "12"},
        {"txtPostalCode", Qt::Key_Delete, "", "23"},
        {"txtPostalCode", Qt::Key_Delete, "\x7f", "23"},
        {"txtPhoneCode", Qt::Key_Delete, "\x7f", "23"},
    };
    for (const Edit &e : edits) {
        QLineEdit *field = child<QLineEdit>(*dlg, e.field);
        field->setText("123");
        field->setFocus();
        // Backspace removes the 3 before the cursor at the end, and Delete removes the 1 after the
        // cursor at the start.
        field->setCursorPosition(e.key == Qt::Key_Backspace ? 3 : 0);
        // The event is built by hand because the text that comes with the key is the point of the
        // case.
        QKeyEvent press(QEvent::KeyPress, e.key, Qt::NoModifier, QString::fromLatin1(e.text));
        QApplication::sendEvent(field, &press);
        EXPECT_EQ(field->text(), QString::fromUtf8(e.kept)) << field->objectName().toStdString() << " " << e.key;
    }
    EXPECT_EQ(txtUnitName()->maxLength(), 50);
    EXPECT_EQ(txtAddress()->maxLength(), 50);
    EXPECT_EQ(txtPhoneCode()->maxLength(), 50);
    EXPECT_EQ(txtPersonName()->maxLength(), 10);
}

TEST_F(UserUnitSetTest, PastedOrDroppedTextIsTakenOnlyWhenTheChecksAllowIt)
{
    struct Case {
        const char *field; // its object name
        const char *inserted;
        const char *kept;
    };
    // In the fields with a fixed alphabet one wrong character refuses the whole insertion, so
    // 12ab34 leaves nothing rather than 1234. Text that is merely too long is cut, and 2000001
    // becomes 200000. Name and contact lose just the characters that cannot be stored.
    const Case cases[] = {
        {"txtPostalCode", "12ab34", ""},
        {"txtPostalCode", "１２３４５６", ""},
        {"txtPostalCode", "200000", "200000"},
        {"txtPostalCode", "2000001", "200000"},
        {"txtPhoneCode", "电话010", ""},
        {"txtPhoneCode", "010-8888 5.6", "010-8888 5.6"},
        {"txtUnitName", "某研究所(一)", "某研究所(一)"},
        {"txtUnitName", "某\v研究所\x01", "某研究所"}, // a word processor's manual line break
        {"txtPersonName", "\xEF\xBF\xBE李四", "李四"}, // U+FFFE, which SQLite reads as byte order
    };
    open();
    // All three ways must end the same, so the loop below runs each of the nine cases through each
    // of them.
    const std::function<void(QLineEdit *, const QString &)> ways[] = {
        [](QLineEdit *field, const QString &text) { // Shift+Insert
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        },
        [](QLineEdit *field, const QString &text) { // the context menu's paste
            QGuiApplication::clipboard()->setText(text);
            field->paste();
        },
        [](QLineEdit *field, const QString &text) { // a drop
            QMimeData mime;
            mime.setText(text);
            const QPointF at(2, field->height() / 2.0);
            // A drop begins with its enter event, so both are sent in the order a real drag would
            // produce.
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &enter);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &drop);
        },
    };
    for (const auto &insert : ways) {
        for (const Case &c : cases) {
            QLineEdit *field = child<QLineEdit>(*dlg, c.field);
            // Starts from an empty field, so an empty result means that nothing was inserted.
            field->clear();
            field->setFocus();
            insert(field, QString::fromUtf8(c.inserted));
            EXPECT_EQ(field->text(), QString::fromUtf8(c.kept)) << c.inserted;
        }
    }
}

TEST_F(UserUnitSetTest, TheSavedUnitHoldsNoCharacterAPackageCannotCarry)
{
    open();
    fill("", "新街2号", "200000", "021-5", "李四");
    txtUnitName()->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("某\u000B研究所"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(txtUnitName()->text(), "某研究所");
    {
        // Text put in without the field hearing of it is cleaned by the save itself.
        const QSignalBlocker quiet(txtAddress());
        // The escape takes exactly four digits, so this is U+0001 followed by the ordinary text
        // 2号.
        txtAddress()->setText(QStringLiteral("\uFFFE新街\u00012号"));
    }
    ScriptedMessages none;
    cmdOK()->click();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().name, "某研究所");
    EXPECT_EQ(rows().first().address, "新街2号");
    EXPECT_EQ(state.UserUnitName, "某研究所");
}

TEST_F(UserUnitSetTest, ANullPostalCodeOrTelephoneShowsAsAnEmptyField)
{
    sql("insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address,PostalCode,PhoneCode,PersonName) "
        "values ('001000000000000','某研究所','001',NULL,NULL,NULL,'张三')");
    state.UserUnitName = "某研究所";
    open();
    // The other fields keep the one blank of an empty value.
    EXPECT_EQ(fieldTexts(), (QStringList{"某研究所", " ", "", "", "张三"}));
    cmdOK()->click();
    ASSERT_TRUE(dlg->isEditing());
    txtPostalCode()->setFocus();
    // Typed without clearing the field first, so a blank left over from the null would end up
    // beside the digits.
    QTest::keyClicks(txtPostalCode(), "200000");
    EXPECT_EQ(txtPostalCode()->text(), "200000");
    txtPhoneCode()->setFocus();
    QTest::keyClicks(txtPhoneCode(), "021-5");
    // The null address shows as a blank, which counts as empty at saving, so it needs a real value
    // before the save can succeed.
    txtAddress()->setText("新街2号");
    cmdOK()->click();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().postal, "200000");
    EXPECT_EQ(rows().first().phone, "021-5");
}

TEST_F(UserUnitSetTest, EnterMovesToTheNextFieldAndFromTheContactToTheSaveButton)
{
    open();
    QLineEdit *const order[] = {txtUnitName(), txtAddress(), txtPostalCode(), txtPhoneCode(), txtPersonName()};
    // Stops before the contact field, whose next stop is the save button and is checked separately
    // below.
    for (int i = 0; i < 4; ++i) {
        order[i]->setFocus();
        QTest::keyClick(order[i], Qt::Key_Return);
        // Lets a focus change that was queued take effect before it is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg->focusWidget(), order[i + 1]) << i;
    }
    ScriptedMessages none; // Enter in the last field does not save
    txtPersonName()->setFocus();
    QTest::keyClick(txtPersonName(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Enter in the contact field only brings the focus to the button; saving takes another key or
    // a click.
    EXPECT_EQ(dlg->focusWidget(), cmdOK());
    EXPECT_TRUE(dlg->isVisible());
}

// Each caption's access key, pressed in the focused field or button as a keyboard
// presses it, does what a click does in the mode the window is in; the field keeps
// its text without the letter.
TEST_F(UserUnitSetTest, EachCaptionsAccessKeyPressesItsButtonInEitherMode)
{
    insertUnit("某研究所");
    state.UserUnitName = "某研究所";
    const auto paste = [](QLineEdit *field, const QString &text) {
        field->setFocus();
        QGuiApplication::clipboard()->setText(text);
        // Selects the old name first, so the pasted text replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    };
    // The steps run in one window and build on each other: each key is pressed in the mode the
    // step before left behind. Alt+Q belongs to no button, so it must neither change the mode nor
    // put a letter into the name.
    const struct {
        const char *name;
        QString pasted; // into the unit name first, when not empty
        Qt::Key key;
        bool editing, visible;
        QString shownName;
    } steps[] = {
        {"编辑 from view mode", {}, Qt::Key_E, true, true, "某研究所"},
        {"放弃 drops the edit", "改过的名称", Qt::Key_C, false, true, "某研究所"},
        {"编辑 again", {}, Qt::Key_E, true, true, "某研究所"},
        {"a letter nothing claims", "新名称", Qt::Key_Q, true, true, "新名称"},
        {"保存 saves what the field shows", {}, Qt::Key_S, false, false, "新名称"},
    };
    open();
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        if (!s.pasted.isEmpty())
            paste(txtUnitName(), s.pasted);
        QTest::keyClick(QApplication::focusWidget(), s.key, Qt::AltModifier);
        EXPECT_EQ(dlg->isEditing(), s.editing);
        EXPECT_EQ(dlg->isVisible(), s.visible);
        EXPECT_EQ(txtUnitName()->text(), s.shownName);
    }
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().name, "新名称");

    // After the save the unit has a name, so the window opens for viewing and Alt+X stands for
    // closing.
    open();
    ASSERT_EQ(QApplication::focusWidget(), cmdExit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(UserUnitSetTest, EscapeDoesNotCloseTheWindow)
{
    open();
    // A QDialog closes on Escape by default, so the window has to keep the key from doing that.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(UserUnitSetTest, FromTheMenuAnUnreadableRowIsReportedAndTheWindowStillOpens)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    // Dropped after the main window has loaded, so that the failure arises when the unit window
    // reads its row.
    sql("drop table KDTB76");
    ScriptedDialogs dialogs;
    // The menu opens the window as a dialog, which has to be scripted before the entry is
    // triggered.
    dialogs.expect("frmUserUnitSet");
    ScriptedMessages boxes;
    boxes.expectDbFailure("KDTB76"); // reading the row fails: reported, the window still opens
    w->menuItem("MnuUserUnitSet")->trigger();
    EXPECT_EQ(boxes.only().title, "本级单位设置");
    EXPECT_EQ(boxes.only().icon, Icon::Critical);
}
