// The engine's behaviours for the later sets, through specs of the tests' own
// on the shipped metadata: long texts, counts, year masks, the grid's years and
// what a save keeps and writes.
#include "ItemToolTip.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/MaskedEdit.h"
#include "editor/PanelSpec.h"
#include "editor/RecordGrid.h"
#include "editor/SaveEngine.h"
#include "platform/CleanText.h"
#include "tests/editor/EditorTestData.h"
#include "tests/editor/FakeEditorHost.h"
#include "tests/editor/PanelFixtures.h"

#include <QApplication>
#include <QHeaderView>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;
namespace db = platform::db;

namespace {

// The name becomes the key for the tests' lookups: widget() finds the built control by exactly
// this text.
ControlSpec field(const char *name, ControlKind kind, int tab, const char *mask = "", const char *format = "")
{
    return valueControl(name, kind, tab, 1300, mask, format);
}

ControlSpec grid()
{
    ControlSpec c;
    c.name = "DGItems";
    c.kind = ControlKind::Grid;
    c.twips = QRect(4000, 300, 6000, 3000);
    return c;
}

// One flag decides both whether the grid control is added and whether the spec calls it visible;
// open() passes the latter on when it fills the panel. The grid is appended last, after the value
// fields.
PanelSpec spec(const char *table, QList<ControlSpec> controls, bool several)
{
    PanelSpec s;
    s.table = QString::fromUtf8(table);
    s.designTwips = QSize(12000, 9000);
    s.gridVisible = several;
    s.controls = std::move(controls);
    if (several)
        s.controls << grid();
    return s;
}

// One-row sets: counts and a limited long text; a recommendation with a coded
// field and an unlimited long text; a long text alone.
PanelSpec talentSpec()
{
    return spec("A13",
                {field("A13_A1302_v", ControlKind::Text, 0), field("A13_A1301_v", ControlKind::Text, 1),
                 field("A13_A1305_v", ControlKind::MultiLine, 2)},
                false);
}
PanelSpec recommendationSpec()
{
    return spec("B01", {field("B01_B0102_v", ControlKind::MultiLine, 1), field("B01_B0101_v", ControlKind::Text, 0)},
                false);
}
PanelSpec achievementSpec() { return spec("A12", {field("A12_A1201_v", ControlKind::MultiLine, 0)}, false); }
// Several-row sets: awards with a year mask (its coded level left out), work history with a code.
PanelSpec awardSpec()
{
    return spec("A09",
                {field("A09_A0901_v", ControlKind::Text, 0), field("A09_A0902_v", ControlKind::Text, 1),
                 field("A09_A0907_v", ControlKind::Masked, 2, "####")},
                true);
}
PanelSpec achievementsSpec()
{
    return spec("A11",
                {field("A11_A1101_v", ControlKind::Text, 0), field("A11_A1104_v", ControlKind::MultiLine, 1)},
                true);
}
PanelSpec workSpec()
{
    return spec("A03",
                {field("A03_A0301_v", ControlKind::Masked, 0, "####年##月", "yyyy年mm月"),
                 field("A03_A0302_v", ControlKind::Text, 1), field("A03_A0304_v", ControlKind::Text, 2)},
                true);
}

struct EngineExtensions : ::testing::Test {
    TestHome home;
    // Members are initialised in the order they are declared, so home has to stand above host,
    // whose initialiser asks it for the database.
    FakeEditorHost host{home.db()};
    std::unique_ptr<InfoSetPanel> panel;

    EngineExtensions() { addCandidate(home.db(), kPerson, "张三"); }
    // The panel is built on the host, which in turn was given home's database, so the panel goes
    // first.
    ~EngineExtensions() override { panel.reset(); }

    InfoSetPanel &open(const PanelSpec &s, const QString &order = QString())
    {
        host.setKey = s.table;
        // The new panel is complete before the assignment deletes the former one. Widget pointers
        // taken from an earlier open() dangle after this line, which is why the tests look their
        // widgets up again after reopening.
        panel = std::make_unique<InfoSetPanel>(s, host);
        fillAndShow(*panel, home.db(), s.table, kPerson, s.gridVisible, order);
        return *panel;
    }
    template <typename W>
    W *widget(const char *name)
    {
        // A function that returns a value cannot use ASSERT, so a missing widget is reported as a
        // failure and null is returned to the caller.
        W *w = panel->findChild<W *>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Calls the engine directly, without an editor window. The request copies the panel's record
    // information as it stands now, and the field values are read from the controls at the same
    // moment, so unsaved typing is included.
    SaveEngine::Result save()
    {
        SaveEngine::Request request;
        request.DealType = 3;
        request.WhInfo = panel->WhInfo;
        return SaveEngine::Save(home.db(), request, panel->fieldControls(), &panel->FieldItems);
    }
    // The statement needs exactly one "?", which takes kPerson, and only its first value comes
    // back.
    QVariant stored(const QString &sql) { return db::scalar(home.db(), sql, {kPerson}); }
    // Changes the field's description in the test's own database. Call it before open(): the panel
    // opened afterwards follows the new type and length.
    void setType(const QString &table, const QString &column, const QString &type, int length)
    {
        db::exec(home.db(), "update S_InfoItem set FieldType = ?, FieldLength = ? where TblName = ? and ItemName = ?",
                 {type, length, table, column});
    }
    // Goes through the clipboard and the real key, so the box's own paste handling runs. The text
    // lands at the cursor or replaces the selection.
    static void paste(QPlainTextEdit *box, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
};

} // namespace

// ---- long texts ----

TEST_F(EngineExtensions, TypingAndPastingInALongTextStopAtItsLengthOnlyForTheExactSpellings)
{
    struct Case {
        const char *type;
        bool limited;
    };
    // The comparison of type names is case-sensitive: "Ntext" limits the box while "ntext" and
    // "NTEXT" leave it free.
    const Case cases[] = {{"Ntext", true}, {"Varchar", true}, {"ntext", false}, {"NTEXT", false}, {"varchar", false}};
    for (const Case &c : cases) {
        setType("A13", "A1305", c.type, 10);
        open(talentSpec());
        auto *box = widget<QPlainTextEdit>("A13_A1305_v");
        box->setFocus();
        QTest::keyClicks(box, "12345678");
        QTest::keyClicks(box, "abcd");
        // The length is 10. Eight digits leave room for two more characters, so "ab" gets in and
        // "cd" does not.
        EXPECT_EQ(box->toPlainText(), c.limited ? "12345678ab" : "12345678abcd") << c.type;
        box->clear();
        paste(box, "一二三\n四五六七八九十");
        // The line break counts as one character: 3 + 1 + 7 makes 11, so a limited box drops the
        // last one, 十, and keeps the front of the pasted text.
        EXPECT_EQ(box->toPlainText(), c.limited ? "一二三\n四五六七八九" : "一二三\n四五六七八九十") << c.type;
        // A selection is replaced, so its room counts.
        if (c.limited) {
            box->selectAll();
            QTest::keyClicks(box, "xyz");
            EXPECT_EQ(box->toPlainText(), "xyz") << c.type;
        }
    }
}

TEST_F(EngineExtensions, AStoredTextLongerThanTheLengthShowsWholeAndTakesNoMoreTyping)
{
    // Put into the table directly, because a limited box would not let 400 characters be typed.
    const QString longText(400, QChar(u'文'));
    db::exec(home.db(), "insert into A13 (A00, A1305) values (?, ?)", {kPerson, longText});
    open(talentSpec());
    auto *box = widget<QPlainTextEdit>("A13_A1305_v");
    EXPECT_EQ(box->toPlainText(), longText);
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "x");
    EXPECT_EQ(box->toPlainText().size(), 400);
    QTest::keyClick(box, Qt::Key_Backspace);
    // Deleting still works while the text is over its length; otherwise the user could never
    // shorten it.
    EXPECT_EQ(box->toPlainText().size(), 399);
    ASSERT_TRUE(save().saved);
    // The save neither refuses nor cuts the text, although 399 characters are still too many for
    // the box to take another.
    EXPECT_EQ(stored("select length(A1305) from A13 where A00 = ?").toInt(), 399);
}

TEST_F(EngineExtensions, PastedLineBreaksAreKeptAndStoredAsCrLf)
{
    open(achievementSpec());
    auto *box = widget<QPlainTextEdit>("A12_A1201_v");
    paste(box, "第一段\r\n第二段\n第三段");
    // The box holds a plain "\n" for a break, whichever form was pasted.
    EXPECT_EQ(box->toPlainText(), "第一段\n第二段\n第三段");
    ASSERT_TRUE(save().saved);
    // The second break was pasted as "\n" and is stored as "\r\n" like the first, so one stored
    // text does not mix the two forms.
    EXPECT_EQ(stored("select A1201 from A12 where A00 = ?").toString(), "第一段\r\n第二段\r\n第三段");

    open(achievementSpec());
    EXPECT_EQ(widget<QPlainTextEdit>("A12_A1201_v")->toPlainText(), "第一段\n第二段\n第三段");
    // The box's text differs from the stored one in its line breaks. That difference must not
    // count as an edit, or opening a record would already mark it as changed.
    EXPECT_FALSE(panel->WhInfo.IsChange());
}

TEST_F(EngineExtensions, AStoredLongTextShowsItsLineBreaksInEitherForm)
{
    for (const char *storedText : {"甲\r\n乙\r\n", "甲\n乙\n"}) {
        db::exec(home.db(), "delete from A12 where A00 = ?", {kPerson});
        db::exec(home.db(), "insert into A12 (A00, A1201) values (?, ?)", {kPerson, QString::fromUtf8(storedText)});
        open(achievementSpec());
        auto *box = widget<QPlainTextEdit>("A12_A1201_v");
        EXPECT_EQ(box->toPlainText(), "甲\n乙\n") << storedText;
        // The final break opens an empty third block after 甲 and 乙, so a trailing line break
        // survives loading.
        EXPECT_EQ(box->document()->blockCount(), 3) << storedText;
    }
}

TEST_F(EngineExtensions, EnterMovesOnFromALongTextExceptInTheRecommendationSets)
{
    struct Case {
        const char *set;
        bool lineBreak;
    };
    for (const Case &c : {Case{"B01", true}, Case{"B02", true}, Case{"B03", true}, Case{"A13", false}}) {
        open(recommendationSpec());
        // The same B01 panel serves all four cases and just the host's key changes after it was
        // opened. What Enter does is therefore decided by the key at the time of the press, not
        // when the panel is built.
        host.setKey = c.set;
        auto *box = widget<QPlainTextEdit>("B01_B0102_v");
        box->setFocus();
        QTest::keyClicks(box, "one");
        QTest::keyClick(box, Qt::Key_Return);
        if (c.lineBreak) {
            EXPECT_EQ(QApplication::focusWidget(), box) << c.set;
            QTest::keyClicks(box, "two");
            EXPECT_EQ(box->toPlainText(), "one\ntwo") << c.set;
        } else {
            // Enter acts as a step to another field here, and no line break may be left behind in
            // the text.
            EXPECT_NE(QApplication::focusWidget(), box) << c.set;
            EXPECT_EQ(box->toPlainText(), "one") << c.set;
        }
        EXPECT_TRUE(host.pressed.isEmpty()) << c.set;
    }
}

// ---- counts ----

TEST_F(EngineExtensions, ACountTakesAnyTextAndTheSaveRefusesWhatIsNoWholeNumberInRange)
{
    struct Case {
        const char *typed;
        const char *message; // empty: saved
        QVariant stored;
    };
    // "12.4" is accepted and stored as 12, and " 7 " as 7 without its blanks. An empty field is
    // valid and stores null. -32769 lies one below the lowest allowed value.
    const Case cases[] = {
        {"abc", "博士数量 数据应该输入数字", QVariant()},
        {"40000", "博士数量 数据应该在 -32768到32767范围内", QVariant()},
        {"-32769", "博士数量 数据应该在 -32768到32767范围内", QVariant()},
        {"12.4", "", 12},
        {" 7 ", "", 7},
        {"", "", QVariant()},
    };
    for (const Case &c : cases) {
        db::exec(home.db(), "delete from A13 where A00 = ?", {kPerson});
        // The 5 lets both outcomes be seen: a refused save must leave it, and an empty field must
        // replace it with null.
        db::exec(home.db(), "insert into A13 (A00, A1301, A1302) values (?, 5, 3)", {kPerson});
        open(talentSpec());
        auto *count = widget<QLineEdit>("A13_A1301_v");
        count->setFocus();
        count->selectAll();
        // Typing an empty text sends no keys, so the empty case depends on this key to clear the
        // stored 5 from the field.
        QTest::keyClick(count, Qt::Key_Delete);
        QTest::keyClicks(count, c.typed);
        EXPECT_EQ(count->text(), QString::fromUtf8(c.typed)) << c.typed;
        QTest::keyClick(count, Qt::Key_Tab); // leaving checks nothing
        EXPECT_NE(QApplication::focusWidget(), count) << c.typed;

        ScriptedMessages boxes;
        if (*c.message)
            boxes.expect(QString::fromUtf8(c.message));
        const SaveEngine::Result result = save();
        EXPECT_TRUE(boxes.allAnswered()) << c.typed;
        const QVariant now = stored("select A1301 from A13 where A00 = ?");
        if (*c.message) {
            EXPECT_FALSE(result.saved) << c.typed;
            // A refusal names the field at fault, so that the caller can put the focus there.
            EXPECT_EQ(result.focusControl, "A13_A1301_v") << c.typed;
            EXPECT_EQ(now.toInt(), 5) << c.typed;
        } else {
            EXPECT_TRUE(result.saved) << c.typed;
            EXPECT_EQ(now.isNull(), c.stored.isNull()) << c.typed;
            if (!c.stored.isNull()) {
                EXPECT_EQ(now.toLongLong(), c.stored.toLongLong()) << c.typed;
            }
            // The value check above converts to a number and would accept the text "7" as well;
            // typeof shows that a real integer was stored.
            EXPECT_EQ(stored("select typeof(A1301) from A13 where A00 = ?").toString(),
                      c.stored.isNull() ? "null" : "integer")
                << c.typed;
        }
    }
}

TEST_F(EngineExtensions, EmptyCountsOfANewRowAreStoredAsNull)
{
    open(talentSpec());
    auto *masters = widget<QLineEdit>("A13_A1302_v");
    masters->setFocus();
    QTest::keyClicks(masters, "4");
    ASSERT_TRUE(save().saved);
    // Null joined with "||" makes the whole result null in SQLite, so the two empty counts are
    // read through typeof. A1303 has no control in this panel and must be null too.
    EXPECT_EQ(stored("select typeof(A1301) || ',' || typeof(A1303) || ',' || A1302 from A13 where A00 = ?").toString(),
              "null,null,4");
}

// ---- years ----

TEST_F(EngineExtensions, AnIncompleteYearIsRefusedOnLeavingAndAFullOneStoredAsItsDigits)
{
    open(awardSpec(), "A0907");
    auto *year = widget<MaskedEdit>("A09_A0907_v");
    // In a Qt mask "0" allows a digit but does not demand one, so the mask by itself lets "201_"
    // stand. Refusing an incomplete year is left to the check on leaving the field.
    EXPECT_EQ(year->inputMask(), "0000;_");
    year->setFocus();
    QTest::keyClicks(year, "201");
    {
        ScriptedMessages boxes;
        boxes.expect("年份录入数据不规范！");
        QTest::keyClick(year, Qt::Key_Tab);
        // Lets anything queued by the focus change run before the message and the focus are
        // checked.
        QApplication::processEvents();
        EXPECT_TRUE(boxes.allAnswered());
    }
    EXPECT_EQ(QApplication::focusWidget(), year);
    EXPECT_EQ(year->Text(), "201_");

    // Position 3 is the one blank left in "201_", so the next digit completes the year instead of
    // overwriting another.
    year->setCursorPosition(3);
    QTest::keyClicks(year, "1");
    EXPECT_EQ(year->Text(), "2011");
    QTest::keyClick(year, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), year);
    for (const char *name : {"A09_A0901_v", "A09_A0902_v"}) {
        auto *box = widget<QLineEdit>(name);
        box->setFocus();
        QTest::keyClicks(box, "Award");
    }
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(stored("select A0907 from A09 where A00 = ?").toString(), "2011");
    // Kept as text, a year does not lose leading zeros.
    EXPECT_EQ(stored("select typeof(A0907) from A09 where A00 = ?").toString(), "text");
}

TEST_F(EngineExtensions, TheGridShowsAYearHeldAsTextAsStored)
{
    int number = 0;
    // Records 1, 2 and 3 are inserted in falling order of year, so the sorted grid must show them
    // reversed. "0001" would appear as "1" if the year passed through a number on its way.
    for (const char *year : {"2001", "1999", "0001"})
        db::exec(home.db(), "insert into A09 (A00, A0999, A0901, A0902, A0907) values (?, ?, '甲', '乙', ?)",
                 {kPerson, ++number, QString::fromUtf8(year)});
    open(awardSpec(), "A0907");
    auto *table = widget<RecordGrid>("DGItems");
    ASSERT_EQ(table->rowCount(), 3);
    int yearColumn = -1;
    // The column is found by its caption, so the test does not depend on where the grid places it.
    for (int c = 0; c < table->model()->columnCount(); ++c)
        if (table->model()->headerData(c, Qt::Horizontal).toString() == "年份")
            yearColumn = c;
    ASSERT_GE(yearColumn, 0);
    QStringList shown;
    for (int r = 0; r < table->rowCount(); ++r)
        shown << table->model()->index(r, yearColumn).data().toString();
    EXPECT_EQ(shown, QStringList({"0001", "1999", "2001"}));
    // The panel opens on the grid's first row, which is record 3, not on the record inserted
    // first.
    EXPECT_EQ(widget<MaskedEdit>("A09_A0907_v")->Text(), "0001");
}

// A record whose text runs over paragraphs showed its middle lines, centred in
// the grid's one-line row; the row shows the text from its start, on one line,
// while the panel, the tooltip and a save keep it whole.
TEST_F(EngineExtensions, TheGridShowsARecordOfManyParagraphsOnItsOneLineRowAndKeepsItWhole)
{
    QStringList paragraphs;
    // arg() replaces both places marked %1, so the number also differs in the link of each
    // paragraph.
    for (int i = 1; i <= 12; ++i)
        paragraphs << QStringLiteral("第%1段：该成果见 https://example.org/a?id=%1 ，Quintessa Holloway 合作完成。").arg(i);
    const QString crlf = paragraphs.join("\r\n");
    // Holds the other kinds of break: "\n\n" leaves an empty line between the first three
    // paragraphs, and a lone "\r" stands before the last.
    const QString mixed = paragraphs.mid(0, 3).join("\n\n") + "\r" + paragraphs.last();
    db::exec(home.db(), "insert into A11 (A00, A1199, A1101, A1104) values (?, 1, '甲', ?), (?, 2, '乙', ?)",
             {kPerson, crlf, kPerson, mixed});
    open(achievementsSpec());
    auto *table = widget<RecordGrid>("DGItems");
    ASSERT_EQ(table->rowCount(), 2);
    int column = -1;
    int nameColumn = -1;
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        const QString header = table->model()->headerData(c, Qt::Horizontal).toString();
        if (header == "对成果的简要评价")
            column = c;
        if (header == "成果名称")
            nameColumn = c;
    }
    ASSERT_GE(column, 0);
    ASSERT_GE(nameColumn, 0);

    struct Row {
        QString stored;
        QStringList lines;
    };
    // The lines expected in the tooltip: twelve for the first record and six for the second, whose
    // two empty lines must be kept and whose lone "\r" counts as a break.
    const QList<Row> rows = {{crlf, paragraphs},
                             {mixed, QStringList{paragraphs[0], "", paragraphs[1], "", paragraphs[2], paragraphs.last()}}};
    const int oneLine = table->verticalHeader()->defaultSectionSize();
    // Makes sure the default height really is that of a single line; the comparison of row heights
    // below would otherwise prove little.
    EXPECT_LT(oneLine, 2 * table->fontMetrics().height());
    for (int r = 0; r < rows.size(); ++r) {
        const QModelIndex cell = table->model()->index(r, column);
        const QString shown = cell.data().toString();
        // The first break has become a space, so the words on either side of it do not run
        // together.
        EXPECT_TRUE(shown.startsWith(paragraphs.first() + " ")) << r;
        // Qt also breaks lines at U+2028 and U+2029, so the cell's text may hold neither of them,
        // nor "\r" or "\n".
        for (const char16_t c : {u'\r', u'\n', char16_t(0x2028), char16_t(0x2029)})
            EXPECT_FALSE(shown.contains(c)) << r;
        EXPECT_EQ(table->rowHeight(r), oneLine) << r;
        // Brings the cell into view before its tooltip is asked for.
        table->scrollTo(cell);
        EXPECT_EQ(toolTipOf(*table, cell).split(u'\n'), rows[r].lines) << r;
    }
    // A name that fits its one line needs no tooltip.
    const QModelIndex name = table->model()->index(0, nameColumn);
    ASSERT_EQ(name.data().toString(), "甲");
    table->scrollTo(name);
    EXPECT_EQ(toolTipOf(*table, name), "");

    // The panel edits the record's whole text, and a save writes it back as stored.
    EXPECT_EQ(widget<QPlainTextEdit>("A11_A1104_v")->toPlainText().split(u'\n'), rows[0].lines);
    // Marks the record as changed without touching its text, so the save has to turn the box's
    // "\n" back into the stored "\r\n" with nothing else altered.
    panel->WhInfo.setIsChange(true);
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(db::scalar(home.db(), "select A1104 from A11 where A00 = ? and A1199 = 1", {kPerson}).toString(), crlf);
    // Record 2 is not the one in the panel. Its mixed breaks must come through the save of record
    // 1 as they were.
    EXPECT_EQ(db::scalar(home.db(), "select A1104 from A11 where A00 = ? and A1199 = 2", {kPerson}).toString(), mixed);
    EXPECT_EQ(table->model()->index(0, column).data().toString(), platform::oneLine(crlf));
}

// ---- what a save keeps and writes ----

TEST_F(EngineExtensions, SavingAOneRowSetKeepsTheColumnsItsPanelDoesNotShow)
{
    // B0103 has no control in this panel. A save that deleted the row and inserted it again from
    // the controls would lose it.
    db::exec(home.db(), "insert into B01 (A00, B0101, B0102, B0103) values (?, '01', '旧评价', '收到的附言')",
             {kPerson});
    open(recommendationSpec());
    // The field shows the text for the stored code "01"; the checks after the save expect the
    // code, not this text.
    EXPECT_EQ(widget<QLineEdit>("B01_B0101_v")->text(), "市委组织部");
    auto *box = widget<QPlainTextEdit>("B01_B0102_v");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "new view");
    // The second save starts from the state the first one left. It must update the same row again,
    // neither adding another nor losing the hidden column.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(save().saved);
        const db::RowSet rs = db::query(home.db(), "select B0101, B0102, B0103 from B01 where A00 = ?", {kPerson});
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.text("B0101"), "01");
        EXPECT_EQ(rs.text("B0102"), "new view");
        EXPECT_EQ(rs.text("B0103"), "收到的附言");
    }
}

TEST_F(EngineExtensions, SavingAOneRowSetWithoutARowInsertsIt)
{
    open(recommendationSpec());
    auto *box = widget<QPlainTextEdit>("B01_B0102_v");
    box->setFocus();
    QTest::keyClicks(box, "view");
    ASSERT_TRUE(save().saved);
    const db::RowSet rs = db::query(home.db(), "select B0101, B0102, B0103 from B01 where A00 = ?", {kPerson});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("B0102"), "view");
    // A column without a control stays null in an inserted row.
    EXPECT_TRUE(rs.value("B0103").isNull());
}

TEST_F(EngineExtensions, ARefusedOneRowSaveChangesNothingStored)
{
    db::exec(home.db(), "insert into A13 (A00, A1301, A1305) values (?, 2, '原文')", {kPerson});
    open(talentSpec());
    auto *summary = widget<QPlainTextEdit>("A13_A1305_v");
    summary->setFocus();
    summary->selectAll();
    QTest::keyClicks(summary, "changed");
    auto *count = widget<QLineEdit>("A13_A1301_v");
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, "x");
    ScriptedMessages boxes;
    boxes.expect("数据应该输入数字");
    EXPECT_FALSE(save().saved);
    // The summary was valid, yet it is not written because the count is refused: a save stores the
    // whole row or nothing of it.
    EXPECT_EQ(stored("select A1301 || A1305 from A13 where A00 = ?").toString(), "2原文");
    // The refusal leaves the user's typing in the box, ready to be saved once the count is
    // corrected.
    EXPECT_EQ(summary->toPlainText(), "changed");
}

TEST_F(EngineExtensions, ASaveRightAfterOpeningWritesTheShownRowWithItsOwnCodes)
{
    // Record 1 sorts last, so the panel opens on record 2.
    db::exec(home.db(), "insert into A03 (A00, A0399, A0301, A0302, A0304) values (?, 1, '1990-01-01', '乙厂', '011')",
             {kPerson});
    db::exec(home.db(), "insert into A03 (A00, A0399, A0301, A0302, A0304) values (?, 2, '1980-01-01', '甲厂', '012')",
             {kPerson});
    open(workSpec(), "A0301");
    // Sorted by A0301, the row of 1980 comes first, so grid row and record number differ: the
    // first row holds record 2.
    EXPECT_EQ(panel->WhInfo.id(), 2);
    EXPECT_EQ(widget<QLineEdit>("A03_A0304_v")->text(), "副教授");
    // Nothing has been edited, so the record number and the code must already be right from
    // opening alone.
    ASSERT_TRUE(save().saved);
    const db::RowSet rs =
        db::query(home.db(), "select A0399, A0302, A0304 from A03 where A00 = ? order by A0399", {kPerson});
    // The rows are read back by record number. Had the save taken the grid's position for the
    // number, 甲厂 would now stand in record 1; had it used the other row's code, 副教授 would have
    // turned into "011".
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.at(0, 0).toInt(), 1);
    EXPECT_EQ(rs.at(0, 1).toString(), "甲厂");
    EXPECT_EQ(rs.at(0, 2).toString(), "012");
    EXPECT_EQ(rs.at(1, 0).toInt(), 2);
    EXPECT_EQ(rs.at(1, 1).toString(), "乙厂");
    EXPECT_EQ(rs.at(1, 2).toString(), "011");
}
