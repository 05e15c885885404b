// Leave-checks in the editor window as the clerk meets them: real keys sent to the
// widget that has the focus, real message boxes closed by their own key, the
// shipped basic-record panel and the save engine behind the window.
#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "WindowChild.h"
#include "editor/InfoSetPanel.h"
#include "editor/MaskedEdit.h"
#include "editor/frmPersonWh.h"
#include "platform/Db.h"
#include "tests/editor/EditorTestData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;
namespace db = platform::db;

namespace {

struct LeaveCheckTest : ::testing::Test {
    TestHome home;
    QSqlDatabase conn = home.db();
    std::unique_ptr<frmPersonWh> window;

    void SetUp() override
    {
        // A stored candidate with every required field, holding the code 011 (教授).
        addCandidate(conn, kPerson, "张三");
        db::exec(conn,
                 "update A01 set A0102 = '1', A0104 = '1962-03-15', A0106 = '11', A0115 = '某研究所', "
                 "A0122 = '01', A0131 = '110101196203150011', A0112 = '011', A0117 = '100080' where A00 = ?",
                 {kPerson});
    }

    void TearDown() override
    {
        if (window)
            window->hide();
    }

    // The window as the browser shows it, active, with the focus in its first field.
    frmPersonWh &open(qint16 operation, const QString &person = QString())
    {
        window = std::make_unique<frmPersonWh>();
        window->WhConn = conn;
        window->OperationType = operation;
        window->personID = person;
        window->PersonType = 1;
        window->PhotoPath = home.file("QuenPhotos");
        window->load();
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    InfoSetPanel &panel() const { return *window->GetUserCtrl(); }
    QWidget *value(const QString &column) const { return child<QWidget>(panel(), "A01_" + column + "_v"); }
    QString explain() const { return child<QLabel>(panel(), "labExplain")->text(); }
    QString code(const QString &column) const { return panel().FieldItems.Item("A01_" + column).Dmcod().toString(); }
    QVariant stored(const QString &column) const
    {
        return db::scalar(conn, "select " + column + " from A01 where A00 = ?", {window->personID});
    }

    static QWidget *focus() { return QApplication::focusWidget(); }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), Qt::Key(key), modifiers);
    }
    // Types where the keyboard is; characters beyond ASCII as an input method delivers them.
    static void typeHere(const QString &text)
    {
        for (const QChar c : text) {
            ASSERT_NE(focus(), nullptr);
            if (c.unicode() < 128) {
                QTest::keyClick(focus(), c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus(), &release);
        }
    }
    // Replaces what the focused field holds.
    static void retype(const QString &text)
    {
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        typeHere(text);
    }
    void clickInto(const QString &column)
    {
        QTest::mouseClick(value(column), Qt::LeftButton);
        ASSERT_EQ(focus(), value(column));
    }
    void clickButton(const QString &key)
    {
        auto *bar = child<QToolBar>(*window, "TbMain");
        QAction *action = child<QAction>(*window, key);
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    }

    // Tab from field to field; each must take the focus in turn.
    void tabThrough(const QStringList &columns)
    {
        for (const QString &column : columns) {
            press(Qt::Key_Tab);
            ASSERT_EQ(focus(), value(column)) << column.toStdString();
        }
    }
    // Types into the field that has the focus and leaves it with Tab.
    void enter(const QString &text)
    {
        retype(text);
        press(Qt::Key_Tab);
    }
    // Fills a field reached with the mouse and leaves it.
    void fill(const QString &column, const QString &text)
    {
        clickInto(column);
        enter(text);
    }
    // The clerk's way: five digits of the postal code, refused on Tab and the box
    // closed with Return; then the sixth digit, and Tab on through the phone fields.
    void refuseThePostalCodeThenCompleteIt()
    {
        clickInto("A0117");
        retype("10008");
        {
            ScriptedMessages boxes;
            boxes.expectClosedBy("邮政编码录入数据不规范！", Qt::Key_Return);
            press(Qt::Key_Tab);
            QCoreApplication::processEvents();
            ASSERT_EQ(boxes.only().title, "错误信息");
        }
        ASSERT_EQ(focus(), value("A0117")) << "the refused field keeps the focus";
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        typeHere("0");
        EXPECT_EQ(static_cast<MaskedEdit *>(value("A0117"))->Text(), "100080");
        tabThrough({"A0118", "A0119", "A0120"});
    }
};

} // namespace

// The sequence of the clerk: after the refused postal code every later field is checked
// again as it is left, so the titles typed into the coded fields are looked up and saved.
TEST_F(LeaveCheckTest, AfterARefusedCheckTypedCodesOfAStoredCandidateAreLookedUpAndSaved)
{
    open(3, kPerson);
    refuseThePostalCodeThenCompleteIt();
    tabThrough({"A0112"});
    EXPECT_EQ(explain(), "现任专业技术职务，输入名称或拼音首字母，或双击选择。") << "the help follows the focus";
    enter("副教授");
    EXPECT_EQ(focus(), value("A0122"));
    EXPECT_EQ(static_cast<QLineEdit *>(value("A0112"))->text(), "副教授");
    EXPECT_EQ(code("A0112"), "012");
    enter("教育"); // required
    enter("企业");
    EXPECT_EQ(code("A0122"), "02");
    EXPECT_EQ(code("A0123"), "5");
    clickButton("Save");
    EXPECT_EQ(stored("A0112").toString(), "012");
    EXPECT_EQ(stored("A0122").toString(), "02");
    EXPECT_EQ(stored("A0123").toString(), "5");
    EXPECT_EQ(stored("A0117").toString(), "100080");
}

TEST_F(LeaveCheckTest, AfterARefusedCheckTypedCodesOfANewCandidateAreLookedUpAndSaved)
{
    open(0);
    fill("A0101", "李四");
    fill("A0102", "男");
    fill("A0104", "19620315");
    fill("A0106", "博士研究生毕业");
    fill("A0115", "某研究所");
    fill("A0131", "110101196203150011");
    refuseThePostalCodeThenCompleteIt();
    tabThrough({"A0112"});
    enter("副教授");
    enter("教育");
    enter("企业");
    clickButton("Save");
    ASSERT_EQ(stored("A0101").toString(), "李四") << "the candidate is stored";
    EXPECT_EQ(stored("A0112").toString(), "012");
    EXPECT_EQ(stored("A0122").toString(), "02");
    EXPECT_EQ(stored("A0123").toString(), "5");
    EXPECT_EQ(stored("A0102").toString(), "1");
}

// Save checks the field being typed first: still incomplete after the box, it is refused
// again and nothing is stored; the field keeps the focus and the caret.
TEST_F(LeaveCheckTest, SaveAfterARefusedCheckChecksTheFieldAgainFirst)
{
    for (const qint16 operation : {qint16(3), qint16(0)}) {
        SCOPED_TRACE(operation);
        open(operation, operation == 3 ? kPerson : QString());
        clickInto("A0117");
        retype("10008");
        ScriptedMessages boxes;
        boxes.expectClosedBy("邮政编码录入数据不规范！", Qt::Key_Return);
        boxes.expectClosedBy("邮政编码录入数据不规范！", Qt::Key_Return);
        press(Qt::Key_Tab);
        clickButton("Save");
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes.allAnswered());
        EXPECT_EQ(focus(), value("A0117"));
        EXPECT_EQ(db::scalar(conn, "select count(*) from A01 where A0117 = '10008'").toInt(), 0);
        typeHere("0");
        EXPECT_EQ(static_cast<MaskedEdit *>(value("A0117"))->Text(), "100080");
    }
}

// A required coded field whose typed text resolves to no code is emptied by the picker's
// Cancel and then refused at save; the stored code stays.
TEST_F(LeaveCheckTest, ARequiredCodedFieldWithoutACodeIsRefusedAtSave)
{
    open(3, kPerson);
    refuseThePostalCodeThenCompleteIt();
    tabThrough({"A0112", "A0122"});
    {
        ScriptedDialogs dialogs;
        dialogs.expect("fmGrpCod"); // closed by its close box: Cancel
        enter("无此分类");
    }
    EXPECT_EQ(static_cast<QLineEdit *>(value("A0122"))->text(), "");
    EXPECT_EQ(code("A0122"), "");
    ScriptedMessages boxes;
    boxes.expectClosedBy("专业分类 为必填项", Qt::Key_Return);
    clickButton("Save");
    QCoreApplication::processEvents();
    EXPECT_EQ(stored("A0122").toString(), "01");
    EXPECT_EQ(focus(), value("A0122")) << "the save puts the focus on the refused field";
}

// Digits of another script are not taken by a digit place, typed or pasted, as the unit
// settings' postal code takes only "0" to "9"; the clerk's own digits are.
TEST_F(LeaveCheckTest, AMaskedFieldTakesOnlyTheDigitsZeroToNine)
{
    enum class How { Typed, Pasted };
    struct Case {
        const char *what;
        QString column;
        How how;
        QString input;
        QString shown; // the box's text afterwards
    };
    const Case cases[] = {
        {"full-width postal code typed", "A0117", How::Typed, "１０００８０", "______"},
        {"full-width postal code pasted", "A0117", How::Pasted, "１０００８０", "______"},
        {"a paste with one full-width digit", "A0117", How::Pasted, "10008０", "______"},
        {"Arabic-Indic digits pasted", "A0117", How::Pasted, "١٠٠٠٨٠", "______"},
        {"ASCII digits typed after full-width ones", "A0117", How::Typed, "１0０0８0", "000___"},
        {"ASCII digits pasted", "A0117", How::Pasted, "100080", "100080"},
        {"full-width birth date typed", "A0104", How::Typed, "１９６２０３１５", "____年__月__日"},
        {"full-width birth date pasted", "A0104", How::Pasted, "１９６２０３１５", "____年__月__日"},
        {"ASCII birth date pasted", "A0104", How::Pasted, "19620315", "1962年03月15日"},
    };
    open(3, kPerson);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clickInto(c.column);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        if (c.how == How::Typed) {
            typeHere(c.input);
        } else {
            QApplication::clipboard()->setText(c.input);
            press(Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(static_cast<MaskedEdit *>(value(c.column))->Text(), c.shown);
        // Left as it is: an empty box passes, a complete one is checked; put back for the next row.
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        press(Qt::Key_Tab);
    }
}

// A postal code stored in full-width digits (before they were kept out) is refused when
// the field is left, and the clerk's ASCII digits are saved in its place.
TEST_F(LeaveCheckTest, AStoredPostalCodeInOtherDigitsIsRefusedOnLeavingAndCanBeMended)
{
    db::exec(conn, "update A01 set A0117 = ? where A00 = ?", {QString("１０００８０"), kPerson});
    open(3, kPerson);
    auto *postal = static_cast<MaskedEdit *>(value("A0117"));
    EXPECT_EQ(postal->Text(), "１０００８０") << "shown as stored";
    fill("A0115", "某大学");
    clickInto("A0117");
    {
        ScriptedMessages boxes;
        boxes.expectClosedBy("邮政编码录入数据不规范！", Qt::Key_Return);
        press(Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.only().title, "错误信息");
    }
    ASSERT_EQ(focus(), value("A0117")) << "the refused field keeps the focus";
    // The stored digits can be taken away one by one, and ASCII ones typed in their place.
    press(Qt::Key_End);
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Backspace);
    EXPECT_EQ(postal->Text(), "______");
    typeHere("100080");
    EXPECT_EQ(postal->Text(), "100080");
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), value("A0118"));
    clickButton("Save");
    EXPECT_EQ(stored("A0117").toString(), "100080");
    EXPECT_EQ(stored("A0115").toString(), "某大学");
}
