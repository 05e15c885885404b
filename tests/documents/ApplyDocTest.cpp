/*
 * Runs the recommendation document output against seeded database rows and checks what comes out:
 * the Word file's bookmarks and tables, the folder listing, the paths handed to the launcher and
 * the message boxes. Tests insert a candidate and its record sets, then call output(), which goes
 * through PrinterOut, or use ApplyProbe where the result for one candidate matters. Seeding and
 * any change to the state, the working copy or the template must come before that call. Edge cases
 * and failures run from tables of lambdas that share one database within a test, so their seeds
 * use separate candidates or depend on the table's order.
 */
#include "tests/documents/DocumentOutputFixture.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "documents/clsReportTJ.h"
#include "tests/formats/docx/DocxFixtures.h"

#include "platform/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace docfixture;
using platform::Icon;

namespace {

// Shared stem of the template, its working copy and the outputs. The first two add ".docx"; an
// output adds "_", the name, a time stamp and then ".docx".
const QString kApplyBase = QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书");
// Set as the class name before each output and expected back as a message box title. The
// missing-template box is the exception, with a title of its own.
const QString kTitle = QStringLiteral("推荐书输出");

// Reaches one candidate's document without the loop around it.
class ApplyProbe : public quendal::clsReportTJ {
public:
    using clsReportTJ::clsReportTJ;
    // Returns produceDocument's own result, which PrinterOut does not pass on: with a missing
    // template, output() still gives true.
    bool produceFor(const QString &a00)
    {
        // The member and the argument carry the same id, so code that reads either one works on
        // the same candidate.
        m_currentA00 = a00;
        return produceDocument(a00);
    }
};

// The helpers are public because the case lambdas reach them through an ApplyDocTest reference
// from inside a derived test class, where protected access would not compile.
class ApplyDocTest : public DocumentOutputTest {
public:
    // Builds a fresh report object on each call, so nothing carries over between outputs except
    // the state, the database and the files. True means the loop ran through, not that a document
    // was made.
    bool output(const QString &a00)
    {
        quendal::clsReportTJ out(state);
        out.setClsName(kTitle);
        out.setDbsConnection(db);
        // The list is SQL text in brackets and quotes: an id of abc becomes ('abc').
        out.setA00Lst(QStringLiteral("('%1')").arg(a00));
        return out.PrinterOut();
    }

    // A candidate with every A01 value the document shows.
    QString fullCandidate(int n)
    {
        // The values mix plain text, codes and dates to cover each kind of conversion: "1" in
        // A0102 is shown as 男, 1960-05-03 in A0104 as 1960年05月03, and 1985-07-01 in A0108 as
        // 1985.07. The blanks around the name must be gone both in the document and in the file
        // name. A0126 holds a text that must not appear at all.
        return addCandidate(n, {{"A0101", "  张三 "},
                                {"A0102", "1"},
                                {"A0103", "01"},
                                {"A0104", "1960-05-03"},
                                {"A0131", "110101196005030011"},
                                {"A0105", "01"},
                                {"A0106", "11"},
                                {"A0107", "01"},
                                {"A0108", "1985-07-01"},
                                {"A0140", "第一大学"},
                                {"A0109", "物理"},
                                {"A0110", "0101"},
                                {"A0112", "011"},
                                {"A0113", "001A"},
                                {"A0114", "110101"},
                                {"A0115", "第一研究所"},
                                {"A0116", "1985-08-01"},
                                {"A0117", "100000"},
                                {"A0118", "010-1"},
                                {"A0119", "139"},
                                {"A0120", "a@b.c"},
                                {"A0121", "一号路"},
                                {"A0122", "02"},
                                {"A0123", "1"},
                                {"A0124", "01"},
                                {"A0125", "01"},
                                {"A0127", "1999"},
                                {"A0128", "2001"},
                                {"A0129", "2003"},
                                {"A0126", "不显示"}});
    }
};

// Gives every set one record, so each table is checked for its filled first row and for the
// untouched template row under it.
TEST_F(ApplyDocTest, ADocumentIsFilledIntoANewFileAndOpened)
{
    const QString id = fullCandidate(1);
    insert("B01", {{"A00", id}, {"B0101", "01"}, {"B0102", "评价"}});
    insert("A12", {{"A00", id}, {"A1201", "成绩"}});
    // The zero in A1303 must come out as "0"; a conversion that takes zero for empty would fail
    // here.
    insert("A13", {{"A00", id}, {"A1301", 1}, {"A1302", 2}, {"A1303", 0}, {"A1304", 4}, {"A1305", "计划"}});
    insert("A14", {{"A00", id}, {"A1401", "看法"}});
    insert("A03", {{"A00", id},
                   {"A0399", 1},
                   {"A0301", "1985-08-01"},
                   {"A0301A", "1990-01-01"},
                   {"A0302", "所"},
                   {"A0303", "员"},
                   {"A0304", "011"}});
    // A0402 is left out on purpose: a period without an end is shown as 2000.01--至  今.
    insert("A04", {{"A00", id}, {"A0499", 1}, {"A0401", "2000-01-01"}, {"A0403", "学会"}, {"A0404", "理事"}});
    // The record number A0999 fills the first column of this table, whereas the A03 and A04 tables
    // start with the period and show no number.
    insert("A09", {{"A00", id},
                   {"A0999", 1},
                   {"A0901", "成果"},
                   {"A0910", "1"},
                   {"A0902", "奖"},
                   {"A0906", "一等"},
                   {"A0905", "1"},
                   {"A0907", "2001"},
                   {"A0908", "Z1"},
                   {"A0904", "部"},
                   {"A0909", "李四"}});
    insert("A08", {{"A00", id},
                   {"A0899", 1},
                   {"A0801", "项目"},
                   {"A0802", "2002-06-01"},
                   {"A0803", "新"},
                   {"A0804", "效益"},
                   {"A0805", "01"},
                   {"A0806", "王五"}});
    insert("A10", {{"A00", id},
                   {"A1099", 1},
                   {"A1001", "论文"},
                   {"A1002", "2003"},
                   {"A1003", "02"},
                   {"A1004", "1"},
                   {"A1005", "赵六"},
                   {"A1006", "出版社"},
                   {"A1007", "无"}});
    // The columns do not follow the field numbers: A2104, the code shown as 发明, comes before the
    // A2101 text.
    insert("A21", {{"A00", id},
                   {"A2199", 1},
                   {"A2104", "1"},
                   {"A2101", "专利"},
                   {"A2107", "20年"},
                   {"A2111", "004"},
                   {"A2112", "所"},
                   {"A2113", "1"}});
    insert("A11", {{"A00", id}, {"A1199", 1}, {"A1101", "成果"}, {"A1102", "2020"}, {"A1103", "甲"}, {"A1104", "好"}});
    insert("A15", {{"A00", id},
                   {"A1599", 1},
                   {"A1501", "课题"},
                   {"A1502", "01"},
                   {"A1503", "路线"},
                   {"A1504", "意义"},
                   {"A1505", "乙"}});
    // Taken before the output, so that the later comparisons would reveal a write to the template
    // or to its working copy.
    const QByteArray templateDigest = TestHome::fileDigest(wordMod(kApplyBase + ".docx"));

    EXPECT_TRUE(output(id));

    // The stamp is a constant, so the test needs the clock held at 2024-03-05 14:07:09; the
    // nowdate bookmark expects the same day.
    const QString name = kApplyBase + "_张三_20240305-140709.docx";
    // Compares the whole listing, so a leftover temporary file would fail too. The working copy
    // comes first because "." sorts before "_".
    EXPECT_EQ(documents(), (QStringList{kApplyBase + ".docx", name}));
    EXPECT_EQ(launcher.opened, QStringList{QDir(documentsFolder()).filePath(name)});
    EXPECT_EQ(TestHome::fileDigest(wordMod(kApplyBase + ".docx")), templateDigest);
    EXPECT_EQ(TestHome::fileDigest(QDir(documentsFolder()).filePath(kApplyBase + ".docx")), templateDigest)
        << "the working copy is only read";

    const auto doc = lastOutput();
    // Bookmark names are unique within a Word document, so a value shown in two places needs two
    // bookmarks, such as A0101_1 and A0101.
    const QList<std::pair<const char *, const char *>> texts = {
        {"A0101_1", "张三"},
        {"A0115_1", "第一研究所"},
        {"B0101", "市委组织部"},
        {"nowdate", "2024年03月05日"},
        {"A0101", "张三"},
        {"A0102", "男"},
        {"A0103", "汉族"},
        {"A0104", "1960年05月03"},
        {"A0131", "110101196005030011"},
        {"A0105", "中国共产党党员"},
        {"A0106", "博士研究生毕业"},
        {"A0107", "博士"},
        {"A0108", "1985.07"},
        {"A0140", "第一大学"},
        {"A0109", "物理"},
        {"A0110", "机械工程"},
        {"A0112", "教授"},
        {"A0113", "书记"},
        {"A0114", "东城区"},
        {"A0115", "第一研究所"},
        {"A0116", "1985.08"},
        {"A0117", "100000"},
        {"A0118", "010-1"},
        {"A0119", "139"},
        {"A0120", "a@b.c"},
        {"A0121", "一号路"},
        {"A0122", "教育"},
        {"A0123", "机关"},
        {"A0124", "国有"},
        {"A0125", "Velmar单位"},
        {"A0127", "1999"},
        {"A0128", "2001"},
        {"A0129", "2003"},
        {"A1201", "成绩"},
        {"A1301", "1"},
        {"A1302", "2"},
        {"A1303", "0"},
        {"A1304", "4"},
        {"A1305", "计划"},
        {"A1401", "看法"},
        {"B0102", "评价"},
    };
    // The table holds UTF-8 bytes, hence the explicit conversion; the bookmark is printed so that
    // a failure names its field.
    for (const auto &[bookmark, value] : texts)
        EXPECT_EQ(doc->bookmarkText(bookmark), QString::fromUtf8(value)) << bookmark;
    // This is the text seeded in A0126; searching the whole document also catches it outside the
    // bookmarks.
    EXPECT_FALSE(doc->text().contains("不显示"));

    // Each table's first row holds its record, columns in their order; the template's rows below stay.
    const QList<std::pair<const char *, QStringList>> firstRows = {
        {"A03", {"1985.08--1990.01", "所", "员", "教授"}},
        {"A04", {"2000.01--至  今", "学会", "理事"}},
        {"A09", {"1", "成果", "国家级", "奖", "一等", "1", "2001", "Z1", "部", "李四"}},
        {"A08", {"1", "项目", "2002.06", "新", "效益", "主持", "王五"}},
        {"A10", {"1", "论文", "2003", "第一作者", "1", "赵六", "出版社", "无"}},
        {"A21", {"1", "发明", "专利", "20年", "阿富汗", "所", "1"}},
        {"A11", {"1", "成果", "2020", "甲", "好"}},
        {"A15", {"1", "课题", "国家级项目", "路线", "意义", "乙"}},
    };
    for (const auto &[bookmark, row] : firstRows) {
        const QList<QStringList> cells = doc->tableCells(bookmark);
        // Must stop the test here, since cells[0] and cells[1] are read next and indexing past the
        // end of a list is invalid.
        ASSERT_GE(cells.size(), 2) << bookmark;
        EXPECT_EQ(cells[0], row) << bookmark;
        // Rows and columns count from zero, so sample(1, 0) is the template's own text in the
        // first cell of the second row.
        EXPECT_EQ(cells[1].value(0), sample(1, 0)) << bookmark;
    }
}

// One edge case: seed adds to a candidate that already exists, check reads the finished document,
// and what labels any failure between them.
struct ApplyCase {
    const char *what;
    std::function<void(ApplyDocTest &, const QString &id)> seed;
    std::function<void(const docx::WordDocument &)> check;
};

// The fixture's documents folder is the test home's own, not the program's answer: a
// document written anywhere else is missed there.
TEST_F(ApplyDocTest, ADocumentInAnotherDocumentsFolderIsNotFoundWhereTheTestsLook)
{
    const QString id = addCandidate(1, {{"A0101", "张三"}});
    // Has to exist before output() runs, because the program must find this folder as its
    // documents folder during the call.
    const ScopedDocuments elsewhere(home.file(QStringLiteral("elsewhere")));
    EXPECT_TRUE(output(id));
    // first() is invalid on an empty list, so the count is settled before the path is read.
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(QFileInfo(launcher.opened.first()).absolutePath(), elsewhere.expectedFolder());
    EXPECT_NE(QFileInfo(launcher.opened.first()).absolutePath(), documentsFolder());
    // The fixture still lists the test home's folder, and not even the working copy may turn up
    // there.
    EXPECT_EQ(documents(), QStringList());
}

TEST_F(ApplyDocTest, EdgeCasesOfTheDossier)
{
    const auto rows = [](const docx::WordDocument &doc, const char *bookmark) { return doc.tableCells(bookmark); };
    // The number goes into both A0599 and the institution's name, so a row in the document tells
    // which record it came from. The start date is a separate argument so that two records can
    // share one.
    const auto a05 = [](ApplyDocTest &t, const QString &id, int number, const QString &since) {
        t.insert("A05", {{"A00", id},
                         {"A0599", number},
                         {"A0501", since},
                         {"A0502", "2001-01-01"},
                         {"A0503", QStringLiteral("机构%1").arg(number)},
                         {"A0504", "地"},
                         {"A0505", "访"},
                         {"A0506", "01"}});
    };
    const QList<ApplyCase> cases = {
        {"three study records: one row inserted",
         [](ApplyDocTest &t, const QString &id) {
             // For i = 2 the period runs from 1992-09-01 to 1995-07-01 and is shown as
             // 1992.09--1995.07.
             for (int i = 1; i <= 3; ++i)
                 t.insert("A02", {{"A00", id},
                                  {"A0299", i},
                                  {"A0201", QStringLiteral("199%1-09-01").arg(i)},
                                  {"A0201A", QStringLiteral("199%1-07-01").arg(i + 3)},
                                  {"A0202", "校"},
                                  {"A0203", "专业"},
                                  {"A0204", "02"}});
         },
         [&](const docx::WordDocument &doc) {
             // Comparing the whole table also proves its size: the template has two rows here, so
             // three records need exactly one more.
             EXPECT_EQ(rows(doc, "A02"), (QList<QStringList>{{"1991.09--1994.07", "校", "专业", "硕士"},
                                                             {"1992.09--1995.07", "校", "专业", "硕士"},
                                                             {"1993.09--1996.07", "校", "专业", "硕士"}}));
         }},
        {"one study record: the template's second row stays",
         [](ApplyDocTest &t, const QString &id) {
             t.insert("A02", {{"A00", id}, {"A0299", 1}, {"A0201", "1990-09-01"}, {"A0201A", "1994-07-01"}});
         },
         [&](const docx::WordDocument &doc) {
             // The fields left out of the insert show a single blank, not the template's sample
             // text, because their row was filled.
             EXPECT_EQ(rows(doc, "A02"),
                       (QList<QStringList>{{"1990.09--1994.07", " ", " ", " "},
                                           {sample(1, 0), sample(1, 1), sample(1, 2), sample(1, 3)}}));
         }},
        {"open end, missing start, empty end",
         [](ApplyDocTest &t, const QString &id) {
             // The end is null in the first record and an empty string in the third; both must
             // read as an open period. The second has an end but no start.
             t.insert("A02", {{"A00", id}, {"A0299", 1}, {"A0201", "1982-01-01"}, {"A0201A", QVariant()}});
             t.insert("A02", {{"A00", id}, {"A0299", 2}, {"A0201", QVariant()}, {"A0201A", "1990-01-01"}});
             t.insert("A02", {{"A00", id}, {"A0299", 3}, {"A0201", "1983-01-01"}, {"A0201A", ""}});
         },
         [&](const docx::WordDocument &doc) {
             const QList<QStringList> cells = rows(doc, "A02");
             ASSERT_EQ(cells.size(), 3);
             // Record 2 comes first although its number is 2: rows are ordered by start, and the
             // missing one sorts ahead. Its period is one blank even though an end is stored.
             EXPECT_EQ(cells[0][0], " ");
             EXPECT_EQ(cells[1][0], "1982.01--至  今");
             EXPECT_EQ(cells[2][0], "1983.01--至  今");
         }},
        {"seven visits abroad: the first five, the sixth template row stays",
         [&](ApplyDocTest &t, const QString &id) {
             // Inserted from last to first, so the expected ascending order cannot come from the
             // order of insertion.
             for (int i = 7; i >= 1; --i)
                 a05(t, id, i, QStringLiteral("199%1-01-01").arg(i));
         },
         [&](const docx::WordDocument &doc) {
             const QList<QStringList> cells = rows(doc, "A05");
             ASSERT_EQ(cells.size(), 6);
             // For i = 0 this expects 1991.01--2001.01 and 机构1; records 6 and 7 must not appear.
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(cells[i], (QStringList{QStringLiteral("199%1.01--2001.01").arg(i + 1),
                                                  QStringLiteral("机构%1").arg(i + 1), "地", "访", "访问学者"}));
             EXPECT_EQ(cells[5][0], sample(5, 0));
         }},
        {"seven visits abroad, the sixth tied with the fifth: both come",
         [&](ApplyDocTest &t, const QString &id) {
             // Record 6 takes the start of record 5, so the starts are 1991 to 1995, 1995 again
             // and 1997. The cut after five keeps ties, which lets record 6 in and leaves record 7
             // out.
             for (int i = 1; i <= 7; ++i)
                 a05(t, id, i, QStringLiteral("199%1-01-01").arg(i == 6 ? 5 : i));
         },
         [&](const docx::WordDocument &doc) {
             const QList<QStringList> cells = rows(doc, "A05");
             // Six rows alone prove little, since the template has six already; the names in the
             // last two rows show that both tied records were written.
             ASSERT_EQ(cells.size(), 6);
             EXPECT_EQ(cells[4][1], "机构5");
             EXPECT_EQ(cells[5][1], "机构6");
         }},
        {"null, empty, blank and uncoded values show one blank; empty sets keep the template",
         [](ApplyDocTest &t, const QString &id) {
             // Covers the ways a value can be empty: null, an empty string, blanks only, and 'X'
             // as a code that has no text. It also overwrites the name the loop gave this
             // candidate.
             platform::db::exec(t.db,
                                "UPDATE A01 SET A0101 = NULL, A0102 = 'X', A0107 = '', A0117 = '', A0118 = '   ',"
                                " A0104 = NULL WHERE A00 = ?",
                                {id});
             // Here a record exists but its values are missing, so B0101 and B0102 turn blank.
             // A12, A13 and A14 get no record at all, and their bookmarks keep the template's
             // text.
             t.insert("B01", {{"A00", id}, {"B0101", QVariant()}});
         },
         [&](const docx::WordDocument &doc) {
             for (const char *bookmark :
                  {"A0101_1", "A0101", "A0102", "A0104", "A0107", "A0117", "A0118", "A0119", "B0101", "B0102"})
                 EXPECT_EQ(doc.bookmarkText(bookmark), " ") << bookmark;
             for (const char *bookmark : {"A1201", "A1301", "A1305", "A1401"})
                 EXPECT_EQ(doc.bookmarkText(bookmark), mark(bookmark)) << bookmark;
             // With no A03 record the table stays as in the template: five rows, the first one
             // empty.
             EXPECT_EQ(rows(doc, "A03").value(0), (QStringList{"", "", "", ""}));
             EXPECT_EQ(rows(doc, "A03").size(), 5);
             EXPECT_EQ(doc.bookmarkText("pic"), "照片");
             EXPECT_TRUE(doc.pictures("pic").isEmpty());
         }},
        {"a photo goes to pic",
         [](ApplyDocTest &t, const QString &id) {
             // The photo is looked up by the candidate's id in PhotoPath, so the file name must be
             // exactly the id plus ".jpg".
             writeFile(QDir(t.state.PhotoPath).filePath(id + ".jpg"), fixtures::jpeg(90, 120));
         },
         [&](const docx::WordDocument &doc) {
             ASSERT_EQ(doc.pictures("pic").size(), 1);
             // Equal bytes mean the picture is embedded as it is, without being encoded again.
             EXPECT_EQ(doc.pictures("pic")[0].data, fixtures::jpeg(90, 120));
         }},
        {"a photo that is no picture leaves pic",
         [](ApplyDocTest &t, const QString &id) { writeFile(QDir(t.state.PhotoPath).filePath(id + ".jpg"), "none"); },
         [&](const docx::WordDocument &doc) {
             EXPECT_EQ(doc.bookmarkText("pic"), "照片");
             // Asks for the pictures of the whole document, so an image placed outside the
             // bookmark would be noticed as well.
             EXPECT_TRUE(doc.pictures().isEmpty());
         }},
    };
    int n = 10;
    for (const ApplyCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a candidate of its own, numbered from 11, because the rows of earlier
        // cases stay in the database.
        const QString id = addCandidate(++n, {{"A0101", QStringLiteral("人%1").arg(n)}});
        c.seed(*this, id);
        // Drops the paths of earlier cases, so the count of one below belongs to this output.
        launcher.opened.clear();
        ASSERT_TRUE(output(id));
        ASSERT_EQ(launcher.opened.size(), 1);
        c.check(*lastOutput());
    }
}

TEST_F(ApplyDocTest, SectorGroupsUseTheExpertTemplateAndTheAssociation)
{
    // Must be set before output() builds the report from the state; it decides both the template
    // and the text shown for B0101.
    state.UnitKind = quendal::UnitKind::SectorGroup;
    const QString id = fullCandidate(1);
    insert("B01", {{"A00", id}, {"B0101", "01"}});
    EXPECT_TRUE(output(id));
    // The suffix, in full-width brackets, is part of the stem and so appears in the working copy's
    // name and in the output's.
    const QString expertBase = kApplyBase + "（专家推荐）";
    EXPECT_EQ(documents(), (QStringList{expertBase + ".docx", expertBase + "_张三_20240305-140709.docx"}));
    const auto doc = lastOutput();
    EXPECT_TRUE(doc->text().startsWith("推荐书（专家推荐）"));
    // The same code "01" reads 市委组织部 for the default unit kind; here the association replaces it.
    EXPECT_EQ(doc->bookmarkText("B0101"), "Velmar专家联谊会");
    EXPECT_EQ(doc->bookmarkText("A0102"), "男");
}

TEST_F(ApplyDocTest, AnExistingWorkingCopyIsUsedAsItIsAndNeverWritten)
{
    const QString id = fullCandidate(1);
    QDir().mkpath(documentsFolder());
    const QString copy = QDir(documentsFolder()).filePath(kApplyBase + ".docx");
    // A valid document with another heading, so the output's first words tell whether it was built
    // from this copy or from the template.
    writeFile(copy, fixtures::docxBytes(applyTemplateBody("用户改过的推荐书")));
    const QByteArray digest = TestHome::fileDigest(copy);

    EXPECT_TRUE(output(id));
    EXPECT_TRUE(lastOutput()->text().startsWith("用户改过的推荐书"));
    EXPECT_EQ(TestHome::fileDigest(copy), digest);

    // Once removed, the next output copies the template again.
    QFile::remove(copy);
    EXPECT_TRUE(output(id));
    // The first output still exists under the same second, so this one goes to a second file, and
    // lastOutput() has to return the newer of the two.
    EXPECT_TRUE(lastOutput()->text().startsWith("推荐书"));
    EXPECT_EQ(TestHome::fileDigest(copy), TestHome::fileDigest(wordMod(kApplyBase + ".docx")));
}

TEST_F(ApplyDocTest, TwoOutputsInOneSecondGoToTwoFiles)
{
    const QString id = fullCandidate(1);
    EXPECT_TRUE(output(id));
    EXPECT_TRUE(output(id));
    const QString first = kApplyBase + "_张三_20240305-140709.docx";
    const QString second = kApplyBase + "_张三_20240305-140709 (2).docx";
    // The second file is listed before the first because a space sorts before "."; the launcher's
    // list below keeps the order of opening instead.
    EXPECT_EQ(documents(), (QStringList{kApplyBase + ".docx", second, first})) << "in name order";
    EXPECT_EQ(launcher.opened,
              (QStringList{QDir(documentsFolder()).filePath(first), QDir(documentsFolder()).filePath(second)}));
}

TEST_F(ApplyDocTest, AMissingTemplateShowsTheFileMessageAndMakesNothing)
{
    const QString id = fullCandidate(1);
    ASSERT_TRUE(QFile::remove(wordMod(kApplyBase + ".docx")));
    // Announces the box before the output raises it. A part of the text is enough, as the full
    // message checked below is longer.
    boxes.expect("文件操作失败！");
    EXPECT_TRUE(output(id)) << "the loop goes on";
    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.text, "文件操作失败！个人申请登记表表无法打印，请与管理员联系。");
    EXPECT_EQ(box.icon, Icon::Exclamation);
    EXPECT_EQ(box.title, "注意");
    EXPECT_TRUE(box.details.contains(kApplyBase)) << box.details.toStdString();
    // Not even a working copy may be left, since there was no template to copy.
    EXPECT_TRUE(documents().isEmpty());
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(ApplyDocTest, ADocumentTheDesktopCannotOpenStaysAndTheUserIsToldWhere)
{
    // Records the path and then reports failure, as a desktop with no program for the file would.
    // It is never handed to the report: creating it is enough for the path to arrive in its list.
    class RefusingLauncher : public RecordingLauncher {
    public:
        bool openFile(const QString &path) override
        {
            RecordingLauncher::openFile(path);
            return false;
        }
    } refusing;
    const QString id = fullCandidate(1);
    boxes.expect("无法自动打开");
    EXPECT_TRUE(output(id));
    const QString path = QDir(documentsFolder()).filePath(kApplyBase + "_张三_20240305-140709.docx");
    EXPECT_EQ(refusing.opened, QStringList{path});
    EXPECT_TRUE(QFile::exists(path));
    const platform::MessageRequest box = boxes.only();
    // The message shows the path in the platform's own notation, so the expected text is converted
    // the same way.
    EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(path))) << box.text.toStdString();
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_EQ(box.title, kTitle);
}

// prepare brings about the fault and returns the id to produce; inDetails is the piece of the
// cause that must reach the box's details, such as the name of a dropped table.
struct FailureCase {
    const char *what;
    std::function<QString(ApplyDocTest &)> prepare; // returns the id to produce
    QString inDetails;
};

TEST_F(ApplyDocTest, FailuresShowTheOneMessageWithTheCauseInItsDetailsAndLeaveNoFile)
{
    const QList<FailureCase> cases = {
        {"an id that is none", [](ApplyDocTest &) { return QStringLiteral("../../etc/passwd"); }, "../../etc/passwd"},
        {"a candidate deleted meanwhile", [](ApplyDocTest &) { return candidateId(99); }, candidateId(99)},
        {"a query failing",
         [](ApplyDocTest &t) {
             const QString id = t.fullCandidate(1);
             // The table is not restored, so the next case runs without it and still has to report
             // the working copy as its cause.
             platform::db::exec(t.db, "DROP TABLE A14");
             return id;
         },
         "A14"},
        {"a working copy that is no document",
         [](ApplyDocTest &t) {
             const QString id = t.fullCandidate(2);
             QDir().mkpath(t.documentsFolder());
             // An existing working copy is used as it is, so these bytes reach the document reader
             // instead of being replaced from the template.
             writeFile(QDir(t.documentsFolder()).filePath(kApplyBase + ".docx"), "not a zip");
             return id;
         },
         kApplyBase},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = c.prepare(*this);
        // Listed after prepare, which may itself put a file into the folder.
        const QStringList before = documents();
        // New for each case, so only() sees the one box of that case.
        ScriptedMessages local;
        local.expect("推荐表输出出错！");
        ApplyProbe probe(state);
        probe.setClsName(kTitle);
        probe.setDbsConnection(db);
        EXPECT_FALSE(probe.produceFor(id));
        const platform::MessageRequest box = local.only();
        EXPECT_EQ(box.text, "推荐表输出出错！");
        EXPECT_EQ(box.icon, Icon::Information);
        EXPECT_EQ(box.title, kTitle);
        EXPECT_TRUE(box.details.contains(c.inDetails)) << box.details.toStdString();
        // The underscore picks out the outputs, as the stem has none; a working copy made along
        // the way does not count.
        EXPECT_EQ(documents().filter("_"), before.filter("_")) << "no output file";
        EXPECT_TRUE(launcher.opened.isEmpty());
    }
}

TEST_F(ApplyDocTest, AFullDiskIsSaidUnderTheMessageAndLeavesNoFile)
{
    const QString id = fullCandidate(1);
    const QStringList before = documents();
    ScriptedMessages local;
    local.expect("磁盘已满，数据没有写入。请腾出磁盘空间后再试。");
    ApplyProbe probe(state);
    probe.setClsName(kTitle);
    probe.setDbsConnection(db);
    {
        // The limit is confined to this block, so that seeding before it and the checks after it
        // are not subject to it. Widening the block could make unrelated writes fail.
        const FileSizeLimit full(4096);
        // Without the limit in force the output would simply succeed, and the failure below would
        // point to the wrong cause.
        ASSERT_TRUE(full.isSet());
        EXPECT_FALSE(probe.produceFor(id));
    }
    const platform::MessageRequest box = local.only();
    // The working copy or the filled document, whichever meets the full disk first.
    EXPECT_TRUE(box.text.startsWith("推荐表输出出错！\n") ||
                box.text.startsWith("文件操作失败！个人申请登记表表无法打印，请与管理员联系。\n"))
        << box.text.toStdString();
    // This is the system's text for EFBIG, the error a write gets when it would pass the file size
    // limit; the user reads it as a full disk, and the details keep the real cause.
    EXPECT_TRUE(box.details.contains("File too large")) << box.details.toStdString();
    EXPECT_EQ(documents().filter("_"), before.filter("_")) << "no output file";
    EXPECT_TRUE(launcher.opened.isEmpty());
}

} // namespace
