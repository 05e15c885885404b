// The shipped panels of the several-row sets from work history to papers and
// books, on the built database: each as a case of one table. What differs
// between them is data (tab order, End fields, masks, the grid's start), so the
// tests walk that data through the real engine and the real editor window.
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/MaskedEdit.h"
#include "editor/PanelRegistry.h"
#include "editor/panels/BuiltInPanels.h"
#include "tests/editor/EditorTestData.h"
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/FakeEditorHost.h"
#include "tests/editor/PanelFixtures.h"
#include "tests/editor/TypeText.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;
namespace db = platform::db;

namespace {

// One row of expectations for a shipped panel. Columns are named without their set, and value()
// joins the two into the control's name.
struct PanelCase {
    const char *table;
    QStringList tabOrder;  // value columns in the order Tab and Enter visit them
    QStringList endFields; // columns whose Enter saves
    bool gridInLayout;     // the grid shows before the rows are bound
};

const QList<PanelCase> &panelCases()
{
    // A03 and A09 are the two sets with End fields. In A03 the End field is also the last stop; in
    // A09 four of the nine stops save and the last one, A0910, does not, so the tests must tell
    // "saves" from "is last".
    static const QList<PanelCase> cases = {
        {"A03", {"A0301", "A0301A", "A0302", "A0304", "A0303"}, {"A0303"}, true},
        {"A04", {"A0401", "A0402", "A0403", "A0404"}, {}, true},
        {"A05", {"A0501", "A0502", "A0503", "A0506", "A0504", "A0505"}, {}, true},
        {"A06", {"A0601", "A0603", "A0602", "A0604", "A0605"}, {}, true},
        {"A08", {"A0801", "A0802", "A0803", "A0804", "A0806", "A0805"}, {}, true},
        {"A09",
         {"A0901", "A0902", "A0904", "A0905", "A0906", "A0907", "A0908", "A0909", "A0910"},
         {"A0905", "A0906", "A0908", "A0909"},
         true},
        {"A10", {"A1001", "A1002", "A1003", "A1005", "A1004", "A1006", "A1007"}, {}, false},
    };
    return cases;
}

// Reads a field's content whatever its widget class. MaskedEdit is asked first because its Text()
// includes the prompt characters that the tests compare. Null or a widget of another class gives
// an empty string, the same as an empty field.
QString shownText(QWidget *w)
{
    if (auto *masked = qobject_cast<MaskedEdit *>(w))
        return masked->Text();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->toPlainText();
    return QString();
}

// Member order matters: the host is built from home's connection, and the panel is made with the
// host. Destruction runs the other way round, so the panel goes before both.
struct PanelSpecsNine : ::testing::Test {
    TestHome home;
    FakeEditorHost host{home.db()};
    std::unique_ptr<InfoSetPanel> panel;

    PanelSpecsNine()
    {
        // The spec registry is shared by the whole process and outlives a single test, so the
        // shipped specs are put back before each one.
        restoreBuiltInPanelSpecs();
        addCandidate(home.db(), kPerson, "张三");
    }

    // Opens the set's panel for a new record as the editor window does, and shows it.
    InfoSetPanel &open(const QString &table)
    {
        host.setKey = table;
        // Assigning destroys the panel of the previous call, so field pointers taken from it must
        // not be used after another open().
        panel = createPanel(QStringLiteral("ctrlUser") + table, host);
        // EXPECT is used because googletest's ASSERT macros need a function returning void.
        EXPECT_NE(panel, nullptr) << table.toStdString();
        // The set is listed as one of several records, ordered by its first column: "A03" gives
        // the order field "A0301".
        fillAndShow(*panel, home.db(), table, kPerson, true, table + QStringLiteral("01"));
        return *panel;
    }
    QWidget *value(const PanelCase &c, const QString &column) const
    {
        // For table "A09" and column "A0905" the name is "A09_A0905_v"; findChild returns null
        // when the panel has no such control.
        return panel->findChild<QWidget *>(QString::fromLatin1(c.table) + u'_' + column + QStringLiteral("_v"));
    }
};

} // namespace

TEST_F(PanelSpecsNine, EachSpecAgreesWithTheShippedMetadataAndOpens)
{
    for (const PanelCase &c : panelCases()) {
        SCOPED_TRACE(c.table);
        const PanelSpec *spec = panelSpec(QString::fromLatin1(c.table));
        ASSERT_NE(spec, nullptr);
        // An empty string from specProblem means that it found nothing to report between the spec
        // and the database.
        EXPECT_EQ(specProblem(*spec, home.db()), QString());
        EXPECT_TRUE(spec->keyPreview);
        EXPECT_EQ(spec->moveQuestion, MoveQuestion::Continue);
        EXPECT_FALSE(spec->hasPhoto);
        open(QString::fromLatin1(c.table));
        EXPECT_EQ(panel->objectName(), QStringLiteral("ctrlUser") + QString::fromLatin1(c.table));
        for (const QString &column : c.tabOrder)
            EXPECT_NE(value(c, column), nullptr) << column.toStdString();
        for (const char *name : {"Title", "labOpt", "labExplain", "LabInterFace", "DGItems"})
            EXPECT_NE(panel->findChild<QWidget *>(name), nullptr) << name;
    }
}

TEST_F(PanelSpecsNine, ANewRecordStartsInTheFirstFieldWithEmptyTemplates)
{
    for (const PanelCase &c : panelCases()) {
        SCOPED_TRACE(c.table);
        open(QString::fromLatin1(c.table));
        // Nothing here sets the focus, so this holds only if filling and showing the panel put it
        // there.
        EXPECT_EQ(QApplication::focusWidget(), value(c, c.tabOrder.first()));
        for (const QString &column : c.tabOrder) {
            auto *masked = qobject_cast<MaskedEdit *>(value(c, column));
            if (!masked) {
                EXPECT_EQ(shownText(value(c, column)), QString()) << column.toStdString();
                continue;
            }
            // Year-month boxes and year boxes show their prompt characters.
            const QString empty = masked->mask() == u"####" ? QStringLiteral("____") : kEmptyMonth;
            EXPECT_EQ(masked->Text(), empty) << column.toStdString();
        }
        // fillAndShow clears the change mark before it shows the panel, so this proves that
        // showing it and taking the focus do not set the mark again.
        EXPECT_FALSE(panel->WhInfo.IsChange());
    }
}

TEST_F(PanelSpecsNine, ALoadedRowAlsoStartsInTheFirstField)
{
    for (const PanelCase &c : panelCases()) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        // The "99" goes in through its own placeholder because Qt reads two digits after a percent
        // sign: "%199" would be taken as place 19 followed by a 9. For "A03" the column becomes
        // "A0399", and the row has no other values.
        db::exec(home.db(), QStringLiteral("insert into %1 (A00, %1%2) values (?, 1)").arg(table, QStringLiteral("99")),
                 {kPerson});
        open(table);
        EXPECT_EQ(panel->WhInfo.id(), 1);
        // fillAndShow already starts with id 1, so it is this label that tells a loaded row from a
        // new record.
        EXPECT_EQ(panel->labOpt()->text(), "当前操作：修改 ");
        EXPECT_EQ(QApplication::focusWidget(), value(c, c.tabOrder.first()));
    }
}

TEST_F(PanelSpecsNine, TabAndEnterFollowTheTabOrderAndOnlyEndFieldsSave)
{
    for (const PanelCase &c : panelCases()) {
        SCOPED_TRACE(c.table);
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            // Each key gets a fresh panel, so the Tab round leaves nothing behind for the Enter
            // round.
            open(QString::fromLatin1(c.table));
            host.pressed.clear();
            for (qsizetype i = 0; i < c.tabOrder.size(); ++i) {
                QWidget *from = value(c, c.tabOrder[i]);
                // The focus is set by hand at every step, because Enter in an End field saves
                // instead of moving on and the next step must not depend on it.
                from->setFocus();
                QTest::keyClick(from, key);
                if (i + 1 == c.tabOrder.size() || (key == Qt::Key_Return && c.endFields.contains(c.tabOrder[i])))
                    continue; // out of the panel, or saved instead of moving on: counted below
                EXPECT_EQ(QApplication::focusWidget(), value(c, c.tabOrder[i + 1]))
                    << c.tabOrder[i].toStdString() << (key == Qt::Key_Tab ? " Tab" : " Enter");
            }
            // Tab never saves, not even from the last field. Enter saves once for each End field:
            // once in A03, four times in A09 and not at all in the other sets.
            EXPECT_EQ(host.pressed.count("Save"), key == Qt::Key_Tab ? 0 : c.endFields.size());
        }
    }
}

TEST_F(PanelSpecsNine, EnterInAnEndFieldPressesSaveThenAddWhenAddIsEnabled)
{
    for (const PanelCase &c : panelCases()) {
        // Sets without End fields give no pass here, which leaves one field of A03 and four of
        // A09.
        for (const QString &column : c.endFields) {
            SCOPED_TRACE(column.toStdString());
            open(QString::fromLatin1(c.table));
            QWidget *field = value(c, column);
            host.pressed.clear();
            host.enabled["Add"] = true;
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            // The list is compared in order: Save has to be pressed before Add, so that the typed
            // record is stored before a new one is begun.
            EXPECT_EQ(host.pressed, (QStringList{"Save", "Add"}));
            host.pressed.clear();
            host.enabled["Add"] = false;
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(host.pressed, QStringList{"Save"});
            // One host serves all passes, so the button is enabled again for the next field.
            host.enabled["Add"] = true;
        }
    }
}

TEST_F(PanelSpecsNine, EnterInALongTextMovesOnWithoutALineBreak)
{
    for (const char *name : {"A05_A0505_v", "A10_A1007_v"}) {
        SCOPED_TRACE(name);
        // The first three characters of the control's name are its set: "A05_A0505_v" opens "A05".
        open(QString::fromLatin1(name).left(3));
        auto *box = panel->findChild<QPlainTextEdit *>(name);
        ASSERT_NE(box, nullptr);
        typeInto(box, "ab");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->toPlainText(), "ab");
        // Both boxes are the last stop in their tab order, so there is no next value field to
        // name; it is enough that the focus has left the box.
        EXPECT_NE(QApplication::focusWidget(), box);
        // Neither set has End fields, so Enter must not have pressed any button.
        EXPECT_TRUE(host.pressed.isEmpty());
    }
}

TEST_F(PanelSpecsNine, KeyPreviewDropsTheApostropheAndTakesCtrlS)
{
    for (const PanelCase &c : panelCases()) {
        SCOPED_TRACE(c.table);
        open(QString::fromLatin1(c.table));
        // The first plain text field in tab order.
        QWidget *text = nullptr;
        // Masked fields are passed over because a template would not take the letters typed below.
        for (const QString &column : c.tabOrder) {
            if (qobject_cast<QLineEdit *>(value(c, column)) && !qobject_cast<MaskedEdit *>(value(c, column))) {
                text = value(c, column);
                break;
            }
        }
        ASSERT_NE(text, nullptr);
        host.pressed.clear();
        typeInto(text, "O'Hara\"");
        // Only the apostrophe is dropped; the double quote typed last must come through.
        EXPECT_EQ(shownText(text), "OHara\"");
        QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(host.pressed, QStringList{"Save"});
    }
}

TEST_F(PanelSpecsNine, OnlyThePapersGridWaitsForItsRowsToBeShown)
{
    for (const PanelCase &c : panelCases()) {
        SCOPED_TRACE(c.table);
        host.setKey = QString::fromLatin1(c.table);
        // The panel is created without open(), so no rows are bound yet and the grid shows the
        // state its spec gives it.
        panel = createPanel(QStringLiteral("ctrlUser") + QString::fromLatin1(c.table), host);
        ASSERT_NE(panel, nullptr);
        // isVisible() is true only when the parents are shown too, so the panel must be shown
        // before the grid is asked.
        panel->show();
        auto *grid = panel->findChild<QTableView *>("DGItems");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->isVisible(), c.gridInLayout);
        EXPECT_FALSE(grid->focusPolicy() & Qt::TabFocus) << "the grid is no tab stop";
        open(QString::fromLatin1(c.table));
        // The test adds no rows, so binding an empty list must also bring the grid up.
        EXPECT_TRUE(panel->findChild<QTableView *>("DGItems")->isVisible());
    }
}

// The remarks' caption is not a "_c" label: the fill never rewrites or bolds it,
// while the other captions follow the metadata.
TEST_F(PanelSpecsNine, ThePapersRemarksKeepTheirDesignCaptionWhenRequired)
{
    // Both updates come before open(), since the captions are set from the metadata while the
    // panel is opened. Setting "IsNUll" to 0 makes the remarks required.
    db::exec(home.db(), "update S_InfoItem set \"IsNUll\" = 0, ItemDesc = '备注说明' where TblName = 'A10' and "
                        "ItemName = 'A1007'");
    db::exec(home.db(), "update S_InfoItem set ItemDesc = '题目' where TblName = 'A10' and ItemName = 'A1001'");
    open("A10");
    auto *remarks = panel->findChild<QLabel *>("Label5");
    ASSERT_NE(remarks, nullptr);
    EXPECT_EQ(remarks->text(), "情况说明");
    EXPECT_FALSE(remarks->font().bold());
    EXPECT_EQ(panel->findChild<QLabel *>("A10_A1007_c"), nullptr);
    EXPECT_EQ(panel->findChild<QLabel *>("A10_A1001_c")->text(), "题目");
    EXPECT_TRUE(panel->findChild<QLabel *>("A10_A1001_c")->font().bold());
}

// ---- through the real editor window and save engine -------------------------

namespace {

// One value in its three forms. A month typed as "198507" is stored as "1985-07-01" and shown as
// "1985年07月"; a code typed by its shorthand "FJS" is stored as "012" and shown as "副教授".
struct Entry {
    const char *column;
    QString typed;
    QString stored; // as the set's column holds it
    QString shown;  // as the field shows it when the row is opened again
};

// The entries are typed in list order, and columns of the set that are not listed stay untouched.
struct RoundTrip {
    const char *table;
    QList<Entry> entries;
};

class PanelSpecsNineWindow : public EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        restoreBuiltInPanelSpecs();
        frmPersonWh::setSaveFunction({}); // the real save engine
        addCandidate(conn, kPerson, "张三");
    }
    // The specs are restored once more at the end, so tests of other fixtures in the same process
    // find the shipped ones.
    void TearDown() override
    {
        EditorWindowTest::TearDown();
        restoreBuiltInPanelSpecs();
    }
    // Opens the stored candidate and activates the window, since the fields need the keyboard
    // focus for leaving them with Tab to count. The caller owns the window.
    std::unique_ptr<frmPersonWh> openShown()
    {
        auto w = open(3, kPerson);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    // Looks in the panel the window holds at the moment, so choose() must have switched to the set
    // first.
    QWidget *valueField(const frmPersonWh &w, const QString &table, const QString &column)
    {
        return panel(w)->findChild<QWidget *>(table + u'_' + column + QStringLiteral("_v"));
    }
};

} // namespace

TEST_F(PanelSpecsNineWindow, ARowTypedIntoEachPanelIsStoredAndShownAgain)
{
    // Months are stored as the first day of the month, while the year columns A0907 and A1002 keep
    // their four digits as typed.
    const QList<RoundTrip> trips = {
        {"A03",
         {{"A0301", "198507", "1985-07-01", "1985年07月"},
          {"A0301A", "199012", "1990-12-01", "1990年12月"},
          {"A0302", "甲厂", "甲厂", "甲厂"},
          {"A0304", "FJS", "012", "副教授"},
          {"A0303", "厂长", "厂长", "厂长"}}},
        {"A04",
         {{"A0401", "200103", "2001-03-01", "2001年03月"},
          {"A0403", "某学会", "某学会", "某学会"},
          {"A0404", "理事", "理事", "理事"}}},
        {"A05",
         {{"A0501", "199801", "1998-01-01", "1998年01月"},
          {"A0503", "某大学", "某大学", "某大学"},
          {"A0506", "FWXZ", "01", "访问学者"},
          {"A0505", "合作研究", "合作研究", "合作研究"}}},
        {"A06",
         {{"A0601", "200205", "2002-05-01", "2002年05月"},
          {"A0603", "年会", "年会", "年会"},
          {"A0602", "某学会", "某学会", "某学会"}}},
        {"A08",
         {{"A0801", "某项目", "某项目", "某项目"},
          {"A0802", "200306", "2003-06-01", "2003年06月"},
          {"A0805", "ZYCJ", "02", "主要参加"}}},
        {"A09",
         {{"A0901", "某成果", "某成果", "某成果"},
          {"A0902", "进步奖", "进步奖", "进步奖"},
          {"A0907", "2004", "2004", "2004"},
          {"A0910", "SBJ", "2", "省部级"}}},
        {"A10",
         {{"A1001", "某论文", "某论文", "某论文"},
          {"A1002", "2005", "2005", "2005"},
          {"A1003", "DYZZ", "02", "第一作者"},
          {"A1007", "被收录", "被收录", "被收录"}}},
    };
    for (const RoundTrip &trip : trips) {
        const QString table = QString::fromLatin1(trip.table);
        SCOPED_TRACE(trip.table);
        {
            // This window lives only in the inner block. The second one therefore has to read the
            // row from the database and cannot show text left over from typing.
            auto w = openShown();
            choose(*w, table);
            ASSERT_EQ(panel(*w)->objectName(), "ctrlUser" + table);
            for (const Entry &e : trip.entries) {
                QWidget *f = valueField(*w, table, QString::fromLatin1(e.column));
                ASSERT_NE(f, nullptr) << e.column;
                typeInto(f, e.typed);
                QTest::keyClick(f, Qt::Key_Tab); // leaving resolves a code typed by its shorthand
            }
            ScriptedMessages boxes; // a valid record is saved without a word
            w->TbMain_ButtonClick("Save");
            EXPECT_TRUE(boxes.shown().isEmpty());
        }
        for (const Entry &e : trip.entries) {
            // The saved row must carry record number 1; for "A03" the condition ends in "A0399 =
            // 1".
            const QVariant stored = db::scalar(conn,
                                               QStringLiteral("select %1 from %2 where A00 = ? and %2%3 = 1")
                                                   .arg(QString::fromLatin1(e.column), table, QStringLiteral("99")),
                                               {kPerson});
            EXPECT_EQ(stored.toString(), e.stored) << e.column;
        }
        auto w = openShown();
        choose(*w, table);
        const QAbstractItemModel *grid = panel(*w)->findChild<QTableView *>("DGItems")->model();
        // Exactly one row shows that typing and saving made a single record.
        ASSERT_EQ(grid->rowCount(), 1);
        // The grid shows codes by their captions, dates in the field's style and a year as stored.
        QStringList cells;
        // The whole row is gathered first because the test asks only that a value appears, not in
        // which grid column.
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << grid->index(0, column).data().toString();
        for (const Entry &e : trip.entries) {
            // Only a full ISO date parses here: "1985-07-01" is expected in the grid as "1985.07",
            // while "2004" and "012" give no valid date and are compared by their shown text.
            const QDate date = QDate::fromString(e.stored, Qt::ISODate);
            const QString inGrid = date.isValid() ? date.toString("yyyy.MM") : e.shown;
            EXPECT_TRUE(cells.contains(inGrid)) << e.column << ": " << cells.join(" | ").toStdString();
        }
        // Only the beginning is compared, which leaves room for whatever follows it in the label.
        EXPECT_TRUE(state(*w).label.startsWith(QStringLiteral("当前操作：修改"))) << state(*w).label.toStdString();
        for (const Entry &e : trip.entries)
            EXPECT_EQ(shownText(valueField(*w, table, QString::fromLatin1(e.column))), e.shown) << e.column;
    }
}

TEST_F(PanelSpecsNineWindow, ASixthPartTimePostIsRefused)
{
    // Four posts from "2001-01-01" to "2004-01-01" take the numbers 1 to 4, one short of the limit
    // of five.
    for (int i = 1; i <= 4; ++i) {
        db::exec(conn, "insert into A04 (A00, A0499, A0401, A0403) values (?, ?, ?, ?)",
                 {kPerson, i, QString("200%1-01-01").arg(i), QString("单位%1").arg(i)});
    }
    auto w = openShown();
    choose(*w, "A04");
    w->TbMain_ButtonClick("Add");
    typeInto(valueField(*w, "A04", "A0401"), "200901");
    typeInto(valueField(*w, "A04", "A0403"), "单位5");
    {
        ScriptedMessages boxes;
        // The fifth record is still stored; the message comes with that save because the set is
        // now full.
        boxes.expect("此信息集最多只能录入5条记录。");
        w->TbMain_ButtonClick("Save");
    }
    EXPECT_EQ(count("select count(*) from A04 where A00 = ?", {kPerson}), 5);
    {
        ScriptedMessages boxes;
        boxes.expect("此信息集最多只能录入5条记录。");
        // With five records present, Add itself is refused with the same text, and the count below
        // stays at five.
        w->TbMain_ButtonClick("Add");
        EXPECT_EQ(boxes.only().text, "此信息集最多只能录入5条记录。");
    }
    EXPECT_EQ(count("select count(*) from A04 where A00 = ?", {kPerson}), 5);
    // The post typed in the window has received the next free number, 5.
    EXPECT_EQ(numbers("A04", kPerson), (QList<int>{1, 2, 3, 4, 5}));
}

// The remarks' caption is not a "_c" label, yet a required empty remark still
// stops the save under the field's own description.
TEST_F(PanelSpecsNineWindow, ARequiredRemarkWithoutItsCaptionLabelStillStopsTheSave)
{
    // The metadata is changed before the window opens, so the panel and the save both meet the
    // remarks as required.
    db::exec(conn, "update S_InfoItem set \"IsNUll\" = 0, ItemDesc = '备注说明' where TblName = 'A10' and "
                   "ItemName = 'A1007'");
    auto w = openShown();
    choose(*w, "A10");
    typeInto(valueField(*w, "A10", "A1001"), "某论文");
    {
        ScriptedMessages boxes;
        // The message takes the description from the metadata, "备注说明", and not the caption on the
        // panel, which is still "情况说明" at the end.
        boxes.expect("备注说明 为必填项");
        w->TbMain_ButtonClick("Save");
        EXPECT_EQ(boxes.only().title, "错误信息");
    }
    // The refusal holds back the whole record: the title is not stored without the remark, yet it
    // stays in its field so that the clerk can go on.
    EXPECT_EQ(count("select count(*) from A10 where A00 = ?", {kPerson}), 0);
    EXPECT_EQ(shownText(valueField(*w, "A10", "A1001")), "某论文");
    EXPECT_EQ(panel(*w)->findChild<QLabel *>("Label5")->text(), "情况说明");
}
