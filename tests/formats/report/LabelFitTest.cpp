#include "formats/report/ReportRenderer.h"
#include "tests/formats/report/PdfReadback.h"

#include <QImage>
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

// What a label does with texts of every length: fits, shrinks, ends with "…", and a name
// that wraps instead of being cut.
TEST(LabelFit, TextsFitShrinkOrEndWithAnEllipsis)
{
    enum Outcome { Fits, Shrinks, Elided, Wraps };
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
        {"too long at 7 points", Ten + Ten.left(3), 400, LabelOverflow::Elide, true, Elided},
        {"a box of four lines runs out", Ten + Ten + Ten, 1200, LabelOverflow::Elide, true, Elided},
        {"a box of four lines holds it", Ten + Ten.left(8), 1200, LabelOverflow::Elide, true, Fits},
        {"short name", Ten.left(5), 400, LabelOverflow::KeepWhole, true, Fits},
        {"name shrinks first", Ten.left(8), 400, LabelOverflow::KeepWhole, true, Shrinks},
        {"long name wraps", Ten + Ten.left(6), 400, LabelOverflow::KeepWhole, true, Wraps},
        {"longest name", Ten + Ten, 400, LabelOverflow::KeepWhole, true, Wraps},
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
        case Elided:
            EXPECT_TRUE(text.cut);
            EXPECT_GE(text.pointSize, MinFittingPointSize);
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
    // Twelve would need 6 points: at 7 the line keeps nine and its sign, 70 points.
    const ReportRenderer::LabelText cut = renderer.labelText(label(Ten + Ten.left(2), 400), &image);
    EXPECT_EQ(cut.pointSize, MinFittingPointSize);
    EXPECT_EQ(cut.lines, QStringList{Ten.left(9) + Ellipsis});
}

// A caption of more paragraphs than the label holds lines ends its last shown line with "…",
// even when that line itself fits; a closing line break takes no line.
TEST(LabelFit, MoreParagraphsThanLinesEndWithAnEllipsis)
{
    ReportRenderer renderer;
    QImage image = device();
    const ReportRenderer::LabelText text =
        renderer.labelText(label(QStringLiteral("第一\r\n第二\r\n第三\r\n第四\r\n第五"), 1200), &image);
    EXPECT_TRUE(text.cut);
    EXPECT_EQ(text.lines, QStringList({QStringLiteral("第一"), QStringLiteral("第二"), QStringLiteral("第三"),
                                       QStringLiteral("第四…")}));
    const ReportRenderer::LabelText whole =
        renderer.labelText(label(QStringLiteral("第一\r\n第二\r\n第三\r\n第四\r\n"), 1200), &image);
    EXPECT_FALSE(whole.cut);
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

// On the page: a shrunk line reads back whole, a cut one with its "…", a long name whole
// over two lines.
TEST_F(LabelFitPdfTest, CutTextsReadBackWithTheirSign)
{
    const QString path = render({label(Ten.left(8), 400), label(Ten + Ten.left(3), 400),
                                 label(Ten + Ten.left(6), 400, LabelOverflow::KeepWhole)});
    const QStringList lines = pdfText(path).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.at(0), Ten.left(8));
    EXPECT_TRUE(lines.at(1).endsWith(Ellipsis)) << lines.at(1).toStdString();
    EXPECT_TRUE((Ten + Ten).startsWith(lines.at(1).chopped(1))) << lines.at(1).toStdString();
    EXPECT_EQ(lines.at(2) + lines.at(3), Ten + Ten.left(6));

    // The name's two lines stay inside its 400 twips.
    const QVector<PdfWord> words = pdfWords(path);
    const PdfWord second = pdfWord(words, lines.at(3));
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
