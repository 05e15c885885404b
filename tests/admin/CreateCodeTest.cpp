/*
 * Tests the dialog that gives the persons in table A01 their code (column A0137) for a typed year,
 * and the function selectionCode that forms a single code. A database test fills A01, opens the
 * dialog, scripts the message box it expects, generates, and compares the codes of all persons at
 * once. The other tests send key events and pastes to the year field to see what it keeps and
 * where the focus goes, and one runs the whole path from the main window.
 */
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "admin/SelectionCodes.h"
#include "admin/frmCreateCode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quendal;
using platform::Icon;

namespace {

struct CreateCodeTest : WindowFixture {
    // Null until open() has run; the accessors below dereference it, so open() comes first in each
    // test that uses them.
    std::unique_ptr<frmCreateCode> dlg;

    // The window's controls, by object name.
    QLabel *Label1() const { return child<QLabel>(*dlg, "Label1"); }
    QLabel *Label2() const { return child<QLabel>(*dlg, "Label2"); }
    QPushButton *cmdExit() const { return child<QPushButton>(*dlg, "cmdExit"); }
    QPushButton *cmdOK() const { return child<QPushButton>(*dlg, "cmdOK"); }
    QLineEdit *txtQXYear() const { return child<QLineEdit>(*dlg, "txtQXYear"); }

    // number goes into A0199, which decides the person's place in the numbering. Without a code
    // A0137 is Null.
    void addPerson(const QString &id, const QVariant &number, const QVariant &code = QVariant())
    {
        sql("insert into A01 (A00, A0101, A0199, A0137) values (?, '某人', ?, ?)", {id, number, code});
    }
    frmCreateCode &open()
    {
        dlg = std::make_unique<frmCreateCode>(state);
        // Loading comes before showing, and a load error is reported here rather than as a
        // puzzling failure later in the test.
        dlg->LoadForm();
        EXPECT_FALSE(dlg->IsLoadError);
        dlg->show();
        // The year field gets the application's focus only when its window is the active one; the
        // key tests depend on that.
        QApplication::setActiveWindow(dlg.get());
        txtQXYear()->setFocus();
        return *dlg;
    }
    // id -> A0137 ("" for Null).
    QMap<QString, QString> codes()
    {
        // The query has no order, but a map compares equal whatever order the rows come in.
        QMap<QString, QString> out;
        platform::db::RowSet rs = platform::db::query(db(), "select A00, A0137 from A01");
        for (; !rs.eof(); rs.moveNext())
            out[rs.text("A00")] = rs.text("A0137");
        return out;
    }
    // Types the year and presses OK.
    void generate(const QString &year)
    {
        // Sets the text without key events and calls the handler directly, so these tests do not
        // depend on the typing rules checked further down.
        txtQXYear()->setText(year);
        dlg->cmdOK_Click();
    }
};

// Types the text key by key; characters outside ASCII arrive as a key with text alone.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        // The char overload of keyClick takes a single byte, which holds ASCII but not a character
        // such as "二".
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

} // namespace

TEST(SelectionCodes, CodeOfAPosition)
{
    struct Case {
        const char *year;
        int position;
        const char *code;
    };
    // A code is "QX", the last two characters of the year and the position filled with zeros to
    // three digits: 2005 and 42 give QX05042. Position 1000 keeps all four digits. The year is cut
    // by characters, not read as a number, so "20.5" gives ".5" and QX.5003.
    const Case cases[] = {
        {"2005", 1, "QX05001"},     {"2005", 42, "QX05042"}, {"2005", 999, "QX05999"},
        {"2005", 1000, "QX051000"}, {"1998", 7, "QX98007"},  {"20.5", 3, "QX.5003"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(selectionCode(QString::fromUtf8(c.year), c.position), QString::fromUtf8(c.code))
            << c.year << " " << c.position;
}

TEST_F(CreateCodeTest, ControlsAndCaptions)
{
    open();
    EXPECT_EQ(dlg->windowTitle(), "生成入选代码");
    EXPECT_EQ(Label1()->text(), "Oskel年份");
    EXPECT_EQ(Label2()->text(), "生成规则：QX　＋　Oskel年份后两位　＋　３位自编号");
    EXPECT_EQ(cmdOK()->text(), "确定");
    EXPECT_EQ(cmdExit()->text(), "取消");
    EXPECT_EQ(txtQXYear()->maxLength(), 4);
}

TEST_F(CreateCodeTest, CandidatesAreNumberedInOrderAndOldCodesOverwritten)
{
    addPerson("x", 3, "QX99001");
    addPerson("y", 1);
    addPerson("z", 2);
    // Inserted directly because addPerson does not set A0115A. This person of another unit is
    // numbered along with the rest, as the fourth.
    sql("insert into A01 (A00, A0101, A0115A, A0199) values ('o', '外单位人', '999000000000000', 4)");
    open();
    ScriptedMessages messages;
    messages.expect("入选代码生成完毕！");
    generate("2005");
    EXPECT_EQ(messages.only().icon, Icon::Exclamation);
    EXPECT_EQ(messages.only().title, "注意");
    EXPECT_EQ(codes(),
              (QMap<QString, QString>{{"x", "QX05003"}, {"y", "QX05001"}, {"z", "QX05002"}, {"o", "QX05004"}}));
    EXPECT_TRUE(dlg->isVisible()) << "the dialog stays open for another year";

    // Generating again renumbers everyone from 001 with the new year.
    sql("update A01 set A0199 = 0 where A00 = 'o'");
    messages.expect("入选代码生成完毕！");
    generate("2006");
    // The number is the place in the order of A0199, not its value: o now has 0 and comes first
    // with 001, then y (1), z (2) and x (3) get 002 to 004.
    EXPECT_EQ(codes(),
              (QMap<QString, QString>{{"x", "QX06004"}, {"y", "QX06002"}, {"z", "QX06003"}, {"o", "QX06001"}}));
}

TEST_F(CreateCodeTest, WithoutCandidatesTheGenerationStillReportsDone)
{
    open();
    ScriptedMessages messages;
    messages.expect("入选代码生成完毕！");
    // Nobody was added, so there is nothing to number, and the usual closing message is still
    // expected.
    generate("2005");
    EXPECT_TRUE(messages.allAnswered());
}

TEST_F(CreateCodeTest, AYearShorterThanFourCharactersWritesNothing)
{
    addPerson("x", 1, "QX99001");
    open();
    // The two texts with a space are three characters long, so they are too short whether or not
    // the space counts.
    for (const char *year : {"205", "", " 20", "20 "}) {
        ScriptedMessages messages;
        messages.expect("请输入正确的年份信息！");
        generate(QString::fromUtf8(year));
        EXPECT_EQ(messages.only().icon, Icon::Exclamation) << year;
        EXPECT_EQ(messages.only().title, "注意") << year;
        // The focus has to be back in the year field, ready for a correction.
        EXPECT_EQ(dlg->focusWidget(), txtQXYear()) << year;
    }
    // Checked once after all four attempts: the old code has outlived each of them.
    EXPECT_EQ(codes(), (QMap<QString, QString>{{"x", "QX99001"}}));
}

TEST_F(CreateCodeTest, AFailedGenerationChangesNoCode)
{
    addPerson("a", 1, "QX99001");
    addPerson("b", 2, "QX99002");
    addPerson("c", 3);
    // The trigger makes the database refuse the update of b. Since a comes before b in the order,
    // a new code already written for a has to be undone as well.
    sql("create trigger fail_b before update on A01 when old.A00 = 'b' "
        "begin select raise(abort, 'disk full'); end");
    open();
    ScriptedMessages messages;
    messages.expect("入选代码生成错误！请重新生成。");
    generate("2005");
    EXPECT_EQ(messages.only().icon, Icon::Critical);
    EXPECT_EQ(messages.only().title, "错误");
    // The Null code of c reads as an empty text.
    EXPECT_EQ(codes(), (QMap<QString, QString>{{"a", "QX99001"}, {"b", "QX99002"}, {"c", ""}}));
    // No transaction may stay open after the failure, or later work on this connection would run
    // inside it.
    EXPECT_EQ(platform::db::transactionDepth(db()), 0);
}

TEST_F(CreateCodeTest, TheYearFieldTakesDigitsAndPointOnly)
{
    open();
    QLineEdit *year = txtQXYear();
    struct Case {
        const char *typed;
        const char *kept;
    };
    // Typing is filtered key by key: "20a0-5" loses "a" and "-" and leaves 2005. The sixth case
    // stops at the field's four characters.
    const Case typedCases[] = {{"2005", "2005"},  {"20a0-5", "2005"}, {"20.5", "20.5"},
                               {" 2005", "2005"}, {"二〇〇五", ""},   {"200567", "2005"}};
    for (const Case &c : typedCases) {
        year->clear();
        typeText(year, QString::fromUtf8(c.typed));
        EXPECT_EQ(year->text(), QString::fromUtf8(c.kept)) << "typed " << c.typed;
    }
    // A paste is taken whole or not at all: "20a5" leaves the field empty, not "205". Full-width
    // digits are refused too.
    const Case pastedCases[] = {{"2005", "2005"}, {"20a5", ""}, {"1.99", "1.99"}, {" 200", ""}, {"２００５", ""}};
    for (const Case &c : pastedCases) {
        year->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.typed));
        year->paste();
        EXPECT_EQ(year->text(), QString::fromUtf8(c.kept)) << "pasted " << c.typed;
    }
    // Backspace is neither a digit nor a point, yet it has to get through and delete.
    year->setText("20");
    QTest::keyClick(year, Qt::Key_Backspace);
    EXPECT_EQ(year->text(), "2");
}

// The window's buttons carry no access key: Alt and a letter or digit in the year
// presses nothing and types nothing.
TEST_F(CreateCodeTest, AnAltKeyInTheYearTypesNothing)
{
    open();
    QTest::keyClicks(txtQXYear(), "20");
    ScriptedMessages boxes; // none expected
    for (const Qt::Key key : {Qt::Key_0, Qt::Key_5, Qt::Key_O, Qt::Key_C, Qt::Key_Q}) {
        // Each key goes to whichever widget has the focus at that moment, as it would for a user;
        // the focus check after the loop shows that none of them moved it.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_EQ(txtQXYear()->text(), "20") << QKeySequence(key).toString().toStdString();
    }
    EXPECT_EQ(QApplication::focusWidget(), txtQXYear());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(CreateCodeTest, EnterInTheYearMovesToTheNextControl)
{
    open();
    QTest::keyClicks(txtQXYear(), "2005");
    QTest::keyClick(txtQXYear(), Qt::Key_Return);
    // Lets events still waiting run before the focus is read.
    QApplication::processEvents();
    EXPECT_EQ(dlg->focusWidget(), cmdOK());
    // Enter only moves the focus to cmdOK and does not press it; no message is scripted here.
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(CreateCodeTest, ThroughTheMenuItem)
{
    insertUnit("某研究所");
    addPerson("a", 1);
    FrmMain *w = makeMain();
    w->setWindowFactory("mnuCreateCode", makeWindow<frmCreateCode>());
    ScriptedDialogs dialogs;
    ScriptedMessages messages;
    // Both the message and the dialog script have to be ready before the window is opened, because
    // the generation runs from inside that script.
    messages.expect("入选代码生成完毕！");
    dialogs.expect("frmCreateCode", [](QDialog &d) {
        auto &dialog = dynamic_cast<frmCreateCode &>(d);
        QTest::keyClicks(child<QLineEdit>(dialog, "txtQXYear"), "2005");
        child<QPushButton>(dialog, "cmdOK")->click();
        // OK leaves the dialog open for another year, so the script has to close it with cmdExit.
        child<QPushButton>(dialog, "cmdExit")->click();
    });
    w->openFeatureWindow("mnuCreateCode");
    EXPECT_EQ(dialogs.shown, QStringList{"frmCreateCode"});
    EXPECT_EQ(codes(), (QMap<QString, QString>{{"a", "QX05001"}}));
}
