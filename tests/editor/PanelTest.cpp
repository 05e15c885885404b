// The panel engine on the built database: filling from the field model, field
// events and leave-checks, keys, and the record grid of a set with several records.
#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/MaskedEdit.h"
#include "editor/PanelRegistry.h"
#include "tests/editor/EditorTestData.h"
#include "tests/editor/FakeEditorHost.h"
#include "tests/editor/PanelFixtures.h"
#include "tests/editor/TypeText.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace dossora;
using namespace editortest;
using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Members are destroyed in reverse order, so the panel goes before the host it was made with, and
// the host before the home whose database it was given. Keep the order home, host, panel.
struct PanelTest : ::testing::Test {
    TestHome home;
    FakeEditorHost host{home.db()};
    std::unique_ptr<InfoSetPanel> panel;

    // Opens the set's panel as the editor window does and shows it.
    InfoSetPanel &open(const QString &table, const QString &person = kPerson, qint16 id = 0)
    {
        host.setKey = table;
        // A second open in one test makes the new panel first and then deletes the old one with
        // its child widgets. Pointers got from field() before that are dead, so tests fetch their
        // widgets again after open.
        panel = createPanel(QStringLiteral("ctrlUser") + table, host);
        EXPECT_NE(panel, nullptr);
        fillAndShow(*panel, home.db(), table, person, table != u"A01", QStringLiteral("A0201"), id);
        return *panel;
    }
    template <class W = QWidget>
    W *field(const QString &name) const
    {
        return panel->findChild<W *>(name);
    }
    void leave(QWidget *w) { QTest::keyClick(w, Qt::Key_Tab); }
};

} // namespace

TEST_F(PanelTest, AFailedPhotoUpdateSaysWhyAndKeepsTheLibrarysWordsInTheDetails)
{
    open("A01");
    ScriptedDialogs dialogs;
    // The exception leaves the scripted dialog and has to be caught behind the panel's button
    // click, which turns it into a message box. The text stands for a failed write; no disk is
    // full here.
    dialogs.expect("frmPicturePreview",
                   [](QDialog &) { throw std::runtime_error("write QuenPhotos/x.jpg: No space left on device"); });
    ScriptedMessages messages;
    messages.expect("更新照片出错！原因是：");
    field<QPushButton>("cmdAddPhoto")->click();
    EXPECT_EQ(messages.only().text, "更新照片出错！原因是：磁盘已满，数据没有写入。请腾出磁盘空间后再试。");
    EXPECT_EQ(messages.only().details, "write QuenPhotos/x.jpg: No space left on device");
    EXPECT_EQ(messages.only().title, "更新照片");
    EXPECT_EQ(messages.only().icon, Icon::Information);
}

// The part after ctrlUser is looked up as a set, ignoring case: CTRLUSERa02 finds A02. B02 has no
// spec, ctrlUser alone leaves no set name, and A01 lacks the prefix; these three must give null,
// not an error.
TEST_F(PanelTest, PanelsAreMadeBySetNameAndOnlyForSetsWithASpec)
{
    struct Case {
        const char *name;
        bool made;
    };
    for (const Case &c : {Case{"ctrlUserA01", true}, Case{"CTRLUSERa02", true}, Case{"ctrlUserB02", false},
                          Case{"ctrlUser", false}, Case{"A01", false}}) {
        const auto p = createPanel(QString::fromLatin1(c.name), host);
        EXPECT_EQ(p != nullptr, c.made) << c.name;
        if (p) {
            EXPECT_EQ(p->objectName().toLower(), QString::fromLatin1(c.name).toLower());
        }
    }
}

TEST_F(PanelTest, BuiltInSpecsAgreeWithTheMetadataAndFaultsAreNamed)
{
    for (const char *table : {"A01", "A02"})
        EXPECT_EQ(specProblem(*panelSpec(table), home.db()), QString()) << table;

    // specProblem returns an empty string for a sound spec, otherwise a text naming the control or
    // field at fault. The spec is copied before a control is added, so the built-in one stays
    // unchanged for the later checks.
    PanelSpec missing = *panelSpec("A02");
    missing.controls.append(ControlSpec{.name = "A02_A0299X_v", .kind = ControlKind::Text});
    EXPECT_TRUE(specProblem(missing, home.db()).contains("A02_A0299X_v"));

    PanelSpec maskedInt = *panelSpec("A02");
    maskedInt.controls.append(ControlSpec{.name = "A02_A0299_v", .kind = ControlKind::Masked, .mask = "##"});
    EXPECT_TRUE(specProblem(maskedInt, home.db()).contains("A02_A0299_v"));

    // This comes last because it spoils the metadata itself: with an empty ItemDesc for A0299 the
    // built-in A02 spec no longer passes, so the loop at the top would fail after it.
    platform::db::exec(home.db(), "update S_InfoItem set ItemDesc = '' where TblName = 'A02' and ItemName = 'A0299'");
    EXPECT_TRUE(specProblem(*panelSpec("A02"), home.db()).contains("A0299"));
}

TEST_F(PanelTest, FillingShowsCaptionsCodesDatesAndMarksFromTheFieldModel)
{
    addCandidate(home.db(), kPerson, "张三");
    platform::db::exec(home.db(), "update A01 set A0102 = '2', A0104 = '1962-03-15', A0117 = '100080' where A00 = ?",
                       {kPerson});
    open("A01");
    EXPECT_EQ(field<QLineEdit>("A01_A0101_v")->text(), "张三");
    EXPECT_EQ(field<QLineEdit>("A01_A0102_v")->text(), "女"); // a code shows its caption
    EXPECT_EQ(field<MaskedEdit>("A01_A0104_v")->Text(), "1962年03月15日");
    EXPECT_EQ(field<MaskedEdit>("A01_A0117_v")->Text(), "100080");
    EXPECT_EQ(field<MaskedEdit>("A01_A0108_v")->Text(), "____年__月"); // empty mask
    // Captions come from the metadata; required ones are bold.
    EXPECT_EQ(field<QLabel>("A01_A0101_c")->text(), "姓名");
    EXPECT_TRUE(field<QLabel>("A01_A0101_c")->font().bold());
    EXPECT_FALSE(field<QLabel>("A01_A0107_c")->font().bold());
    // Coded fields are light blue without a length limit; plain text fields keep theirs.
    EXPECT_EQ(field("A01_A0102_v")->palette().color(QPalette::Base), QColor(201, 224, 252));
    EXPECT_NE(field("A01_A0101_v")->palette().color(QPalette::Base), QColor(201, 224, 252));
    EXPECT_EQ(field<QLineEdit>("A01_A0101_v")->maxLength(), 20);
    // 32767 is QLineEdit's own default, so no limit was set. The field shows a caption, which can
    // be longer than the stored code.
    EXPECT_EQ(field<QLineEdit>("A01_A0102_v")->maxLength(), 32767);
    // Filling writes into the same widgets the user types into, yet it must not count as an edit,
    // or leaving an untouched record would ask to save.
    EXPECT_FALSE(panel->WhInfo.IsChange());
}

TEST_F(PanelTest, TypingMarksTheRecordChangedAndTheHelpFollowsTheFocus)
{
    addCandidate(home.db(), kPerson, "张三");
    open("A01");
    QLineEdit *name = field<QLineEdit>("A01_A0101_v");
    name->setFocus();
    EXPECT_EQ(field<QLabel>("labExplain")->text(), "填写候选人身份证上的姓名。");
    EXPECT_FALSE(panel->WhInfo.IsChange());
    typeInto(name, "李");
    EXPECT_TRUE(panel->WhInfo.IsChange());
}

TEST_F(PanelTest, LeavingAMaskedFieldChecksWhatItHolds)
{
    struct Case {
        const char *field;
        const char *typed;
        const char *message; // empty: accepted
        const char *shown;
    };
    // Digits alone are typed and the mask supplies the rest: 196203 fills year and month and
    // leaves 1962年03月__日. 19621345 fills every place but is no date. 18000101 is complete and a
    // real date, so it passes the mask check and is refused by the rule on the birth date.
    const Case cases[] = {
        {"A01_A0104_v", "19620315", "", "1962年03月15日"},
        {"A01_A0104_v", "196203", "出生日期录入数据不规范！", "1962年03月__日"},
        {"A01_A0104_v", "19621345", "出生日期录入数据不规范！", "1962年13月45日"},
        {"A01_A0104_v", "18000101", "", ""}, // the rule's message is the field checks' own
        {"A01_A0117_v", "10008", "邮政编码录入数据不规范！", "10008_"},
        {"A01_A0117_v", "100080", "", "100080"},
    };
    addCandidate(home.db(), kPerson, "张三");
    for (const Case &c : cases) {
        open("A01");
        auto *box = field<MaskedEdit>(c.field);
        typeInto(box, c.typed);
        ScriptedMessages boxes;
        if (*c.message)
            boxes.expect(c.message);
        else if (QByteArray(c.typed) == "18000101")
            boxes.expect("出生日期");
        leave(box);
        // Lets queued events run first, so the message and the focus are judged after the panel
        // has finished handling the leave.
        QCoreApplication::processEvents();
        if (*c.message) {
            EXPECT_EQ(boxes.only().title, "错误信息") << c.typed;
            EXPECT_EQ(boxes.only().icon, Icon::None) << c.typed;
            EXPECT_EQ(QApplication::focusWidget(), box) << c.typed << ": the focus stays in the field";
        }
        if (*c.shown) {
            EXPECT_EQ(box->Text(), QString::fromUtf8(c.shown)) << c.typed;
        }
    }
}

TEST_F(PanelTest, ACodeTypedIsLookedUpAndAnUnknownOneOpensThePicker)
{
    addCandidate(home.db(), kPerson, "张三");
    open("A01");
    QLineEdit *sex = field<QLineEdit>("A01_A0102_v");
    // The caption is typed, not the code: leaving the field must look 女 up and put code 2 into the
    // field model while the text stays.
    typeInto(sex, "女");
    leave(sex);
    EXPECT_EQ(sex->text(), "女");
    EXPECT_EQ(panel->FieldItems.Item("A01_A0102").Dmcod().toString(), "2");

    // Nothing matches: the picker opens on the typed text; its Cancel empties the field.
    QLineEdit *degree = field<QLineEdit>("A01_A0107_v");
    typeInto(degree, "zzz");
    {
        ScriptedDialogs dialogs;
        dialogs.expect("fmGrpCod");
        leave(degree);
    }
    EXPECT_EQ(degree->text(), "");
    EXPECT_EQ(panel->FieldItems.Item("A01_A0107").Dmcod().toString(), "");
}

// Here the field already holds code 1 and the picker comes from a double click, not from a failed
// lookup. Cancel then means no change, whereas in the test above it empties the field.
TEST_F(PanelTest, CancelInThePickerOfADoubleClickKeepsTheCode)
{
    addCandidate(home.db(), kPerson, "张三");
    platform::db::exec(home.db(), "update A01 set A0102 = '1' where A00 = ?", {kPerson});
    open("A01");
    QLineEdit *sex = field<QLineEdit>("A01_A0102_v");
    {
        ScriptedDialogs dialogs;
        dialogs.expect("fmGrpCod"); // closed by its close box: Cancel
        QTest::mouseDClick(sex, Qt::LeftButton);
    }
    EXPECT_EQ(sex->text(), "男");
    EXPECT_EQ(panel->FieldItems.Item("A01_A0102").Dmcod().toString(), "1");
}

TEST_F(PanelTest, EnterMovesOnAndInTheLastFieldSavesAndStartsTheNextRecord)
{
    addCandidate(home.db(), kPerson, "张三");
    open("A02");
    QWidget *school = field("A02_A0202_v");
    school->setFocus();
    QTest::keyClick(school, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field("A02_A0203_v"));
    EXPECT_TRUE(host.pressed.isEmpty());

    QWidget *degree = field("A02_A0204_v");
    degree->setFocus();
    QTest::keyClick(degree, Qt::Key_Return);
    EXPECT_EQ(host.pressed, (QStringList{"Save", "Add"}));
    host.pressed.clear();
    host.enabled["Add"] = false;
    QTest::keyClick(degree, Qt::Key_Return);
    EXPECT_EQ(host.pressed, QStringList{"Save"});

    // On a recommendation page Enter reaches the field and saves nothing.
    host.pressed.clear();
    // The A02 panel stays open and just the host's key changes, so the panel has to ask the host
    // when Enter is pressed, not remember the key it was opened with.
    host.setKey = "B01";
    QTest::keyClick(degree, Qt::Key_Return);
    EXPECT_TRUE(host.pressed.isEmpty());
}

TEST_F(PanelTest, KeysOfThePanelWhereItPreviewsThem)
{
    addCandidate(home.db(), kPerson, "张三");
    open("A02");
    QLineEdit *school = field<QLineEdit>("A02_A0202_v");
    typeInto(school, "O'Hara");
    EXPECT_EQ(school->text(), "OHara");
    // Four shortcuts are sent and two may arrive: Ctrl+N gives Add and Ctrl+S gives Save, while
    // Ctrl+Shift+N does nothing and the last Ctrl+N meets a disabled Add.
    QTest::keyClick(school, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(school, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(school, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    host.enabled["Add"] = false;
    QTest::keyClick(school, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(host.pressed, (QStringList{"Add", "Save"}));

    // The basic record does not preview keys: the apostrophe stays.
    open("A01");
    QLineEdit *name = field<QLineEdit>("A01_A0101_v");
    name->clear();
    typeInto(name, "O'Hara");
    EXPECT_EQ(name->text(), "O'Hara");
}

TEST_F(PanelTest, TheGridListsRecordsInOrderAndLoadsTheOneChosen)
{
    addCandidate(home.db(), kPerson, "张三");
    addCandidate(home.db(), kOther, "李四", 2);
    // By start date the records come as 2, 1, 3, so a grid ordered by number would fail here. The
    // other candidate's record has the earliest date and would take the first row if the grid did
    // not filter by person.
    addStudy(home.db(), kPerson, 1, "1985-09-01", "乙大学");
    addStudy(home.db(), kPerson, 2, "1978-09-01", "甲大学");
    addStudy(home.db(), kPerson, 3, "1990-09-01", "丙大学");
    addStudy(home.db(), kOther, 1, "1970-09-01", "他人的学校");
    open("A02");
    auto *grid = field<QTableView>("DGItems");
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_TRUE(grid->isVisible());
    // Columns in the metadata's order: 序号, 起始年月, 截止年月, 就读院校, ...
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), "就读院校");
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "甲大学");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "1978.09"); // the field's style
    // The first row is loaded: record 2.
    EXPECT_EQ(panel->WhInfo.id(), 2);
    EXPECT_EQ(field<QLineEdit>("A02_A0202_v")->text(), "甲大学");
    EXPECT_EQ(panel->labOpt()->text(), "当前操作：修改 ");
    EXPECT_TRUE(host.enabled.value("Add") && host.enabled.value("Delete"));

    grid->setCurrentIndex(grid->model()->index(2, 0));
    EXPECT_EQ(panel->WhInfo.id(), 3);
    EXPECT_EQ(field<QLineEdit>("A02_A0202_v")->text(), "丙大学");
    EXPECT_EQ(field<MaskedEdit>("A02_A0201_v")->Text(), "1990年09月");

    // Ctrl+"," and Ctrl+"." move one row; nothing past the ends.
    QWidget *school = field("A02_A0202_v");
    // Row 2 is the last, so this stays on record 3. The comma then goes to row 1, which holds
    // record 1: the step is by row, not by number.
    QTest::keyClick(school, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(panel->WhInfo.id(), 3);
    QTest::keyClick(field("A02_A0202_v"), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(panel->WhInfo.id(), 1);
}

TEST_F(PanelTest, LeavingARowWithEditsAsksToSaveAndAFailedSaveStaysOnTheRow)
{
    addCandidate(home.db(), kPerson, "张三");
    addStudy(home.db(), kPerson, 1, "1978-09-01", "甲大学");
    addStudy(home.db(), kPerson, 2, "1985-09-01", "乙大学");
    open("A02");
    auto *grid = field<QTableView>("DGItems");
    typeInto(field("A02_A0202_v"), "改");
    {
        ScriptedMessages boxes;
        boxes.expect("数据已被修改并未保存，是否保存？", Answer::Yes);
        // The user says yes but the save fails. The panel must then keep record 1, the typed text
        // and the changed flag, since loading the next row would lose the edit.
        host.saveSucceeds = false;
        grid->setCurrentIndex(grid->model()->index(1, 0));
        EXPECT_EQ(boxes.only().buttons, Buttons::YesNo);
    }
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(panel->WhInfo.id(), 1) << "a failed save keeps the row";
    EXPECT_EQ(field<QLineEdit>("A02_A0202_v")->text(), "甲大学改");
    EXPECT_TRUE(panel->WhInfo.IsChange());
    {
        ScriptedMessages boxes;
        boxes.expect("是否保存？", Answer::No);
        // The same index as before. Choosing it again works because the failed save set the grid
        // back to row 0: Qt reports no change for an index that is already current.
        grid->setCurrentIndex(grid->model()->index(1, 0));
    }
    EXPECT_EQ(panel->WhInfo.id(), 2);
    EXPECT_EQ(field<QLineEdit>("A02_A0202_v")->text(), "乙大学");
}

TEST_F(PanelTest, AfterASaveThatRenumbersTheChosenRecordLoadsUnderItsNewNumber)
{
    addCandidate(home.db(), kPerson, "张三");
    addStudy(home.db(), kPerson, 1, "1978-09-01", "甲大学");
    addStudy(home.db(), kPerson, 2, "1985-09-01", "乙大学");
    open("A02");
    auto *grid = field<QTableView>("DGItems");
    typeInto(field("A02_A0202_v"), "改");
    // The save renumbers: the record chosen next becomes number 1.
    host.onSave = [this] {
        // Swaps the two numbers in two steps: 1 and 2 become -1 and -2, then 3 - 1 = 2 and 3 - 2 =
        // 1. Through the negative values the two records do not share a number at any moment.
        platform::db::exec(home.db(), "update A02 set A0299 = -A0299 where A00 = ?", {kPerson});
        platform::db::exec(home.db(), "update A02 set A0299 = 3 + A0299 where A00 = ?", {kPerson});
    };
    ScriptedMessages boxes;
    boxes.expect("是否保存？", Answer::Yes);
    // Row 1 is 乙大学, number 2 when chosen and number 1 after the save. A number read before the
    // save would now load 甲大学, so it has to be found again afterwards.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(field<QLineEdit>("A02_A0202_v")->text(), "乙大学");
    EXPECT_EQ(panel->WhInfo.id(), 1);
}

TEST_F(PanelTest, AGridRowWithoutAUsableNumberBecomesANewRecord)
{
    addCandidate(home.db(), kPerson, "张三");
    addStudy(home.db(), kPerson, 4, "1978-09-01", "甲大学");
    platform::db::exec(home.db(), "insert into A02 (A00, A0299, A0201, A0202) values (?, 0, '1980-09-01', '无号')",
                       {kPerson});
    open("A02");
    auto *grid = field<QTableView>("DGItems");
    // By date, the record with number 0 is the second row. Choosing it must start a new record
    // with number 5, one above the highest, 4; keeping 4 would let a save overwrite 甲大学.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(field<QLineEdit>("A02_A0202_v")->text(), "");
    EXPECT_EQ(panel->WhInfo.id(), 5) << "never the record loaded before";
}

TEST_F(PanelTest, AnEmptySetShowsEmptyFields)
{
    addCandidate(home.db(), kPerson, "张三");
    open("A02");
    EXPECT_EQ(field<QTableView>("DGItems")->model()->rowCount(), 0);
    EXPECT_EQ(field<QLineEdit>("A02_A0202_v")->text(), "");
    EXPECT_EQ(field<MaskedEdit>("A02_A0201_v")->Text(), "____年__月");
    EXPECT_EQ(QApplication::focusWidget(), field("A02_A0201_v"));
}

TEST_F(PanelTest, AClickIntoAMaskedBoxStartsTheEntryAtItsFirstPlace)
{
    addCandidate(home.db(), kPerson, "张三");
    open("A01");
    auto *birth = field<MaskedEdit>("A01_A0104_v");
    // Clicked near its end, as a user aims at the box.
    QTest::mouseClick(birth, Qt::LeftButton, Qt::NoModifier, QPoint(birth->width() - 4, birth->height() / 2));
    QTest::keyClicks(birth, "19620315");
    EXPECT_EQ(birth->Text(), "1962年03月15日");
}

TEST_F(PanelTest, EachCaptionIsItsFieldsBuddy)
{
    addCandidate(home.db(), kPerson, "张三");
    for (const char *table : {"A01", "A02"}) {
        open(table);
        int captions = 0;
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            if (!label->objectName().endsWith("_c"))
                continue;
            ++captions;
            const QString field = label->objectName().chopped(2) + "_v";
            ASSERT_NE(label->buddy(), nullptr) << label->objectName().toStdString();
            EXPECT_EQ(label->buddy()->objectName(), field);
        }
        // Guards against an empty loop: without labels ending in _c the checks above would pass
        // with nothing tested.
        EXPECT_GT(captions, 4) << table;
    }
}

TEST_F(PanelTest, AStoredTextLongerThanItsLimitShowsWholeAndCannotGrow)
{
    // QLineEdit cuts its text down to the maximum length, so a plain limit of 20 would drop five
    // of these 25 characters, and a later save would store the shortened name.
    const QString longName = QString(25, QChar(u'名'));
    addCandidate(home.db(), kPerson, longName); // the name's limit is 20
    open("A01");
    QLineEdit *name = field<QLineEdit>("A01_A0101_v");
    EXPECT_EQ(name->text(), longName);
    name->setFocus();
    // Moves the cursor to the end with nothing selected; typing over a selection would replace the
    // name and not test whether it can grow.
    name->end(false);
    QTest::keyClicks(name, "x");
    EXPECT_EQ(name->text(), longName);
}
