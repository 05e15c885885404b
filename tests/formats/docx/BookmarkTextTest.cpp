/*
 * Edits bookmarks in small Word documents held in memory and checks what is read back. Body XML
 * goes through the fixture helpers into an opened document; an edit is applied, and then
 * paragraphs, bookmark text, run formatting and element counts are compared with the expected
 * values. Refused edits are checked by comparing the main part's bytes from before and after. The
 * last test applies one list of edits to two fresh documents, with extra look-ups in one of them,
 * and expects identical results and identical saved bytes.
 */
#include "tests/formats/docx/DocxFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;

namespace {

// Filled by position in the list of cases below, so a field added or moved here has to be matched
// in each of them.
struct BookmarkCase {
    const char *label;
    QString body;
    QString bookmark;  // as the caller spells it
    QStringList shown; // the paragraphs afterwards
    QString formatting; // of the new run
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of its type. A
// failure then shows the label rather than the raw bytes of the struct.
void PrintTo(const BookmarkCase &c, std::ostream *os) { *os << c.label; }

class BookmarkTextTest : public testing::TestWithParam<BookmarkCase> {};

TEST_P(BookmarkTextTest, TextReplacesTheContentAndTheBookmarkEnclosesIt)
{
    const BookmarkCase &c = GetParam();
    auto document = openBody(c.body);
    // Counted before the edit because a body may hold a second bookmark that has to survive. In
    // the case with "inner" the count is 2 before and after, for the starts and for the ends
    // alike.
    const int bookmarks = countElements(*document, "w:bookmarkStart");
    ASSERT_TRUE(document->hasBookmark(c.bookmark));
    ASSERT_TRUE(document->setBookmarkText(c.bookmark, QStringLiteral("张三")))
        << document->errorString().toStdString();
    EXPECT_EQ(document->paragraphs(), c.shown);
    EXPECT_EQ(document->bookmarkText(c.bookmark), QStringLiteral("张三"));
    // The run is looked up by its exact text, so this also fails if the new text is merged into a
    // neighbouring run or split over several.
    EXPECT_EQ(runFormatting(*document, QStringLiteral("张三")), c.formatting);
    EXPECT_EQ(countElements(*document, "w:bookmarkStart"), bookmarks);
    EXPECT_EQ(countElements(*document, "w:bookmarkEnd"), bookmarks);

    // Written again, the new text replaces the first.
    ASSERT_TRUE(document->setBookmarkText(c.bookmark, QStringLiteral("李四")));
    // Gives the second text alone only if the bookmark still encloses what the first write put
    // there.
    EXPECT_EQ(document->bookmarkText(c.bookmark), QStringLiteral("李四"));
}

// The expected formatting follows an order of sources: the first run inside the bookmark, else the
// run before it, else the run after it, else the paragraph mark. The paragraph mark's w:ins
// records a tracked insertion and must not reach the run, so that case expects "w:b" alone. A
// bookmark over several paragraphs merges them into one and keeps what lies outside it: "前" + "一",
// "二", "三" + "后" becomes "前张三后".
INSTANTIATE_TEST_SUITE_P(
    Cases, BookmarkTextTest,
    testing::Values(
        BookmarkCase{"split over three runs with different formatting",
                     p(r("姓名：") + start(1, "A0101") + r("旧", "<w:b/>") + r("的", "<w:i/>") +
                       r("名字", "<w:u w:val=\"single\"/>") + end(1) + r("。")),
                     "A0101", {"姓名：张三。"}, "w:b"},
        BookmarkCase{"collapsed after a formatted run",
                     p(r("姓名：", "<w:sz w:val=\"28\"/>") + start(1, "A0101") + end(1) + r("。", "<w:i/>")),
                     "A0101", {"姓名：张三。"}, "w:sz"},
        BookmarkCase{"collapsed at the start of a paragraph takes the run after it",
                     p(start(1, "A0101") + end(1) + r("。", "<w:i/>")), "A0101", {"张三。"}, "w:i"},
        BookmarkCase{"collapsed in an empty paragraph takes the paragraph mark's formatting",
                     p(start(1, "A0101") + end(1), "<w:jc w:val=\"center\"/><w:rPr><w:b/><w:ins w:id=\"9\"/></w:rPr>"),
                     "A0101", {"张三"}, "w:b"},
        BookmarkCase{"named in other letter case", p(start(1, "a0101") + r("旧") + end(1)), "A0101", {"张三"}, ""},
        BookmarkCase{"inside a table cell, in its second paragraph",
                     "<w:tbl><w:tr><w:tc>" + p(r("标签")) + p(start(1, "A0101") + r("旧", "<w:b/>") + end(1)) +
                         "</w:tc></w:tr></w:tbl>",
                     "a0101", {"标签", "张三"}, "w:b"},
        BookmarkCase{"over three paragraphs of one cell",
                     "<w:tbl><w:tr><w:tc>" + p(r("前") + start(1, "B0102") + r("一", "<w:b/>")) + p(r("二")) +
                         p(r("三") + end(1) + r("后")) + "</w:tc></w:tr></w:tbl>",
                     "B0102", {"前张三后"}, "w:b"},
        BookmarkCase{"over two body paragraphs, another bookmark inside kept",
                     p(start(1, "A1201") + r("一") + start(2, "inner") + r("二") + end(2)) + p(r("三") + end(1)) +
                         p(r("下一段")),
                     "A1201", {"张三", "下一段"}, ""},
        BookmarkCase{"its ends between paragraphs", start(1, "A1401") + p(r("旧", "<w:i/>")) + end(1) + p(r("下")),
                     "A1401", {"张三", "下"}, "w:i"}));

TEST(BookmarkTextTest, AMissingBookmarkChangesNothing)
{
    auto document = openBody(p(start(1, "A0101") + r("旧") + end(1)));
    // Taken after opening, so the comparison at the end covers what the failed edit did and not
    // what opening did.
    const QByteArray before = document->package().partData(kMainPart);
    EXPECT_FALSE(document->hasBookmark(QStringLiteral("A0102")));
    EXPECT_FALSE(document->setBookmarkText(QStringLiteral("A0102"), QStringLiteral("张三")));
    EXPECT_TRUE(document->errorString().contains(QStringLiteral("A0102")));
    // Null is stricter than empty: a bookmark that is missing can be told from one that encloses
    // no text.
    EXPECT_TRUE(document->bookmarkText(QStringLiteral("A0102")).isNull());
    EXPECT_EQ(document->package().partData(kMainPart), before);
}

TEST(BookmarkTextTest, ABookmarkOverCellsOrATableIsRefusedAndNothingChanges)
{
    // The start lies in one cell and the end in the next cell of the same row.
    const QString crossCells = "<w:tbl><w:tr><w:tc>" + p(start(1, "A02") + r("甲")) + "</w:tc><w:tc>" +
                               p(r("乙") + end(1)) + "</w:tc></w:tr></w:tbl>";
    // Both ends lie in body paragraphs, but a whole table stands between them, so replacing the
    // content would have to remove the table.
    const QString overTable = p(start(1, "A02") + r("甲")) + "<w:tbl><w:tr><w:tc>" + p(r("乙")) +
                              "</w:tc></w:tr></w:tbl>" + p(r("丙") + end(1));
    for (const QString &body : {crossCells, overTable}) {
        auto document = openBody(body);
        const QByteArray before = document->package().partData(kMainPart);
        EXPECT_FALSE(document->setBookmarkText(QStringLiteral("A02"), QStringLiteral("张三")));
        EXPECT_TRUE(document->errorString().contains(QStringLiteral("跨越了表格单元格")))
            << document->errorString().toStdString();
        // The picture itself is valid, which leaves the bookmark's range as the reason for the
        // refusal.
        EXPECT_FALSE(document->setBookmarkPicture(QStringLiteral("A02"), png(10, 10)));
        // Compared after both refused calls, so it covers the text and the picture. A picture part
        // left in the package would not show in these bytes, hence the separate check for it.
        EXPECT_EQ(document->package().partData(kMainPart), before);
        EXPECT_FALSE(document->package().hasPart(QStringLiteral("word/media/image1.png")));
    }
}

// The start marker alone makes the bookmark exist for hasBookmark; the missing end is reported
// only when the content is to be replaced.
TEST(BookmarkTextTest, ABookmarkWithoutItsEndIsADamagedDocument)
{
    auto document = openBody(p(start(1, "A0101") + r("旧")));
    EXPECT_TRUE(document->hasBookmark(QStringLiteral("A0101")));
    EXPECT_FALSE(document->setBookmarkText(QStringLiteral("A0101"), QStringLiteral("张三")));
    EXPECT_TRUE(document->errorString().contains(QStringLiteral("没有结束标记")));
}

struct TextCase {
    const char *label;
    QString text;
    // A line break reads back as "\n" and a tab as "\t", whichever line ending the input used.
    QString shown; // the paragraph's text read back
    int breaks;
    int tabs;
    bool preserved; // xml:space="preserve" on a w:t
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.label; }

class TextConversionTest : public testing::TestWithParam<TextCase> {};

// The bookmark is collapsed in an otherwise empty paragraph, so the text, breaks and tabs found
// all come from the conversion. The body has no run made by r(), which writes xml:space itself and
// would make the check of that attribute meaningless.
TEST_P(TextConversionTest, LineBreaksTabsAndForbiddenCharacters)
{
    const TextCase &c = GetParam();
    auto document = openBody(p(start(1, "A1201") + end(1)));
    ASSERT_TRUE(document->setBookmarkText(QStringLiteral("A1201"), c.text));
    EXPECT_EQ(document->paragraphs(), QStringList{c.shown});
    EXPECT_EQ(countElements(*document, "w:br"), c.breaks);
    EXPECT_EQ(countElements(*document, "w:tab"), c.tabs);
    // Line breaks stay inside the one paragraph as w:br; they do not start a new w:p.
    EXPECT_EQ(countElements(*document, "w:p"), 1);
    const QByteArray xml = document->package().partData(kMainPart);
    EXPECT_EQ(xml.contains("xml:space=\"preserve\""), c.preserved);
    // Saved and read again, the text is the same: the part is well-formed XML 1.0.
    EXPECT_EQ(open(saved(*document))->paragraphs(), QStringList{c.shown});
}

// In "blank lines", each CR LF pair is one break but LF CR is two: "\r\n\r\n" gives 2 and "\n\r"
// gives 2, so 4 in all. The literals with control characters are split because a hex escape would
// otherwise take in a following letter such as "b" as another digit. The last two cases need
// xml:space, since a lone blank or two in a row could be lost without it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextConversionTest,
    testing::Values(TextCase{"CR LF", "第一行\r\n第二行", "第一行\n第二行", 1, 0, false},
                    TextCase{"lone CR", "第一行\r第二行", "第一行\n第二行", 1, 0, false},
                    TextCase{"lone LF", "第一行\n第二行", "第一行\n第二行", 1, 0, false},
                    TextCase{"blank lines", "一\r\n\r\n二\n\r三", "一\n\n二\n\n三", 4, 0, false},
                    TextCase{"TAB", "甲\t乙", "甲\t乙", 0, 1, false},
                    TextCase{"forbidden controls dropped", QStringLiteral("a\x01" "b\x0B" "c\x1F" "d") + QChar(0xFFFE),
                             "abcd", 0, 0, false},
                    TextCase{"unpaired surrogate dropped, pair kept",
                             QStringLiteral("x") + QChar(0xD800) + "y" + QString::fromUcs4(U"\U0001F600"),
                             "xy" + QString::fromUcs4(U"\U0001F600"), 0, 0, false},
                    TextCase{"a single blank", " ", " ", 0, 0, true},
                    TextCase{"two blanks inside", "至  今", "至  今", 0, 0, true}));

} // namespace

// Look-ups between the edits change nothing: an edit that moves, replaces or
// removes bookmarks is followed by look-ups that see the document as it is now,
// as a document edited without them shows.
TEST(BookmarkTextTest, LookUpsBetweenEditsSeeTheDocumentAsEdited)
{
    // Inner is nested in Outer, so replacing Outer's content also touches Inner's markers. Gone
    // has a start and no end, which puts a failing edit into the sequence.
    const QString body = p(r("前") + start(1, "Outer") + r("一") + start(2, "Inner") + r("二") + end(2) + r("三") +
                           end(1)) +
                         "<w:tbl><w:tr><w:tc>" + p(start(3, "A02") + end(3)) + "</w:tc><w:tc>" + p(r("")) +
                         "</w:tc></w:tr></w:tbl>" + p(start(4, "pic") + end(4)) + p(start(5, "Gone") + r("旧"));
    struct Edit {
        QString name; // as the edit and the look-ups after it spell it
        std::function<bool(docx::WordDocument &, const QString &)> apply;
    };
    // The order matters: Outer is replaced while Inner still lies inside it, then Inner is
    // written, and both are written again at the end. "OUTER" and "inner" differ in letter case
    // from the names in the body.
    const QList<Edit> edits{
        {"OUTER", [](docx::WordDocument &d, const QString &n) { return d.setBookmarkText(n, "外"); }},
        {"inner", [](docx::WordDocument &d, const QString &n) { return d.setBookmarkText(n, "内"); }},
        {"A02", [](docx::WordDocument &d, const QString &n) { return d.fillTable(n, {{"甲", "乙"}, {"丙", "丁"}}, 1); }},
        {"pic", [](docx::WordDocument &d, const QString &n) { return d.setBookmarkPicture(n, png(20, 10)); }},
        {"Gone", [](docx::WordDocument &d, const QString &n) { return d.setBookmarkText(n, "新"); }},
        {"Outer", [](docx::WordDocument &d, const QString &n) { return d.setBookmarkText(n, "再"); }},
        {"Inner", [](docx::WordDocument &d, const QString &n) { return d.setBookmarkText(n, "又"); }},
    };
    // What each edit did and what look-ups then read, the edited bookmark's first.
    const auto run = [&](bool lookUps) {
        // A fresh document for each run, so both start from the same bytes.
        auto document = openBody(body);
        QStringList seen;
        for (const Edit &edit : edits) {
            // "none" exists in no state of the document, so look-ups that find nothing are covered
            // too.
            const QStringList names{edit.name, "Outer", "Inner", "A02", "pic", "Gone", "none"};
            if (lookUps)
                for (const QString &name : names)
                    document->hasBookmark(name), document->bookmarkText(name), document->tableCells(name);
            // The edit's own look-up last: the edit follows it at once.
            if (lookUps)
                document->hasBookmark(edit.name);
            // Success becomes "1" or "0" with the error text behind it, so a differing result or
            // message makes the two lists differ.
            seen << QString::number(edit.apply(*document, edit.name)) + document->errorString();
            // Read after the edit in both runs, which keeps the two lists equally long; lookUps
            // adds only the look-ups made before the edit.
            for (const QString &name : names)
                seen << QString("%1 %2 %3 %4 %5")
                            .arg(name)
                            .arg(document->bookmarkText(name))
                            .arg(document->hasBookmark(name))
                            .arg(document->pictures(name).size())
                            .arg(document->tableCells(name).size());
        }
        // The whole saved file closes the list, so a difference in the written bytes shows even
        // where the readers agree.
        seen << QString::fromUtf8(saved(*document).toBase64());
        return seen;
    };
    const QStringList looked = run(true);
    EXPECT_EQ(looked, run(false));
    // Equal lists could both be wrong, so these lines check that edits took effect. The fields are
    // name, text, existence, pictures and table cells; "pic  1 1 0" has two blanks because the
    // bookmark's text is empty.
    EXPECT_TRUE(looked.contains("Inner 又 1 0 0")) << looked.join('\n').toStdString();
    EXPECT_TRUE(looked.contains("Outer 再 1 0 0")) << looked.join('\n').toStdString();
    EXPECT_TRUE(looked.contains("pic  1 1 0")) << looked.join('\n').toStdString();
    EXPECT_TRUE(looked.contains("A02  1 0 2")) << looked.join('\n').toStdString();
}
