// The overview list's pages: eight candidates a page, numbered across pages, of kind 1 only;
// printed with a wait after each page or previewed with the question between pages; ages by
// calendar year on the program's clock; a refused job and a missing printer.
#include "tests/lists/ListOutFixture.h"

#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "core/common/ModCollection.h"
#include "core/output/clsPrintGoOn.h"
#include "lists/clsPersonListOut.h"
#include "platform/Events.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace quendal;
using platform::Icon;

namespace {

struct PersonListOutTest : ListOutFixture {
    bool printOut(const QStringList &ids, bool preview = false)
    {
        clsPersonListOut output;
        output.setClsName(QStringLiteral("一览表输出"));
        output.setUnitNme(QStringLiteral("本单位"));
        output.setPrintPreview(preview);
        output.setA00Lst(ids.isEmpty() ? QString() : GetSqlInList(ids));
        output.setDbsConnection(db());
        return output.PrinterOut();
    }
    static QStringList ids(int from, int to)
    {
        QStringList list;
        for (int n = from; n <= to; ++n)
            list << candidateId(n);
        return list;
    }
};

QStringList filledRow(int n)
{
    return {QString::number(n),          QStringLiteral("候选人%1").arg(n), QStringLiteral("男"),
            QStringLiteral("中国共产党党员"), QStringLiteral("54"),           QStringLiteral("教授"),
            QStringLiteral("单位%1 书记").arg(n)};
}

const QStringList kEmptyRow(7, QString());

} // namespace

TEST_F(PersonListOutTest, PagesOfEightNumberedAcrossPagesEachAJobWithItsWait)
{
    struct Case {
        int candidates;
        int pages;
    };
    for (const Case c : {Case{8, 1}, Case{9, 2}, Case{17, 3}}) {
        SCOPED_TRACE(c.candidates);
        sql("delete from A01");
        recorder.clear();
        addCandidates(c.candidates);
        platform::resetRequestedWaits();
        ASSERT_TRUE(printOut(ids(1, c.candidates)));

        ASSERT_EQ(recorder.pages().size(), c.pages);
        EXPECT_EQ(platform::requestedWaitMs(), 10000LL * c.pages);
        for (int p = 1; p <= c.pages; ++p) {
            SCOPED_TRACE(p);
            const platform::RecordedPage &page = recorder.pages().at(p - 1);
            EXPECT_EQ(page.jobName, "人员一览表");
            EXPECT_FALSE(page.preview);
            EXPECT_EQ(page.layout.orientation(), QPageLayout::Landscape);
            EXPECT_EQ(page.layout.pageSize().id(), QPageSize::A4);
            EXPECT_EQ(page.waitAfterMs, clsPersonListOut::WaitAfterPageMs);
            EXPECT_EQ(header(page), (QStringList{"本单位", QStringLiteral("第 %1 页").arg(p),
                                                 QStringLiteral("共 %1 页").arg(c.pages)}));
            for (int i = 1; i <= 8; ++i) {
                const int n = (p - 1) * 8 + i;
                EXPECT_EQ(row(page, i), n <= c.candidates ? filledRow(n) : kEmptyRow) << "row " << i;
            }
        }
    }
    // The job's defaults stay for later jobs.
    EXPECT_EQ(platform::PrintService::instance().orientation(), QPageLayout::Landscape);
}

TEST_F(PersonListOutTest, PrintedPagesReadBackAsDrawn)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "poppler's tools are not installed";
    addCandidates(9);
    ASSERT_TRUE(printOut(ids(1, 9)));
    ASSERT_EQ(recorder.pages().size(), 2);
    const QString first = pageText(0);
    const QString second = pageText(1);
    EXPECT_EQ(unreadableParts(first + second), QString());
    for (const char *text : {"Arvesh人才候选人推荐人选情况一览表", "推荐单位:", "本单位", "第 1 页", "共 2 页", "序号",
                             "工作单位及职务", "备注", "候选人1", "候选人8", "中国共产党", "单位8 书记"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << "\n" << first.toStdString();
    EXPECT_FALSE(first.contains("候选人9"));
    EXPECT_TRUE(second.contains("第 2 页"));
    EXPECT_TRUE(second.contains("候选人9"));
    EXPECT_FALSE(second.contains("候选人1 ")) << second.toStdString();
}

TEST_F(PersonListOutTest, OnlyKindOneIsPrintedAndOtherKindsAloneGetTheMessage)
{
    addCandidates(2, 1, 1);
    addCandidates(2, 2, 3);
    addCandidates(2, 3, 5);
    {
        ScriptedMessages messages;
        messages.expect("没有可打印的人员信息！");
        EXPECT_TRUE(printOut(ids(3, 6)));
        EXPECT_EQ(messages.only().icon, Icon::Information);
        EXPECT_EQ(messages.only().title, "一览表输出");
        EXPECT_EQ(recorder.pageCount(), 0);
        // Nothing of the job was set up.
        EXPECT_EQ(platform::PrintService::instance().orientation(), QPageLayout::Portrait);
    }
    ASSERT_TRUE(printOut(ids(1, 6)));
    ASSERT_EQ(recorder.pages().size(), 1);
    EXPECT_EQ(header(recorder.pages().at(0)).last(), "共 1 页");
    EXPECT_EQ(row(recorder.pages().at(0), 2), filledRow(2));
    EXPECT_EQ(row(recorder.pages().at(0), 3), kEmptyRow);

    // No list: every candidate of kind 1.
    recorder.clear();
    addCandidates(7, 1, 7);
    ASSERT_TRUE(printOut({}));
    ASSERT_EQ(recorder.pages().size(), 2);
    EXPECT_EQ(row(recorder.pages().at(1), 1).mid(0, 2), (QStringList{"9", "候选人13"}));
}

TEST_F(PersonListOutTest, PreviewAsksBetweenPagesAndStopsOnTheAnswer)
{
    addCandidates(17);
    struct Case {
        const char *name;
        QList<bool> answers; // going on?
        int pagesShown;
    };
    for (const Case &c : {Case{"stop after the first", {false}, 1}, Case{"go on throughout", {true, true}, 3},
                          Case{"stop after the second", {true, false}, 2}}) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        platform::resetRequestedWaits();
        QStringList questions;
        {
            ScriptedDialogs dialogs;
            for (bool goOn : c.answers)
                dialogs.expect("dlgPrintGoOn", [&questions, goOn](QDialog &d) {
                    questions << child<QLabel>(d, "lblTitle")->text();
                    child<QPushButton>(d, goOn ? "cmdOk" : "cmdCancel")->click();
                });
            EXPECT_TRUE(printOut(ids(1, 17), true));
        }
        EXPECT_EQ(questions, QStringList(c.answers.size(), "是否继续浏览下一页？"));
        ASSERT_EQ(recorder.pageCount(), c.pagesShown);
        for (int p = 0; p < c.pagesShown; ++p) {
            EXPECT_TRUE(recorder.pages().at(p).preview);
            EXPECT_EQ(header(recorder.pages().at(p)).at(1), QStringLiteral("第 %1 页").arg(p + 1));
        }
        EXPECT_EQ(platform::requestedWaitMs(), 0) << "a preview does not wait";
    }
}

TEST_F(PersonListOutTest, AgeCountsCalendarYearsOnTheProgramsClockAndBlanksShowOneBlank)
{
    sql("insert into A01 (A00, A0101, A0104, A0115, A0136, A0199) values (?, '甲', '1960-12-31', '某单位', 1, 1)",
        {candidateId(1)});
    sql("insert into A01 (A00, A0101, A0104, A0136, A0199) values (?, '乙', '1960-12-01', 1, 2)", {candidateId(2)});
    sql("insert into A01 (A00, A0101, A0136, A0199) values (?, '丙', 1, 3)", {candidateId(3)});
    struct Case {
        QDateTime now;
        QString firstAge;
    };
    // Just after midnight local time on New Year's Day (still the old year in UTC), and the evening before.
    for (const Case &c : {Case{QDateTime(QDate(2026, 1, 1), QTime(0, 30)), "66"},
                          Case{QDateTime(QDate(2025, 12, 31), QTime(23, 59)), "65"}}) {
        SCOPED_TRACE(c.now.toString().toStdString());
        platform::Clock::set(c.now);
        recorder.clear();
        ASSERT_TRUE(printOut(ids(1, 3)));
        ASSERT_EQ(recorder.pages().size(), 1);
        const platform::RecordedPage &page = recorder.pages().at(0);
        EXPECT_EQ(row(page, 1), (QStringList{"1", "甲", " ", " ", c.firstAge, " ", "某单位"}));
        EXPECT_EQ(row(page, 2).at(4), c.firstAge);
        EXPECT_EQ(row(page, 3), (QStringList{"3", "丙", " ", " ", " ", " ", " "}));
    }
}

TEST_F(PersonListOutTest, ARefusedJobTakesTheErrorRoadAndLeavesNoFile)
{
    addCandidates(9);
    QTemporaryDir dir;
    platform::PrintRecorder printer(platform::PrintRecorder::Output::PrinterFiles);
    printer.setFolder(dir.filePath("missing"));
    ScriptedMessages messages;
    messages.expect("创建报表对象时出错！");
    EXPECT_FALSE(printOut(ids(1, 9)));
    EXPECT_EQ(messages.only().icon, Icon::Information);
    EXPECT_EQ(messages.only().title, "一览表输出");
    EXPECT_FALSE(messages.only().details.isEmpty());
    EXPECT_EQ(printer.pageCount(), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(PersonListOutTest, WithoutAnyPrinterTheDefaultsFailUnderTheOutputsName)
{
    addCandidates(3);
    recorder.setHasPrinter(false);
    ScriptedMessages messages;
    messages.expect("打印机");
    EXPECT_FALSE(printOut(ids(1, 3)));
    EXPECT_EQ(messages.only().icon, Icon::Information);
    EXPECT_EQ(messages.only().title, "一览表输出");
    EXPECT_EQ(recorder.pageCount(), 0);
}

TEST_F(PersonListOutTest, AnIdListThatIsNoListIsRefused)
{
    addCandidates(3);
    clsPersonListOut output;
    output.setClsName(QStringLiteral("一览表输出"));
    output.setA00Lst(QStringLiteral("('x') or 1=1 --"));
    output.setDbsConnection(db());
    ScriptedMessages messages;
    messages.expect("候选人列表不合法");
    EXPECT_FALSE(output.PrinterOut());
    EXPECT_EQ(recorder.pageCount(), 0);
}
