/*
 * Runs clsApplyOut on candidates stored in a test database and checks the pages it hands to its
 * output. A fixture holds the database, the program state and the recording output; helpers insert
 * rows, run the form and look up labels by name on the recorded pages. Answers to message boxes
 * and dialogs have to be queued before the run that raises them. Most checks read captions
 * straight from the filled layouts, while the PDF tests print to a file and search the text
 * extracted from it. The blank layouts are also checked alone, without any candidate.
 */
#include "core/output/clsPrintGoOn.h"
#include "core/shell/AppState.h"
#include "documents/PdfPageOutput.h"
#include "documents/RptApplyOut.h"
#include "documents/clsApplyOut.h"

#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "WindowChild.h"
#include "platform/Db.h"
#include "platform/Events.h"
#include "tests/formats/report/PdfReadback.h"
#include "tests/formats/report/QtPrinters.h"

#include "formats/report/ReportError.h"
#include "formats/report/ReportInstance.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using quendal::clsApplyOut;
using report::ReportControl;
using report::ReportLayout;

namespace {

// The opinion texts are indented with this character: the expected lines below begin with four of
// them.
const QString Marker(QChar(0x7f));
const QString Crlf = QStringLiteral("\r\n");
// A wrapped line ends with CR LF, or with the text's own CR while the next begins with its LF.
const QRegularExpression LineBreaks(QStringLiteral("[\r\n]+"));

// The number is padded to eight digits, so idOf(7) gives 00000007-0000-4000-8000-000000000000. The
// preview test turns the first eight characters back into the number, so the padding and the width
// have to stay as they are.
QString idOf(int n) { return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 10, QLatin1Char('0')); }

// Every page handed over, as filled; printing can be made to fail.
class RecordingOutput : public quendal::ReportPageOutput {
public:
    // The layout is held by value, so a recorded page can still be read after the form that filled
    // it is gone.
    struct Page {
        bool previewed;
        ReportLayout layout;
    };

    // The throw comes before the count, so a run without a printer leaves defaultsSet at 0. The
    // table of runs that produce nothing relies on that.
    void setPortraitA4() override
    {
        if (noPrinter)
            throw std::runtime_error("no printer");
        ++defaultsSet;
    }
    // A refused page throws before it is appended, so pages holds just what was accepted.
    void print(const report::ReportInstance &page) override
    {
        if (refusePrint)
            throw std::runtime_error("refused");
        pages.append({false, page.page()});
    }
    void preview(const report::ReportInstance &page) override { pages.append({true, page.page()}); }

    QStringList names() const
    {
        QStringList list;
        for (const Page &p : pages)
            list << p.layout.name;
        return list;
    }

    QList<Page> pages;
    // Counts successful calls of setPortraitA4. A run that gets as far as its pages makes one such
    // call, however many candidates and pages follow.
    int defaultsSet = 0;
    bool refusePrint = false;
    bool noPrinter = false;
};

// A control of a filled page by name, case-blind; fails the test when there is none.
const ReportControl &control(const ReportLayout &page, const QString &name)
{
    // Returns a reference into the page passed in, so the caller must keep that layout alive while
    // using it. A temporary layout is fine within a single expression.
    for (const auto &s : page.sections) {
        for (const auto &c : s.controls) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        }
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so something must
    // still be returned. The empty control is static because the reference outlives this call.
    ADD_FAILURE() << page.name.toStdString() << " has no " << name.toStdString();
    static const ReportControl none;
    return none;
}

// What a label shows: its caption, or nothing when hidden.
QString shown(const ReportLayout &page, const QString &name)
{
    // The marker text keeps three cases apart that look alike on paper: a hidden label, a visible
    // label holding one space, and a visible label with an empty caption.
    const ReportControl &c = control(page, name);
    return c.visible ? c.caption : QStringLiteral("<hidden>");
}

QByteArray jpeg(const QColor &colour)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The test framework builds a new fixture for each test, so rows, recorded pages and scripted
// answers do not carry over from one test to the next.
class ApplyOutTest : public testing::Test {
protected:
    ApplyOutTest() : db(home.db())
    {
        state.ProgramDir = home.path();
        state.PhotoPath = home.file(QStringLiteral("QuenPhotos"));
        // The photo test opens files in this folder for writing, and QFile does not create missing
        // folders.
        QDir().mkpath(state.PhotoPath);
        output = std::make_shared<RecordingOutput>();
        // The total of requested waits is kept outside the fixture, so it is reset here. Otherwise
        // the checks on requestedWaitMs would include the waits of earlier tests.
        platform::resetRequestedWaits();
    }

    // Stores one A01 row and returns its id. The id and A0199 both come from n and replace any
    // such entries in values, so n must differ between the candidates of one test.
    QString addCandidate(int n, const QVariantMap &values = {})
    {
        QVariantMap row = values;
        row.insert(QStringLiteral("A00"), idOf(n));
        row.insert(QStringLiteral("A0199"), n);
        // A test that doesn't care about the name gets one that carries the number, such as 候选人3,
        // which lets the preview test tell candidates apart by their covers.
        if (!row.contains(QStringLiteral("A0101")))
            row.insert(QStringLiteral("A0101"), QStringLiteral("候选人%1").arg(n));
        insert(QStringLiteral("A01"), row);
        return idOf(n);
    }

    // Column names and values come from the same map, and QVariantMap lists both in key order, so
    // each value meets its own placeholder. Keys A00 and A0999 for table A09 give INSERT INTO A09
    // (A00,A0999) VALUES (?,?). Table and column names go into the statement as text; values are
    // bound.
    void insert(const QString &table, const QVariantMap &values)
    {
        QStringList marks(values.size(), QStringLiteral("?"));
        platform::db::exec(db,
                           QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           values.values());
    }

    // Takes the expected caption from the code table itself, so the tests hold whatever wording
    // that table has for the code.
    QString codeCaption(const QString &table, const QString &code)
    {
        return platform::db::scalar(db, QStringLiteral("SELECT DmCpt FROM %1 WHERE DmCod = ?").arg(table), {code})
            .toString();
    }

    // Runs the form on the candidates with the chosen pages.
    bool run(const QStringList &ids, const QList<int> &pages, bool preview = false)
    {
        // Each run uses a new form, so no setting is left over from the run before. All setters
        // come before PrinterOut, which does the work with what has been set.
        clsApplyOut form(state);
        form.setClsName(QStringLiteral("推荐书"));
        form.setPrintPreview(preview);
        form.setDbsConnection(db);
        form.setUnitNme(QStringLiteral("本单位"));
        // The form takes its candidates as a bracketed list of quoted ids, such as ('id1','id2').
        QStringList quoted;
        for (const QString &id : ids)
            quoted << QLatin1Char('\'') + id + QLatin1Char('\'');
        form.setA00Lst(QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')'));
        // pagesOf turns the chosen page numbers into the map the form wants. An empty list is a
        // valid choice with every page off, which differs from making no choice.
        form.setPrintPage(clsApplyOut::pagesOf(pages));
        form.setPageOutput(output);
        return form.PrinterOut();
    }

    // The chosen pages of the candidate printed into one PDF, finished.
    std::shared_ptr<quendal::PdfPageOutput> printPdf(const QString &id, const QList<int> &pages, const QString &path)
    {
        // The output is returned so that the caller can still read its page count after the file
        // is finished.
        auto pdf = std::make_shared<quendal::PdfPageOutput>(path);
        clsApplyOut form(state);
        form.setClsName(QStringLiteral("推荐书"));
        form.setDbsConnection(db);
        form.setA00Lst(QStringLiteral("('%1')").arg(id));
        form.setPrintPage(clsApplyOut::pagesOf(pages));
        form.setPageOutput(pdf);
        // EXPECT is used rather than ASSERT because the fatal form can stand only in functions
        // that return void. The same holds in onePage below.
        EXPECT_TRUE(form.PrinterOut());
        EXPECT_TRUE(pdf->finish()) << pdf->errorString().toStdString();
        return pdf;
    }

    // The one page made of the one candidate.
    ReportLayout onePage(const QString &id, int page)
    {
        // Pages of an earlier call are dropped first, so the count of 1 below speaks for this run
        // alone.
        output->pages.clear();
        EXPECT_TRUE(run({id}, {page}));
        EXPECT_EQ(output->pages.size(), 1);
        // When no page came out, an empty layout is returned instead of calling first() on an
        // empty list. Later label lookups then fail the test with a message rather than crash it.
        return output->pages.isEmpty() ? ReportLayout() : output->pages.first().layout;
    }

    // home must stay declared before db: members are built in the order of their declaration, and
    // the constructor takes db from home.
    TestHome home;
    QSqlDatabase db;
    quendal::AppState state;
    ScriptedMessages boxes;
    // Shared with the form, so a test can set its failure switches before the run and read the
    // recorded pages after it.
    std::shared_ptr<RecordingOutput> output;
};

TEST(RptApplyOutLayout, TenPagesWithTheirCaptionsAndFooters)
{
    for (int page = 1; page <= 10; ++page) {
        const ReportLayout layout = quendal::RptApplyOut(page);
        // The number is padded to three digits: page 1 is RptApplyOut001 and page 10 is
        // RptApplyOut010. Other tests identify pages by these names.
        EXPECT_EQ(layout.name, QStringLiteral("RptApplyOut%1").arg(page, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(layout.caption, page == 1 ? QStringLiteral("推荐书--首页") : QStringLiteral("推荐书--%1").arg(page));
        report::ReportInstance instance(layout);
        instance.section(QStringLiteral("section1"));
        // The cover has a single section and so no footer with a page number; the footer and label
        // checks start with page 2.
        if (page == 1) {
            EXPECT_EQ(layout.sections.size(), 1);
            continue;
        }
        EXPECT_EQ(instance.section(QStringLiteral("Section3")).control(QStringLiteral("LblPageNo")).caption(),
                  QString::number(page));
        // Data labels start empty: a row without data never shows a design caption.
        for (const auto &section : layout.sections) {
            for (const auto &c : section.controls) {
                if (c.kind == report::ReportControlKind::Label && c.name.startsWith(QLatin1String("LblA"))) {
                    EXPECT_TRUE(c.caption.isEmpty()) << c.name.toStdString();
                }
            }
        }
    }
    // Eleven is the first number past the last page, and it is rejected with an error instead of
    // yielding an empty layout.
    EXPECT_THROW(quendal::RptApplyOut(11), report::ReportError);
}

TEST_F(ApplyOutTest, TableRowsAreNumberedByPositionAndRowsWithoutDataHidden)
{
    // Record numbers out of order and with gaps: the page shows positions 1..n in
    // record-number order, the first eight when there are more.
    const struct {
        // The cases lie around the limit of eight rows: none, one below, exactly full and one too
        // many.
        int awards;
        int shownRows;
    } cases[] = {{0, 0}, {7, 7}, {8, 8}, {9, 8}};
    // Runs on across the cases, so each case has a candidate of its own and never sees the awards
    // of another.
    int n = 0;
    for (const auto &c : cases) {
        const QString id = addCandidate(++n);
        // Awards go in last first with numbers 90, 80 down to 10. With nine of them, row 1 must
        // show 1 and 成果1, not 10, and the ninth award must be missing.
        for (int a = c.awards; a >= 1; --a)
            insert(QStringLiteral("A09"), {{QStringLiteral("A00"), id},
                                           {QStringLiteral("A0999"), a * 10},
                                           {QStringLiteral("A0901"), QStringLiteral("成果%1").arg(a)},
                                           {QStringLiteral("A0905"), QStringLiteral(" 第一 ")}});
        const ReportLayout page = onePage(id, 5);
        for (int row = 1; row <= 8; ++row) {
            SCOPED_TRACE(testing::Message() << c.awards << " awards, row " << row);
            if (row <= c.shownRows) {
                EXPECT_EQ(shown(page, QStringLiteral("LblA0999_%1").arg(row)), QString::number(row));
                EXPECT_EQ(shown(page, QStringLiteral("LblA0901_%1").arg(row)), QStringLiteral("成果%1").arg(row));
                // The stored value has a space on each side, which the page trims away.
                EXPECT_EQ(shown(page, QStringLiteral("LblA0905_%1").arg(row)), QStringLiteral("第一"));
                // A0909 was not stored. In a row that has data, a missing value shows as one space
                // and the label stays visible; only rows without data are hidden.
                EXPECT_EQ(shown(page, QStringLiteral("LblA0909_%1").arg(row)), QStringLiteral(" "));
            } else {
                for (const char *prefix : {"LblA0999_", "LblA0901_", "LblA0902_", "LblA0909_"})
                    EXPECT_EQ(shown(page, QLatin1String(prefix) + QString::number(row)), QStringLiteral("<hidden>"));
            }
        }
    }
}

TEST_F(ApplyOutTest, BasicDataDatesPeriodsAndCodeCaptions)
{
    // Besides plain values, this candidate has a code that is not in its table and an address
    // padded with spaces, to show what the page makes of each.
    const QString withDates = addCandidate(1, {{QStringLiteral("A0104"), QStringLiteral("1960-05-03")},
                                               {QStringLiteral("A0108"), QStringLiteral("1982-07-01")},
                                               {QStringLiteral("A0102"), QStringLiteral("1")},
                                               {QStringLiteral("A0103"), QStringLiteral("no such code")},
                                               {QStringLiteral("A0121"), QStringLiteral("  长江路1号  ")}});
    const QString without = addCandidate(2);
    // Study periods: both months, only the start, only the end, neither.
    const struct {
        const char *start;
        const char *end;
        const char *shown;
    } periods[] = {{"1978-09-01", "1982-07-01", "1978.09--1982.07"},
                   {"1983-09-01", nullptr, "1983.09--"},
                   {nullptr, "1990-01-01", "--1990.01"},
                   {nullptr, "", " "}};
    // Records are numbered in the order of the table above, and each school carries its record
    // number. The schools therefore reveal how the page has sorted the periods.
    int record = 0;
    for (const auto &p : periods) {
        ++record;
        // A null pointer in the table is stored as a database NULL, while the last end date is an
        // empty string. The page treats both as no date.
        insert(QStringLiteral("A02"),
               {{QStringLiteral("A00"), withDates},
                {QStringLiteral("A0299"), record},
                {QStringLiteral("A0201"), p.start ? QVariant(QString::fromUtf8(p.start)) : QVariant()},
                {QStringLiteral("A0201A"), p.end ? QVariant(QString::fromUtf8(p.end)) : QVariant()},
                {QStringLiteral("A0202"), QStringLiteral("学校%1").arg(record)}});
    }

    const ReportLayout page = onePage(withDates, 2);
    EXPECT_EQ(shown(page, QStringLiteral("LblA0104")), QStringLiteral("1960年05月03日"));
    EXPECT_EQ(shown(page, QStringLiteral("LblA0108")), QStringLiteral("1982.07"));
    EXPECT_EQ(shown(page, QStringLiteral("LblA0102")), codeCaption(QStringLiteral("GB2261"), QStringLiteral("1")));
    // An unknown code shows one space, neither the raw code nor an error.
    EXPECT_EQ(shown(page, QStringLiteral("LblA0103")), QStringLiteral(" "));
    EXPECT_EQ(shown(page, QStringLiteral("LblA0121")), QStringLiteral("长江路1号"));
    EXPECT_EQ(shown(page, QStringLiteral("LblA0301_1")), QStringLiteral("<hidden>"));
    // Missing starts sort first, as the set is ordered by its start, then its end.
    QStringList shownPeriods;
    QStringList schools;
    for (int row = 1; row <= 4; ++row) {
        shownPeriods << shown(page, QStringLiteral("LblA0201_%1").arg(row));
        schools << shown(page, QStringLiteral("LblA0202_%1").arg(row));
    }
    // Records 3 and 4 have no start and come first. Between them the empty end of record 4 sorts
    // before 1990-01-01, so the order is 4, 3, 1, 2, which the schools below confirm.
    EXPECT_EQ(shownPeriods, (QStringList{QStringLiteral(" "), QStringLiteral("--1990.01"),
                                         QStringLiteral("1978.09--1982.07"), QStringLiteral("1983.09--")}));
    EXPECT_EQ(schools, (QStringList{QStringLiteral("学校4"), QStringLiteral("学校3"), QStringLiteral("学校1"),
                                    QStringLiteral("学校2")}));
    EXPECT_EQ(shown(page, QStringLiteral("LblA0201_5")), QStringLiteral("<hidden>"));

    const ReportLayout empty = onePage(without, 2);
    // Without a date the full form keeps its bare units for year, month and day, while the short
    // year and month form shrinks to one space.
    EXPECT_EQ(shown(empty, QStringLiteral("LblA0104")), QStringLiteral("年月日"));
    EXPECT_EQ(shown(empty, QStringLiteral("LblA0108")), QStringLiteral(" "));
}

TEST_F(ApplyOutTest, CoverTrimsTheDepartmentAndCountsPrintZero)
{
    const QString full = addCandidate(1, {{QStringLiteral("A0115"), QStringLiteral("第一研究所")}});
    insert(QStringLiteral("B01"), {{QStringLiteral("A00"), full}, {QStringLiteral("B0101"), QStringLiteral("01")}});
    // Only A1302 is stored, so the other counts in this row are NULL. They must print as 0 on page
    // 7, next to the 4.
    insert(QStringLiteral("A13"), {{QStringLiteral("A00"), full}, {QStringLiteral("A1302"), 4}});
    // The empty string in A1004 is a count too, and page 6 shows it as 0.
    insert(QStringLiteral("A10"), {{QStringLiteral("A00"), full},
                                   {QStringLiteral("A1099"), 1},
                                   {QStringLiteral("A1001"), QStringLiteral("论文")},
                                   {QStringLiteral("A1004"), QStringLiteral("")}});
    const QString bare = addCandidate(2);

    ReportLayout cover = onePage(full, 1);
    EXPECT_EQ(shown(cover, QStringLiteral("LblA0115")), QStringLiteral("第一研究所"));
    EXPECT_EQ(shown(cover, QStringLiteral("LblB0101")), codeCaption(QStringLiteral("KDTB38"), QStringLiteral("01")));
    cover = onePage(bare, 1);
    // This candidate has no B01 row at all, so the label keeps its empty design caption. The
    // department below is a missing value in an existing A01 row and shows one space.
    EXPECT_EQ(shown(cover, QStringLiteral("LblB0101")), QString());
    EXPECT_EQ(shown(cover, QStringLiteral("LblA0115")), QStringLiteral(" "));

    const ReportLayout training = onePage(full, 7);
    QStringList counts;
    for (const char *c : {"LblA1301", "LblA1302", "LblA1303", "LblA1304"})
        counts << shown(training, QLatin1String(c));
    EXPECT_EQ(counts,
              (QStringList{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(shown(training, QStringLiteral("LblA1305")), QStringLiteral(" "));
    const ReportLayout noTraining = onePage(bare, 7);
    // Zeros appear only where an A13 row exists. Without one the counts stay empty.
    EXPECT_EQ(shown(noTraining, QStringLiteral("LblA1301")), QString());
    EXPECT_EQ(shown(noTraining, QStringLiteral("LblA1305")), QString());

    const ReportLayout papers = onePage(full, 6);
    EXPECT_EQ(shown(papers, QStringLiteral("LblA1004_1")), QStringLiteral("0"));
    EXPECT_EQ(shown(papers, QStringLiteral("LblA1099_1")), QStringLiteral("1"));
    EXPECT_EQ(shown(papers, QStringLiteral("LblA1001_2")), QStringLiteral("<hidden>"));
}

// Paragraphs short enough to take one line each: "第01行……".
QString numberedLines(int count)
{
    // Two-digit numbers keep the lines distinct in searches. No line break follows the last line.
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("第%1行意见").arg(i, 2, 10, QLatin1Char('0'));
    return lines.join(Crlf);
}

TEST_F(ApplyOutTest, OpinionsKeepTheirFirst32And11Lines)
{
    const QString id = addCandidate(1);
    // Both texts exceed their limits, 40 lines against 32 and 15 against 11, so both must be cut.
    insert(QStringLiteral("B01"), {{QStringLiteral("A00"), id},
                                   {QStringLiteral("B0102"), numberedLines(40)},
                                   {QStringLiteral("B0103"), numberedLines(15)}});
    const QString few = addCandidate(2);
    insert(QStringLiteral("B01"), {{QStringLiteral("A00"), few}, {QStringLiteral("B0102"), numberedLines(3)}});

    const ReportLayout page = onePage(id, 9);
    // The wrapped text has a break after its last line as well. Skipping empty parts keeps that
    // break from counting as an extra line.
    const QStringList unit = shown(page, QStringLiteral("LblB0102")).split(LineBreaks, Qt::SkipEmptyParts);
    ASSERT_EQ(unit.size(), 32);
    EXPECT_EQ(unit.first(), Marker.repeated(4) + QStringLiteral("第01行意见"));
    // The last line shown says that the opinion goes on.
    EXPECT_EQ(unit.last(), Marker.repeated(4) + QStringLiteral("第32行意见…"));
    const QStringList department = shown(page, QStringLiteral("LblB0103")).split(LineBreaks, Qt::SkipEmptyParts);
    ASSERT_EQ(department.size(), 11);
    EXPECT_EQ(department.last(), Marker.repeated(4) + QStringLiteral("第11行意见…"));
    EXPECT_EQ(shown(page, QStringLiteral("LblB0103ddd")), QString());

    const ReportLayout short_ = onePage(few, 9);
    // Three lines give three breaks, since the last line ends with one too. Nothing was cut, so no
    // ellipsis may appear.
    EXPECT_EQ(shown(short_, QStringLiteral("LblB0102")).count(Crlf), 3);
    EXPECT_FALSE(shown(short_, QStringLiteral("LblB0102")).contains(QChar(0x2026)));
    // A missing opinion wraps as an empty text: the indent alone.
    EXPECT_EQ(shown(short_, QStringLiteral("LblB0103")), Marker.repeated(4) + Crlf);
}

TEST_F(ApplyOutTest, PhotoOnlyFromAReadableFileOfTheCandidate)
{
    const QString withPhoto = addCandidate(1);
    const QString withoutPhoto = addCandidate(2);
    const QString badPhoto = addCandidate(3);
    // Photos are found by candidate id in the photo folder. The ASSERT inside leaves only this
    // lambda, not the test, when a file cannot be opened.
    const auto write = [&](const QString &id, const QByteArray &bytes) {
        QFile file(QDir(state.PhotoPath).filePath(id + QStringLiteral(".jpg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(withPhoto, jpeg(Qt::red));
    write(badPhoto, "not a picture");

    EXPECT_TRUE(control(onePage(withPhoto, 2), QStringLiteral("imgPhoto")).picture);
    // A candidate without a photo file still gets the page, just without a picture; onePage has
    // checked that it came out.
    EXPECT_FALSE(control(onePage(withoutPhoto, 2), QStringLiteral("imgPhoto")).picture);

    // A file no reader takes fails its page; the run goes on with the next page.
    output->pages.clear();
    boxes.expect(QStringLiteral("创建报表对象时出错！"));
    EXPECT_TRUE(run({badPhoto}, {2, 3}));
    // Page 2 broke off at the unreadable photo and never reached the output, while page 3 did. The
    // run as a whole still counts as successful.
    EXPECT_EQ(output->names(), QStringList{QStringLiteral("RptApplyOut003")});
    EXPECT_EQ(boxes.only().icon, platform::Icon::Information);
    EXPECT_EQ(boxes.only().title, QStringLiteral("推荐书"));
}

TEST_F(ApplyOutTest, PreviewAsksBetweenCandidatesOnly)
{
    // The ids are passed as a, b, c, but the numbers are 3, 1, 2. The pages must come in ascending
    // number: b, c, a.
    const QString a = addCandidate(3), b = addCandidate(1), c = addCandidate(2);
    const struct {
        QList<bool> answers; // go on?
        QStringList candidates;
    } cases[] = {{{true, true}, {b, c, a}}, {{false}, {b}}, {{true, false}, {b, c}}};
    for (const auto &k : cases) {
        output->pages.clear();
        ScriptedDialogs dialogs;
        QStringList questions;
        for (bool goOn : k.answers) {
            // goOn is captured by value because the handler runs later, when this loop has ended.
            // The list of questions lives until after the run, so a reference will do.
            dialogs.expect(QStringLiteral("dlgPrintGoOn"), [&questions, goOn](QDialog &d) {
                questions << child<QLabel>(d, "lblTitle")->text();
                child<QPushButton>(d, goOn ? "cmdOk" : "cmdCancel")->click();
            });
        }
        EXPECT_TRUE(run({a, b, c}, {1, 10}, true));
        EXPECT_EQ(questions, QStringList(k.answers.size(), QStringLiteral("是否继续浏览下一人？")));
        QStringList names;
        for (const auto &p : output->pages) {
            EXPECT_TRUE(p.previewed);
            // Only the cover is used for the names, so each candidate counts once although two
            // pages are shown.
            if (p.layout.name == QLatin1String("RptApplyOut001"))
                names << shown(p.layout, QStringLiteral("LblA0101"));
        }
        QStringList expected;
        // Gets the name back from the id: 00000003 becomes 3 and so 候选人3.
        for (const QString &id : k.candidates)
            expected << QStringLiteral("候选人%1").arg(id.left(8).toInt());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(output->pages.size(), 2 * k.candidates.size());
    }
    // Previewed pages request no waits; only printed ones do.
    EXPECT_EQ(platform::requestedWaitMs(), 0);
}

TEST_F(ApplyOutTest, PreviewWithEveryPageOffStillAsksBetweenCandidates)
{
    const QString a = addCandidate(1), b = addCandidate(2);
    ScriptedDialogs dialogs;
    dialogs.expect(QStringLiteral("dlgPrintGoOn"), [](QDialog &d) { child<QPushButton>(d, "cmdOk")->click(); });
    // No page is chosen, yet the step from one candidate to the next still asks, and the page
    // defaults are still set once.
    EXPECT_TRUE(run({a, b}, {}, true));
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("dlgPrintGoOn")});
    EXPECT_TRUE(output->pages.isEmpty());
    EXPECT_EQ(output->defaultsSet, 1);
}

TEST_F(ApplyOutTest, PrintingNeverAsksAndWaitsAfterEachPage)
{
    const QString a = addCandidate(1), b = addCandidate(2);
    EXPECT_TRUE(run({a, b}, {1, 4, 10}));
    // All chosen pages of one candidate come out before the next candidate starts.
    EXPECT_EQ(output->names(), (QStringList{QStringLiteral("RptApplyOut001"), QStringLiteral("RptApplyOut004"),
                                            QStringLiteral("RptApplyOut010"), QStringLiteral("RptApplyOut001"),
                                            QStringLiteral("RptApplyOut004"), QStringLiteral("RptApplyOut010")}));
    // Two candidates with three pages each make six waits of 20000 ms, 120000 ms in total. The
    // last page is followed by a wait as well.
    EXPECT_EQ(platform::requestedWaitMs(), 6 * 20000);
    EXPECT_EQ(output->defaultsSet, 1);
}

TEST_F(ApplyOutTest, ARefusedPageIsReportedAndTheRunGoesOn)
{
    const QString a = addCandidate(1), b = addCandidate(2);
    output->refusePrint = true;
    // One message for each refused page, so two candidates with one page each need two answers.
    boxes.expect(QStringLiteral("创建报表对象时出错！")).expect(QStringLiteral("创建报表对象时出错！"));
    EXPECT_TRUE(run({a, b}, {10}));
    EXPECT_TRUE(boxes.allAnswered());
    // Nothing was handed to a printer, so nothing waits.
    EXPECT_EQ(platform::requestedWaitMs(), 0);
}

TEST_F(ApplyOutTest, RunsThatProduceNothing)
{
    const QString stored = addCandidate(1);
    const struct {
        const char *name;
        QString list;
        // No value means that setPrintPage is not called at all. A map must cover all pages: the
        // one with just pages 1 and 2 is refused as a whole.
        std::optional<QMap<int, int>> pages;
        bool noPrinter;
        const char *message; // nullptr: none
        // False means that the run could not start. Unknown ids and a choice with every page off
        // are not errors and give true.
        bool result;
        int defaultsSet;
    } cases[] = {
        {"unknown ids", QStringLiteral("('%1','%2')").arg(idOf(7), idOf(8)), clsApplyOut::pagesOf({1}), false,
         "没有人员信息输出！", true, 0},
        {"every page off", QStringLiteral("('%1')").arg(stored), clsApplyOut::pagesOf({}), false, nullptr, true, 1},
        {"an id that is none", QStringLiteral("('%1','../x')").arg(stored), clsApplyOut::pagesOf({1}), false,
         "创建报表对象时出错！", false, 0},
        {"an empty list", QString(), clsApplyOut::pagesOf({1}), false, "创建报表对象时出错！", false, 0},
        {"no page choice", QStringLiteral("('%1')").arg(stored), std::nullopt, false, "创建报表对象时出错！", false, 0},
        {"a page missing from the choice", QStringLiteral("('%1')").arg(stored), QMap<int, int>{{1, 1}, {2, 1}}, false,
         "创建报表对象时出错！", false, 0},
        {"no printer", QStringLiteral("('%1')").arg(stored), clsApplyOut::pagesOf({1}), true, "创建报表对象时出错！",
         false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so that only() below sees the box of this case and nothing
        // earlier.
        ScriptedMessages messages;
        if (c.message)
            messages.expect(QString::fromUtf8(c.message));
        // Replaced for each case, so recorded pages and the count of defaults start from zero.
        output = std::make_shared<RecordingOutput>();
        output->noPrinter = c.noPrinter;
        // Built here rather than through run(), which always passes a page choice and a
        // well-formed list and so could not produce the broken cases.
        clsApplyOut form(state);
        form.setClsName(QStringLiteral("推荐书"));
        form.setDbsConnection(db);
        form.setA00Lst(c.list);
        if (c.pages)
            form.setPrintPage(*c.pages);
        form.setPageOutput(output);
        EXPECT_EQ(form.PrinterOut(), c.result);
        EXPECT_TRUE(messages.allAnswered());
        if (c.message) {
            EXPECT_EQ(messages.only().icon, platform::Icon::Information);
            EXPECT_EQ(messages.only().title, QStringLiteral("推荐书"));
        }
        EXPECT_TRUE(output->pages.isEmpty());
        EXPECT_EQ(output->defaultsSet, c.defaultsSet);
    }
}

TEST_F(ApplyOutTest, TheWholeFormReadsBackFromPdf)
{
    // The text is read back with external tools. Where they are missing, the test is skipped
    // rather than failed.
    if (!havePopplerTools())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString id = addCandidate(1, {{QStringLiteral("A0101"), QStringLiteral("张人页")},
                                        {QStringLiteral("A0104"), QStringLiteral("1960-05-03")}});
    insert(QStringLiteral("A09"), {{QStringLiteral("A00"), id},
                                   {QStringLiteral("A0999"), 5},
                                   {QStringLiteral("A0901"), QStringLiteral("大型水坝监测")}});
    insert(QStringLiteral("B01"), {{QStringLiteral("A00"), id},
                                   {QStringLiteral("B0102"), numberedLines(40)},
                                   {QStringLiteral("B0103"), numberedLines(15)}});
    const QString path = home.file(QStringLiteral("form.pdf"));
    const auto pdf = printPdf(id, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, path);
    EXPECT_EQ(pdf->pageCount(), 10);
    EXPECT_EQ(pdf->defaultsSet(), 1);

    const QString text = pdfText(path);
    EXPECT_EQ(unreadableParts(text), QString());
    // A form feed separates the pages in the extracted text. Skipping empty parts drops the piece
    // after a trailing one.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 10);
    EXPECT_EQ(pdfPageSize(path).toStdString(), "595 x 842 pts (A4)");
    // Pages are counted from 1 here, as on the form, and the loop below subtracts one for the list
    // index.
    const struct {
        int page;
        const char *expected;
    } lines[] = {
        {1, "张人页"},
        {1, "候选人推荐书"},
        {2, "一、基本情况"},
        {2, "1960年05月03日"},
        {2, "主要专业技术工作经历"},
        {3, "参加国内外重要学术会议情况"},
        {4, "二、候选人主要成就、贡献及学风道德情况"},
        {5, "（一）专业获奖信息"},
        {5, "大型水坝监测"},
        {6, "论文和著作目录"},
        {7, "候选人培养人才情况"},
        {8, "以上各项所填内容，请候选人确认签字："},
        {9, "第32行意见"},
        {9, "第11行意见"},
        {10, "评选委员会分组评审意见"},
    };
    for (const auto &l : lines)
        EXPECT_TRUE(pages.at(l.page - 1).contains(QString::fromUtf8(l.expected)))
            << "page " << l.page << ": " << l.expected << "\n"
            << pages.at(l.page - 1).toStdString();
    // The footer holds the page number, so it must be the last text on the page. The cover has no
    // footer and is left out.
    for (int page = 2; page <= 10; ++page)
        EXPECT_TRUE(pages.at(page - 1).trimmed().endsWith(QString::number(page))) << page;
    // The unit's evaluation stops after its 32nd line, the department's opinion after its 11th.
    EXPECT_FALSE(pages.at(8).contains(QStringLiteral("第33行意见")));
    EXPECT_EQ(pages.at(8).count(QStringLiteral("第12行意见")), 1);
    EXPECT_EQ(pages.at(8).count(QStringLiteral("第11行意见")), 2);
}

// A text of `length` characters, no two stretches alike: "长文本第1段长文本第2段…".
QString longText(const QString &stem, int length)
{
    QString text;
    // The running number makes every stretch unique, so a match can only be the true beginning of
    // the text. For length 100 and a stem of four characters, nine stretches of 7 and five of 8
    // give 103, cut back to 100.
    for (int i = 1; text.size() < length; ++i)
        text += stem + QStringLiteral("第%1段").arg(i);
    return text.left(length);
}

// How many leading characters of the value a page shows followed by "…"; 0 when it shows
// no such cut.
qsizetype shownBeforeEllipsis(const QString &page, const QString &value)
{
    // Starts from the longest cut and goes down, so the first hit is the full length shown. The
    // whole value is left out because it would not be a cut. A result of 0 does not prove that the
    // value is there; callers check that separately.
    for (qsizetype k = value.size() - 1; k > 0; --k) {
        if (page.contains(value.left(k) + QChar(0x2026)))
            return k;
    }
    return 0;
}

// The longest texts the fields take: names print whole, every other text shrinks to 7 points
// over its box's lines and, when it still does not fit, ends with "…" behind the part that is
// shown.
TEST_F(ApplyOutTest, LongTextsAreNeverCutWithoutASign)
{
    if (!havePopplerTools())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString name = QStringLiteral("欧阳长名字候选人甲乙丙丁戊己庚辛壬测试员");
    const QString unit = longText(QStringLiteral("工作单位"), 100);
    const QString school = longText(QStringLiteral("毕业院校"), 100);
    const QString address = longText(QStringLiteral("通讯地址"), 100);
    const QString problem = longText(QStringLiteral("解决问题"), 124);
    const QString id = addCandidate(1, {{QStringLiteral("A0101"), name},
                                        {QStringLiteral("A0115"), unit},
                                        {QStringLiteral("A0140"), school},
                                        {QStringLiteral("A0121"), address}});
    insert(QStringLiteral("A08"),
           {{QStringLiteral("A00"), id}, {QStringLiteral("A0899"), 1}, {QStringLiteral("A0803"), problem}});
    const QString path = home.file(QStringLiteral("long.pdf"));
    printPdf(id, {1, 2, 6}, path);

    QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    // A value wrapped over several lines has line feeds inside it in the extracted text. Without
    // them, contains() can match it in one piece.
    for (QString &page : pages)
        page.remove(QLatin1Char('\n'));
    const QString ellipsis(QChar(0x2026));
    for (int page : {0, 1}) {
        EXPECT_TRUE(pages.at(page).contains(name)) << page << ": " << pages.at(page).toStdString();
        EXPECT_FALSE(pages.at(page).contains(name.left(name.size() - 1) + ellipsis));
    }
    // A box that holds the text at 7 points over its lines shows it whole.
    const struct {
        // Counts from 0, as an index into the extracted pages: 0, 1 and 2 stand for form pages 1,
        // 2 and 6.
        int page;
        const char *what;
        QString value;
        bool whole;
    } cuts[] = {{0, "提名单位", unit, true},
                {1, "工作单位", unit, true},
                {1, "毕业院校", school, true},
                {1, "通讯地址", address, false},
                {2, "解决的问题", problem, false}};
    for (const auto &c : cuts) {
        const qsizetype shown = shownBeforeEllipsis(pages.at(c.page), c.value);
        if (c.whole) {
            EXPECT_TRUE(pages.at(c.page).contains(c.value)) << c.what << "\n" << pages.at(c.page).toStdString();
            EXPECT_EQ(shown, 0) << c.what;
        } else {
            // Ten characters as the lower bound rules out 0, the result when no cut mark is found,
            // and also a box that shows hardly any of its text.
            EXPECT_GE(shown, 10) << c.what << "\n" << pages.at(c.page).toStdString();
            EXPECT_LT(shown, c.value.size()) << c.what;
        }
    }
}

TEST_F(ApplyOutTest, APdfThatCannotBeWrittenFailsEachPageAndLeavesNoFile)
{
    const QString id = addCandidate(1);
    // The folder is not created, so the file cannot be opened for writing.
    const QString path = home.file(QStringLiteral("missing-folder/form.pdf"));
    auto pdf = std::make_shared<quendal::PdfPageOutput>(path);
    // Pages 1 and 10 each fail with a message of their own, as with a printer that refuses them.
    boxes.expect(QStringLiteral("创建报表对象时出错！")).expect(QStringLiteral("创建报表对象时出错！"));
    clsApplyOut form(state);
    form.setClsName(QStringLiteral("推荐书"));
    form.setDbsConnection(db);
    form.setA00Lst(QStringLiteral("('%1')").arg(id));
    form.setPrintPage(clsApplyOut::pagesOf({1, 10}));
    form.setPageOutput(pdf);
    // Failed pages do not make the run fail; the unusable file shows only in finish() and in the
    // page count of 0.
    EXPECT_TRUE(form.PrinterOut());
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_FALSE(pdf->finish());
    EXPECT_EQ(pdf->pageCount(), 0);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
