// The shipped panels of the sets from field achievements to granted patents and
// the unit's recommendation, on the built database: each agrees with the
// metadata and opens, takes its first focus, follows its tab order, saves on
// its End field, keeps or refuses keys as its key preview says and lists the
// save's messages in its collection order. One record per set then goes
// through the real editor window and is read back.
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/MaskedEdit.h"
#include "editor/PanelRegistry.h"
#include "editor/SaveEngine.h"
#include "editor/panels/BuiltInPanels.h"
#include "tests/editor/EditorTestData.h"
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/FakeEditorHost.h"
#include "tests/editor/PanelFixtures.h"
#include "tests/editor/TypeText.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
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

// Other suites register sets of their own under these tables and remove them
// again; the shipped specs are put back before each test here.
void registerShippedSpecs() { restoreBuiltInPanelSpecs(); }

// What sets the panels apart, by column: the tab order of the value fields,
// the order of the panel's collection, the fields that save on Enter.
struct SetCase {
    const char *table;
    bool several;
    bool keyPreview;
    QStringList tabOrder;
    QStringList collection;
    QStringList endFields;
    QStringList notes; // columns shown under a fixed note instead of a caption
};

const QList<SetCase> &setCases()
{
    static const QList<SetCase> cases = {
        {"A11", true, false, {"A1101", "A1102", "A1103", "A1104"}, {"A1101", "A1102", "A1103", "A1104"}, {"A1103"}},
        {"B01", false, true, {"B0101", "B0102"}, {"B0102", "B0101"}, {}},
        {"A12", false, false, {"A1201"}, {"A1201"}, {}, {"A1201"}},
        {"A13",
         false,
         false,
         {"A1302", "A1303", "A1301", "A1304", "A1305"},
         {"A1302", "A1303", "A1301", "A1304", "A1305"},
         {},
         {"A1305"}},
        {"A14", false, false, {"A1401"}, {"A1401"}, {}, {"A1401"}},
        {"A15",
         true,
         false,
         {"A1501", "A1502", "A1503", "A1505", "A1504"},
         {"A1501", "A1502", "A1504", "A1503", "A1505"},
         {"A1505"}},
        {"A21",
         true,
         false,
         {"A2111", "A2107", "A2101", "A2104", "A2112", "A2113"},
         {"A2113", "A2112", "A2104", "A2101", "A2107", "A2111"},
         {}},
    };
    return cases;
}

const SetCase &setCase(const char *table)
{
    for (const SetCase &c : setCases())
        if (QLatin1String(c.table) == QLatin1String(table))
            return c;
    throw std::logic_error("no such set case");
}

QString textOf(const QWidget *w)
{
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return line->text();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return memo->toPlainText();
    return QString();
}

struct PanelSpecsTen : ::testing::Test {
    TestHome home;
    FakeEditorHost host{home.db()};
    std::unique_ptr<InfoSetPanel> panel;
    QString table;

    PanelSpecsTen()
    {
        registerShippedSpecs();
        addCandidate(home.db(), kPerson, "张三");
    }

    // Opens the set's panel as the editor window does and shows it.
    InfoSetPanel &open(const SetCase &c)
    {
        table = QString::fromLatin1(c.table);
        host.setKey = table;
        host.pressed.clear();
        panel = createPanel(QStringLiteral("ctrlUser") + table, host);
        EXPECT_NE(panel, nullptr) << c.table;
        const QString order =
            c.several
                ? db::scalar(home.db(), "select orderfield from S_InfoTable where TblName = ?", {table}).toString()
                : QString();
        fillAndShow(*panel, home.db(), table, kPerson, c.several, order);
        return *panel;
    }
    QWidget *value(const QString &column) const { return panel->findChild<QWidget *>(table + "_" + column + "_v"); }
};

} // namespace

TEST_F(PanelSpecsTen, EverySpecAgreesWithTheBuiltMetadataAndOpensWithItsFields)
{
    for (const SetCase &c : setCases()) {
        SCOPED_TRACE(c.table);
        const PanelSpec *spec = panelSpec(QString::fromLatin1(c.table));
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(specProblem(*spec, home.db()), QString());
        open(c);
        EXPECT_EQ(panel->objectName(), QStringLiteral("ctrlUser") + c.table);
        // The fill and the save walk the fields in the collection's order.
        QStringList walked;
        for (const FieldControl &f : panel->fieldControls())
            if (f.name.endsWith("_v"))
                walked << f.name;
        QStringList expected;
        for (const QString &column : c.collection)
            expected << table + "_" + column + "_v";
        EXPECT_EQ(walked, expected);
        for (const QString &column : c.collection) {
            const QString base = table + "_" + column;
            const bool note = c.notes.contains(column);
            EXPECT_EQ(panel->findChild<QLabel *>(base + "_c") != nullptr, !note) << base.toStdString();
            EXPECT_EQ(panel->findChild<QLabel *>(base + "_cc") != nullptr, note) << base.toStdString();
        }
        for (const char *name : {"Title", "labOpt", "Frm1", "labExplain", "Frm2", "LabInterFace", "DGItems"})
            EXPECT_NE(panel->findChild<QWidget *>(name), nullptr) << name;
    }
}

// The granted patents repeat the part-time posts' help text word for word.
TEST_F(PanelSpecsTen, ThePatentsShowThePartTimePostsHelpText)
{
    const PanelSpec *posts = panelSpec("A04");
    ASSERT_NE(posts, nullptr);
    auto help = [](const PanelSpec &spec) {
        for (const ControlSpec &c : spec.controls)
            if (c.name == u"LabInterFace")
                return c.caption;
        return QString();
    };
    EXPECT_FALSE(help(*posts).isEmpty());
    EXPECT_EQ(help(*panelSpec("A21")), help(*posts));
}

// A note label keeps its own text: the fill writes captions only into "_c" labels.
TEST_F(PanelSpecsTen, NotesKeepTheirTextWhileCaptionsComeFromTheMetadata)
{
    // "IsNUll" is quoted: unquoted it reads as the operator.
    db::exec(home.db(), "update S_InfoItem set ItemDesc = '改过的标题', \"IsNUll\" = 0 where TblName = 'A13'");
    open(setCase("A13"));
    const QLabel *note = panel->findChild<QLabel *>("A13_A1305_cc");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "培养人才情况概述及今后人才培养和创新团队建设的设想（限300字）");
    const QLabel *masters = panel->findChild<QLabel *>("A13_A1302_c");
    EXPECT_EQ(masters->text(), "改过的标题");
    EXPECT_TRUE(masters->font().bold());
    EXPECT_FALSE(note->font().bold());
}

TEST_F(PanelSpecsTen, FocusStartsAtTheLowestTabIndexAndTabFollowsTheTabOrder)
{
    for (const SetCase &c : setCases()) {
        SCOPED_TRACE(c.table);
        open(c);
        EXPECT_EQ(QApplication::focusWidget(), value(c.tabOrder.first())) << "first focus";
        for (qsizetype i = 1; i < c.tabOrder.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), value(c.tabOrder[i])) << c.tabOrder[i].toStdString();
        }
    }
}

// Enter moves along the tab order; only a field tagged "End" saves, then adds.
// The unit's recommendation leaves Enter to its fields.
TEST_F(PanelSpecsTen, EnterMovesOnAndOnlyTheEndFieldSavesAndAdds)
{
    for (const SetCase &c : setCases()) {
        if (QLatin1String(c.table) == QLatin1String("B01"))
            continue;
        SCOPED_TRACE(c.table);
        open(c);
        for (qsizetype i = 0; i < c.tabOrder.size(); ++i) {
            const QString column = c.tabOrder[i];
            QWidget *field = value(column);
            field->setFocus();
            const QString before = textOf(field);
            host.pressed.clear();
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(textOf(field), before) << column.toStdString() << ": Enter never breaks a line";
            if (c.endFields.contains(column)) {
                EXPECT_EQ(host.pressed, (QStringList{"Save", "Add"})) << column.toStdString();
            } else {
                EXPECT_TRUE(host.pressed.isEmpty()) << column.toStdString();
                if (i + 1 < c.tabOrder.size()) {
                    EXPECT_EQ(QApplication::focusWidget(), value(c.tabOrder[i + 1])) << column.toStdString();
                }
            }
        }
    }
}

TEST_F(PanelSpecsTen, EndFieldSavesWithoutAddingWhileAddIsDisabled)
{
    for (const char *set : {"A11", "A15"}) {
        const SetCase &c = setCase(set);
        open(c);
        host.enabled["Add"] = false;
        QWidget *end = value(c.endFields.first());
        end->setFocus();
        QTest::keyClick(end, Qt::Key_Return);
        EXPECT_EQ(host.pressed, QStringList{"Save"}) << set;
        host.enabled.clear();
    }
}

// Without key preview the apostrophe stays and Ctrl+S is the field's own; the
// unit's recommendation previews keys.
TEST_F(PanelSpecsTen, ApostropheAndCtrlSFollowTheKeyPreview)
{
    for (const SetCase &c : setCases()) {
        SCOPED_TRACE(c.table);
        open(c);
        QWidget *field = value(c.tabOrder.first());
        typeInto(field, "O'Hara");
        EXPECT_EQ(textOf(field), c.keyPreview ? "OHara" : "O'Hara");
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(host.pressed, c.keyPreview ? QStringList{"Save"} : QStringList{});
    }
}

TEST_F(PanelSpecsTen, EnterInTheRecommendationBreaksTheLineOfTheTextAndDoesNothingElse)
{
    open(setCase("B01"));
    auto *text = qobject_cast<QPlainTextEdit *>(value("B0102"));
    ASSERT_NE(text, nullptr);
    typeInto(text, "第一段");
    QTest::keyClick(text, Qt::Key_Return);
    typeInto(text, "第二段");
    EXPECT_EQ(text->toPlainText(), "第一段\n第二段");
    EXPECT_EQ(QApplication::focusWidget(), text);

    QWidget *department = value("B0101");
    department->setFocus();
    QTest::keyClick(department, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), department);
    EXPECT_EQ(textOf(department), "");
    EXPECT_TRUE(host.pressed.isEmpty());
}

// Several-row sets list their rows in a visible grid; the one-row sets keep it
// hidden and never bind it, even when the candidate has a stored row.
TEST_F(PanelSpecsTen, TheGridIsShownOnlyForSetsWithSeveralRows)
{
    db::exec(home.db(), "insert into A12 (A00, A1201) values (?, '已有的成就')", {kPerson});
    db::exec(home.db(), "insert into A11 (A00, A1199, A1101) values (?, 1, '成果')", {kPerson});
    for (const SetCase &c : setCases()) {
        SCOPED_TRACE(c.table);
        open(c);
        auto *grid = panel->findChild<QTableView *>("DGItems");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->isVisible(), c.several);
        if (!c.several) {
            EXPECT_TRUE(grid->model() == nullptr || grid->model()->rowCount() == 0);
        }
    }
    open(setCase("A11"));
    EXPECT_EQ(panel->findChild<QTableView *>("DGItems")->model()->rowCount(), 1);
    open(setCase("A12"));
    EXPECT_EQ(textOf(value("A1201")), "已有的成就");
}

// The grid shows codes by their captions and a year kept as text as it is
// stored, never through a date conversion.
TEST_F(PanelSpecsTen, TheGridShowsCaptionsForCodesAndYearsAsStored)
{
    db::exec(home.db(), "insert into A11 (A00, A1199, A1101, A1102) values (?, 1, '成果', '2001')", {kPerson});
    db::exec(home.db(), "insert into A21 (A00, A2199, A2101, A2104, A2111) values (?, 1, '专利', '1', '156')",
             {kPerson});
    const struct {
        const char *set;
        const char *header;
        const char *shown;
    } cases[] = {{"A11", "完成年份", "2001"}, {"A21", "专利类别", "发明"}, {"A21", "授权国家", "中国"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        open(setCase(c.set));
        const QAbstractItemModel *model = panel->findChild<QTableView *>("DGItems")->model();
        ASSERT_EQ(model->rowCount(), 1);
        int column = -1;
        for (int i = 0; i < model->columnCount(); ++i)
            if (model->headerData(i, Qt::Horizontal).toString() == QString::fromUtf8(c.header))
                column = i;
        ASSERT_GE(column, 0);
        EXPECT_EQ(model->index(0, column).data().toString(), QString::fromUtf8(c.shown));
    }
}

// With every field required, the save names them in the collection's order,
// which differs from the tab order in these three sets.
TEST_F(PanelSpecsTen, TheSaveListsItsMessagesInTheCollectionOrder)
{
    for (const char *set : {"B01", "A15", "A21"}) {
        SCOPED_TRACE(set);
        const SetCase &c = setCase(set);
        db::exec(home.db(), "update S_InfoItem set \"IsNUll\" = 0 where TblName = ?", {QString::fromLatin1(set)});
        open(c);
        SaveEngine::Request request;
        request.DealType = 3;
        request.WhInfo = panel->WhInfo;
        ScriptedMessages boxes;
        boxes.expect("为必填项");
        const SaveEngine::Result result =
            SaveEngine::Save(home.db(), request, panel->fieldControls(), &panel->FieldItems);
        EXPECT_FALSE(result.saved);
        const QString message = boxes.only().text;
        qsizetype last = -1;
        for (const QString &column : c.collection) {
            const QString caption =
                db::scalar(home.db(), "select ItemDesc from S_InfoItem where TblName = ? and ItemName = ?",
                           {table, column})
                    .toString();
            const qsizetype at = message.indexOf(caption + " ");
            EXPECT_GT(at, last) << column.toStdString() << " in " << message.toStdString();
            last = at;
        }
        EXPECT_EQ(result.focusControl, table + "_" + c.collection.first() + "_v");
        EXPECT_EQ(db::scalar(home.db(), "select count(*) from " + table).toInt(), 0);
    }
}

// The granted patents start at the granting country, below the patent's name,
// and come back there whenever a row is loaded.
TEST_F(PanelSpecsTen, EveryRowLoadPutsTheFocusBackOnTheFirstTabStop)
{
    for (int i = 1; i <= 2; ++i)
        db::exec(home.db(), "insert into A21 (A00, A2199, A2101) values (?, ?, ?)",
                 {kPerson, i, QString("专利%1").arg(i)});
    open(setCase("A21"));
    EXPECT_EQ(QApplication::focusWidget(), value("A2111"));
    QWidget *name = value("A2101");
    name->setFocus();
    auto *grid = panel->findChild<QTableView *>("DGItems");
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(textOf(name), "专利2");
    EXPECT_EQ(QApplication::focusWidget(), value("A2111"));
}

// ---- long texts and counts ----------------------------------------------------

namespace {

SaveEngine::Result saveShown(const QSqlDatabase &db, InfoSetPanel &panel)
{
    SaveEngine::Request request;
    request.DealType = 3;
    request.WhInfo = panel.WhInfo;
    return SaveEngine::Save(db, request, panel.fieldControls(), &panel.FieldItems);
}

} // namespace

// A long text spelled "Ntext" with a length stops there, pasted or typed.
TEST_F(PanelSpecsTen, LongTextsStopAtTheLengthTheirMetadataGives)
{
    const struct {
        const char *set;
        const char *column;
        int limit;
    } cases[] = {{"A12", "A1201", 1000}, {"A13", "A1305", 300}, {"A14", "A1401", 500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        open(setCase(c.set));
        auto *memo = qobject_cast<QPlainTextEdit *>(value(c.column));
        ASSERT_NE(memo, nullptr);
        memo->setFocus();
        // Pasted, as a user brings in a long text.
        QGuiApplication::clipboard()->setText(QString(c.limit + 1, u'字'));
        memo->paste();
        typeInto(memo, "多");
        EXPECT_EQ(memo->toPlainText().size(), c.limit);
    }
}

// Line breaks of a long text are stored as CR LF, as received packages carry
// them, and shown as plain line breaks again.
TEST_F(PanelSpecsTen, LineBreaksOfALongTextAreStoredAsCrLfAndShownAsLineBreaks)
{
    open(setCase("A12"));
    auto *memo = qobject_cast<QPlainTextEdit *>(value("A1201"));
    memo->setFocus();
    memo->insertPlainText("第一段\n第二段");
    ASSERT_TRUE(saveShown(home.db(), *panel).saved);
    const QString stored = db::scalar(home.db(), "select A1201 from A12 where A00 = ?", {kPerson}).toString();

    EXPECT_EQ(stored, "第一段\r\n第二段");
    open(setCase("A12"));
    EXPECT_EQ(textOf(value("A1201")), "第一段\n第二段");
}

// The unit's recommendation has no field for B0103, which received packages
// fill: saving the panel keeps it.
TEST_F(PanelSpecsTen, SavingTheRecommendationKeepsTheColumnItDoesNotShow)
{
    db::exec(home.db(), "insert into B01 (A00, B0101, B0102, B0103) values (?, '01', '旧评价', '收到的')", {kPerson});
    open(setCase("B01"));
    auto *memo = qobject_cast<QPlainTextEdit *>(value("B0102"));
    memo->selectAll();
    typeInto(memo, "新评价");
    ASSERT_TRUE(saveShown(home.db(), *panel).saved);
    const db::RowSet rows = db::query(home.db(), "select B0101, B0102, B0103 from B01 where A00 = ?", {kPerson});
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.at(0, 0).toString(), "01");
    EXPECT_EQ(rows.at(0, 1).toString(), "新评价");

    EXPECT_EQ(rows.at(0, 2).toString(), "收到的");
}

// The counts are plain text boxes: anything may be typed, the save refuses what
// is no whole number in range, and an empty count is stored as nothing.
TEST_F(PanelSpecsTen, CountsAreCheckedByTheSaveAndStoredAsWholeNumbers)
{
    const struct {
        const char *typed;
        const char *refusal; // empty: saved
        QVariant stored;
    } cases[] = {{"abc", "博士数量 数据应该输入数字", {}},
                 {"40000", "博士数量 数据应该在 -32768到32767范围内", {}},
                 {"7", "", 7},
                 {"", "", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        db::exec(home.db(), "delete from A13");
        open(setCase("A13"));
        QWidget *doctors = value("A1301");
        typeInto(doctors, QString::fromUtf8(c.typed));
        EXPECT_EQ(textOf(doctors), QString::fromUtf8(c.typed)) << "any text may be typed";
        ScriptedMessages boxes;
        if (*c.refusal)
            boxes.expect(QString::fromUtf8(c.refusal));
        const SaveEngine::Result result = saveShown(home.db(), *panel);
        EXPECT_EQ(result.saved, !*c.refusal);
        const db::RowSet rows = db::query(home.db(), "select A1301, typeof(A1301) from A13 where A00 = ?", {kPerson});
        if (*c.refusal) {
            EXPECT_EQ(rows.recordCount(), 0);
            EXPECT_EQ(result.focusControl, "A13_A1301_v");
            continue;
        }
        ASSERT_EQ(rows.recordCount(), 1);
        EXPECT_EQ(rows.at(0, 1).toString(), c.stored.isValid() ? "integer" : "null");
        if (c.stored.isValid()) {
            EXPECT_EQ(rows.at(0, 0).toInt(), c.stored.toInt());
        }
    }
}

// ---- through the editor window ------------------------------------------------

namespace {

// One value typed into a field, what the database then holds and what the
// reopened panel shows.
struct Entry {
    const char *column;
    QString typed;
    QVariant stored;
    QString shown;
};

struct RoundTrip {
    const char *set;
    QList<Entry> entries;
};

const QList<RoundTrip> &roundTrips()
{
    static const QList<RoundTrip> trips = {
        {"A11",
         {{"A1101", "新型材料", "新型材料", "新型材料"},
          {"A1102", "2001", "2001", "2001"},
          {"A1103", "张三", "张三", "张三"},
          {"A1104", "影响较大", "影响较大", "影响较大"}}},
        {"B01", {{"B0102", "业绩突出", "业绩突出", "业绩突出"}, {"B0101", "01", "01", "市委组织部"}}},
        {"A12", {{"A1201", "主要成就", "主要成就", "主要成就"}}},
        {"A13",
         {{"A1302", "12", 12, "12"},
          {"A1303", "3", 3, "3"},
          {"A1301", "4", 4, "4"},
          {"A1304", "5", 5, "5"},
          {"A1305", "概述", "概述", "概述"}}},
        {"A14", {{"A1401", "认识", "认识", "认识"}}},
        {"A15",
         {{"A1501", "课题甲", "课题甲", "课题甲"},
          {"A1502", "GJJXM", "01", "国家级项目"}, // by its shorthand
          {"A1504", "意义重大", "意义重大", "意义重大"},
          {"A1503", "路线乙", "路线乙", "路线乙"},
          {"A1505", "李四", "李四", "李四"}}},
        {"A21",
         {{"A2113", "1", "1", "1"},
          {"A2112", "张三", "张三", "张三"},
          {"A2104", "1", "1", "发明"},
          {"A2101", "一种装置", "一种装置", "一种装置"},
          {"A2107", "二十年", "二十年", "二十年"},
          {"A2111", "156", "156", "中国"}}},
    };
    return trips;
}

class PanelSpecsTenWindow : public EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        registerShippedSpecs();
        frmPersonWh::setSaveFunction({}); // the real save engine
    }
    void TearDown() override
    {
        EditorWindowTest::TearDown();
        registerShippedSpecs();
    }
    static QWidget *valueField(const frmPersonWh &w, const QString &name)
    {
        return panel(w) ? panel(w)->findChild<QWidget *>(name) : nullptr;
    }
    // Types into the field as the user does and leaves it, so a code is looked up.
    static void enter(const frmPersonWh &w, const QString &name, const QString &text)
    {
        QWidget *field = valueField(w, name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
            memo->selectAll();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(field, &press);
        }
        ASSERT_TRUE(panel(w)->validateFocusedField()) << name.toStdString();
    }
    std::unique_ptr<frmPersonWh> shown(const QString &person)
    {
        auto w = open(3, person);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }
};

} // namespace

TEST_F(PanelSpecsTenWindow, ARecordOfEachSetIsTypedSavedAndReadBackInItsStoredForm)
{
    addCandidate(conn, kPerson, "张三");
    for (const RoundTrip &trip : roundTrips()) {
        const QString set = QString::fromLatin1(trip.set);
        SCOPED_TRACE(trip.set);
        {
            auto w = shown(kPerson);
            choose(*w, set);
            ASSERT_EQ(panel(*w)->objectName(), "ctrlUser" + set);
            for (const Entry &e : trip.entries)
                enter(*w, set + "_" + e.column + "_v", e.typed);
            ScriptedMessages boxes; // a valid record is saved without a word
            w->TbMain_ButtonClick("Save");
            EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
        }
        QStringList columns;
        for (const Entry &e : trip.entries)
            columns << e.column;
        const db::RowSet rows =
            db::query(conn, "select " + columns.join(", ") + " from " + set + " where A00 = ?", {kPerson});
        ASSERT_EQ(rows.recordCount(), 1);
        for (int i = 0; i < trip.entries.size(); ++i) {
            const Entry &e = trip.entries[i];
            const QVariant stored = rows.at(0, i);
            EXPECT_EQ(stored.toString(), e.stored.toString()) << e.column;
            if (e.stored.typeId() == QMetaType::Int) {
                EXPECT_EQ(
                    db::scalar(conn, QString("select typeof(%1) from %2 where A00 = ?").arg(e.column, set), {kPerson})
                        .toString(),
                    "integer")
                    << e.column;
            }
        }
        if (setCase(trip.set).several) {
            EXPECT_EQ(numbers(set, kPerson), QList<int>{1});
        }

        // A fresh window shows what was stored.
        auto w = shown(kPerson);
        choose(*w, set);
        if (setCase(trip.set).several) {
            auto *grid = panel(*w)->findChild<QTableView *>("DGItems");
            ASSERT_EQ(grid->model()->rowCount(), 1);
            grid->setCurrentIndex(grid->model()->index(0, 0));
        } else {
            EXPECT_EQ(state(*w).label, "当前操作：修改");
        }
        for (const Entry &e : trip.entries)
            EXPECT_EQ(textOf(valueField(*w, set + "_" + e.column + "_v")), e.shown) << e.column;
    }
}

// Five achievements and five patents at most: a sixth Add is refused and the
// edits stay marked.
TEST_F(PanelSpecsTenWindow, ASixthRecordOfALimitedSetIsRefused)
{
    addCandidate(conn, kPerson, "张三");
    for (const char *set : {"A11", "A21"}) {
        SCOPED_TRACE(set);
        const QString table = QString::fromLatin1(set);
        for (int i = 1; i <= 5; ++i)
            db::exec(conn, "insert into " + table + " (A00, " + table + "99, " + table + "01) values (?, ?, ?)",
                     {kPerson, i, QString("第%1项").arg(i)});
        auto w = shown(kPerson);
        choose(*w, table);
        enter(*w, table + "_" + table + "01_v", "改过的名称");
        ScriptedMessages boxes;
        boxes.expect("此信息集最多只能录入5条记录。");
        w->TbMain_ButtonClick("Add");
        EXPECT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(panel(*w)->WhInfo.IsChange());
        EXPECT_EQ(textOf(valueField(*w, table + "_" + table + "01_v")), "改过的名称");
        EXPECT_EQ(count("select count(*) from " + table + " where A00 = ?", {kPerson}), 5);
    }
}
