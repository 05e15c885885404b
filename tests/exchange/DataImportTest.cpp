/*
 * Drives the data import wizard through its steps, from picking a package through choosing people
 * and a receiving unit to the merge, and checks windows, message boxes, database rows, photos and
 * the working folder. Packages come from three sources: built by hand from a spec, exported by a
 * second installation with its own database, or copied from such an export with one entry damaged.
 * The fixture seeds three units and opens the wizard either alone or inside the main window, and
 * tests then move it by calling its navigation handler directly. Expected message boxes must be
 * scripted before the step that raises them. Refusals are mostly proved by comparing table dumps
 * taken before and after.
 */
#include "ListRows.h"
#include "WindowFixture.h"

#include "Permissions.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "WindowChild.h"
#include "archive/Bundra.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/shell/ProgramFiles.h"
#include "exchange/DataPackage.h"
#include "exchange/frmDataImport.h"
#include "formats/rowset/RowsetWriter.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <unistd.h>

using namespace quendal;
using platform::Icon;
using rowset::RowsetColumn;

namespace {

// Shown for a wrong or absent version row, and also as the second box after the one saying that
// Version.xml is missing or damaged.
const QString kVersionMessage = "您所选择的上报文件和本程序的版本不对应,请核实版本信息！";
const QString kTooLong = "要导入的数据编码超出系统规定的长度，不能导入！";
// Both the window's caption on the file step and the title of several refusal boxes raised there,
// so the tests compare either against it.
const QString kFileStepCaption = "数据导入向导 - 指定要导入信息所在的路径和文件名";

// Pads the number to eight decimal digits before a fixed tail: idOf(12) is
// "00000012-0000-4000-8000-00000000000A". The result has 36 characters, the width given to column
// A00, for numbers of up to eight digits.
QString idOf(int n) { return QStringLiteral("%1-0000-4000-8000-00000000000A").arg(n, 8, 10, QLatin1Char('0')); }

// One row of PersonLst.xml. The number serves twice, as A0199 and as the source of the id through
// idOf, so two persons with different numbers are different records even when the other fields
// agree.
struct PackPerson {
    int n;
    QString name;
    QString sex; // the caption, as the package carries it
    QString birth;
};

// What a hand-made package holds; each entry as a peer writes it unless changed.
struct PackageSpec {
    // An empty list still writes Version.xml, only without rows. To leave the file itself out,
    // name it in omit; the two cases produce different messages.
    QStringList versions = {"08"}; // Version.xml's VerValue rows
    // Written as it stands to DmLevCod and padded with zeros to 15 for Dmcod, so "001" also yields
    // "001000000000000".
    QString senderLevCod = "001";
    QString senderName = "下级单位";
    QStringList unitLevCods = {"001", "001001"}; // KDTB76.xml's rows, in file order
    QVector<PackPerson> persons = {{1, "张三", "男", "1960-03-01"}, {2, "李四", "女", "1970-01-02"}};
    // Compared with the names as buildPackage spells them, before any lower-casing, so
    // "Version.xml" works here whatever lowerCaseNames says.
    QStringList omit;                   // entries left out
    // Applies to the generated entries only; the names in rawFiles keep their spelling.
    bool lowerCaseNames = false;        // entry names as a peer might spell them
    // Written after the generated entries, so a file named like one of them takes its place. The
    // list length test supplies its own PersonLst.xml this way.
    QMap<QString, QByteArray> rawFiles; // further files, as they are
};

// The assertions here leave only this helper, not its caller, so a failed write marks the test as
// failed while the package is still being built.
void writeRowset(const QString &path, const QVector<RowsetColumn> &columns, const QVector<QVector<QVariant>> &rows)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    QString error;
    ASSERT_TRUE(rowset::RowsetWriter::write(&file, columns, rows, &error)) << error.toStdString();
}

// Packs the spec's entries, flat, into the package file.
void buildPackage(const QString &package, const PackageSpec &spec)
{
    // The source folder lives until this function returns, which is after Zip has read it.
    QTemporaryDir src;
    // Gives the path to write an entry to, or an empty string for an omitted one, which makes the
    // blocks below skip it.
    const auto entry = [&](const QString &name) {
        return spec.omit.contains(name) ? QString() : src.filePath(spec.lowerCaseNames ? name.toLower() : name);
    };
    const auto text = [](const char *name, int length = 50) { return RowsetColumn::text(name, length); };
    QVector<QVector<QVariant>> rows;
    // The row list is shared by the blocks below and cleared in each, since rows left from one
    // entry would not fit the columns of the next.
    if (const QString path = entry("Version.xml"); !path.isEmpty()) {
        rows.clear();
        for (const QString &v : spec.versions)
            rows.append({1, v});
        writeRowset(path, {RowsetColumn::of("VerCod", RowsetColumn::Kind::Integer), text("VerValue")}, rows);
    }
    if (const QString path = entry("PersonLst.xml"); !path.isEmpty()) {
        rows.clear();
        for (const PackPerson &p : spec.persons)
            rows.append({p.n, idOf(p.n), p.name, "某所", p.birth, p.sex, "001001000000000", "下级科室"});
        // The column order must match the order of values in the rows above: number, id, name,
        // work unit, birth, sex, unit code, unit caption.
        writeRowset(path,
                    {RowsetColumn::of("A0199", RowsetColumn::Kind::Integer), text("A00", 36), text("A0101"),
                     text("A0115"), text("A0104", 10), text("A0102"), text("dmCod", 15), text("A0115A")},
                    rows);
    }
    // Exactly one row, the sender. Padding never shortens, so a level code already 15 long goes
    // into Dmcod unchanged.
    if (const QString path = entry("UnitCod.xml"); !path.isEmpty())
        writeRowset(path, {text("Dmcod", 15), text("DmCpt"), text("DmLevCod", 15)},
                    {{QString(spec.senderLevCod).leftJustified(15, '0'), spec.senderName, spec.senderLevCod}});
    // An empty unitLevCods gives a file without rows, which the import accepts, unlike a file that
    // is absent.
    if (const QString path = entry("KDTB76.xml"); !path.isEmpty()) {
        rows.clear();
        for (const QString &lev : spec.unitLevCods)
            rows.append({QString(lev).leftJustified(15, '0'), "单位" + lev, lev});
        writeRowset(path, {text("DmCod", 15), text("DmCpt"), text("DmLevCod", 15)}, rows);
    }
    // This has to come after the generated entries so that a raw file wins over a generated one of
    // the same name.
    for (auto it = spec.rawFiles.cbegin(); it != spec.rawFiles.cend(); ++it)
        writeFile(src.filePath(it.key()), it.value());
    bundra::cZip zip;
    zip.setZipFile(package);
    zip.setBasePath(src.path());
    zip.AddFileSpec("*.*");
    zip.Zip();
}

// A candidate list of `rows` rows, written fast: the one row the writer writes,
// repeated. Only rows with every column of the list fill it; short rows make a
// million rows a few megabytes, as a hostile package would.
QByteArray personListOf(int rows, bool listColumns = true)
{
    // The writer runs once for a single row and the loop below copies its bytes, which spares the
    // cost of a million rows through the writer.
    QBuffer one;
    one.open(QIODevice::WriteOnly);
    QString error;
    const auto text = [](const char *name, int length = 50) { return RowsetColumn::text(name, length); };
    // The id-only form serves packages refused before the list is filled, and A01.xml where the
    // test is about the number of rows.
    const bool written =
        listColumns ? rowset::RowsetWriter::write(
                          &one,
                          {RowsetColumn::of("A0199", RowsetColumn::Kind::Integer), text("A00", 36), text("A0101"),
                           text("A0115"), text("A0104", 10), text("A0102"), text("dmCod", 15), text("A0115A")},
                          {{1, idOf(1), "张三", "某所", "1960-03-01", "男", "001001000000000", "下级科室"}}, &error)
                    : rowset::RowsetWriter::write(&one, {text("A00", 36)}, {{idOf(1)}}, &error);
    EXPECT_TRUE(written) << error.toStdString();
    const QByteArray file = one.data();
    // The id is searched for from the start of the row, not of the file, so nothing ahead of the
    // rows can be mistaken for it.
    const qsizetype rowAt = file.indexOf("<z:row");
    const qsizetype idAt = file.indexOf(idOf(1).toLatin1(), rowAt);
    const qsizetype idEnd = idAt + idOf(1).size();
    // Takes the row to end at the first line break, so the writer must keep a row on one line. If
    // it did not, the repeated piece would be cut short.
    const qsizetype rowEnd = file.indexOf('\n', rowAt) + 1;
    QByteArray out = file.left(rowAt);
    out.reserve(file.size() + (rowEnd - rowAt) * qsizetype(rows));
    // The row is split around its id. These two pieces stay the same for each copy and only the id
    // between them changes.
    const QByteArray before = file.mid(rowAt, idAt - rowAt), after = file.mid(idEnd, rowEnd - idEnd);
    // Ids run from idOf(1) to idOf(rows), so none repeats, while name, sex, birth and order number
    // are the same in each row. With zero rows the result is the header and footer alone.
    for (int r = 0; r < rows; ++r)
        out += before + idOf(r + 1).toLatin1() + after;
    out += file.mid(rowEnd);
    return out;
}

// Fixture for the wizard in two settings: open() keeps a window of its own, openInMain() leaves
// ownership to the main window. In both, win is the handle the tests use, and it must be set
// before a control accessor, next(), back() or load() is called.
struct DataImportTest : WindowFixture {
    // Filled by open() only. Resetting it destroys the wizard without closing it, which one test
    // relies on.
    std::unique_ptr<frmDataImport> owned;
    // Turns null by itself when the window is destroyed, which is how tests see that the wizard
    // has gone after finishing or cancelling.
    QPointer<frmDataImport> win;
    // Holds the packages, apart from the installation's home folder, so checks on the home folder
    // do not meet them.
    QTemporaryDir tmp;

    // The window's controls, by object name.
    QCheckBox *chkAllPerson() const { return child<QCheckBox>(*win, "chkAllPerson"); }
    // Looked up anew at each call through win, so no control pointer outlives a window that a test
    // has replaced or closed.
    QComboBox *cmbUnitGK() const { return child<QComboBox>(*win, "cmbUnitGK"); }
    QLabel *lblSta() const { return child<QLabel>(*win, "lblSta"); }
    ListView *lvPerson() const { return child<ListView>(*win, "lvPerson"); }
    QLineEdit *txtFileDir() const { return child<QLineEdit>(*win, "txtFileDir"); }
    QPushButton *cmdNav(int index) const { return child<QPushButton>(*win, QStringLiteral("cmdNav_%1").arg(index)); }

    DataImportTest()
    {
        // Becomes unit 001, the installation's own. Together with 001001 and 001002 it fills the
        // drop-down at indexes 0 to 2, and later tests pick by those indexes.
        insertUnit("本单位");
        addUnit("001001", "甲单位");
        addUnit("001002", "乙单位");
        state.UserUnitCode = kUserUnitCode;
        state.UserUnitName = "本单位";
        state.PhotoPath = home.file(files::Photos);
    }
    // Derives the 15-character code from the level code by adding zeros: "001002" is stored with
    // DmCod "001002000000000".
    void addUnit(const QString &lev, const QString &name)
    {
        sql("insert into KDTB76 (DmCod,DmCpt,DmLevCod) values (?,?,?)",
            {QString(lev).leftJustified(15, '0'), name, lev});
    }
    frmDataImport &open()
    {
        // Tests call this in loops. The new window is constructed first, then the assignment
        // destroys the previous one, and only after that does LoadForm run on the new one.
        owned = std::make_unique<frmDataImport>(state);
        win = owned.get();
        win->LoadForm();
        EXPECT_FALSE(win->IsLoadError);
        win->show();
        return *win;
    }
    // Opened by its menu item inside the main window, as the program does.
    frmDataImport &openInMain()
    {
        // The probe window stands in for candidate maintenance, so a test can count how often a
        // finished import opens it without needing the real window.
        FrmMain *w = makeMain();
        // Both factories must be registered before the menu item is triggered below, as that is
        // what creates the wizard.
        w->setWindowFactory("MnuDataImport", makeWindow<frmDataImport>());
        w->setWindowFactory("MnuDataEdit", makeWindow<ProbeWindow>());
        w->show();
        w->openFeatureWindow("MnuDataImport");
        win = w->findChild<frmDataImport *>();
        EXPECT_FALSE(win.isNull());
        return *win;
    }
    // Builds the package in the test's temporary folder and returns its full path. A second call
    // with the same name aims at the same file, so tests with several packages pass names.
    QString package(const PackageSpec &spec = {}, const QString &name = "pkg.arj")
    {
        const QString path = tmp.filePath(name);
        buildPackage(path, spec);
        return path;
    }
    // Calls the handler rather than clicking the button, so a disabled button does not stop it.
    // Tests use the same direct call to show that a disabled finish stays without effect.
    void next() { win->cmdNav_Click(DataWizard::NavNext); }
    void back() { win->cmdNav_Click(DataWizard::NavBack); }
    // From wherever the window is to the file step, then on with this path.
    void load(const QString &path)
    {
        // Brings the window to step 1 from either side, back from 2 or 3 and forward from 0, so a
        // loop over cases can reuse one window whether the last case passed or was refused.
        while (win->CurrentStep() > 1)
            back();
        if (win->CurrentStep() == 0)
            next();
        txtFileDir()->setText(path);
        // Only attempts to leave the file step. Whether the window arrives at step 2 or stays on 1
        // is for the caller to check.
        next();
    }
    // Opened in the main window and walked to the last step with the package and the receiving unit's name.
    void toFinishStep(const QString &path, const QString &unit)
    {
        // Step assertions in here end only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE where the test should stop too.
        openInMain();
        win->cmdNav_Click(DataWizard::NavNext);
        txtFileDir()->setText(path);
        next();
        ASSERT_EQ(win->CurrentStep(), 2);
        // Types the name instead of picking an entry, so a name no unit has leads to a new unit
        // and a known name leads to that unit.
        cmbUnitGK()->setEditText(unit);
        next();
        ASSERT_EQ(win->CurrentStep(), 3);
    }
    QString workFolder() const { return home.file(files::ImportWork); }
    // Reads the check marks in displayed order, so index i is the row shownRow gives for i.
    QList<bool> ticks() const
    {
        QList<bool> t;
        for (int i = 0; i < lvPerson()->rowCount(); ++i)
            t << listItemChecked(shownRow(lvPerson(), i));
        return t;
    }
    // Every row of the tables a merge writes, to show that nothing changed.
    QStringList dump()
    {
        // Sorted by the first column, so two dumps of unchanged tables are equal as lists. Both
        // tables must exist under their names when this runs.
        QStringList out;
        for (const char *table : {"A01", "KDTB76"}) {
            platform::db::RowSet rs = platform::db::query(db(), QString("select * from %1 order by 1").arg(table));
            for (; !rs.eof(); rs.moveNext()) {
                QStringList values;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    values << rs.value(i).toString();
                out << QString(table) + ":" + values.join('|');
            }
        }
        return out;
    }
};

} // namespace

TEST_F(DataImportTest, OpensOnTheIntroductionWithTheUnitsInTheDropDown)
{
    open();
    EXPECT_EQ(win->windowTitle(), "数据导入向导 - 简介");
    EXPECT_EQ(lblSta()->text(), "被选中的人数：");
    EXPECT_TRUE(chkAllPerson()->isChecked());
    // The three units the fixture seeds, each shown as level code, bar and name.
    ASSERT_EQ(cmbUnitGK()->count(), 3);
    EXPECT_EQ(cmbUnitGK()->itemText(0), "001|本单位");
    EXPECT_EQ(cmbUnitGK()->itemText(2), "001002|乙单位");
    EXPECT_EQ(lvPerson()->columnCount(), 6);
    next();
    EXPECT_EQ(win->windowTitle(), kFileStepCaption);

    ScriptedFileDialogs dialogs;
    // The chosen file does not exist, which shows that browsing only fills in the path; existence
    // is checked on leaving the step. The second, cancelled dialog must keep the earlier path.
    dialogs.expectOpenFile(tmp.filePath("a.arj")).expectOpenFile(ScriptedFileDialogs::cancel);
    win->cmdBrowse_Click();
    EXPECT_EQ(dialogs.requests().at(0).title, "打开");
    EXPECT_EQ(dialogs.requests().at(0).filter, "归口单位(*.arj)");
    EXPECT_EQ(txtFileDir()->text(), tmp.filePath("a.arj"));
    win->cmdBrowse_Click();
    EXPECT_EQ(txtFileDir()->text(), tmp.filePath("a.arj"));
}

// The cases show which check speaks first. "nodot" does not exist either, yet is refused for its
// form, and "a*.arj" is refused for its name before anyone looks for the file.
TEST_F(DataImportTest, TheFileStepChecksThePathInTheirOrder)
{
    package({}, "X.ARJ");
    package({}, "x.backup.arj");
    package({}, "pkg.zip");
    // The packages with two dots and with the wrong extension really exist, so their refusal can
    // only be about the extension.
    const QString dir = tmp.path();
    struct Case {
        QString typed;
        QString message; // empty: passes
        QString title;
        // Whether the refusal empties the path box. The blank, folderless and dotless inputs stay
        // for correction; the later refusals clear the box.
        bool cleared;
    };
    // The last case passes although its extension is in capitals, so the extension is compared
    // without regard to case.
    const Case cases[] = {
        {"  ", "请选择上报文件所在的路径和文件名！", "数据导入", false},
        {"pkg.arj", "指定导入的文件名或路径不合法或不存在！", kFileStepCaption, false},
        {dir + "/nodot", "指定导入的文件名或路径不合法或不存在！", kFileStepCaption, false},
        {dir + "/a*.arj", "请输入合法的文件名!", kFileStepCaption, true},
        {dir + "/missing.arj", "请指定一个存在的文件名!", kFileStepCaption, true},
        {dir + "/x.backup.arj", "请输入合法的文件扩展名！", kFileStepCaption, true},
        {dir + "/pkg.zip", "请输入合法的文件扩展名！", kFileStepCaption, true},
        {dir + "/X.ARJ", "", "", false},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh script for each case, so the single-message check below sees only this case's
        // box.
        ScriptedMessages messages;
        if (!c.message.isEmpty())
            messages.expect(c.message);
        load(c.typed);
        if (c.message.isEmpty()) {
            EXPECT_EQ(win->CurrentStep(), 2);
            // A passed check records the package path as typed and leaves the package unpacked in
            // the working folder, which later steps read.
            EXPECT_EQ(win->LoadedPackage(), c.typed);
            EXPECT_EQ(win->FilePath(), workFolder());
            continue;
        }
        EXPECT_EQ(win->CurrentStep(), 1);
        EXPECT_EQ(messages.only().icon, Icon::Information);
        EXPECT_EQ(messages.only().title, c.title);
        EXPECT_EQ(txtFileDir()->text(), c.cleared ? QString() : c.typed);
    }
}

// Each case spoils one thing in an otherwise good package. The row counts show how far the import
// got: with UnitCod.xml missing, the two people are already in the list.
TEST_F(DataImportTest, APackageThatFailsItsChecksStaysOnTheFileStep)
{
    // {pkg}: the package's file name, as the clerk chose it.
    const QString missingVersion = "数据包“{pkg}”中的“Version.xml”不存在！";
    // Two kinds of placeholder are filled at different times: %1 while the table is built, {pkg}
    // later in the loop, because the package name depends on the case's index.
    const QString missing = "数据包“{pkg}”中的“%1”不存在！";
    struct Message {
        QString text, title;
    };
    struct Case {
        const char *what;
        std::function<void(PackageSpec &)> change;
        QList<Message> messages;
        // Compared only when it is not zero; a zero leaves the list unchecked.
        int listed; // rows in the list afterwards
    };
    const QString tooLongSender = "本系统的推选单位编码设置为5级15位。\n\r"
                                  "下级报送单位的编码不能大于或等于15位！该上报数据不能导入！";
    const QString tooDeep = "系统允许的推选单位编码最高为5级15位。\n\r"
                            "该上报数据包中含有5级15位的单位信息，数据不能导入！";
    const Case cases[] = {
        {"no Version.xml",
         [](PackageSpec &s) { s.omit << "Version.xml"; },
         {{missingVersion, "数据导入"}, {kVersionMessage, "注意"}},
         0},
        {"an empty package",
         [](PackageSpec &s) {
             // The readme keeps the archive from having no entries, so this tests a readable
             // package without import files and not an unpacking failure.
             s.omit << "Version.xml" << "PersonLst.xml" << "UnitCod.xml" << "KDTB76.xml";
             s.rawFiles["readme.txt"] = "nothing the import reads";
         },
         {{missingVersion, "数据导入"}, {kVersionMessage, "注意"}},
         0},
        {"version 07", [](PackageSpec &s) { s.versions = {"07"}; }, {{kVersionMessage, "注意"}}, 0},
        {"no version row", [](PackageSpec &s) { s.versions.clear(); }, {{kVersionMessage, "注意"}}, 0},
        {"no PersonLst.xml",
         [](PackageSpec &s) { s.omit << "PersonLst.xml"; },
         {{missing.arg("PersonLst.xml"), "数据导入"}},
         0},
        {"no UnitCod.xml",
         [](PackageSpec &s) { s.omit << "UnitCod.xml"; },
         {{missing.arg("UnitCod.xml"), "数据导入"}},
         2},
        {"sender of 15",
         [](PackageSpec &s) { s.senderLevCod = "001001001001001"; },
         {{tooLongSender, kFileStepCaption}},
         2},
        {"no KDTB76.xml", [](PackageSpec &s) { s.omit << "KDTB76.xml"; }, {{missing.arg("KDTB76.xml"), "数据导入"}}, 2},
        {"deepest unit of 15",
         [](PackageSpec &s) {
             // The sender's own code stays at 3 here, so its length check passes and only the
             // 15-character unit in the list can cause the refusal.
             s.unitLevCods = {"001", "001001", "001001001001001"};
         },
         {{tooDeep, kFileStepCaption}},
         2},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PackageSpec spec;
        c.change(spec);
        // The case's position in the array, found by subtracting the array's address, gives each
        // case a file of its own: p0.arj, p1.arj and so on.
        const QString name = QString("p%1.arj").arg(&c - cases);
        const QString path = package(spec, name);
        ScriptedMessages messages;
        for (const Message &m : c.messages)
            messages.expect(QString(m.text).replace("{pkg}", name));
        load(path);
        // Must stop the test on a mismatch, since the loop below indexes the shown messages by the
        // expected count.
        ASSERT_EQ(messages.shown().size(), c.messages.size());
        for (int i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(messages.shown().at(i).text, QString(c.messages.at(i).text).replace("{pkg}", name));
            EXPECT_EQ(messages.shown().at(i).title, c.messages.at(i).title);
            EXPECT_EQ(messages.shown().at(i).icon, Icon::Information);
        }
        EXPECT_EQ(win->CurrentStep(), 1);
        EXPECT_TRUE(win->LoadedPackage().isEmpty());
        EXPECT_EQ(txtFileDir()->text(), path) << "a failed package check keeps the path";
        EXPECT_FALSE(QFileInfo::exists(workFolder())) << "a refused package is not kept unpacked";
        if (c.listed) {
            EXPECT_EQ(lvPerson()->rowCount(), c.listed);
        }
    }
}

// A peer may send no subordinate units and spell entry names in small letters. Both are accepted:
// the unit file is there but has no rows, and entries are found whatever their case.
TEST_F(DataImportTest, APeersPackageWithoutUnitsAndWithOtherCaseNamesPasses)
{
    PackageSpec spec;
    spec.unitLevCods.clear();
    spec.lowerCaseNames = true;
    ScriptedMessages messages;
    open();
    load(package(spec));
    EXPECT_EQ(win->CurrentStep(), 2);
    EXPECT_EQ(win->windowTitle(), "数据导入向导 - 选择人员");
    EXPECT_EQ(win->SenderLevCod(), "001");
    // The sender's name from UnitCod.xml is proposed as the receiving unit, though no unit here
    // bears it.
    EXPECT_EQ(cmbUnitGK()->currentText(), "下级单位");
    ASSERT_EQ(lvPerson()->rowCount(), 2);
    EXPECT_EQ(shownRow(lvPerson(), 1)->text(0), "李四");
    EXPECT_EQ(shownRow(lvPerson(), 1)->text(1), "女");
    EXPECT_EQ(shownRow(lvPerson(), 1)->text(2), "1970-01-02");
    EXPECT_EQ(shownRow(lvPerson(), 1)->text(5), "001001000000000");
    EXPECT_EQ(lblSta()->text(), "2个人被选中");
}

TEST_F(DataImportTest, AnArchiveThatCannotBeUnpackedIsRefusedUnderItsOwnTitle)
{
    // Starts with the signature of a zip entry but has no valid structure behind it, so the
    // failure comes from reading the archive and not from a missing signature.
    const QString corrupt = tmp.filePath("corrupt.arj");
    writeFile(corrupt, "PK\x03\x04 not really an archive");
    PackageSpec twins;
    // Differs from the generated Version.xml only in case. As entries are matched without regard
    // to case, the two would collide, and the package is refused as a whole.
    twins.rawFiles["VERSION.XML"] = "<xml/>";
    const QString collide = package(twins, "twins.arj");
    open();
    for (const QString &path : {corrupt, collide}) {
        SCOPED_TRACE(path.toStdString());
        ScriptedMessages messages;
        // Leaves the wording open, as it depends on what went wrong in unpacking. The icon, the
        // title and a non-empty text are checked instead.
        messages.expect("");
        load(path);
        EXPECT_EQ(messages.only().icon, Icon::Exclamation);
        EXPECT_EQ(messages.only().title, "文件解压");
        EXPECT_FALSE(messages.only().text.isEmpty());
        EXPECT_EQ(win->CurrentStep(), 1);
        EXPECT_FALSE(QFileInfo::exists(workFolder()));
    }
}

// The first two people share name, sex and birth date but have different ids. The load unticks the
// second without a box, while ticking it by hand brings one and the tick is taken back.
TEST_F(DataImportTest, DoublesAreLeftUntickedAtLoadAndRefusedWhenTicked)
{
    PackageSpec spec;
    spec.persons = {{1, "张三", "男", "1960-03-01"}, {2, "张三", "男", "1960-03-01"}, {3, "王五", "男", ""}};
    ScriptedMessages messages;
    open();
    load(package(spec));
    ASSERT_EQ(win->CurrentStep(), 2);
    EXPECT_EQ(ticks(), (QList<bool>{true, false, true}));
    EXPECT_EQ(lblSta()->text(), "2个人被选中");

    messages.expect("所以当前人员不能被导入！");
    shownRow(lvPerson(), 1)->setCheckState(0, Qt::Checked);
    // The box names the person already selected, the first row, and not the one being ticked.
    EXPECT_TRUE(messages.only().text.startsWith("当前人员与编号为 " + idOf(1) + " 的人"));
    EXPECT_EQ(ticks(), (QList<bool>{true, false, true}));
}

TEST_F(DataImportTest, TheCandidateStepWantsAUnitAndSomeone)
{
    open();
    load(package());
    ASSERT_EQ(win->CurrentStep(), 2);
    {
        // Two blanks count as no unit. The window stays on the step and the focus goes to the unit
        // box, so the clerk can type at once.
        ScriptedMessages messages;
        messages.expect("请选择导入人员的推荐单位！");
        cmbUnitGK()->setEditText("  ");
        next();
        EXPECT_EQ(messages.only().title, "数据导入向导 - 选择人员");
        EXPECT_EQ(win->CurrentStep(), 2);
        EXPECT_EQ(win->focusWidget(), cmbUnitGK());
    }
    {
        ScriptedMessages messages;
        messages.expect("请选择要导入的人员");
        cmbUnitGK()->setEditText("甲单位");
        // The box starts checked, so this click unticks everybody and leaves nobody to import.
        chkAllPerson()->click();
        next();
        EXPECT_EQ(messages.only().title, "选择人员");
        EXPECT_EQ(win->CurrentStep(), 2);
    }
    shownRow(lvPerson(), 1)->setCheckState(0, Qt::Checked);
    next();
    EXPECT_EQ(win->CurrentStep(), 3);
    // Only the ticked row's id is handed on, which shows that the collection follows the check
    // marks and not the list.
    EXPECT_EQ(win->PersonCollection, QStringList{idOf(2)});
    EXPECT_TRUE(cmdNav(DataWizard::NavFinish)->isEnabled());
    // Finish is enabled on the last step only, so going back must disable it again.
    back();
    EXPECT_FALSE(cmdNav(DataWizard::NavFinish)->isEnabled());
}

TEST_F(DataImportTest, TheReceivingUnitIsThePickedEntryOrTheNamedUnitOrANewOne)
{
    // A name with Latin letters, needed to show that a typed name is matched without regard to
    // case and surrounding blanks.
    addUnit("001003", "ABC研究所");
    open();
    load(package());
    ASSERT_EQ(win->CurrentStep(), 2);
    EXPECT_EQ(cmbUnitGK()->currentText(), "下级单位") << "the sender's name is proposed";
    struct Case {
        const char *what;
        int pick;     // >= 0: the entry picked from the list
        QString text; // else the text typed
        QString expected;
    };
    // The last case matches no name, so a new code is drawn under 001. As 001001, 001002 and
    // 001003 are taken, it is 001004.
    const Case cases[] = {
        {"picked entry", 2, "", "001002"},
        {"picked first entry", 0, "", "001"},
        {"caption typed", -1, "甲单位", "001001"},
        {"caption with blanks, other case", -1, "  abc研究所 ", "001003"},
        {"whole entry typed", -1, "001002|乙单位", "001002"},
        {"unknown name", -1, "下级单位", "001004"},
    };
    ScriptedMessages messages;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pick >= 0) {
            // Goes to another index first, because a combo box signals nothing when set to the
            // index it already has, and the pick would then not count as a change after typed
            // text.
            cmbUnitGK()->setCurrentIndex(c.pick == 0 ? 1 : 0);
            cmbUnitGK()->setCurrentIndex(c.pick);
        } else {
            cmbUnitGK()->setEditText(c.text);
        }
        EXPECT_EQ(win->targetLevelCode(), c.expected);
    }
    EXPECT_TRUE(messages.shown().isEmpty());
}

// Covers two length limits at their edges. Accepted cases only ask for the target code and do not
// merge, so the units stay as they are for the cases that follow.
TEST_F(DataImportTest, ACodeThatWouldGrowTooLongIsRefusedBeforeAnyChange)
{
    addUnit("001001001001", "深单位");
    addUnit("001001001", "中单位");
    struct Case {
        const char *what;
        QString senderLevCod;
        QStringList units;
        QString target;
        QString accepted; // the receiving unit's code where the lengths fit; empty: refused at the finish
    };
    // The sums are 9+12=21, 6+12=18 and 7+12=19 against the limit of 18. For the deepest unit they
    // are 9+(12-3)=18, 9+(9-3)=15 and 9+(10-3)=16 against 15.
    const Case cases[] = {
        // The sender's own code and the target together (this one a short package shows): 18 at most.
        {"sender and target", "001002003", {"001", "001002", "001002003"}, "深单位", ""},
        {"sender and target of 18", "001002", {"001"}, "深单位", "001001001001"},
        {"sender and target of 19", "0010020", {"001"}, "深单位", ""},
        // The package's deepest unit under the target, without its own first group: 15 at most.
        {"deepest unit", "001", {"001", "001001", "001001001001"}, "中单位", ""},
        {"deepest unit landing at 15", "001", {"001", "001002003"}, "中单位", "001001001"},
        {"deepest unit landing at 16", "001", {"001", "0010020030"}, "中单位", ""},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PackageSpec spec;
        spec.senderLevCod = c.senderLevCod;
        spec.unitLevCods = c.units;
        const QString path = package(spec, QString("deep%1.arj").arg(&c - cases));
        load(path);
        ASSERT_EQ(win->CurrentStep(), 2);
        cmbUnitGK()->setEditText(c.target);
        if (!c.accepted.isEmpty()) {
            ScriptedMessages none;
            EXPECT_EQ(win->targetLevelCode(), c.accepted);
            continue;
        }
        // The step to the last page passes even for codes that are too long; the lengths are
        // checked at the finish, before any table is written.
        next();
        ASSERT_EQ(win->CurrentStep(), 3);
        const QStringList before = dump();
        ScriptedMessages messages;
        messages.expect(kTooLong);
        win->cmdNav_Click(DataWizard::NavFinish);
        EXPECT_EQ(messages.only().title, "数据导入");
        EXPECT_EQ(messages.only().icon, Icon::Information);
        EXPECT_EQ(win->CurrentStep(), 3);
        EXPECT_EQ(dump(), before);
    }
}

// A checked package is remembered while the clerk moves back and forth. It is forgotten only when
// another window was active in between, since the file may have changed by then.
TEST_F(DataImportTest, TheCheckedPackageIsKeptUntilTheWindowIsActivatedAgain)
{
    const QString path = package();
    openInMain();
    ASSERT_FALSE(win.isNull());
    EXPECT_FALSE(main->menuItem("MnuDataImport")->isEnabled());
    win->cmdNav_Click(DataWizard::NavNext);
    txtFileDir()->setText(path);
    next();
    ASSERT_EQ(win->CurrentStep(), 2);
    // Changes both the ticks and the unit, so that a second load, which would reset them, would
    // show.
    shownRow(lvPerson(), 0)->setCheckState(0, Qt::Unchecked);
    cmbUnitGK()->setEditText("乙单位");

    // Back and on again: nothing is unpacked or read again (the file is gone by now).
    QFile::remove(path);
    back();
    next();
    EXPECT_EQ(win->CurrentStep(), 2);
    EXPECT_EQ(ticks(), (QList<bool>{false, true}));
    EXPECT_EQ(cmbUnitGK()->currentText(), "乙单位");
    {
        ScriptedMessages messages; // a box closing over the window is no activation
        messages.expect("请选择导入人员的推荐单位！");
        cmbUnitGK()->setEditText("");
        next();
        cmbUnitGK()->setEditText("乙单位");
    }
    // Activation of the whole program window or of the wizard widget itself is not a return from
    // another child window, so neither event may drop the package.
    for (QWidget *target : {static_cast<QWidget *>(main.data()), static_cast<QWidget *>(win.data())}) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(target, &activate);
    }
    EXPECT_EQ(win->LoadedPackage(), path);

    // Another window activated and this one again: the package is read anew.
    QMdiArea *mdi = main->mdiArea();
    auto *other = mdi->addSubWindow(new QWidget);
    other->show();
    mdi->setActiveSubWindow(other);
    // Leaving the wizard keeps the package; only coming back to it drops the package.
    EXPECT_EQ(win->LoadedPackage(), path);
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(win->parentWidget()));
    EXPECT_TRUE(win->LoadedPackage().isEmpty());
    back();
    // The file was deleted earlier, so the existence message proves that the path is checked anew
    // instead of being taken as loaded.
    ScriptedMessages messages;
    messages.expect("请指定一个存在的文件名!");
    next();
    EXPECT_EQ(win->CurrentStep(), 1);

    win->cmdNav_Click(DataWizard::NavCancel);
    // The window is deleted through the event loop, so pending deletions must run before the
    // pointer can be seen as null.
    flushDeletes();
    EXPECT_TRUE(win.isNull());
    EXPECT_TRUE(main->menuItem("MnuDataImport")->isEnabled());
}

namespace {

// A second installation that sends its candidates up.
struct Sender {
    // Folder and state separate from the fixture's, so exporting here cannot touch the receiving
    // installation's database or photos.
    TestHome home;
    AppState state;
    Sender()
    {
        state.ProgramDir = home.path();
        // A unique connection name lets this database be open beside the fixture's, and must be
        // set before the database is opened under it.
        state.DbConnName = "Sender-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString error;
        EXPECT_TRUE(platform::db::openDatabase(home.dbPath(), state.DbConnName, &error)) << error.toStdString();
        state.UserUnitCode = kUserUnitCode;
        state.UserUnitName = "下级单位";
        state.PhotoPath = home.file(files::Photos);
        // Runs on the sender's connection. The fixture's sql() would write to the receiving
        // installation instead.
        const auto exec = [&](const QString &statement, const QVariantList &params) {
            platform::db::exec(state.DbConn(), statement, params);
        };
        exec("insert into KDTB76 (DmCod,DmCpt,DmLevCod) values (?,?,?)", {kUserUnitCode, "下级单位", "001"});
        exec("insert into KDTB76 (DmCod,DmCpt,DmLevCod) values (?,?,?)", {"001001000000000", "下级科室", "001001"});
        // Both candidates sit in the lower unit 001001, not in the sender's root, so an import has
        // to rewrite their unit codes along with the unit's.
        for (int n : {1, 2})
            exec("insert into A01 (A00,A0101,A0102,A0104,A0115,A0115A,A0199) values (?,?,'1','1960-03-01','某所',?,?)",
                 {idOf(n), QString("候选人%1").arg(n), "001001000000000", n});
        // Only the first candidate has a photo, so an export with and without one is covered at
        // once.
        writeFile(QDir(state.PhotoPath).filePath(idOf(1) + ".jpg"), "\xFF\xD8 photo");
    }
    // Closes the connection before the members are destroyed, so the database is released before
    // its folder goes.
    ~Sender() { removeConnection(state.DbConnName); }
    // The package of both candidates, written by the export.
    QString send(const QString &path)
    {
        // Uses the real export, so these packages hold the set files that the hand-made ones lack
        // and can go through the whole merge.
        EXPECT_TRUE(PersonDataEmport(state, path, {idOf(1), idOf(2)}));
        return path;
    }
};

} // namespace

TEST_F(DataImportTest, AFullRunMergesOpensTheBrowserOnceAndRemovesTheWorkingFolder)
{
    Sender sender;
    const QString path = sender.send(tmp.filePath("unit.arj"));
    ASSERT_TRUE(QFileInfo::exists(path));
    openInMain();
    win->cmdNav_Click(DataWizard::NavNext);
    txtFileDir()->setText(path);
    next();
    ASSERT_EQ(win->CurrentStep(), 2);
    // Picks an existing unit with another name, which is what makes the finish ask about renaming.
    cmbUnitGK()->setCurrentIndex(2); // 001002|乙单位
    next();
    ASSERT_EQ(win->CurrentStep(), 3);
    {
        // The sender's own unit lands on 乙单位, which takes the sender's name.
        ScriptedMessages messages;
        // The count is 0 because this installation has no candidates of its own yet. The question
        // comes first and only a yes leads to the success box.
        messages.expect("001002  乙单位 → 下级单位（本系统人员 0 人）", platform::Answer::Yes).expect("信息导入成功！");
        win->cmdNav_Click(DataWizard::NavFinish);
        ASSERT_EQ(messages.shown().size(), 2);
        EXPECT_EQ(messages.shown().at(1).title, "数据导入");
    }
    flushDeletes();
    EXPECT_TRUE(win.isNull());
    EXPECT_EQ(ProbeWindow::created, 1) << "candidate maintenance opens once";
    EXPECT_EQ(platform::db::scalar(db(), "select DmCpt from KDTB76 where DmLevCod = '001002'").toString(), "下级单位");
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
    // The sender's root 001 is replaced by the target 001002, so 001001 becomes 001002001, padded
    // with zeros to 15.
    EXPECT_EQ(platform::db::scalar(db(), "select A0115A from A01 where A00 = ?", {idOf(2)}).toString(),
              "001002001000000");
    EXPECT_EQ(platform::db::scalar(db(), "select count(*) from A01").toInt(), 2);
    EXPECT_TRUE(QFileInfo::exists(QDir(state.PhotoPath).filePath(idOf(1) + ".jpg")));
}

// When clean-up fails the data is already merged, so the window must stay open without a success
// box and refuse to merge again.
TEST_F(DataImportTest, AWorkingFolderThatCannotBeRemovedEndsWithoutSuccessAndWithoutASecondMerge)
{
    Sender sender;
    const QString path = sender.send(tmp.filePath("unit.arj"));
    openInMain();
    win->cmdNav_Click(DataWizard::NavNext);
    txtFileDir()->setText(path);
    next();
    ASSERT_EQ(win->CurrentStep(), 2);
    // No unit has this name, so the merge creates one and no question about renaming comes up.
    cmbUnitGK()->setEditText("新单位");
    next();
    ASSERT_EQ(win->CurrentStep(), 3);
    // Nothing in the working folder may be removed, for root too.
    const ReadOnlyFolder stuck(workFolder());
    if (!stuck.ok())
        GTEST_SKIP() << "this system lets the working folder be removed";
    {
        ScriptedMessages messages;
        messages.expect("在删除临时文件的过程中出错！");
        win->cmdNav_Click(DataWizard::NavFinish);
        EXPECT_EQ(messages.only().title, "数据导入");
    }
    flushDeletes();
    ASSERT_FALSE(win.isNull());
    EXPECT_EQ(win->CurrentStep(), 3);
    EXPECT_FALSE(cmdNav(DataWizard::NavFinish)->isEnabled());
    EXPECT_EQ(ProbeWindow::created, 0);
    // Counted after the first merge. A second one would draw another new unit and raise the
    // number.
    const int units = platform::db::scalar(db(), "select count(*) from KDTB76").toInt();
    // Neither 完成 again nor back and on again merges the package a second time.
    win->cmdNav_Click(DataWizard::NavFinish);
    back();
    next();
    EXPECT_FALSE(cmdNav(DataWizard::NavFinish)->isEnabled());
    win->cmdNav_Click(DataWizard::NavFinish);
    EXPECT_EQ(platform::db::scalar(db(), "select count(*) from KDTB76").toInt(), units);
}

namespace {

// The photo folder's files and their contents, to show that nothing was copied.
QStringList photoDigests(const QString &folder)
{
    // Each line is a file name and the hash of its contents, so a replaced photo shows as well as
    // an added one. Sorting is needed because folder iteration has no fixed order.
    QStringList out;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();) {
        const QString path = it.next();
        out << it.fileName() + ":" + QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
    }
    out.sort();
    return out;
}

} // namespace

// With the target 001 the sender's 001001 lands on the unit of the same code here, whose name
// differs. The same package is refused first and then accepted in the same window.
TEST_F(DataImportTest, UnitsHereAreRenamedByASendersUnitsOnlyWhenTheClerkAgrees)
{
    Sender sender; // its units 001 下级单位 and 001001 下级科室; both candidates in 001001
    const QString path = sender.send(tmp.filePath("unit.arj"));
    addUnit("001001001", "甲一科");
    // This installation's own candidates: two in 甲单位, one beneath it, one in 乙单位.
    const QList<std::pair<int, QString>> own = {
        {11, "001001000000000"}, {12, "001001000000000"}, {13, "001001001000000"}, {14, "001002000000000"}};
    for (const auto &[n, unit] : own)
        sql("insert into A01 (A00,A0101,A0102,A0104,A0115,A0115A,A0199) values (?,?,'1','1970-01-01','某厂',?,?)",
            {idOf(n), QString("本系统%1").arg(n), unit, n});
    writeFile(QDir(state.PhotoPath).filePath(idOf(11) + ".jpg"), "\xFF\xD8 own photo");

    ASSERT_NO_FATAL_FAILURE(toFinishStep(path, "本单位"));

    // The database file is compared byte by byte as well as by rows, so a refusal that wrote
    // something and undid it could show too.
    const QByteArray database = readFile(home.dbPath());
    const QStringList rows = dump();
    const QStringList photos = photoDigests(state.PhotoPath);
    {
        ScriptedMessages messages;
        messages.expect("是否继续导入？", platform::Answer::No);
        win->cmdNav_Click(DataWizard::NavFinish);
        const platform::MessageRequest question = messages.only();
        EXPECT_EQ(question.title, "数据导入");
        EXPECT_EQ(question.icon, Icon::Question);
        EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
        // Only the unit of another name is listed; the root never replaces this installation's own unit.
        EXPECT_TRUE(question.text.contains("\n001001  甲单位 → 下级科室（本系统人员 3 人）\n"))
            << question.text.toStdString();
        EXPECT_FALSE(question.text.contains("本单位")) << question.text.toStdString();
    }
    EXPECT_EQ(readFile(home.dbPath()), database);
    EXPECT_EQ(dump(), rows);
    EXPECT_EQ(photoDigests(state.PhotoPath), photos);
    EXPECT_EQ(win->CurrentStep(), 3);
    // Saying no is not a failure: finish stays available and the unpacked package stays, so the
    // second attempt below needs no reload.
    EXPECT_TRUE(cmdNav(DataWizard::NavFinish)->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(workFolder())) << "the package stays for another receiving unit";

    {
        ScriptedMessages messages;
        messages.expect("是否继续导入？", platform::Answer::Yes).expect("信息导入成功！");
        win->cmdNav_Click(DataWizard::NavFinish);
        EXPECT_TRUE(messages.allAnswered());
    }
    flushDeletes();
    EXPECT_TRUE(win.isNull());
    EXPECT_EQ(platform::db::scalar(db(), "select DmCpt from KDTB76 where DmLevCod = '001001'").toString(), "下级科室");
    // Four candidates of this installation and the sender's two.
    EXPECT_EQ(platform::db::scalar(db(), "select count(*) from A01").toInt(), 6);
    EXPECT_TRUE(QFileInfo::exists(QDir(state.PhotoPath).filePath(idOf(1) + ".jpg")));
}

TEST_F(DataImportTest, TheSameSenderSendingAgainReplacesItsUnitsWithoutAsking)
{
    Sender sender;
    const QString path = sender.send(tmp.filePath("unit.arj"));
    // Gives the local unit the name it has in the package, as after an earlier import. Nothing
    // would be renamed, so no question is scripted.
    sql("update KDTB76 set DmCpt = '下级科室' where DmLevCod = '001001'");
    ASSERT_NO_FATAL_FAILURE(toFinishStep(path, "本单位"));
    ScriptedMessages messages;
    messages.expect("信息导入成功！");
    win->cmdNav_Click(DataWizard::NavFinish);
    EXPECT_EQ(messages.shown().size(), 1);
    // The target is 001, the same as the sender's root, so the candidates keep the code 001001
    // they were sent with.
    EXPECT_EQ(platform::db::scalar(db(), "select count(*) from A01 where A0115A = '001001000000000'").toInt(), 2);
}

// Unlike a code that is too long or a declined question, a package the merge cannot read is
// dropped for good: the wizard goes back to the file step.
TEST_F(DataImportTest, APackageRefusedAtTheFinishIsRemovedAndMustBeLoadedAgain)
{
    // A hand-made package passes the file step but lacks the candidates' set files.
    const QString path = package();
    open();
    load(path);
    ASSERT_EQ(win->CurrentStep(), 2);
    next();
    ASSERT_EQ(win->CurrentStep(), 3);
    const QStringList before = dump();
    ScriptedMessages messages;
    messages.expect("不存在,无法导入!");
    win->cmdNav_Click(DataWizard::NavFinish);
    EXPECT_EQ(messages.only().title, "人员信息导入");
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
    EXPECT_TRUE(win->LoadedPackage().isEmpty());
    EXPECT_EQ(win->CurrentStep(), 1);
    EXPECT_FALSE(cmdNav(DataWizard::NavFinish)->isEnabled());
    EXPECT_EQ(txtFileDir()->text(), path) << "the path stays for loading it again";
}

// Two ways out, cancelling in the main window and plain destruction, must both remove the working
// folder, so the clean-up cannot depend on the close button.
TEST_F(DataImportTest, NothingStaysUnpackedOnceTheWizardIsGone)
{
    const QString path = package();
    {
        SCOPED_TRACE("放弃");
        openInMain();
        win->cmdNav_Click(DataWizard::NavNext);
        txtFileDir()->setText(path);
        next();
        ASSERT_EQ(win->CurrentStep(), 2);
        ASSERT_TRUE(QFileInfo::exists(workFolder()));
        win->cmdNav_Click(DataWizard::NavCancel);
        flushDeletes();
        EXPECT_TRUE(win.isNull());
        EXPECT_FALSE(QFileInfo::exists(workFolder()));
    }
    {
        SCOPED_TRACE("destroyed without closing");
        open();
        load(path);
        ASSERT_EQ(win->CurrentStep(), 2);
        ASSERT_TRUE(QFileInfo::exists(workFolder()));
        // Destroys the window without a close, so only its destructor can have removed the folder.
        owned.reset();
        EXPECT_FALSE(QFileInfo::exists(workFolder()));
    }
}

TEST_F(DataImportTest, ACandidateListLongerThanAnInstallationHoldsIsRefusedBeforeTheListFills)
{
    struct Case {
        const char *what;
        int listed;      // rows of PersonLst.xml
        // When A01.xml is present it sets a second limit: the list may not name more people than
        // that file has rows.
        int candidates;  // rows of A01.xml; -1: the package has none
        QString message; // empty: passes
    };
    const QString tooMany = "列出的人员超过 32767 人，超出了本系统能够容纳的人数，该上报数据不能导入！";
    // 32768 is the first count past the cap. The case without A01.xml passes here because the
    // merge reports that file as missing later.
    const Case cases[] = {
        {"one past the cap", 32768, -1, tooMany},
        {"a million rows", 999999, -1, tooMany},
        {"more than the candidate file", 3, 2, "列出 3 人，而人员信息文件“A01.xml”中只有 2 人"},
        {"as many as the candidate file", 3, 3, ""},
        {"no candidate file: the merge names it", 3, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PackageSpec spec;
        // Full columns are written only where the list is going to be filled. The refused cases
        // get short rows, which is enough because the refusal comes before that.
        spec.rawFiles["PersonLst.xml"] = personListOf(c.listed, c.message.isEmpty());
        if (c.candidates >= 0)
            spec.rawFiles["A01.xml"] = personListOf(c.candidates, false);
        const QString path = package(spec, QString("list%1.arj").arg(&c - cases));
        // A new window for each case, so the empty list checked below is the result of this load
        // and not left over.
        open();
        ScriptedMessages messages;
        if (!c.message.isEmpty())
            messages.expect(c.message);
        load(path);
        if (c.message.isEmpty()) {
            EXPECT_EQ(win->CurrentStep(), 2);
            EXPECT_EQ(lvPerson()->rowCount(), c.listed);
            continue;
        }
        EXPECT_EQ(messages.only().title, "数据导入");
        EXPECT_EQ(messages.only().icon, Icon::Information);
        EXPECT_TRUE(messages.only().text.startsWith(QString("数据包“list%1.arj”中的“PersonLst.xml”").arg(&c - cases)))
            << messages.only().text.toStdString();
        EXPECT_EQ(win->CurrentStep(), 1);
        EXPECT_EQ(lvPerson()->rowCount(), 0);
        EXPECT_FALSE(QFileInfo::exists(workFolder()));
    }
}

// Drawing a code fails here because a table cannot be read. The box must say that the database
// failed, with the cause in its details, and must not claim that no code is free.
TEST_F(DataImportTest, AFailureWhileTheNewUnitsCodeIsDrawnIsShownAsAFailureNotAsAFullLevel)
{
    Sender sender;
    toFinishStep(sender.send(tmp.filePath("unit.arj")), "新单位");
    // Taken before the table is renamed, as dump() reads A01 by name. For the same reason the name
    // is restored before the second dump.
    const QStringList before = dump();
    // The candidates' table is read for codes still in use: here it cannot be.
    sql("alter table A01 rename to A01_away");
    {
        ScriptedMessages messages;
        messages.expect("没有为报送单位取得单位代码，人员信息没有导入：数据库操作失败。");
        win->cmdNav_Click(DataWizard::NavFinish);
        EXPECT_EQ(messages.only().title, "数据导入");
        // The database's own words go into the details only, while the text stays in the clerk's
        // language.
        EXPECT_TRUE(messages.only().details.contains("no such table: A01")) << messages.only().details.toStdString();
    }
    sql("alter table A01_away rename to A01");
    EXPECT_EQ(dump(), before);
    // Nothing was merged: with the table back the same package goes in under a new code.
    ASSERT_FALSE(win.isNull());
    ScriptedMessages messages;
    messages.expect("信息导入成功！");
    win->cmdNav_Click(DataWizard::NavFinish);
    EXPECT_EQ(platform::db::scalar(db(), "select count(*) from A01").toInt(), 2);
}

namespace {

// A copy of a package with one entry changed by hand, as a damaged or tampered
// package reaches the clerk: `change` gets the entry's bytes and gives the new
// ones (an empty result leaves the entry out).
QString damagedCopy(const QString &package, const QString &copy, const QString &entry,
                    const std::function<QByteArray(const QByteArray &)> &change)
{
    // Unpacks, changes one entry and packs again, leaving the source package untouched, so a
    // single export can serve many damaged copies.
    QTemporaryDir work;
    bundra::cUnzip unzip;
    unzip.setZipFile(package);
    unzip.setUnzipFolder(work.path() + "/");
    EXPECT_TRUE(unzip.Unzip()) << unzip.LastError().toStdString();
    const QString path = QDir(work.path()).filePath(entry);
    const QByteArray changed = change(readFile(path));
    // Removed before the new bytes are written, so an empty result simply leaves the entry out of
    // the copy.
    QFile::remove(path);
    if (!changed.isEmpty())
        writeFile(path, changed);
    bundra::cZip zip;
    zip.setZipFile(copy);
    zip.setBasePath(work.path());
    zip.AddFileSpec("*.*");
    zip.Zip();
    return copy;
}

// Replaces the first `from` in the bytes; fails the test when there is none.
std::function<QByteArray(const QByteArray &)> replacing(const QByteArray &from, const QByteArray &to)
{
    // Captures copies, since the returned function is kept in the case tables after the arguments
    // have gone.
    return [from, to](const QByteArray &bytes) {
        const qsizetype at = bytes.indexOf(from);
        EXPECT_GE(at, 0) << from.constData();
        // When nothing is found the bytes go back unchanged, with the failure already recorded.
        return at < 0 ? bytes : bytes.left(at) + to + bytes.mid(at + from.size());
    };
}

// Gives the `row`-th row's (from 1) attribute `name` the value `value`, as written.
std::function<QByteArray(const QByteArray &)> settingValue(const QString &name, int row, const QString &value)
{
    // The value is inserted without escaping, so the caller must not pass characters that would
    // break the attribute, unless that is the point.
    return [=](const QByteArray &bytes) {
        QString text = QString::fromUtf8(bytes);
        // The equals sign directly after the name keeps "A0115" from matching "A0115A". The back
        // reference demands the same quote at both ends, and either kind is accepted.
        const QRegularExpression attribute("\\b" + name + "=([\"'])[^\"']*\\1");
        QRegularExpressionMatchIterator it = attribute.globalMatch(text);
        // Counts occurrences of the attribute, not rows, so the number is right only if the rows
        // before it carry the attribute too.
        for (int r = 1; it.hasNext(); ++r) {
            const QRegularExpressionMatch m = it.next();
            if (r == row)
                return text.replace(m.capturedStart(), m.capturedLength(), name + "=\"" + value + "\"").toUtf8();
        }
        ADD_FAILURE() << "no row " << row << " with " << name.toStdString();
        return bytes;
    };
}

// A text of `size` letters that packs no better than a real text does (a run of one
// letter would be refused by the unpacking as a zip bomb).
QString lettersOf(qsizetype size)
{
    // The buffer starts without contents, which is fine because the loop sets each character.
    QString text(size, Qt::Uninitialized);
    // A fixed start value gives the same text in each run. The arithmetic wraps at 32 bits, which
    // is defined for unsigned numbers.
    quint32 state = 12345;
    for (QChar &c : text) {
        state = state * 1103515245u + 12345u;
        // Uses the upper half of the state, because the low bits of such a generator repeat after
        // few steps and would pack too well.
        c = QChar(u'a' + (state >> 16) % 26);
    }
    return text;
}

} // namespace

TEST_F(DataImportTest, TheListTakesTextsAsLongAsTheirFields)
{
    Sender sender;
    const QString sent = sender.send(tmp.filePath("sent.arj"));
    // Exactly at the limits, 100 characters for the work unit and 20 for the name. The next test
    // takes 101 and 21 and expects a refusal.
    const QString unit(100, u'所'), name(20, u'名');
    // The inner call runs first and changes row 1; its result goes to the outer one, which changes
    // row 2.
    const QString path = damagedCopy(sent, tmp.filePath("full.arj"), "PersonLst.xml", [&](const QByteArray &bytes) {
        return settingValue("A0101", 2, name)(settingValue("A0115", 1, unit)(bytes));
    });
    open();
    ScriptedMessages messages;
    load(path);
    EXPECT_EQ(win->CurrentStep(), 2);
    ASSERT_EQ(lvPerson()->rowCount(), 2);
    // Gathers the texts of both rows across the columns, so the check does not depend on which
    // column shows which field.
    QStringList texts;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < lvPerson()->columnCount(); ++c)
            texts << shownRow(lvPerson(), r)->text(c);
    EXPECT_TRUE(texts.contains(unit));
    EXPECT_TRUE(texts.contains(name));
}

// Each damaged copy must lead to a message naming the person, the set and the field, or the file.
// The technical position goes into the details, and neither may show the working folder.
TEST_F(DataImportTest, APackageFaultIsToldInTheClerksWordsWithoutAPathOfTheProgramFolder)
{
    Sender sender;
    // A school for the second candidate, so that a set other than the basic one has a date to damage.
    platform::db::exec(sender.state.DbConn(), "insert into A02 (A00,A0299,A0201,A0202) values (?,1,'1978-09-01','某大学')",
                       {idOf(2)});
    const QString sent = sender.send(tmp.filePath("sent.arj"));
    const QString damagedEntry = "已损坏，或不是本系统导出的数据文件，不能导入！";
    struct Message {
        QString text;    // {pkg}: the package's name; {id1}, {id2}: the candidates' ids
        QString title;
        QString details; // contained in the details; empty: none
    };
    struct Case {
        const char *what;
        QString entry;
        std::function<QByteArray(const QByteArray &)> change;
        QList<Message> messages;
        // Where set, the package passes the file step and the fault is met at the finish, so the
        // loop needs the main window and the last step.
        bool atFinish = false; // found by the merge, not by the file step
    };
    // When the name itself is too long, the message identifies the person by id alone. Limits are
    // tested one past the edge, 101, 21 and 256, and the ten-megabyte text reports its length of
    // 10*1024*1024 = 10485760.
    const Case cases[] = {
        {"a birth date that is not one",
         "A01.xml",
         settingValue("A0104", 1, "notadate"),
         {{"人员“候选人1”（编号 {id1}）的“基本信息”中“出生日期”的值“notadate”不是日期，不能导入！", "数据导入",
           "数据包“{pkg}”中的“A01.xml”：第 1 条记录“A0104”列的值“notadate”不是 dateTime 类型（第 "}}},
        {"an order number in the list that is no number",
         "PersonLst.xml",
         settingValue("A0199", 2, "二"),
         {{"人员“候选人2”（编号 {id2}）的“基本信息”中“记录序号”的值“二”不是整数，不能导入！", "数据导入",
           "数据包“{pkg}”中的“PersonLst.xml”：第 2 条记录“A0199”列"}}},
        {"a work unit in the list longer than its field",
         "PersonLst.xml",
         settingValue("A0115", 1, QString(101, u'所')),
         {{"人员“候选人1”（编号 {id1}）的“基本信息”中“工作单位”超过 100 个字符（现有 101 个），不能导入！", "数据导入",
           "数据包“{pkg}”中的“PersonLst.xml”：第 1 条记录“A0115”列"}}},
        {"ten megabytes in the list's work unit",
         "PersonLst.xml",
         settingValue("A0115", 2, lettersOf(10 * 1024 * 1024)),
         {{"人员“候选人2”（编号 {id2}）的“基本信息”中“工作单位”超过 100 个字符（现有 10485760 个），不能导入！",
           "数据导入", "数据包“{pkg}”中的“PersonLst.xml”：第 2 条记录“A0115”列"}}},
        {"a name in the list longer than its field",
         "PersonLst.xml",
         settingValue("A0101", 2, QString(21, u'名')),
         {{"人员（编号 {id2}）的“基本信息”中“姓名”超过 20 个字符（现有 21 个），不能导入！", "数据导入",
           "数据包“{pkg}”中的“PersonLst.xml”：第 2 条记录“A0101”列"}}},
        {"a unit's caption in the list longer than any caption",
         "PersonLst.xml",
         settingValue("A0115A", 1, QString(256, u'单')),
         {{"人员“候选人1”（编号 {id1}）的“基本信息”中“推荐单位”超过 255 个字符（现有 256 个），不能导入！", "数据导入",
           "数据包“{pkg}”中的“PersonLst.xml”：第 1 条记录“A0115A”列"}}},
        {"a date of another set, found by the merge",
         "A02.xml",
         settingValue("A0201", 1, "1978-13-01"),
         {{"人员“候选人2”（编号 {id2}）的“学习经历”中“起始年月”的值“1978-13-01”不是日期，不能导入！", "人员信息导入",
           "数据包“{pkg}”中的“A02.xml”：第 1 条记录“A0201”列"}},
         true},
        {"a control character reference",
         "A01.xml",
         replacing("候选人1", "候选人&#1;1"),
         {{"数据包“{pkg}”中的“A01.xml”" + damagedEntry, "数据导入", "数据包“{pkg}”中的“A01.xml”：XML"}}},
        {"a document type declaration",
         "Version.xml",
         [](const QByteArray &bytes) { return "<!DOCTYPE xml [<!ENTITY e 'x'>]>\n" + bytes; },
         {{"数据包“{pkg}”中的“Version.xml”" + damagedEntry, "数据导入", "DOCTYPE"},
          {kVersionMessage, "注意", ""}}},
        {"a unit file cut short",
         "KDTB76.xml",
         [](const QByteArray &bytes) { return bytes.left(bytes.size() / 2); },
         {{"数据包“{pkg}”中的“KDTB76.xml”" + damagedEntry, "数据导入", "行第"}}},
        {"no candidate list",
         "PersonLst.xml",
         [](const QByteArray &) { return QByteArray(); },
         {{"数据包“{pkg}”中的“PersonLst.xml”不存在！", "数据导入", ""}}},
        {"more candidates than an installation holds",
         "PersonLst.xml",
         [](const QByteArray &) { return personListOf(32768); },
         {{"数据包“{pkg}”中的“PersonLst.xml”列出的人员超过 32767 人，超出了本系统能够容纳的人数，该上报数据不能导入！",
           "数据导入", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString("上报%1.arj").arg(&c - cases);
        // Starts from the same undamaged export each time, so a case carries one fault only.
        const QString path = damagedCopy(sent, tmp.filePath(name), c.entry, c.change);
        // Ids and package name are filled in here, because the name is made from the case's index
        // and is not known when the table is written.
        const auto filled = [&](QString text) {
            return text.replace("{pkg}", name).replace("{id1}", idOf(1)).replace("{id2}", idOf(2));
        };
        ScriptedMessages messages;
        for (const Message &m : c.messages)
            messages.expect(filled(m.text));
        if (c.atFinish) {
            ASSERT_NO_FATAL_FAILURE(toFinishStep(path, "新单位"));
            win->cmdNav_Click(DataWizard::NavFinish);
        } else {
            open();
            load(path);
        }
        ASSERT_EQ(messages.shown().size(), c.messages.size());
        for (int i = 0; i < c.messages.size(); ++i) {
            const platform::MessageRequest &shown = messages.shown().at(i);
            const Message &m = c.messages.at(i);
            // Compares the whole text, whereas the script above accepts a box that merely contains
            // the expected words.
            EXPECT_EQ(shown.text, filled(m.text));
            EXPECT_EQ(shown.title, m.title);
            if (m.details.isEmpty())
                EXPECT_TRUE(shown.details.isEmpty()) << shown.details.toStdString();
            else
                EXPECT_TRUE(shown.details.contains(filled(m.details))) << shown.details.toStdString();
            // The working folder is the program's own business: neither the box nor its details show it.
            for (const QString &text : {shown.text, shown.details}) {
                EXPECT_FALSE(text.contains(home.path())) << text.toStdString();
                EXPECT_FALSE(text.contains(files::ImportWork)) << text.toStdString();
            }
        }
        EXPECT_EQ(win->CurrentStep(), 1);
        // Holds for both routes: a fault found by the merge also sends the wizard back to the file
        // step and clears the working folder.
        EXPECT_FALSE(QFileInfo::exists(workFolder()));
        EXPECT_EQ(platform::db::scalar(db(), "select count(*) from A01").toInt(), 0) << "nothing was imported";
        if (c.atFinish) {
            // This window belongs to a main window, so no later open() replaces it. It is closed
            // and deleted before the next case.
            win->close();
            flushDeletes();
        }
    }
}
