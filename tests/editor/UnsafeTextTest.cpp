// Text no stored value may hold (controls a word processor copies along, U+FFFE,
// U+FFFF, byte-order marks at the start): kept out of the shipped panels' fields
// and removed by the save before anything is bound.
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "Utf16.h"
#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/PanelRegistry.h"
#include "editor/SaveEngine.h"
#include "platform/Db.h"
#include "tests/editor/EditorTestData.h"
#include "tests/editor/FakeEditorHost.h"
#include "tests/editor/PanelFixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;
namespace db = platform::db;

namespace {

// 张三丰 as SQLite holds it when nothing was read as a byte-order mark.
const QString kNameHex = QStringLiteral("E5BCA0E4B889E4B8B0");

// A new candidate's basic record with the given name, as far as the save's rules need it.
SaveEngine::Request newCandidate()
{
    // DealType keeps its default here, which serves a candidate not stored yet. A test that saves
    // again for the same candidate sets it to 3 itself.
    SaveEngine::Request request;
    request.WhInfo.setTabId("A01");
    request.WhInfo.setPersonID(kPerson);
    return request;
}
// The caller chooses the name and the rest stays fixed. The other two values belong together:
// digits 7 to 12 of A0131 read 620315, the day shown in A0104, so change both or neither.
QList<FieldControl> basicControls(const QString &name)
{
    return {textBox("A01_A0101_v", name), maskedBox("A01_A0104_v", kDayMask, "1962年03月15日"),
            textBox("A01_A0131_v", "110101620315123")};
}

// A candidate whose basic record passes every save rule, so that a save writes.
void addCompleteCandidate(const QSqlDatabase &conn)
{
    db::exec(conn,
             "insert into A01 (A00, A0101, A0102, A0104, A0106, A0115, A0122, A0131, A0199) "
             "values (?, '张三', '1', '1962-03-15', '21', '某研究所', '01', '110101196203151234', 1)",
             {kPerson});
}

// Member order matters: host is built from home.db(), so home has to be declared before it, and
// panel, which is created with host, comes last and goes first.
struct UnsafeText : ::testing::Test {
    TestHome home;
    FakeEditorHost host{home.db()};
    std::unique_ptr<InfoSetPanel> panel;

    ~UnsafeText() override { panel.reset(); }

    InfoSetPanel &open(const QString &table)
    {
        host.setKey = table;
        panel = createPanel(QStringLiteral("ctrlUser") + table, host);
        EXPECT_NE(panel, nullptr);
        fillAndShow(*panel, home.db(), table, kPerson, false, QString());
        return *panel;
    }
    // Reads the controls at the moment of the call, so what a test pasted just before is what gets
    // saved. The default of 3 fits the tests here, which store the candidate first.
    SaveEngine::Result save(int dealType = 3)
    {
        SaveEngine::Request request;
        request.DealType = dealType;
        request.WhInfo = panel->WhInfo;
        return SaveEngine::Save(home.db(), request, panel->fieldControls(), &panel->FieldItems);
    }
    QString stored(const QString &sql) { return db::scalar(home.db(), sql, {kPerson}).toString(); }
    // Goes through the clipboard and real keys so that the field's own paste handling runs, which
    // setText would bypass. Ctrl+A first makes the paste replace the old text. The keys go to
    // whichever widget holds the focus after setFocus.
    static void pasteOver(QWidget *field, const QString &text)
    {
        field->setFocus();
        QApplication::clipboard()->setText(text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }
};

} // namespace

TEST_F(UnsafeText, ANamePastedWithAManualLineBreakIsShownAndStoredWithoutIt)
{
    addCompleteCandidate(home.db());
    open("A01");
    auto *name = panel->findChild<QLineEdit *>("A01_A0101_v");
    // The line break sits inside the name and must vanish without leaving a space: 张, U+000B, 三丰
    // becomes three characters, nine bytes in UTF-8.
    pasteOver(name, QStringLiteral("张\u000B三丰"));
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->text(), "张三丰");
    EXPECT_TRUE(panel->WhInfo.IsChange());

    ASSERT_TRUE(save().saved);
    EXPECT_EQ(stored("select hex(A0101) from A01 where A00 = ?"), kNameHex);
}

TEST_F(UnsafeText, ANamePastedBehindANoncharacterIsStoredAsTyped)
{
    addCompleteCandidate(home.db());
    open("A01");
    auto *name = panel->findChild<QLineEdit *>("A01_A0101_v");
    pasteOver(name, utf16({0xFFFE, u'张', u'三', u'丰'}));
    EXPECT_EQ(name->text(), "张三丰");
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(stored("select A0101 from A01 where A00 = ?"), "张三丰");
    // The bytes are compared as well as the text, because a mark left in front of the name is
    // invisible when the value is printed.
    EXPECT_EQ(stored("select hex(A0101) from A01 where A00 = ?"), kNameHex);
}

TEST_F(UnsafeText, ALongTextKeepsItsLineBreaksAndLosesTheRestWhenPasted)
{
    addCompleteCandidate(home.db());
    open("A12");
    auto *box = panel->findChild<QPlainTextEdit *>("A12_A1201_v");
    ASSERT_NE(box, nullptr);
    // Traced through: U+000B goes, CR LF becomes one line break, U+000C and U+0007 go, which
    // leaves 一二, a break and 三. The box holds the break as \n, the table as \r\n.
    pasteOver(box, utf16({u'一', 0x0B, u'二', u'\r', u'\n', 0x0C, u'三', 0x07}));
    EXPECT_EQ(box->toPlainText(), "一二\n三");
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(stored("select A1201 from A12 where A00 = ?"), "一二\r\n三");
}

// Text set into a field by the program, or handed over by any other way, is cleaned by the save itself.
TEST(UnsafeTextSave, EveryTextIsCleanedBeforeItIsCheckedAndBound)
{
    struct Case {
        QString name;
        QString memo;
        QString storedMemo;
    };
    // Each name comes down to the same three characters. The memos add a lone \n that is stored as
    // \r\n, half of a surrogate pair (D800) and the control U+0085, both dropped.
    const Case cases[] = {
        {utf16({0xFFFE, u'张', u'三', u'丰'}), utf16({u'甲', 0x0B, u'乙'}), "甲乙"},
        {utf16({0xFEFF, u'张', u'三', u'丰'}), utf16({0xFEFF, u'甲', u'\n', u'乙'}), "甲\r\n乙"},
        {utf16({u'张', 0x01, u'三', 0xFFFF, u'丰'}), utf16({u'甲', 0xD800, u'乙', 0x85}), "甲乙"},
    };
    for (const Case &c : cases) {
        TestHome home;
        const QSqlDatabase conn = home.db();
        const cFieldItems basic = GetFieldItems(conn, "A01");
        SaveEngine::Request request = newCandidate();
        ASSERT_TRUE(SaveEngine::Save(conn, request, basicControls(c.name), &basic).saved);
        EXPECT_EQ(db::scalar(conn, "select hex(A0101) from A01 where A00 = ?", {kPerson}).toString(), kNameHex);

        const cFieldItems talents = GetFieldItems(conn, "A13");
        // The first save wrote the basic record, so the same request now continues as maintenance
        // of a stored candidate, in another set.
        request.DealType = 3;
        request.WhInfo.setTabId("A13");
        ASSERT_TRUE(SaveEngine::Save(conn, request, {memoBox("A13_A1305_v", c.memo)}, &talents).saved);
        EXPECT_EQ(db::scalar(conn, "select A1305 from A13 where A00 = ?", {kPerson}).toString(), c.storedMemo);
    }
}

TEST(UnsafeTextSave, ARequiredFieldHoldingOnlyUnsafeCharactersIsEmpty)
{
    TestHome home;
    const QSqlDatabase conn = home.db();
    const cFieldItems basic = GetFieldItems(conn, "A01");
    ScriptedMessages boxes;
    boxes.expect("姓名 为必填项");
    // Both characters are removed before the required check looks at the name. Checked first, a
    // text of length two would pass and an empty name would be stored.
    EXPECT_FALSE(SaveEngine::Save(conn, newCandidate(), basicControls(utf16({0x0B, 0xFFFE})), &basic).saved);
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(db::scalar(conn, "select count(*) from A01").toInt(), 0);
}
