/*
 * Checks how SplitTextToLines wraps a text at a given width, counts the lines and groups them into
 * blocks of given sizes. A table holds each input with its expected lines written out in full, and
 * one parameterised test joins those lines to form both the expected wrapped text and the expected
 * blocks. A second test takes a text of at least 40,000 characters and checks properties of the
 * result instead of listing its lines.
 */
#include "formats/report/SplitTextToLines.h"
#include "tests/formats/report/QtPrinters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using report::SplitTextToLines;

namespace {

const QString Crlf = QStringLiteral("\r\n");

// n markers (U+007F, a unit of blank space).
QString m(int n)
{
    return QString(n, QChar(0x7f));
}

QString times(const QString &s, int n)
{
    return s.repeated(n);
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Case {
    const char *name;
    QString text;
    int width;
    // How many lines each successive block may hold. Lines beyond the last size are in no block:
    // {32, 11} over 50 lines gives 1 to 32 and 33 to 43, and drops the rest.
    QVector<int> blockSizes;
    // A paragraph break from the text is shared by two entries, its CR ending one and its LF
    // opening the next before the indent; a break added by wrapping stays whole.
    QStringList lines;                   // each with its own ending, as in `wrapped`
    std::vector<std::pair<int, int>> blocks; // first and last line of each block, from 1
};

// x repeated to fill `count` lines of width 41: the first line holds the indent and 77
// characters, every other line 81.
QString fullLines(int count)
{
    return QString(77 + 81 * (count - 1), QLatin1Char('x'));
}

QStringList fullLineTexts(int count)
{
    QStringList lines{m(4) + QString(77, QLatin1Char('x')) + Crlf};
    for (int i = 1; i < count; ++i)
        lines.append(QString(81, QLatin1Char('x')) + Crlf);
    return lines;
}

// The expected lines follow a count in half widths: a marker or an ASCII character is one, a
// Chinese character two, and a line closes once it reaches 2 * width - 1. At width 41 that is 81:
// the indent of 4 plus 77 letters reaches it exactly, while 38 Chinese characters make only 80 and
// the 39th takes the line to 82. A comma or stop that would open the next line joins the closed
// one.
std::vector<Case> cases()
{
    const QString zi = u("字");
    return {
        {"EmptyTextIsOneIndent", u(""), 41, {7}, {m(4) + Crlf}, {{1, 1}}},
        {"EachBlankIsTwoMarkers", u("a  b"), 41, {}, {m(4) + "a" + m(4) + "b" + Crlf}, {}},
        {"BlankLinesVanishAndParagraphsIndent", u("  第一段  \r\n\r\n\r\n  第二段 "), 41, {},
         {m(4) + u("第一段") + m(4) + "\r", "\n" + m(4) + u("第二段") + Crlf}, {}},
        {"DoubleByteLineHoldsIndentAnd39", times(zi, 45), 41, {},
         {m(4) + times(zi, 39) + Crlf, times(zi, 6) + Crlf}, {}},
        {"FullLineHolds41DoubleByte", times(zi, 39 + 41 + 1), 41, {},
         {m(4) + times(zi, 39) + Crlf, times(zi, 41) + Crlf, zi + Crlf}, {}},
        {"CommaJoinsTheLineBefore", times(zi, 39) + u("，尾"), 41, {},
         {m(4) + times(zi, 39) + u("，") + Crlf, u("尾") + Crlf}, {}},
        {"AsciiStopJoinsTheLineBefore", QString(77, QLatin1Char('x')) + ".y", 41, {},
         {m(4) + QString(77, QLatin1Char('x')) + "." + Crlf, "y" + Crlf}, {}},
        {"ParagraphEndingAFullLineLeavesAnEmptyLine", times(zi, 39) + u("\r\n乙"), 41, {},
         {m(4) + times(zi, 39) + Crlf, u("\r"), "\n" + m(4) + u("乙") + Crlf}, {}},
        {"TenLinesFillOneBlockOfSeven", fullLines(10), 41, {7}, fullLineTexts(10), {{1, 7}}},
        {"ThreeLinesMakeAShortBlock", fullLines(3), 41, {7}, fullLineTexts(3), {{1, 3}}},
        {"ExactlySevenLinesMakeOneBlock", fullLines(7), 41, {7}, fullLineTexts(7), {{1, 7}}},
        {"SecondBlockEndsWithTheText", fullLines(40), 41, {32, 11}, fullLineTexts(40), {{1, 32}, {33, 40}}},
        {"SecondBlockEndsAtItsSize", fullLines(50), 41, {32, 11}, fullLineTexts(50), {{1, 32}, {33, 43}}},
        {"NoBlockSizesNoBlocks", fullLines(10), 41, {}, fullLineTexts(10), {}},
        // One byte in GBK, though not ASCII.
        {"EuroSignCountsOne", times(u("€"), 77) + "x", 41, {}, {m(4) + times(u("€"), 77) + Crlf, "x" + Crlf}, {}},
        // GBK has no such character: it counts as wide and its surrogate pair stays whole.
        {"SupplementaryIdeographCountsTwo", times(u("𠀀"), 41), 41, {},
         {m(4) + times(u("𠀀"), 39) + Crlf, times(u("𠀀"), 2) + Crlf}, {}},
        {"WidthOneStillPullsTheComma", u("字，"), 1, {}, {m(1) + Crlf, m(1) + Crlf, m(1) + Crlf, m(1) + Crlf,
                                                          u("字，") + Crlf}, {}},
        {"WidthZeroActsAsOne", u("ab"), 0, {},
         {m(1) + Crlf, m(1) + Crlf, m(1) + Crlf, m(1) + Crlf, "a" + Crlf, "b" + Crlf}, {}},
        {"WidthThirtySix", times(zi, 40), 36, {},
         {m(4) + times(zi, 34) + Crlf, times(zi, 6) + Crlf}, {}},
    };
}

class SplitTextToLinesCases : public testing::TestWithParam<Case> {};

TEST_P(SplitTextToLinesCases, GivesItsLinesAndBlocks)
{
    const Case &c = GetParam();
    // Both outputs start with values no case expects, so a call that left either untouched would
    // fail.
    int lineCount = -1;
    QString wrapped = QStringLiteral("stale");
    const QStringList blocks = SplitTextToLines(c.text, c.width, c.blockSizes, lineCount, wrapped);

    EXPECT_EQ(lineCount, c.lines.size());
    EXPECT_EQ(wrapped, c.lines.join(QString()));
    QStringList expectedBlocks;
    // The bounds count from 1 and include the last line, so {33, 43} becomes mid(32, 11).
    for (const auto &[first, last] : c.blocks)
        expectedBlocks.append(c.lines.mid(first - 1, last - first + 1).join(QString()));
    EXPECT_EQ(blocks, expectedBlocks);
}

INSTANTIATE_TEST_SUITE_P(Part, SplitTextToLinesCases, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Past 32,767 prepared characters the text still wraps, whole and in order.
TEST(SplitTextToLines, TextOverThirtyTwoThousandCharactersWraps)
{
    // The text has no blanks or line breaks, so taking the added breaks out of the result must
    // give back the indent and the input unchanged.
    QString text;
    for (int i = 0; text.size() < 40000; ++i)
        text += QStringLiteral("段落%1，").arg(i);
    int lineCount = 0;
    QString wrapped;
    const QStringList blocks = SplitTextToLines(text, 41, {7}, lineCount, wrapped);

    ASSERT_GT(lineCount, 500);
    // The last line ends in CR LF too; without SkipEmptyParts the split would yield one empty part
    // more than lineCount.
    const QStringList lines = wrapped.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), lineCount);
    EXPECT_EQ(QString(wrapped).remove(QStringLiteral("\r\n")), m(4) + text);
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("，"))) << line.toStdString();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first(), lines.mid(0, 7).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace
