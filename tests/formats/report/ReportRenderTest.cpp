#include "formats/report/ReportRenderer.h"
#include "tests/formats/report/PdfReadback.h"
#include "tests/formats/report/QtPrinters.h"
#include "tests/formats/report/ReportFixtures.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using reportfixtures::pictureFile;
using reportfixtures::sampleLayout;

namespace {

const QString Marker(QChar(0x7f));
constexpr double MarginPt = 36; // 720 twips on every side

class ReportRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!havePopplerTools())
            GTEST_SKIP() << "poppler-utils is not installed";
        ASSERT_TRUE(dir.isValid());
    }

    // The pages as one PDF on the layout's paper; fails the test when it cannot be written.
    QString renderPdf(const std::vector<const ReportInstance *> &pages, const QString &name = QStringLiteral("page"))
    {
        const QString path = dir.filePath(name + QStringLiteral(".pdf"));
        QPdfWriter writer(path);
        writer.setPageLayout(ReportRenderer::pageLayout(pages.front()->page()));
        QPainter painter;
        EXPECT_TRUE(painter.begin(&writer));
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            renderer.paint(painter, *pages[i]);
        }
        EXPECT_TRUE(painter.end());
        readableText(path);
        return path;
    }

    QString renderPdf(const ReportInstance &page) { return renderPdf({&page}); }

    // The PDF's text, checked for radicals and tabs.
    QString readableText(const QString &path)
    {
        const QString text = pdfText(path);
        EXPECT_EQ(unreadableParts(text), QString()) << text.toStdString();
        return text;
    }

    ReportInstance::Control control(ReportInstance &page, const char *section, const char *name)
    {
        return page.section(QLatin1String(section)).control(QLatin1String(name));
    }

    QTemporaryDir dir;
    ReportRenderer renderer;
};

TEST_F(ReportRenderTest, PaperAndOrientationAreTheLayouts)
{
    const struct {
        ReportOrientation orientation;
        const char *size;
    } cases[] = {{ReportOrientation::Portrait, "595 x 842 pts (A4)"}, {ReportOrientation::Landscape, "842 x 595 pts (A4)"}};
    for (const auto &c : cases) {
        ReportInstance page(sampleLayout(c.orientation));
        EXPECT_EQ(pdfPageSize(renderPdf(page)).toStdString(), c.size);
    }
}

// Song-style names, an unknown Chinese name and an installed CJK face all print in the one
// face whose text reads back as drawn: no radicals for the characters they share a glyph with.
TEST_F(ReportRenderTest, ChineseLabelsReadBackExactly)
{
    const QStringList faces{QStringLiteral("宋体"), QStringLiteral("华文中宋"), QStringLiteral("方正小标宋简体"),
                            QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                            QStringLiteral("NoSuchFace")};
    const QStringList captions{QStringLiteral("推荐人选情况一览表 第1页 共3页"),
                               QStringLiteral("人 一 二 八 入 大 女 子 寸 小 山 工 己 干 门 马 见 长 鱼 鸟 龙 齿"),
                               QStringLiteral("姓名 性别 出生年月 工作单位及职务 学历 专业 备注"),
                               QStringLiteral("页 言 走 足 身 车 金 食 首 香 高 鬼 麦 黄 黑 鼻 龟"),
                               QStringLiteral("（男）、“女”；《方向》：100%，完成。"),
                               QStringLiteral("Velmar专家联谊会 2024年12月31日")};
    ReportLayoutBuilder builder(QStringLiteral("RptChinese"), QStringLiteral("中文"));
    builder.section(QStringLiteral("Section1"), ReportSectionKind::Detail, 12000);
    for (int i = 0; i < faces.size(); ++i) {
        for (int j = 0; j < captions.size(); ++j)
            builder.label(QStringLiteral("Lbl%1_%2").arg(i).arg(j), captions.at(j),
                          {0, int(i * captions.size() + j) * 320, 10000, 320}, {faces.at(i), 10, j % 2 == 1},
                          Qt::AlignLeft, false);
    }
    ReportInstance page(builder.build());
    const QString path = renderPdf(page);

    QStringList expected;
    for (int i = 0; i < faces.size(); ++i)
        expected += captions;
    EXPECT_EQ(readableText(path).trimmed().split(QLatin1Char('\n')), expected);
    // The Chinese text in the Song face; only the Latin letters and digits in the serif face.
    const QStringList allowed{QStringLiteral("UMingCN"), QStringLiteral("DejaVuSerif"),
                              QStringLiteral("DejaVuSerif-Bold")};
    const QStringList fonts = pdfFonts(path);
    EXPECT_TRUE(fonts.contains(QStringLiteral("UMingCN")));
    for (const QString &font : fonts)
        EXPECT_TRUE(allowed.contains(font)) << font.toStdString();
}

TEST_F(ReportRenderTest, HiddenLabelsAreAbsent)
{
    ReportInstance page(sampleLayout());
    control(page, "Section1", "LblName").setCaption(QStringLiteral("看得见的人"));
    control(page, "Section1", "LblRemark").setCaption(QStringLiteral("隐藏的备注"));
    control(page, "section1", "lblremark").setVisible(false);
    control(page, "Section2", "LblTitle").setVisible(false);

    const QString text = readableText(renderPdf(page));
    EXPECT_EQ(text.trimmed().split(QLatin1Char('\n')), QStringList({QStringLiteral("看得见的人"), QStringLiteral("第1页")}))
        << text.toStdString();
}

// Sections stack from the top of the printable area; the page footer sits at its foot.
TEST_F(ReportRenderTest, SectionsTakeTheirPlacesOnThePage)
{
    for (ReportOrientation orientation : {ReportOrientation::Portrait, ReportOrientation::Landscape}) {
        ReportInstance page(sampleLayout(orientation));
        control(page, "Section1", "LblName").setCaption(QStringLiteral("张三"));
        const QVector<PdfWord> words = pdfWords(renderPdf(page));
        const double pageHeight = orientation == ReportOrientation::Portrait ? 841.89 : 595.276;

        const PdfWord name = pdfWord(words, QStringLiteral("张三"));
        ASSERT_FALSE(name.text.isEmpty());
        EXPECT_NEAR(name.xMin, MarginPt, 0.5);
        EXPECT_NEAR(name.yMin, MarginPt + 1440 / 20.0, 1.5); // under the 1440-twip header
        const PdfWord footer = pdfWord(words, QStringLiteral("第1页"));
        ASSERT_FALSE(footer.text.isEmpty());
        EXPECT_NEAR(footer.yMin, pageHeight - MarginPt - 600 / 20.0, 1.5);
        // Centred in its 9000 twips.
        const PdfWord title = pdfWord(words, QStringLiteral("人员一览表"));
        EXPECT_NEAR((title.xMin + title.xMax) / 2, MarginPt + 9000 / 40.0, 1.0);
    }
}

// U+007F prints as a blank half as wide as a Chinese character, never as a glyph of its own.
TEST_F(ReportRenderTest, MarkersPrintAsHalfWidthBlanks)
{
    ReportInstance page(sampleLayout());
    control(page, "Section1", "LblName").setCaption(Marker.repeated(4) + QStringLiteral("推荐"));
    control(page, "Section1", "LblRemark").setCaption(QStringLiteral("甲") + Marker.repeated(2) + QStringLiteral("乙"));
    const QString path = renderPdf(page);

    const QString text = readableText(path);
    EXPECT_FALSE(text.contains(Marker));
    EXPECT_TRUE(text.contains(QStringLiteral("甲 乙"))) << text.toStdString();
    const QVector<PdfWord> words = pdfWords(path);
    const double em = 12; // the labels' size in points
    EXPECT_NEAR(pdfWord(words, QStringLiteral("推荐")).xMin, MarginPt + 4 * em / 2, 0.5);
    EXPECT_NEAR(pdfWord(words, QStringLiteral("乙")).xMin - pdfWord(words, QStringLiteral("甲")).xMin, em + 2 * em / 2,
                0.5);

    // On paper the markers leave the same blank as blanks do: no box for a missing glyph.
    const auto paper = [&](const QString &caption) {
        ReportInstance filled(sampleLayout());
        control(filled, "Section1", "LblName").setCaption(caption);
        QImage image(800, 1100, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(renderer.render(&image, filled));
        return image;
    };
    EXPECT_EQ(paper(QStringLiteral("甲") + Marker.repeated(2) + QStringLiteral("乙")), paper(QStringLiteral("甲  乙")));
}

// A caption breaks at CR LF, at a lone CR and at a lone LF; each line starts at the left.
TEST_F(ReportRenderTest, LineBreaksStartNewLines)
{
    ReportInstance page(sampleLayout());
    control(page, "Section1", "LblRemark")
        .setCaption(QStringLiteral("第一行\r\n第二行\r第三行\n第四行\r\n\r\n第六行"));
    const QString path = renderPdf(page);

    const QVector<PdfWord> words = pdfWords(path);
    const QStringList lines{QStringLiteral("第一行"), QStringLiteral("第二行"), QStringLiteral("第三行"),
                            QStringLiteral("第四行"), QStringLiteral("第六行")};
    const int rows[] = {0, 1, 2, 3, 5};
    const PdfWord first = pdfWord(words, lines.first());
    ASSERT_FALSE(first.text.isEmpty());
    const double lineHeight = pdfWord(words, lines.at(1)).yMin - first.yMin;
    EXPECT_GT(lineHeight, 12);
    EXPECT_LT(lineHeight, 16);
    for (int i = 0; i < lines.size(); ++i) {
        const PdfWord w = pdfWord(words, lines.at(i));
        EXPECT_NEAR(w.xMin, MarginPt, 0.5) << lines.at(i).toStdString();
        EXPECT_NEAR(w.yMin - first.yMin, rows[i] * lineHeight, 0.5) << lines.at(i).toStdString();
    }
    EXPECT_EQ(readableText(path).count(QLatin1Char('\r')), 0);
}

// A caption too long for its rectangle even at 7 points wraps inside it and the lines that do
// not fit below it are left out, the last one shown ending with "…": nothing prints past the
// rectangle's foot.
TEST_F(ReportRenderTest, LabelsWrapInTheirRectangleAndStopAtItsFoot)
{
    // 1440 twips hold six characters of 12 points, ten of 7; 600 twips (30 pt) hold two lines
    // of 12 points, three or four of 7.
    const QString cjk = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛").repeated(4);
    const ReportLayout layout = ReportLayoutBuilder(QStringLiteral("RptWrap"), QStringLiteral("换行"))
                                    .section(QStringLiteral("Section1"), ReportSectionKind::Detail, 3000)
                                    .label(QStringLiteral("LblCjk"), cjk, {0, 0, 1440, 600},
                                           {QStringLiteral("宋体"), 12, false})
                                    .label(QStringLiteral("LblLatin"), QStringLiteral("alpha beta gamma delta"),
                                           {0, 1000, 1440, 1000}, {QStringLiteral("宋体"), 12, false})
                                    .label(QStringLiteral("LblOneLine"), QStringLiteral("不折行的一行文字"),
                                           {0, 2400, 1440, 600}, {QStringLiteral("宋体"), 12, false}, Qt::AlignLeft,
                                           false)
                                    .build();
    ReportInstance page(layout);
    const QString path = renderPdf(page);

    const QString text = readableText(path);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype cjkLines = lines.indexOf(QStringLiteral("alpha beta"));
    ASSERT_GE(cjkLines, 3) << text.toStdString();
    const QString shown = lines.mid(0, cjkLines).join(QString());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << text.toStdString();
    EXPECT_TRUE(cjk.startsWith(shown.chopped(1))) << text.toStdString();
    EXPECT_LT(shown.size() - 1, cjk.size());
    // Latin text breaks between words, never inside one.
    EXPECT_TRUE(text.contains(QStringLiteral("alpha beta\ngamma\ndelta"))) << text.toStdString();

    const QVector<PdfWord> words = pdfWords(path);
    for (qsizetype i = 0; i < cjkLines; ++i) {
        const PdfWord w = pdfWord(words, lines.at(i));
        ASSERT_FALSE(w.text.isEmpty()) << lines.at(i).toStdString();
        EXPECT_LE(w.xMax, MarginPt + 72 + 0.5);
        EXPECT_LE(w.yMax, MarginPt + 30 + 0.5);
    }
    // Without word wrap the line stays one line, its font shrunk to fit.
    const PdfWord oneLine = pdfWord(words, QStringLiteral("不折行的一行文字"));
    EXPECT_NEAR(oneLine.yMin, MarginPt + 120, 1.0);
}

// Boxes, lines and the picture on an image: drawn when visible, absent when hidden; the
// picture keeps its proportions, centred in its rectangle.
TEST_F(ReportRenderTest, ShapesAndPicturePaintOnAnImage)
{
    const auto render = [&](bool visible) {
        ReportInstance page(sampleLayout());
        auto photo = control(page, "Section1", "ImgPhoto");
        photo.setPicture(pictureFile(100, 50, Qt::red, "PNG"));
        photo.setVisible(visible);
        control(page, "Section1", "Shape1").setVisible(visible);
        control(page, "Section2", "Line1").setVisible(visible);
        control(page, "Section2", "LblTitle").setVisible(false);
        control(page, "Section3", "LblPage").setVisible(false);
        QImage image(800, 1100, QImage::Format_RGB32); // 96 dpi: 15 twips to the pixel
        image.fill(Qt::white);
        QString error;
        EXPECT_TRUE(renderer.render(&image, page, &error)) << error.toStdString();
        return image;
    };
    const QImage shown = render(true);
    const QImage hidden = render(false);

    const int headerPx = 1440 / 15;
    const QPoint photoCentre(7000 / 15 + 48, headerPx + 48);
    EXPECT_EQ(shown.pixelColor(photoCentre), QColor(Qt::red));
    // 100 x 50 in a 96-pixel square: 48 pixels high, 24 blank above and below.
    EXPECT_EQ(shown.pixelColor(photoCentre - QPoint(0, 30)), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(photoCentre + QPoint(0, 30)), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(photoCentre - QPoint(0, 22)), QColor(Qt::red));
    // The box's left edge and the header's line.
    EXPECT_LT(shown.pixelColor(5000 / 15, headerPx + 48).lightness(), 128);
    EXPECT_LT(shown.pixelColor(300, 1400 / 15).lightness(), 128);

    QImage blank(hidden.size(), hidden.format());
    blank.fill(Qt::white);
    EXPECT_EQ(hidden, blank);
}

TEST_F(ReportRenderTest, ADeviceThatRefusesThePainterFails)
{
    const QString path = dir.filePath(QStringLiteral("missing/folder/page.pdf"));
    QPdfWriter writer(path);
    ReportInstance page(sampleLayout());
    QString error;
    EXPECT_FALSE(renderer.render(&writer, page, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("样张"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// A run of list pages: each page's text reads back as filled, page by page.
TEST_F(ReportRenderTest, EachPageOfARunReadsBackAsFilled)
{
    std::vector<std::unique_ptr<ReportInstance>> pages;
    std::vector<const ReportInstance *> order;
    for (int i = 1; i <= 3; ++i) {
        auto page = std::make_unique<ReportInstance>(sampleLayout(ReportOrientation::Landscape));
        control(*page, "Section1", "LblName").setCaption(QStringLiteral("候选人%1").arg(i));
        control(*page, "Section3", "LblPage").setCaption(QStringLiteral("第%1页").arg(i));
        order.push_back(page.get());
        pages.push_back(std::move(page));
    }
    const QStringList texts = readableText(renderPdf(order)).split(QLatin1Char('\f'));
    ASSERT_GE(texts.size(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(texts.at(i - 1).contains(QStringLiteral("候选人%1").arg(i)));
        EXPECT_TRUE(texts.at(i - 1).contains(QStringLiteral("第%1页").arg(i)));
    }
}

} // namespace
