#include "formats/report/ReportRenderer.h"
#include "tests/formats/report/PdfReadback.h"

#include <QImage>
#include <algorithm>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

const QString Ellipsis(QChar(0x2026));
const QString Ten = QStringLiteral("一二三四五六七八九十");

// A label 1440 twips wide: six characters of 12 points. 400 twips hold one line of 12
// points, 1200 twips four.
ReportControl label(const QString &caption, int height, LabelOverflow overflow = LabelOverflow::Elide,
                    bool wordWrap = true)
{
    ReportControl c;
    c.name = QStringLiteral("LblTest");
    c.caption = caption;
    c.rect = QRect(0, 0, 1440, height);
    c.font = {QStringLiteral("宋体"), 12, false};
    c.wordWrap = wordWrap;
    c.overflow = overflow;
    return c;
}

QImage device()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(11811);
    return image;
}

// What a label does with texts of every length: fits, shrinks, takes the lines a smaller
// font leaves room for, ends with "…", and a name that wraps instead of being cut.
TEST(LabelFit, TextsFitShrinkOrEndWithAnEllipsis)
{
    enum Outcome { Fits, Shrinks, WrapsSmaller, Elided, Wraps };
    const struct {
        const char *what;
        QString caption;
        int height;
        LabelOverflow overflow;
        bool wordWrap;
        Outcome outcome;
    } cases[] = {
        {"short line", Ten.left(5), 400, LabelOverflow::Elide, true, Fits},
        {"a line of 8 shrinks to 9 points", Ten.left(8), 400, LabelOverflow::Elide, true, Shrinks},
        {"latin shrinks", QStringLiteral("VelmarArvesh"), 400, LabelOverflow::Elide, true, Shrinks},
        {"no wrap shrinks too", Ten.left(8), 1200, LabelOverflow::Elide, false, Shrinks},
        {"a line too long for one line at 7 points takes two", Ten + Ten.left(3), 400, LabelOverflow::Elide, true,
         WrapsSmaller},
        {"too long for two lines at 7 points", Ten + Ten + Ten, 400, LabelOverflow::Elide, true, Elided},
        {"a box of four lines shrinks to hold it", Ten + Ten + Ten, 1200, LabelOverflow::Elide, true, WrapsSmaller},
        {"a box of four lines runs out", Ten.repeated(12), 1200, LabelOverflow::Elide, true, Elided},
        {"a box of four lines holds it", Ten + Ten.left(8), 1200, LabelOverflow::Elide, true, Fits},
        {"short name", Ten.left(5), 400, LabelOverflow::Name, true, Fits},
        {"name shrinks first", Ten.left(8), 400, LabelOverflow::Name, true, Shrinks},
        {"long name wraps", Ten + Ten.left(6), 400, LabelOverflow::Name, true, Wraps},
        {"longest name", Ten + Ten, 400, LabelOverflow::Name, true, Wraps},
    };
    ReportRenderer renderer;
    QImage image = device();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ReportRenderer::LabelText text =
            renderer.labelText(label(c.caption, c.height, c.overflow, c.wordWrap), &image);
        ASSERT_FALSE(text.lines.isEmpty());
        const QString joined = text.lines.join(QString());
        switch (c.outcome) {
        case Fits:
            EXPECT_EQ(text.pointSize, 12);
            EXPECT_EQ(joined, c.caption);
            EXPECT_FALSE(text.cut);
            break;
        case Shrinks:
            EXPECT_LT(text.pointSize, 12);
            EXPECT_GE(text.pointSize, MinFittingPointSize);
            EXPECT_EQ(text.lines, QStringList{c.caption});
            EXPECT_FALSE(text.cut);
            break;
        case WrapsSmaller:
            EXPECT_LT(text.pointSize, 12);
            EXPECT_GE(text.pointSize, MinFittingPointSize);
            EXPECT_GE(text.lines.size(), 2);
            EXPECT_EQ(joined, c.caption);
            EXPECT_FALSE(text.cut);
            break;
        case Elided:
            EXPECT_TRUE(text.cut);
            EXPECT_EQ(text.pointSize, MinFittingPointSize);
            EXPECT_TRUE(text.lines.last().endsWith(Ellipsis));
            EXPECT_TRUE(c.caption.startsWith(joined.chopped(1))) << joined.toStdString();
            EXPECT_LT(joined.size() - 1, c.caption.size());
            break;
        case Wraps:
            EXPECT_FALSE(text.cut);
            EXPECT_EQ(text.lines.size(), 2);
            EXPECT_EQ(joined, c.caption);
            EXPECT_FALSE(joined.contains(Ellipsis));
            break;
        }
    }
}

// A one-line label shrinks no further than it must: the largest half point that fits.
TEST(LabelFit, ShrinksToTheLargestSizeThatFits)
{
    ReportRenderer renderer;
    QImage image = device();
    EXPECT_EQ(renderer.labelText(label(Ten.left(6), 400), &image).pointSize, 12);
    // Seven characters take 70 of the label's 72 points at 10 points, 73.5 at 10.5.
    EXPECT_EQ(renderer.labelText(label(Ten.left(7), 400), &image).pointSize, 10);
    // Twelve would need 6 points: at 7 a line that does not wrap keeps nine and its sign, 70
    // points.
    const ReportRenderer::LabelText cut =
        renderer.labelText(label(Ten + Ten.left(2), 400, LabelOverflow::Elide, false), &image);
    EXPECT_EQ(cut.pointSize, MinFittingPointSize);
    EXPECT_EQ(cut.lines, QStringList{Ten.left(9) + Ellipsis});
}

// A caption of more paragraphs than the label holds lines, even at 7 points, ends its last
// shown line with "…", even when that line itself fits; fewer shrink to show them all; a
// closing line break takes no line.
TEST(LabelFit, MoreParagraphsThanLinesEndWithAnEllipsis)
{
    ReportRenderer renderer;
    QImage image = device();
    QStringList paragraphs;
    for (int i = 1; i <= 20; ++i)
        paragraphs << QStringLiteral("第%1段").arg(i);
    const ReportRenderer::LabelText text = renderer.labelText(label(paragraphs.join(u"\r\n"), 1200), &image);
    EXPECT_TRUE(text.cut);
    EXPECT_EQ(text.pointSize, MinFittingPointSize);
    ASSERT_GE(text.lines.size(), 4);
    ASSERT_LT(text.lines.size(), paragraphs.size());
    const qsizetype shown = text.lines.size();
    EXPECT_EQ(text.lines.mid(0, shown - 1), paragraphs.mid(0, shown - 1));
    EXPECT_EQ(text.lines.last(), paragraphs.at(shown - 1) + Ellipsis);

    const ReportRenderer::LabelText five =
        renderer.labelText(label(QStringLiteral("第一\r\n第二\r\n第三\r\n第四\r\n第五"), 1200), &image);
    EXPECT_FALSE(five.cut);
    EXPECT_LT(five.pointSize, 12);
    EXPECT_EQ(five.lines.size(), 5);
    const ReportRenderer::LabelText whole =
        renderer.labelText(label(QStringLiteral("第一\r\n第二\r\n第三\r\n第四\r\n"), 1200), &image);
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.pointSize, 12);
    EXPECT_EQ(whole.lines.size(), 4);
}

class LabelFitPdfTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!havePopplerTools())
            GTEST_SKIP() << "poppler-utils is not installed";
        ASSERT_TRUE(dir.isValid());
    }

    // The labels one under the other on an A4 page, 1440 twips wide; returns the PDF's path.
    QString render(const QList<ReportControl> &labels)
    {
        ReportLayout layout;
        layout.name = QStringLiteral("RptFit");
        ReportSection section;
        section.name = QStringLiteral("Section1");
        section.height = 14000;
        int top = 0;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            ReportControl c = labels.at(i);
            c.name = QStringLiteral("Lbl%1").arg(i);
            c.rect.moveTop(top);
            top += c.rect.height() + 400;
            section.controls.append(c);
        }
        layout.sections.append(section);
        const QString path = dir.filePath(QStringLiteral("fit.pdf"));
        QPdfWriter writer(path);
        writer.setPageLayout(ReportRenderer::pageLayout(layout));
        QPainter painter;
        EXPECT_TRUE(painter.begin(&writer));
        renderer.paint(painter, layout);
        EXPECT_TRUE(painter.end());
        return path;
    }

    QTemporaryDir dir;
    ReportRenderer renderer;
};

// On the page: a shrunk line reads back whole, a cut one (over the two lines 7 points leave
// room for) with its "…", a long name whole over two lines.
TEST_F(LabelFitPdfTest, CutTextsReadBackWithTheirSign)
{
    const QString path = render({label(Ten.left(8), 400), label(Ten + Ten + Ten, 400),
                                 label(Ten + Ten.left(6), 400, LabelOverflow::Name)});
    const QStringList lines = pdfText(path).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.at(0), Ten.left(8));
    const QString cut = lines.at(1) + lines.at(2);
    EXPECT_TRUE(cut.endsWith(Ellipsis)) << cut.toStdString();
    EXPECT_TRUE((Ten + Ten + Ten).startsWith(cut.chopped(1))) << cut.toStdString();
    EXPECT_EQ(lines.at(3) + lines.at(4), Ten + Ten.left(6));

    // The name's two lines stay inside its 400 twips.
    const QVector<PdfWord> words = pdfWords(path);
    const PdfWord second = pdfWord(words, lines.at(4));
    ASSERT_FALSE(second.text.isEmpty());
    const double nameTop = 36 + (400 + 400 + 400 + 400) / 20.0;
    EXPECT_LE(second.yMax, nameTop + 20 + 0.5);
}

// Latin letters and digits print in a proportional face and read back exactly, ligature
// pairs included; Chinese text stays in the Song face.
TEST_F(LabelFitPdfTest, LatinTextPrintsInAProportionalFaceAndReadsBackExactly)
{
    const QStringList captions{QStringLiteral("VelmarArvesh"), QStringLiteral("fi fl ffi office flow"),
                               QStringLiteral("0123456789 Il1 O0")};
    QList<ReportControl> latinOnly;
    for (const QString &caption : captions) {
        ReportControl c = label(caption, 400);
        c.rect.setWidth(8000);
        latinOnly.append(c);
    }
    const QString latinPath = render(latinOnly);
    EXPECT_EQ(pdfText(latinPath).trimmed().split(QLatin1Char('\n')), captions);
    const QStringList latinFonts = pdfFonts(latinPath);
    EXPECT_FALSE(latinFonts.isEmpty());
    for (const QString &font : latinFonts)
        EXPECT_FALSE(font.contains(QStringLiteral("UMing"))) << font.toStdString();
    EXPECT_TRUE(latinFonts.contains(QStringLiteral("DejaVuSerif"))) << latinFonts.join(u' ').toStdString();

    // Mixed on one line: each script in its face, the line reads back as one.
    ReportControl mixed = label(QStringLiteral("VelmarArvesh的科学、技术 2024年"), 400);
    mixed.rect.setWidth(8000);
    ReportControl bold = mixed;
    bold.font.bold = true;
    const QString mixedPath = render({mixed, bold});
    EXPECT_EQ(pdfText(mixedPath).trimmed().split(QLatin1Char('\n')), QStringList({mixed.caption, mixed.caption}));
    const QStringList fonts = pdfFonts(mixedPath);
    EXPECT_TRUE(fonts.contains(QStringLiteral("UMingCN"))) << fonts.join(u' ').toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSerif"))) << fonts.join(u' ').toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSerif-Bold"))) << fonts.join(u' ').toStdString();
}

} // namespace

namespace {

// A cell of the overview list's grid: 690 twips high, 10.5 points, of the given width.
ReportControl cell(const QString &caption, int width, LabelOverflow overflow = LabelOverflow::Elide,
                   qsizetype keptTail = 0)
{
    ReportControl c;
    c.name = QStringLiteral("LblCell");
    c.caption = caption;
    c.rect = QRect(0, 0, width, 690);
    c.font = {QStringLiteral("宋体"), 10.5, false};
    c.overflow = overflow;
    c.keptTail = keptTail;
    return c;
}

QString withoutBlanks(QString text)
{
    text.remove(u' ');
    return text;
}

// Whether a line holds the word whole.
bool onOneLine(const QStringList &lines, const QString &word)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(word); });
}

} // namespace

// A value too long for its cell wraps between words over the lines the cell holds and shrinks
// before a word is broken; it is cut, with "…", only when nothing down to 7 points holds it.
// A word is broken only when it alone is wider than the cell at 7 points, and then no other
// word is. Nothing is set below 7 points, a name neither.
TEST(LabelFit, WordsStayWholeAndTheFontShrinksBeforeAWordBreaks)
{
    const QString longName = QStringLiteral("欧阳VelmarArvesh测试员欧阳员");
    const struct {
        const char *what;
        QString caption;
        int width;
        LabelOverflow overflow;
        QStringList wholeWords; // each stands whole on one line
        bool cut;
    } cases[] = {
        {"a short name", QStringLiteral("候选人"), 945, LabelOverflow::Name, {QStringLiteral("候选人")}, false},
        {"Chinese wraps", QStringLiteral("中国国民党革命委员会会员"), 1065, LabelOverflow::Elide, {}, false},
        {"Latin words", QStringLiteral("Oskel Institute of Advanced Materials"), 945, LabelOverflow::Elide,
         {QStringLiteral("Oskel"), QStringLiteral("Institute"), QStringLiteral("Advanced"), QStringLiteral("Materials")},
         false},
        {"mixed name", longName, 945, LabelOverflow::Name, {}, false},
        {"Latin name", QStringLiteral("Quintessa Holloway"), 945, LabelOverflow::Name,
         {QStringLiteral("Quintessa"), QStringLiteral("Holloway")}, false},
        {"a word too wide for 7 points beside one that fits",
         QStringLiteral("Maximilianusquintessa Holloway"), 945, LabelOverflow::Name, {QStringLiteral("Holloway")},
         false},
        // No size down to 7 points holds the Latin word on a line: broken, never cut.
        {"mixed value", longName, 945, LabelOverflow::Elide, {}, false},
        {"mixed unit", QStringLiteral("VelmarArvesh国际先进材料与智能制造联合研究院Oskel Institute of Advanced Materials"),
         4155, LabelOverflow::Elide,
         {QStringLiteral("VelmarArvesh"), QStringLiteral("Institute"), QStringLiteral("Materials")}, false},
        {"very long", Ten.repeated(30), 945, LabelOverflow::Elide, {}, true},
        {"very long name", QStringLiteral("欧阳").repeated(20), 945, LabelOverflow::Name, {}, true},
    };
    ReportRenderer renderer;
    QImage image = device();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ReportRenderer::LabelText text = renderer.labelText(cell(c.caption, c.width, c.overflow), &image);
        const QString joined = text.lines.join(QString());
        EXPECT_EQ(text.cut, c.cut) << joined.toStdString();
        if (c.cut) {
            EXPECT_EQ(text.pointSize, MinFittingPointSize);
            EXPECT_TRUE(joined.endsWith(Ellipsis));
            EXPECT_TRUE(c.caption.startsWith(joined.chopped(1)));
        } else {
            EXPECT_EQ(withoutBlanks(joined), withoutBlanks(c.caption)) << text.lines.join(u'|').toStdString();
            EXPECT_FALSE(joined.contains(Ellipsis));
        }
        EXPECT_GE(text.pointSize, MinFittingPointSize);
        for (const QString &word : c.wholeWords)
            EXPECT_TRUE(onOneLine(text.lines, word)) << word.toStdString() << ": " << text.lines.join(u'|').toStdString();
    }

}

// A unit and its post: the post stays whole, on one line, and the unit gives way before it,
// its "…" standing before the post.
TEST(LabelFit, TheKeptTailStaysWholeWhenTheTextGivesWay)
{
    const QString post = QStringLiteral("副大队长");
    const QString unit = QStringLiteral("珠海机械工程重点实验室交通重点实验室能源工程技术中心VelmarArvesh分部");
    const QString longUnit = QStringLiteral("工作单位名称很长的研究所").repeated(25);
    enum Outcome { Whole, TailAfterEllipsis, Cut };
    const struct {
        const char *what;
        QString caption;
        qsizetype tail;
        Outcome outcome;
    } cases[] = {
        {"unit and post", unit + u' ' + post, post.size(), Whole},
        {"post alone", post, post.size(), Whole},
        {"unit without post", unit, 0, Whole},
        {"long unit and post", longUnit + u' ' + post, post.size(), TailAfterEllipsis},
        {"long unit without post", longUnit, 0, Cut},
        {"a post too long for the cell gives way too", QStringLiteral("单位 ") + longUnit, longUnit.size(), Cut},
    };
    ReportRenderer renderer;
    QImage image = device();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ReportRenderer::LabelText text = renderer.labelText(cell(c.caption, 4155, LabelOverflow::Elide, c.tail),
                                                                  &image);
        const QString joined = withoutBlanks(text.lines.join(QString()));
        const QString shown = text.lines.join(u'|');
        switch (c.outcome) {
        case Whole:
            EXPECT_FALSE(text.cut);
            EXPECT_EQ(joined, withoutBlanks(c.caption)) << shown.toStdString();
            break;
        case TailAfterEllipsis:
            EXPECT_TRUE(text.cut);
            EXPECT_TRUE(joined.endsWith(Ellipsis + post)) << shown.toStdString();
            EXPECT_TRUE(c.caption.startsWith(joined.chopped(post.size() + 1))) << shown.toStdString();
            break;
        case Cut:
            EXPECT_TRUE(text.cut);
            EXPECT_TRUE(joined.endsWith(Ellipsis)) << shown.toStdString();
            EXPECT_TRUE(withoutBlanks(c.caption).startsWith(joined.chopped(1))) << shown.toStdString();
            break;
        }
        if (c.tail > 0 && c.tail < 20) {
            EXPECT_TRUE(onOneLine(text.lines, post)) << shown.toStdString();
        }
    }
}

// A heading breaks only between the words its caption marks (a zero-width space, a blank,
// "、", a change of script); the marks print nothing; a word too long for a line shrinks the
// font rather than break, where a value's Chinese text breaks anywhere.
TEST(LabelFit, HeadingsBreakOnlyBetweenTheirWords)
{
    const QChar mark(0x200b);
    const struct {
        const char *what;
        QString caption;
        int width;
        LabelBreaks breaks;
        QStringList lines;
        bool shrinks;
    } cases[] = {
        {"after 与", QStringLiteral("信息与") + mark + QStringLiteral("电子") + mark + QStringLiteral("工程"), 865,
         LabelBreaks::Words, {QStringLiteral("信息与"), QStringLiteral("电子工程")}, false},
        {"after 、", QStringLiteral("土木、建筑") + mark + QStringLiteral("工程"), 865, LabelBreaks::Words,
         {QStringLiteral("土木、"), QStringLiteral("建筑工程")}, false},
        {"between words", QStringLiteral("人文") + mark + QStringLiteral("社会") + mark + QStringLiteral("科学"), 870,
         LabelBreaks::Words, {QStringLiteral("人文社会"), QStringLiteral("科学")}, false},
        {"between scripts", QStringLiteral("Oskel人数"), 750, LabelBreaks::Words,
         {QStringLiteral("Oskel"), QStringLiteral("人数")}, false},
        {"one word shrinks", QStringLiteral("文化艺术"), 560, LabelBreaks::Words, {QStringLiteral("文化艺术")}, true},
        {"a value breaks anywhere", QStringLiteral("文化艺术"), 560, LabelBreaks::Characters,
         {QStringLiteral("文化艺"), QStringLiteral("术")}, false},
    };
    ReportRenderer renderer;
    QImage image = device();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReportControl heading;
        heading.name = QStringLiteral("LblHeading");
        heading.caption = c.caption;
        heading.rect = QRect(0, 0, c.width, 615);
        heading.font = {QStringLiteral("宋体"), 9, false};
        heading.breaks = c.breaks;
        const ReportRenderer::LabelText text = renderer.labelText(heading, &image);
        EXPECT_EQ(text.lines, c.lines);
        EXPECT_FALSE(text.cut);
        if (c.shrinks)
            EXPECT_LT(text.pointSize, 9);
        else
            EXPECT_EQ(text.pointSize, 9);
    }
}
