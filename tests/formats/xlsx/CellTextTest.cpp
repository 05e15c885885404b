#include "formats/xlsx/CellText.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <gtest/gtest.h>

using namespace xlsx;

TEST(CellText, EscapesWhatXmlCannotCarryAndUnderscoresThatWouldReadAsEscapes)
{
    const struct {
        QString text;
        QString stored;
    } cases[] = {
        {QStringLiteral("甲乙"), QStringLiteral("甲乙")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a_x000D_\nb")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\there")},
        {QString(QChar(0x01)) + QChar(0x1F), QStringLiteral("_x0001__x001F_")},
        {QStringLiteral("_x000D_"), QStringLiteral("_x005F_x000D_")},
        {QStringLiteral("_x00"), QStringLiteral("_x00")},
        {QStringLiteral("a_b_"), QStringLiteral("a_b_")},
        {QString(QChar(0xFFFF)), QStringLiteral("_xFFFF_")},
        {QString(QChar(0xD800)) + QLatin1Char('x'), QStringLiteral("_xD800_x")},
        {QStringLiteral("😀"), QStringLiteral("😀")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encodeCellText(c.text), c.stored);
        EXPECT_EQ(decodeCellText(c.stored), c.text);
    }
    // Escapes written by others in either case of hex digits read back.
    EXPECT_EQ(decodeCellText(QStringLiteral("a_x000d_b_x000A_")), QStringLiteral("a\rb\n"));
}

TEST(CellText, WidthCountsWideCharactersTwiceAndTheLongestLine)
{
    // (n * 7 + 5) / 7 character units, truncated to 1/256.
    const auto width = [](int units) { return std::trunc((units * 7.0 + 5.0) / 7.0 * 256.0) / 256.0; };
    EXPECT_EQ(columnWidthFor(QString()), 0);
    EXPECT_DOUBLE_EQ(columnWidthFor(QStringLiteral("abcd")), width(4));
    EXPECT_DOUBLE_EQ(columnWidthFor(QStringLiteral("中华人民")), width(8));
    EXPECT_DOUBLE_EQ(columnWidthFor(QStringLiteral("ＡＢ12")), width(6));
    EXPECT_DOUBLE_EQ(columnWidthFor(QStringLiteral("ab\n中文中文")), width(8));
    EXPECT_DOUBLE_EQ(columnWidthFor(QStringLiteral("abc\r\nab")), width(3));
    EXPECT_DOUBLE_EQ(columnWidthFor(QString(400, QLatin1Char('x'))), 255.0);
    EXPECT_TRUE(isWideCharacter(U'，'));
    EXPECT_FALSE(isWideCharacter(U','));
    EXPECT_TRUE(isWideCharacter(U'\U00020000'));
}

TEST(CellText, TheSongFaceSetsLatinHalfAnEmAndChineseTextAWholeOne)
{
    // As the face measures them: quotes, dashes and the ellipsis of Chinese text are wide,
    // the signs of Latin-1 narrow.
    for (const char32_t c : {U'中', U'，', U'…', U'“', U'”', U'—', U'①', U'Ⅰ', U'℃', U'　', U'Ａ', U'\U00020000'})
        EXPECT_TRUE(isWideCharacter(c)) << uint(c);
    for (const char32_t c : {U'a', U'W', U'0', U',', U'·', U'×', U'é', U'ｱ'})
        EXPECT_FALSE(isWideCharacter(c)) << uint(c);
}

TEST(CellText, WrappedLinesBreakBetweenWordsAndAnywhereBetweenWideCharacters)
{
    const double room = 10; // five Chinese characters or ten narrow ones
    const struct {
        QString text;
        int lines;
    } cases[] = {
        {QString(), 1},
        {QStringLiteral("中文中文中"), 1}, // 10 units fit exactly
        {QStringLiteral("中文中文中文"), 2},
        {QString(400, QChar(0x4E2D)), 80},                // no cap: 800 units, 5 characters a line
        {QStringLiteral("alpha beta gamma"), 2},          // "gamma" goes down whole
        {QStringLiteral("abcdefghijklmnopqrstuvwxy"), 3}, // a word longer than a line breaks inside
        {QStringLiteral("一\n二\r\n三"), 3},
        {QStringLiteral("中文中文中\n"), 2},
        {QStringLiteral("中文中文中          "), 1}, // blanks at a line's end hang over
        {QStringLiteral("abcdefghij"), 1},           // ten narrow characters fit as well
        {QStringLiteral("abcdefghijk"), 2},
        {QStringLiteral("中文中文，"), 1},
        {QStringLiteral("中文中文中，"), 2},   // the comma does not start a line: "中，" goes down
        {QStringLiteral("中文中文（中"), 2},   // nor does an opening bracket end one
        {QStringLiteral("中文中文中……"), 2}, // the ellipsis stays with what it follows
        {QStringLiteral("中文abcdefgh"), 2},  // a word goes down whole after wide characters
        {QStringLiteral("中文abc，def"), 2},  // "abc，" is one piece
        {QString::fromUcs4(U"\U00020000\U00020000\U00020000\U00020000\U00020000"), 1}, // wide, two code units each
        {QString::fromUcs4(U"\U00020000\U00020000\U00020000\U00020000\U00020000\U00020000"), 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wrappedLineCount(c.text, room), c.lines) << c.text.left(20).toStdString();
    EXPECT_EQ(wrappedLineCount(QStringLiteral("中文"), 0.5), 2) << "a room narrower than a character";
}

TEST(CellText, ATextCutToItsLinesEndsInAnEllipsisOnItsLastLine)
{
    const double room = 10;
    const struct {
        QString text;
        int lines;
        QString cut;
    } cases[] = {
        {QStringLiteral("中文中文中"), 1, QStringLiteral("中文中文中")}, // fits: unchanged
        {QStringLiteral("中文中文中文"), 1, QStringLiteral("中文中文…")},
        {QStringLiteral("一二三四五六七八九十甲乙"), 2, QStringLiteral("一二三四五六七八九…")},
        {QStringLiteral("一\r\n二\r\n三\r\n四"), 2, QStringLiteral("一\r\n二…")}, // the line break goes
        {QStringLiteral("alpha beta gamma delta"), 2, QStringLiteral("alpha beta gamma…")},
        {QStringLiteral("abcdefghij klm"), 1, QStringLiteral("abcdefgh…")},
        {QStringLiteral("中文中  abcd"), 1, QStringLiteral("中文中…")}, // no blanks before the ellipsis
        {QString::fromUcs4(U"\U00020000\U00020000\U00020000\U00020000\U00020000\U00020000"), 1,
         QString::fromUcs4(U"\U00020000\U00020000\U00020000\U00020000…")}, // pairs stay whole
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString cut = textCutToLines(c.text, room, c.lines);
        EXPECT_EQ(cut, c.cut);
        EXPECT_LE(wrappedLineCount(cut, room), c.lines) << "the cut text keeps to its lines";
    }
    EXPECT_EQ(textCutToLines(QStringLiteral("中文中文中文"), room, 0), QStringLiteral("中文中文…")) << "at least a line";
}

TEST(CellText, LinesCountedUpToALimitAgreeWithTheCountAndTheCut)
{
    const double room = 10;
    const QString texts[] = {
        QStringLiteral("中文中文中"),
        QStringLiteral("中文中文中文"),
        QStringLiteral("一二三四五六七八九十甲乙"),
        QStringLiteral("一\r\n二\r\n三\r\n四"),
        QStringLiteral("alpha beta gamma delta"),
        QStringLiteral("中文中  abcd"),
        QString(),
    };
    for (const QString &text : texts) {
        for (const int limit : {0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << text.toStdString() << ", at most " << limit);
            const int lines = wrappedLineCount(text, room);
            QString cut = QStringLiteral("untouched");
            const int counted = wrappedLinesUpTo(text, room, limit, &cut);
            if (lines <= qMax(1, limit)) {
                EXPECT_EQ(counted, lines);
                EXPECT_EQ(cut, QStringLiteral("untouched")) << "a text that fits is not cut";
            } else {
                EXPECT_EQ(counted, qMax(1, limit) + 1);
                EXPECT_EQ(cut, textCutToLines(text, room, limit));
            }
        }
    }
}

// Lines as LibreOffice sets them in a column 40 wide (39 narrow characters a line): a run
// that no longer fits goes down whole to a line of its own and only there is cut at the edge;
// Latin text breaks after a blank, "-", "?", "!" or a slash (not inside a number, nor after
// the slash of a path that a blank before it can take down whole), never at ".", ",", ":",
// "&", "=", "_" or between a letter and Chinese punctuation; Chinese text breaks anywhere.
TEST(CellText, LinesBreakWhereTheOfficeSuiteBreaksThem)
{
    const double room = 39.6;
    const auto r = [](int n, const char16_t *s) { return QString::fromUtf16(s).repeated(n); };
    const struct {
        QString text;
        int lines;
    } cases[] = {
        {r(10, u"中") + r(60, u"a"), 3},                        // the run starts a line of its own
        {r(10, u"中") + r(25, u"a"), 2},                        // and so does a word that fits a line
        {r(10, u"a") + u' ' + r(60, u"b"), 3},
        {r(60, u"a") + r(30, u"中"), 4},                        // its rest shares a line with what follows
        {r(45, u"a") + u'-' + r(10, u"b") + u'-' + r(10, u"c"), 2},
        {r(30, u"x") + u'中' + r(30, u"y"), 2},
        {QStringLiteral("中文，") + r(60, u"a"), 3},           // "文，aaa…" is one run
        {QStringLiteral("中文：") + r(60, u"a"), 3},           // a line may end after "："
        {r(30, u"a") + QStringLiteral("，中文中文中文中文"), 2},
        {r(15, u"中") + u'（' + r(30, u"a") + u'）', 2},
        {r(15, u"中") + u'“' + r(30, u"a") + u'”', 2},
        {r(20, u"x") + QStringLiteral(" https://a.cn/") + r(30, u"b"), 3}, // the path goes down whole
        {r(20, u"x") + QStringLiteral(" (") + r(30, u"b") + u')', 2},
        {r(38, u"x") + QStringLiteral("，中"), 2},
        {r(19, u"中") + u'，' + r(5, u"中"), 2},
        {r(3, u"1234567890") + QStringLiteral(".12345678901234"), 2},
        {r(30, u"x") + QStringLiteral("2021-2025") + r(5, u"y"), 2},
        {r(100, u"x/"), 6},
        {r(80, u"ab-"), 7},
        {r(60, u"abc?"), 7},
        {r(30, u"ab&cd=ef"), 7},
        {r(50, u"ab_cd"), 7},
        {r(50, u"ab%cd"), 7},
        {r(50, u"12-34"), 7},
        {r(300, u"1"), 8},
        {r(5, u"中") + r(10, u"a") + u' ' + r(60, u"b"), 3},
        // The character after a slash that no longer fits does not start the next line: the
        // line ends after an earlier slash, or after the blank before the path.
        {r(10, u"x") + u'/' + r(27, u"a") + QStringLiteral("/abcd") + r(30, u"y"), 3},
        {r(10, u"x") + u' ' + r(27, u"a") + QStringLiteral("/abcd") + r(30, u"y"), 3},
        // A path looks for that blank in its own paragraph only.
        {QStringLiteral("ab cd\nhttps://doi.org/10.1016/") + r(50, u"j"), 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wrappedLineCount(c.text, room), c.lines) << c.text.toStdString();
}

// The size a name takes so that no word breaks that a smaller size holds.
TEST(CellText, ANameShrinksToKeepItsWordsWholeButNotForAWordTooWideForAnySize)
{
    // A column of 35 points: 33 for the text, six narrow characters of 10 points, nine of 7.
    const struct {
        QString name;
        double size;
    } cases[] = {
        {QStringLiteral("张三"), 10},
        {QStringLiteral("Holloway"), 8},              // eight characters of 4 points
        {QStringLiteral("Quintessa Holloway"), 7},
        {QStringLiteral("Maximilianus"), 10},          // broken at any size
        {QStringLiteral("Maximilianus Quintessa"), 7}, // Quintessa is kept
        {QStringLiteral("欧阳Maximilianus典范测试员长"), 10},
        {QStringLiteral("约翰·Holloway"), 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sizeKeepingWordsWhole(c.name, 35, 10, 7), c.size) << c.name.toStdString();
}
