/*
 * Seeds a candidate's rows into the fixture's database, runs the summary report on them and checks
 * the filled document, the folder contents, the opened files and the message boxes. Most tests
 * call output, which sets up a fresh report and goes through PrinterOut; the database failure test
 * enters produceDocument through SummaryProbe. Database, launcher and message boxes belong to the
 * fixture, so rows and opened files pile up within a test that outputs more than once. An expected
 * message box is announced before the output that raises it.
 */
#include "tests/documents/DocumentOutputFixture.h"

#include "TestFiles.h"
#include "documents/clsReportPersonHZ.h"

#include "platform/Db.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace docfixture;
using platform::Icon;

namespace {

const QString kSummaryBase = QStringLiteral("候选人成果事迹汇总表");
const QString kTitle = QStringLiteral("候选人成果事迹汇总表输出");

// Opens the inner step to the test: PrinterOut still returns true after a missing template, so a
// failure is only visible as a return value from produceDocument.
class SummaryProbe : public quendal::clsReportPersonHZ {
public:
    using clsReportPersonHZ::clsReportPersonHZ;
    bool produceFor(const QString &a00)
    {
        m_currentA00 = a00;
        return produceDocument(a00);
    }
};

class SummaryDocTest : public DocumentOutputTest {
public:
    bool output(const QString &a00)
    {
        quendal::clsReportPersonHZ out(state);
        out.setClsName(kTitle);
        out.setDbsConnection(db);
        out.setA00Lst(QStringLiteral("('%1')").arg(a00));
        return out.PrinterOut();
    }

    // The place is a variant so that a case can pass Null with QVariant(). Places are given as
    // text, which matters for the ranked counts: "10" sorts before "3".
    void patent(const QString &id, int number, const char *kind, const QVariant &place)
    {
        insert("A21", {{"A00", id}, {"A2199", number}, {"A2104", kind}, {"A2113", place}});
    }
    // The level picks the table: "1" goes to A091, "2" to A092. The name carries the number, so
    // the order of the filled rows can be read off.
    void award(const QString &id, int number, const char *level)
    {
        insert("A09", {{"A00", id}, {"A0999", number}, {"A0910", level},
                       {"A0902", QStringLiteral("奖%1").arg(number)}, {"A0906", "一等"}, {"A0905", "1"}});
    }
};

TEST_F(SummaryDocTest, ASheetOfCountsAndTablesIsFilledIntoANewFileAndOpened)
{
    const QString id = addCandidate(1, {{"A0101", "李四"}, {"A0110", "0101"}, {"A0112", "011"}, {"A0115", "所"}});
    insert("B01", {{"A00", id}, {"B0101", "02"}});
    for (int i = 1; i <= 3; ++i)
        insert("A10", {{"A00", id}, {"A1099", i}});
    // A0899 runs from 7 down to 1, so the table can only come out as 1 to 7 if the output sorts by
    // it. The first two rows alone have A0805 "01", hence A08Num 2.
    for (int i = 1; i <= 7; ++i)
        insert("A08", {{"A00", id}, {"A0899", 8 - i}, {"A0805", i <= 2 ? "01" : "02"},
                       {"A0801", QStringLiteral("成果%1").arg(8 - i)}, {"A0803", "新"}, {"A0804", "益"}});
    // PeiYang is the sum of the four: 1 + 2 + 3 + 4 = 10.
    insert("A13", {{"A00", id}, {"A1301", 1}, {"A1302", 2}, {"A1303", 3}, {"A1304", 4}});
    patent(id, 1, "2", "3");
    patent(id, 2, "2", "4");
    patent(id, 3, "1", "0");
    patent(id, 4, "1", "10");
    patent(id, 5, "3", "1");
    patent(id, 6, "3", QVariant());
    for (int i = 1; i <= 3; ++i)
        award(id, i, "1");

    EXPECT_TRUE(output(id));
    // The literal time in the name only holds while the report's clock is pinned.
    const QString name = kSummaryBase + "_李四_20240305-140709.docx";
    EXPECT_EQ(documents(), (QStringList{kSummaryBase + ".docx", name}));
    EXPECT_EQ(launcher.opened, QStringList{QDir(documentsFolder()).filePath(name)});

    const auto doc = lastOutput();
    const QList<std::pair<const char *, const char *>> texts = {
        {"A0101", "李四"}, {"A0110", "机械工程"}, {"A0112", "教授"}, {"A0115", "所"},
        {"B0101", "市委宣传部"}, {"A10", "3"}, {"A08Num", "2"}, {"PeiYang", "10"},
        // kind "2" first; places compare as text, so "10" is among the first three and "4" and "0" are not
        {"zhuanli1", "2"}, {"zhuanli2", "2"}, {"zhuanli3", "2"},
        {"zhuanli4", "1"}, {"zhuanli5", "1"}, {"zhuanli6", "1"},
    };
    for (const auto &[bookmark, value] : texts)
        EXPECT_EQ(doc->bookmarkText(bookmark), QString::fromUtf8(value)) << bookmark;

    // Three awards give exactly three rows: neither the blank row nor the sample row that A092
    // still shows is left over.
    EXPECT_EQ(doc->tableCells("A091"), (QList<QStringList>{{"奖1", "一等", "1"}, {"奖2", "一等", "1"},
                                                            {"奖3", "一等", "1"}}));
    EXPECT_EQ(doc->tableCells("A092"), (QList<QStringList>{{"", "", ""}, {sample(1, 0), sample(1, 1), sample(1, 2)}}))
        << "no level-2 award: the table stays";
    const QList<QStringList> achievements = doc->tableCells("A08");
    ASSERT_EQ(achievements.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(achievements[i], (QStringList{QString::number(i + 1), "新", QStringLiteral("成果%1").arg(i + 1), "益"}));
}

struct SummaryCase {
    const char *what;
    std::function<void(SummaryDocTest &, const QString &id)> seed;
    QList<std::pair<const char *, QString>> expected; // bookmark and text; empty text: the template's mark
};

TEST_F(SummaryDocTest, EdgeCasesOfTheCounts)
{
    // An expected " " means the bookmark was overwritten with a blank, as for a record whose field
    // is Null; "" means it was not touched, as for a record that does not exist.
    const QList<SummaryCase> cases = {
        {"nothing at all: counts of zero, the rest as the template has it",
         [](SummaryDocTest &, const QString &) {},
         {{"A10", "0"}, {"A08Num", "0"}, {"zhuanli1", "0"}, {"zhuanli6", "0"}, {"PeiYang", ""}, {"B0101", ""},
          {"A0110", " "}}},
        {"a trainee number missing",
         [](SummaryDocTest &t, const QString &id) {
             // One Null blanks the whole sum; it is not skipped to give 1 + 2 + 4 = 7.
             t.insert("A13", {{"A00", id}, {"A1301", 1}, {"A1302", 2}, {"A1303", QVariant()}, {"A1304", 4}});
         },
         {{"PeiYang", " "}}},
        {"a trainee number stored as empty text",
         [](SummaryDocTest &t, const QString &id) {
             t.insert("A13", {{"A00", id}, {"A1301", 1}, {"A1302", ""}, {"A1303", 3}, {"A1304", 4}});
         },
         {{"PeiYang", " "}}},
        {"all trainee numbers zero",
         [](SummaryDocTest &t, const QString &id) {
             t.insert("A13", {{"A00", id}, {"A1301", 0}, {"A1302", 0}, {"A1303", 0}, {"A1304", 0}});
         },
         {{"PeiYang", "0"}}},
        {"a recommending record without its department",
         [](SummaryDocTest &t, const QString &id) { t.insert("B01", {{"A00", id}, {"B0101", QVariant()}}); },
         {{"B0101", " "}}},
        {"places 0 and 4 count only in the plain counts; 10 and 3 also ranked",
         [](SummaryDocTest &t, const QString &id) {
             // Kind "1" has two patents, so zhuanli2 is 2, but neither "0" nor "4" ranks, so
             // zhuanli5 is 0.
             t.patent(id, 1, "1", "0");
             t.patent(id, 2, "1", "4");
             t.patent(id, 3, "2", "10");
             t.patent(id, 4, "3", "3");
         },
         {{"zhuanli1", "1"}, {"zhuanli2", "2"}, {"zhuanli3", "1"}, {"zhuanli4", "1"}, {"zhuanli5", "0"},
          {"zhuanli6", "1"}}},
    };
    // Each case gets a candidate of its own, from 11 on, because the rows of earlier cases stay in
    // the database. The differing names also keep the output files apart.
    int n = 10;
    for (const SummaryCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = addCandidate(++n, {{"A0101", QStringLiteral("人%1").arg(n)}});
        c.seed(*this, id);
        launcher.opened.clear();
        ASSERT_TRUE(output(id));
        const auto doc = lastOutput();
        for (const auto &[bookmark, text] : c.expected)
            EXPECT_EQ(doc->bookmarkText(bookmark), text.isEmpty() ? mark(bookmark) : text) << bookmark;
        // No case adds awards, so the sample row must survive. value(1) yields an empty list if
        // the table is shorter, which fails the check instead of crashing.
        EXPECT_EQ(doc->tableCells("A091").value(1), (QStringList{sample(1, 0), sample(1, 1), sample(1, 2)}));
    }
}

TEST_F(SummaryDocTest, FailuresShowTheSummarysOwnMessageAndLeaveNoFile)
{
    const QString id = addCandidate(1, {{"A0101", "李四"}});
    // Without A21 the patent counts cannot be read, and the database's error, naming the table,
    // has to reach the box's details.
    platform::db::exec(db, "DROP TABLE A21");
    boxes.expect("成果事迹汇总表输出出错！");
    SummaryProbe probe(state);
    probe.setClsName(kTitle);
    probe.setDbsConnection(db);
    EXPECT_FALSE(probe.produceFor(id));
    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.text, "成果事迹汇总表输出出错！");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_EQ(box.title, kTitle);
    EXPECT_TRUE(box.details.contains("A21")) << box.details.toStdString();
    // Only the working copy of the template remains; no half-filled output is left beside it.
    EXPECT_EQ(documents(), QStringList{kSummaryBase + ".docx"});
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(SummaryDocTest, AMissingTemplateShowsTheFileMessage)
{
    const QString id = addCandidate(1, {{"A0101", "李四"}});
    ASSERT_TRUE(QFile::remove(wordMod(kSummaryBase + ".docx")));
    boxes.expect("文件操作失败！");
    // The result is true although nothing was made: the file failure is reported by the box alone,
    // under a fixed title and not the report's own.
    EXPECT_TRUE(output(id));
    EXPECT_EQ(boxes.only().title, "注意");
    EXPECT_EQ(boxes.only().icon, Icon::Exclamation);
    EXPECT_TRUE(documents().isEmpty());
    EXPECT_TRUE(launcher.opened.isEmpty());
}

} // namespace
