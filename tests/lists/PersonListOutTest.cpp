// The overview list's pages: eight candidates a page, numbered across pages, of kind 1 only;
// printed with a wait after each page or previewed with the question between pages; ages by
// calendar year on the program's clock; a refused job and a missing printer.
#include "tests/lists/ListOutFixture.h"

#include "GeneratedDatabase.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "core/common/ModCollection.h"
#include "core/output/clsPrintGoOn.h"
#include "lists/clsPersonListOut.h"
#include "platform/Events.h"

#include <QDir>
#include <QFile>
#include <QRectF>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace quendal;
using platform::Icon;

namespace {

// The helpers here drive a real clsPersonListOut against the fixture's database. The pages it
// prints or previews land in the fixture's recorder, where the tests read them back.
struct PersonListOutTest : ListOutFixture {
    // Each call builds a new output object, so nothing set for one run carries over to the next in
    // the same test. The result is PrinterOut's own: true also when there was nothing to print or
    // the preview was stopped, false when the run failed.
    bool printOut(const QStringList &ids, bool preview = false)
    {
        clsPersonListOut output;
        output.setClsName(QStringLiteral("一览表输出"));
        output.setUnitNme(QStringLiteral("本单位"));
        output.setPrintPreview(preview);
        // No ids means an empty string rather than an empty in-list, and the output then takes
        // every candidate of kind 1.
        output.setA00Lst(ids.isEmpty() ? QString() : GetSqlInList(ids));
        output.setDbsConnection(db());
        return output.PrinterOut();
    }
    // Both ends are included: ids(3, 6) gives four ids. A start beyond the end gives an empty
    // list, which printOut takes as "no list".
    static QStringList ids(int from, int to)
    {
        QStringList list;
        for (int n = from; n <= to; ++n)
            list << candidateId(n);
        return list;
    }
};

// The seven cells expected for a candidate made by addCandidates, in the order row() returns them.
// Number, name and unit follow n, the rest is fixed. The age of 54 depends on the birth date
// inserted and on the program's clock, so a change to either must be matched here.
QStringList filledRow(int n)
{
    return {QString::number(n),          QStringLiteral("候选人%1").arg(n), QStringLiteral("男"),
            QStringLiteral("中国共产党党员"), QStringLiteral("54"),           QStringLiteral("教授"),
            QStringLiteral("单位%1 书记").arg(n)};
}

// A row without a candidate reads as seven empty strings. That differs from a candidate's missing
// value, which reads as one blank, so the two cannot be mistaken for each other.
const QStringList kEmptyRow(7, QString());

} // namespace

TEST_F(PersonListOutTest, PagesOfEightNumberedAcrossPagesEachAJobWithItsWait)
{
    struct Case {
        int candidates;
        int pages;
    };
    // The counts sit at the edges of a page: 8 just fills one, 9 puts a single candidate on a
    // second, 17 fills two and starts a third.
    for (const Case c : {Case{8, 1}, Case{9, 2}, Case{17, 3}}) {
        SCOPED_TRACE(c.candidates);
        // The cases share one database and one recorder, so both are emptied first. Otherwise
        // candidate 1 would be inserted twice and the pages of the case before would be counted
        // again.
        sql("delete from A01");
        recorder.clear();
        addCandidates(c.candidates);
        // The requested waits add up over the jobs, so the sum has to start from zero in each
        // case.
        platform::resetRequestedWaits();
        ASSERT_TRUE(printOut(ids(1, c.candidates)));

        ASSERT_EQ(recorder.pages().size(), c.pages);
        // The wait follows the last page too: 17 candidates make 3 pages and 30000 ms.
        EXPECT_EQ(platform::requestedWaitMs(), 10000LL * c.pages);
        for (int p = 1; p <= c.pages; ++p) {
            SCOPED_TRACE(p);
            const RecordedPage &page = recorder.pages().at(p - 1);
            EXPECT_EQ(page.jobName, "人员一览表");
            EXPECT_FALSE(page.preview);
            EXPECT_EQ(page.layout.orientation(), QPageLayout::Landscape);
            EXPECT_EQ(page.layout.pageSize().id(), QPageSize::A4);
            EXPECT_EQ(page.waitAfterMs, clsPersonListOut::WaitAfterPageMs);
            EXPECT_EQ(header(page), (QStringList{"本单位", QStringLiteral("第 %1 页").arg(p),
                                                 QStringLiteral("共 %1 页").arg(c.pages)}));
            for (int i = 1; i <= 8; ++i) {
                // The number runs on across pages: row 1 of page 2 is (2 - 1) * 8 + 1 = 9. With 9
                // candidates, row 2 of that page would be 10 and must be empty.
                const int n = (p - 1) * 8 + i;
                EXPECT_EQ(row(page, i), n <= c.candidates ? filledRow(n) : kEmptyRow) << "row " << i;
            }
        }
    }
    // The job's defaults stay for later jobs.
    EXPECT_EQ(platform::PrintService::instance().orientation(), QPageLayout::Landscape);
}

// The other tests check the recorded values; this one reads the text back out of the PDF pages, so
// it also covers what the drawing makes of them.
TEST_F(PersonListOutTest, PrintedPagesReadBackAsDrawn)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "poppler's tools are not installed";
    addCandidates(9);
    ASSERT_TRUE(printOut(ids(1, 9)));
    ASSERT_EQ(recorder.pages().size(), 2);
    const QString first = pageText(0);
    const QString second = pageText(1);
    // Both pages are joined so that one check covers them; an empty result means no part was found
    // unreadable.
    EXPECT_EQ(unreadableParts(first + second), QString());
    for (const char *text : {"Arvesh人才候选人推荐人选情况一览表", "推荐单位:", "本单位", "第 1 页", "共 2 页", "序号",
                             "工作单位及职务", "备注", "候选人1", "候选人8", "中国共产党", "单位8 书记"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << "\n" << first.toStdString();
    // Candidate 9 is the first one past the eight rows of page 1, so the name must turn up on page
    // 2 alone.
    EXPECT_FALSE(first.contains("候选人9"));
    EXPECT_TRUE(second.contains("第 2 页"));
    EXPECT_TRUE(second.contains("候选人9"));
    EXPECT_FALSE(second.contains("候选人1 ")) << second.toStdString();
}

TEST_F(PersonListOutTest, OnlyKindOneIsPrintedAndOtherKindsAloneGetTheMessage)
{
    // The arguments are count, kind and first number: candidates 1 and 2 are of kind 1, 3 and 4 of
    // kind 2, 5 and 6 of kind 3.
    addCandidates(2, 1, 1);
    addCandidates(2, 2, 3);
    addCandidates(2, 3, 5);
    {
        ScriptedMessages messages;
        messages.expect("没有可打印的人员信息！");
        // Having nothing to print is no failure: the user gets a message and PrinterOut still
        // returns true.
        EXPECT_TRUE(printOut(ids(3, 6)));
        EXPECT_EQ(messages.only().icon, Icon::Information);
        EXPECT_EQ(messages.only().title, "一览表输出");
        // This can only be checked before the first real print of the test, because a job leaves
        // the print service set to landscape.
        EXPECT_EQ(recorder.pageCount(), 0);
        // Nothing of the job was set up.
        EXPECT_EQ(platform::PrintService::instance().orientation(), QPageLayout::Portrait);
    }
    // Six ids are asked for and two are of kind 1, so the total in the header must count the
    // printed candidates and not the ids.
    ASSERT_TRUE(printOut(ids(1, 6)));
    ASSERT_EQ(recorder.pages().size(), 1);
    EXPECT_EQ(header(recorder.pages().at(0)).last(), "共 1 页");
    EXPECT_EQ(row(recorder.pages().at(0), 2), filledRow(2));
    EXPECT_EQ(row(recorder.pages().at(0), 3), kEmptyRow);

    // No list: every candidate of kind 1.
    recorder.clear();
    // Numbers 7 to 13 join 1 and 2, which makes nine candidates of kind 1 and therefore two pages.
    // The ninth is candidate 13: the first column counts printed rows, whatever the candidate's
    // own number is.
    addCandidates(7, 1, 7);
    ASSERT_TRUE(printOut({}));
    ASSERT_EQ(recorder.pages().size(), 2);
    EXPECT_EQ(row(recorder.pages().at(1), 1).mid(0, 2), (QStringList{"9", "候选人13"}));
}

TEST_F(PersonListOutTest, PreviewAsksBetweenPagesAndStopsOnTheAnswer)
{
    // Three pages have two gaps between them, so at most two questions are asked and none follows
    // the last page.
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
        // Declared outside the block below because the dialog handlers write into it and it is
        // read after they are gone.
        QStringList questions;
        {
            ScriptedDialogs dialogs;
            // One dialog is scripted for each answer, in order. The handler runs later, inside
            // printOut, when this loop has ended, so it keeps its own copy of goOn.
            for (bool goOn : c.answers)
                dialogs.expect("dlgPrintGoOn", [&questions, goOn](QDialog &d) {
                    questions << child<QLabel>(d, "lblTitle")->text();
                    child<QPushButton>(d, goOn ? "cmdOk" : "cmdCancel")->click();
                });
            // Stopping the preview is the user's choice and not an error, so the result is true in
            // all three cases.
            EXPECT_TRUE(printOut(ids(1, 17), true));
        }
        EXPECT_EQ(questions, QStringList(c.answers.size(), "是否继续浏览下一页？"));
        // A page is shown before the question about the next one: the answers yes, no leave two
        // pages on record.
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
    // Born on the last day of 1960, so a count by birthdays would give 65 on 1 January 2026.
    // Counting calendar years gives 2026 - 1960 = 66.
    sql("insert into A01 (A00, A0101, A0104, A0115, A0136, A0199) values (?, '甲', '1960-12-31', '某单位', 1, 1)",
        {candidateId(1)});
    sql("insert into A01 (A00, A0101, A0104, A0136, A0199) values (?, '乙', '1960-12-01', 1, 2)", {candidateId(2)});
    // Without a birth date there is no age to count, and the cell shows a blank.
    sql("insert into A01 (A00, A0101, A0136, A0199) values (?, '丙', 1, 3)", {candidateId(3)});
    struct Case {
        QDateTime now;
        QString firstAge;
    };
    // Just after midnight local time on New Year's Day (still the old year in UTC), and the evening before.
    for (const Case &c : {Case{QDateTime(QDate(2026, 1, 1), QTime(0, 30)), "66"},
                          Case{QDateTime(QDate(2025, 12, 31), QTime(23, 59)), "65"}}) {
        SCOPED_TRACE(c.now.toString().toStdString());
        // The age is worked out while printing, so the clock has to be set before each run.
        platform::Clock::set(c.now);
        recorder.clear();
        ASSERT_TRUE(printOut(ids(1, 3)));
        ASSERT_EQ(recorder.pages().size(), 1);
        const RecordedPage &page = recorder.pages().at(0);
        // Sex, party, title and post are missing here. The first three show one blank each, while
        // the unit stands alone, with no blank left behind it for the missing post.
        EXPECT_EQ(row(page, 1), (QStringList{"1", "甲", " ", " ", c.firstAge, " ", "某单位"}));
        EXPECT_EQ(row(page, 2).at(4), c.firstAge);
        // With unit and post both missing, their shared column falls back to the single blank as
        // well.
        EXPECT_EQ(row(page, 3), (QStringList{"3", "丙", " ", " ", " ", " ", " "}));
    }
}

TEST_F(PersonListOutTest, ARefusedJobTakesTheErrorRoadAndLeavesNoFile)
{
    addCandidates(9);
    QTemporaryDir dir;
    // This recorder writes its jobs to files, and the checks below ask it instead of the fixture's
    // recorder.
    PrintRecorder printer(PrintRecorder::Output::PrinterFiles);
    // The folder is named but not created, so the job has nowhere to write its file.
    printer.setFolder(dir.filePath("missing"));
    ScriptedMessages messages;
    messages.expect("创建报表对象时出错！");
    EXPECT_FALSE(printOut(ids(1, 9)));
    EXPECT_EQ(messages.only().icon, Icon::Information);
    EXPECT_EQ(messages.only().title, "一览表输出");
    EXPECT_FALSE(messages.only().details.isEmpty());
    EXPECT_EQ(printer.pageCount(), 0);
    // The list takes in folders as well as files, so it also shows that the missing folder was not
    // created on the way.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(PersonListOutTest, AJobRefusedInTheMiddleStopsTheRunAfterThePagesBeforeIt)
{
    // The printer refuses the second page's job: the run stops there and nothing after it
    // counts as printed.
    addCandidates(17);
    // Jobs count from 1 and each page is its own job. Of the three that 17 candidates need, the
    // first is printed, the second refused and the third not begun.
    recorder.setRefusedJob(2);
    platform::resetRequestedWaits();
    ScriptedMessages messages;
    messages.expect("创建报表对象时出错！");
    EXPECT_FALSE(printOut(ids(1, 17)));
    EXPECT_EQ(messages.only().icon, Icon::Information);
    EXPECT_EQ(messages.only().title, "一览表输出");
    // The message itself is general; the reason, with the job's name, stands in the details.
    EXPECT_TRUE(messages.only().details.contains("打印机拒绝了打印作业“人员一览表”"))
        << messages.only().details.toStdString();
    EXPECT_EQ(recorder.printedCount(), 1);
    ASSERT_EQ(recorder.pages().size(), 1);
    EXPECT_EQ(header(recorder.pages().at(0)).at(1), "第 1 页");
    EXPECT_EQ(row(recorder.pages().at(0), 8), filledRow(8));
    // The first page was complete, its wait included, before the second job was refused.
    EXPECT_EQ(recorder.pages().at(0).waitAfterMs, clsPersonListOut::WaitAfterPageMs);
}

// With no printer at all the run fails before any page. The box still bears the name given by
// setClsName, so the user can tell which output it came from.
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
    // Built by hand because printOut passes its ids through GetSqlInList and so could not hand
    // over a raw text like this one.
    clsPersonListOut output;
    output.setClsName(QStringLiteral("一览表输出"));
    // The text begins as a proper list, ('x'), so the check has to judge the whole of it and not
    // just its start.
    output.setA00Lst(QStringLiteral("('x') or 1=1 --"));
    output.setDbsConnection(db());
    ScriptedMessages messages;
    messages.expect("候选人列表不合法");
    EXPECT_FALSE(output.PrinterOut());
    EXPECT_EQ(recorder.pageCount(), 0);
}

namespace {

// The words inside a label of the detail band (twips from the band's corner).
QVector<PdfWord> wordsWithin(const QVector<PdfWord> &words, const QRect &label)
{
    // The page margin; it must match the one the report is printed with, as must the band's top
    // below, or the boxes miss their labels.
    constexpr double margin = 36;        // points
    constexpr double detailTop = 1710.0; // twips: under the page header
    // Twenty twips make a point. A label at (720, 160) starts at 36 + 720 / 20 = 72 points across
    // and 36 + (1710 + 160) / 20 = 129.5 points down.
    const QRectF box(margin + label.x() / 20.0, margin + (detailTop + label.y()) / 20.0, label.width() / 20.0,
                     label.height() / 20.0);
    QVector<PdfWord> inside;
    for (const PdfWord &w : words) {
        // A word belongs to the label that holds its centre, with half a point of tolerance. A
        // word box reaching a little over the edge is therefore still counted.
        if (box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2)))
            inside.append(w);
    }
    return inside;
}

// The lines a reader sees inside a label of the detail band, read back from the page's
// words: their texts joined line by line, blanks left out.
QStringList linesWithin(const QVector<PdfWord> &words, const QRect &label)
{
    QVector<PdfWord> inside = wordsWithin(words, label);
    // Words whose tops differ by no more than a point count as one line and are ordered from left
    // to right. This relies on the lines lying clearly more than a point apart.
    std::sort(inside.begin(), inside.end(), [](const PdfWord &a, const PdfWord &b) {
        return std::abs(a.yMin - b.yMin) > 1 ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    QStringList lines;
    // Lies far above any word on the page, so the first word opens a line and lines.last() has
    // something to add to.
    double lineTop = -100;
    for (const PdfWord &w : inside) {
        if (std::abs(w.yMin - lineTop) > 1) {
            lines.append(QString());
            lineTop = w.yMin;
        }
        lines.last() += w.text;
    }
    return lines;
}

// The PDF's words come without the blanks between them, so expected texts lose theirs before they
// are compared. Only the plain blank is removed.
QString withoutBlanks(QString text)
{
    text.remove(u' ');
    return text;
}

} // namespace

// What a reader sees of long values on paper: a name whole, never below 7 points; the unit wrapped
// between words and shrunk before it is cut; the post always whole, behind the unit's "…"
// when the unit has to give way; a Latin word never broken while the line could break
// elsewhere.
TEST_F(PersonListOutTest, LongValuesWrapAndShrinkAndThePostStaysWhole)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "poppler's tools are not installed";
    const QString ellipsis(QChar(0x2026));
    const QString longName = QStringLiteral("欧阳VelmarArvesh测试员欧阳员");
    const QString mixedUnit = QStringLiteral("VelmarArvesh国际先进材料与智能制造联合研究院Oskel Institute of Advanced "
                                             "Materials第三分院综合管理办公室");
    // The 28 characters repeated four times make 112, cut to 100; three times that gives the 300
    // of the unit that cannot fit.
    const QString longestUnit = QStringLiteral("某某省某某市高新技术产业开发区管理委员会科技创新服务中心").repeated(4).left(100);
    const QString tooLongUnit = longestUnit.repeated(3);
    // Whole: the column reads exactly as given. PostAfterEllipsis: the start of the unit, "…",
    // then the post. Ellipsis: the start of the unit, then "…" as the last character.
    enum Shows { Whole, PostAfterEllipsis, Ellipsis };
    const struct {
        const char *what;
        QString name;
        QString unit;
        QVariant postCode; // GB12403: 840B 副大队长, 001A 书记
        QString shown;     // the unit's column, blanks left out, as it must read
        Shows shows;
        QStringList latinWords;
    } rows[] = {
        {"ordinary", QStringLiteral("候选人1"), QStringLiteral("单位1"), "001A", QStringLiteral("单位1书记"), Whole, {}},
        {"long mixed name and unit", longName, mixedUnit, "840B", withoutBlanks(mixedUnit) + QStringLiteral("副大队长"),
         Whole, {QStringLiteral("VelmarArvesh"), QStringLiteral("Institute"), QStringLiteral("Materials")}},
        {"Latin unit", QStringLiteral("Arvesh Velmar"), QStringLiteral("Oskel Institute of Advanced Materials Laboratory"),
         "840B", QStringLiteral("OskelInstituteofAdvancedMaterialsLaboratory副大队长"), Whole,
         {QStringLiteral("Institute"), QStringLiteral("Advanced"), QStringLiteral("Materials"), QStringLiteral("Laboratory")}},
        {"the longest unit", QStringLiteral("候选人4"), longestUnit, "840B", longestUnit + QStringLiteral("副大队长"), Whole,
         {}},
        {"too long a unit", QStringLiteral("候选人5"), tooLongUnit, "840B", QStringLiteral("副大队长"), PostAfterEllipsis,
         {}},
        {"too long a unit without post", QStringLiteral("候选人6"), tooLongUnit, QVariant(), QString(), Ellipsis, {}},
        {"post without unit", QStringLiteral("候选人7"), QString(), "840B", QStringLiteral("副大队长"), Whole, {}},
        {"unit without post", QStringLiteral("候选人8"), QStringLiteral("单位8"), QVariant(), QStringLiteral("单位8"), Whole,
         {}},
    };
    int n = 0;
    for (const auto &r : rows) {
        ++n;
        // An empty unit is stored as null, so "post without unit" tests a missing value and not an
        // empty text. A0199 gets the row's number.
        sql("insert into A01 (A00, A0101, A0113, A0115, A0136, A0199) values (?, ?, ?, ?, 1, ?)",
            {candidateId(n), r.name, r.postCode, r.unit.isEmpty() ? QVariant() : QVariant(r.unit), n});
    }
    // The eight rows fill exactly one page, so the entry at index i is expected in the page's row
    // i + 1.
    ASSERT_TRUE(printOut({}));
    ASSERT_EQ(recorder.pages().size(), 1);
    const QString path = pdfDir.filePath(QStringLiteral("long.pdf"));
    {
        // The inner block closes the file, so its content is written out before pdfWords opens it
        // by path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recorder.pages().at(0).pdf);
    }
    const QVector<PdfWord> words = pdfWords(path);
    // The tops of the eight rows' labels in twips, taken from the report's layout. The steps are
    // uneven (975, 955, 910 and so on), so they cannot be computed from a row height.
    constexpr int rowTops[] = {160, 1135, 2090, 3000, 3955, 4910, 5860, 6810};
    for (int i = 0; i < n; ++i) {
        const auto &r = rows[i];
        SCOPED_TRACE(r.what);
        const QStringList name = linesWithin(words, QRect(720, rowTops[i], 945, 690));
        EXPECT_EQ(name.join(QString()), withoutBlanks(r.name)) << name.join(u'|').toStdString();

        const QStringList unit = linesWithin(words, QRect(7290, rowTops[i], 4155, 690));
        const QString joined = unit.join(QString());
        // The bars show in a failure message where the lines broke.
        const std::string seen = unit.join(u'|').toStdString();
        switch (r.shows) {
        case Whole:
            EXPECT_EQ(joined, r.shown) << seen;
            break;
        case PostAfterEllipsis:
            EXPECT_TRUE(joined.endsWith(ellipsis + r.shown)) << seen;
            // Taking off the post and the sign, 4 + 1 = 5 characters for 副大队长, leaves what was
            // kept of the unit. It must be the unit's own beginning, with nothing dropped from the
            // middle.
            EXPECT_TRUE(r.unit.startsWith(joined.chopped(r.shown.size() + 1))) << seen;
            EXPECT_TRUE(unit.last().endsWith(r.shown)) << seen; // the post on one line
            break;
        case Ellipsis:
            EXPECT_TRUE(joined.endsWith(ellipsis)) << seen;
            EXPECT_TRUE(r.unit.startsWith(joined.chopped(1))) << seen;
            break;
        }
        EXPECT_LE(unit.size(), 5) << seen;
        for (const QString &word : r.latinWords) {
            // The joined text would hide a broken word, so each Latin word has to be found whole
            // within a single line.
            EXPECT_TRUE(std::any_of(unit.begin(), unit.end(), [&](const QString &l) { return l.contains(word); }))
                << word.toStdString() << ": " << seen;
        }
    }
    // Nothing of a name is set below 7 points: a Chinese character of the Song face is an em
    // wide.
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].what);
        for (const PdfWord &w : wordsWithin(words, QRect(720, rowTops[i], 945, 690))) {
            const QList<uint> characters = w.text.toUcs4();
            // Only words made up of wide characters can be measured by their width; Latin and
            // mixed words are passed over. Three characters 21 points wide give 7 points each, and
            // 6.95 leaves room for rounding.
            if (std::all_of(characters.begin(), characters.end(), [](uint c) { return c >= 0x2E80; }))
                EXPECT_GE((w.xMax - w.xMin) / characters.size(), 6.95) << w.text.toStdString();
        }
    }
}

namespace {

// The range leaves out punctuation and characters beyond 16 bits, so in printedSizes text.size()
// is the number of characters. An empty text is refused, which keeps that division from having a
// zero below it.
bool allHan(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const uint c : text.toUcs4()) {
        if (!(c >= 0x4E00 && c <= 0x9FFF))
            return false;
    }
    return true;
}

// The size in points each word is printed at: a Chinese character is one em wide; a word
// of other characters is measured by its height, against the heights of the Chinese words
// of the same page.
QList<double> printedSizes(const QVector<PdfWord> &words)
{
    // How tall a word's box is for each point of type size. Three characters 30 points wide are
    // set in 10 points; a box 12 points high then gives 1.2.
    QList<double> ratios;
    for (const PdfWord &w : words) {
        if (allHan(w.text))
            ratios << (w.yMax - w.yMin) / ((w.xMax - w.xMin) / w.text.size());
    }
    std::sort(ratios.begin(), ratios.end());
    // The middle value keeps a few odd words from shifting the scale. With a ratio of 1.2, a Latin
    // word 9.6 points high counts as 8 points. A page without Chinese words takes the height
    // itself as the size.
    const double ratio = ratios.isEmpty() ? 1.0 : ratios[ratios.size() / 2];
    // Holds one size for each word in the same order, so callers can use one index for both lists.
    QList<double> sizes;
    for (const PdfWord &w : words)
        sizes << (allHan(w.text) ? (w.xMax - w.xMin) / w.text.size() : (w.yMax - w.yMin) / ratio);
    return sizes;
}

} // namespace

// Names with Latin words and middle dots, units of 100 characters, empty optional fields:
// every name reads on its page and nothing prints below the 7-point floor.
TEST_F(PersonListOutTest, RealTextsPrintEveryNameAndNothingBelowSevenPoints)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "poppler's tools are not installed";
    constexpr int count = 24;
    const gendb::GenerateReport made =
        generated::replaceDatabase(state.DbConnName, home.dbPath(), count, 36, generated::realTexts());
    // Without a Latin name and a long unit among the generated rows, the checks below would pass
    // without testing what they are for.
    ASSERT_GE(made.latinNames, 1);
    ASSERT_GE(made.longUnits, 1);
    // The longest mixed names a clerk may type.
    sql("update A01 set A0101 = ? where A0199 = 1", {QStringLiteral("欧阳Maximilianus典范测试员长")});
    sql("update A01 set A0101 = ? where A0199 = 2", {QStringLiteral("阿卜杜勒·Maximilianus")});
    // Read after the two updates, so the names typed in above are looked for as well.
    const platform::db::RowSet names = platform::db::query(db(), "select A0101 from A01 order by A0199");
    ASSERT_TRUE(printOut({}));
    // Rounded up to whole pages: (24 + 7) / 8 = 3.
    ASSERT_EQ(recorder.pages().size(), (count + 7) / 8);
    QString all;
    QStringList belowFloor; // words printed below 7 points, with their sizes
    for (int i = 0; i < recorder.pages().size(); ++i) {
        const QString path = pdfDir.filePath(QStringLiteral("real%1.pdf").arg(i));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(recorder.pages().at(i).pdf);
        }
        const QVector<PdfWord> words = pdfWords(path);
        const QList<double> sizes = printedSizes(words);
        for (qsizetype w = 0; w < words.size(); ++w) {
            // Joined without any separator, so a name wrapped over two lines can still be found in
            // one piece.
            all += words[w].text;
            // A tenth of a point is allowed for measuring, so a word is listed only when it comes
            // out below 6.9.
            if (sizes[w] < 7.0 - 0.1)
                belowFloor << QStringLiteral("%1 (%2 pt)").arg(words[w].text).arg(sizes[w], 0, 'f', 2);
        }
    }
    for (int r = 0; r < names.recordCount(); ++r) {
        const QString name = withoutBlanks(names.at(r, 0).toString());
        EXPECT_TRUE(all.contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(belowFloor.isEmpty()) << belowFloor.join(", ").toStdString();
}
