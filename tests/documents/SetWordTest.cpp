/*
 * Exercises SetWord on small documents built in memory and written to a temporary folder. The
 * usual path is to name a template, open it, fill bookmarks, pictures and tables in the open
 * document, then name a new file and save. The tests also fix how problems are told apart: a
 * missing bookmark or unusable picture returns false, while a bookmark across cells, or writing
 * with no document open, throws RunError.
 */
#include "TestFiles.h"
#include "TestHome.h"
#include "core/common/cError.h"
#include "documents/SetWord.h"
#include "tests/formats/docx/DocxFixtures.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using quendal::SetWord;
using platform::db::RowSet;

namespace {

// Each bookmark has its own shape: A0101 is empty, A0115 encloses text to be replaced, and pic
// sits in a cell of fixed width around its placeholder. A02 starts in the second row of a
// three-row table, below the headings and above a sample row of 样. The bookmark cross opens in one
// cell and closes in the next, which SetWord refuses.
QString templateBody()
{
    return p(r("姓名：") + start(1, "A0101") + end(1)) + p(r("单位：") + start(2, "A0115") + r("（单位）") + end(2)) +
           "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" + p(start(3, "pic") + r("照片") + end(3)) +
           "</w:tc></w:tr></w:tbl>" +
           "<w:tbl><w:tr><w:tc>" + p(r("时间")) + "</w:tc><w:tc>" + p(r("学校")) + "</w:tc><w:tc>" + p(r("专业")) +
           "</w:tc></w:tr><w:tr><w:tc>" + p(start(4, "A02") + end(4)) + "</w:tc><w:tc>" + p(QString()) + "</w:tc><w:tc>" +
           p(QString()) + "</w:tc></w:tr><w:tr><w:tc>" + p(r("样")) + "</w:tc><w:tc>" + p(r("样")) + "</w:tc><w:tc>" +
           p(r("样")) + "</w:tc></w:tr></w:tbl>" +
           "<w:tbl><w:tr><w:tc>" + p(start(5, "cross") + r("甲")) + "</w:tc><w:tc>" + p(r("乙") + end(5)) +
           "</w:tc></w:tr></w:tbl>";
}

class SetWordTest : public testing::Test {
protected:
    // Every test of the fixture starts with the template already open in word; a failed assertion
    // here keeps the test body from running.
    void SetUp() override
    {
        templatePath = home.file(QStringLiteral("推荐书.docx"));
        writeFile(templatePath, docxBytes(templateBody()));
        word.setTemplateDoc(templatePath);
        ASSERT_TRUE(word.OpenDoc(true)) << word.errorString().toStdString();
    }

    // Three columns to match the three cells in a row of the A02 table; the values go in from left
    // to right.
    static RowSet records(QVector<QVector<QVariant>> rows)
    {
        return RowSet::fromColumns({"A0201", "A0202", "A0203"}, std::move(rows));
    }

    // Members are destroyed in reverse order, so the folder outlives the document opened from it.
    TestHome home{false};
    QString templatePath;
    SetWord word;
};

TEST_F(SetWordTest, ADocumentIsFilledAndSavedToANewFileLeavingTheTemplate)
{
    const QByteArray before = readFile(templatePath);
    // The template spells it A0101: bookmark names match whatever their case, as PIC does for pic
    // below.
    EXPECT_TRUE(word.ReplaceBookmark(QStringLiteral("a0101"), QStringLiteral("张三")));
    // A single space is a value like any other: it replaces （单位） and is still there when the saved
    // file is read.
    EXPECT_TRUE(word.ReplaceBookmark(QStringLiteral("A0115"), QStringLiteral(" ")));
    const QString photo = home.file(QStringLiteral("photo.jpg"));
    writeFile(photo, jpeg(90, 120));
    EXPECT_TRUE(word.ReplaceBookmarkWithPic(QStringLiteral("PIC"), photo));
    RowSet rows = records({{"1990.09--1994.07", "第一学校", "物理"}, {"1994.09--1997.07", "第二学校", "光学"},
                           {"1997.09--至  今", "第三学校", "材料"}});
    rows.moveFirst();
    // The 2 is the number of rows the template already has for records. Three records use the
    // empty row and the 样 row, and one row is added, so no 样 is left in the result.
    EXPECT_TRUE(word.InsertDataToTable(QStringLiteral("A02"), rows, 2, false));

    word.setNewdoc(home.file(QStringLiteral("推荐书_张三_20240102-030405.docx")));
    ASSERT_TRUE(word.SavetoDoc()) << word.errorString().toStdString();
    EXPECT_EQ(readFile(templatePath), before) << "the template is only read";

    // A second document object reads the saved file, so the checks see what reached the disk and
    // not what word holds in memory.
    docx::WordDocument filled;
    ASSERT_TRUE(filled.openFile(word.newdoc())) << filled.errorString().toStdString();
    EXPECT_EQ(filled.bookmarkText(QStringLiteral("A0101")), QStringLiteral("张三"));
    EXPECT_EQ(filled.bookmarkText(QStringLiteral("A0115")), QStringLiteral(" "));
    ASSERT_EQ(filled.pictures(QStringLiteral("pic")).size(), 1);
    // The picture's bytes go into the package unchanged, without being encoded again.
    EXPECT_EQ(filled.pictures(QStringLiteral("pic"))[0].data, readFile(photo));
    EXPECT_EQ(filled.tableCells(QStringLiteral("A02")),
              (QList<QStringList>{{"1990.09--1994.07", "第一学校", "物理"},
                                  {"1994.09--1997.07", "第二学校", "光学"},
                                  {"1997.09--至  今", "第三学校", "材料"}}));
}

TEST_F(SetWordTest, TableValuesPassGetFieldStrModeZeroAndRepositionChangesNothing)
{
    // Null, empty and all-blank values each become one space. Outer spaces are trimmed but inner
    // ones and a leading tab stay, a Windows line end becomes a single line feed, dates read year
    // first, and the number 0 is written as "0", not taken for empty.
    const QVector<QVector<QVariant>> values = {{QVariant(), QString(), QStringLiteral("   ")},
                                               {QStringLiteral("  中  文  "), 5, QDate(2001, 2, 3)},
                                               {QStringLiteral("\t甲"), QStringLiteral("乙\r\n丙"), 0}};
    const QList<QStringList> expected = {{" ", " ", " "}, {"中  文", "5", "2001-02-03"}, {"\t甲", "乙\n丙", "0"}};
    for (const bool reposition : {false, true}) {
        // A filled table has extra rows, so each pass opens the template anew to start from the
        // same state.
        SetWord fresh;
        fresh.setTemplateDoc(templatePath);
        ASSERT_TRUE(fresh.OpenDoc(true));
        RowSet rows = records(values);
        // With one row counted as the template's own, three records take that row and two added
        // after it, which pushes the 样 row down to index 3.
        ASSERT_TRUE(fresh.InsertDataToTable(QStringLiteral("A02"), rows, 1, reposition));
        EXPECT_EQ(fresh.document().tableCells(QStringLiteral("A02")).mid(0, 3), expected) << reposition;
        // The template's second row stays below the rows added for the records.
        EXPECT_EQ(fresh.document().tableCells(QStringLiteral("A02")).value(3), (QStringList{"样", "样", "样"}));
        // Filling moves the caller's cursor past the last record; using the same rows again needs
        // a moveFirst.
        EXPECT_TRUE(rows.eof());
    }
}

TEST_F(SetWordTest, TheTableStartsAtTheCurrentRecord)
{
    RowSet rows = records({{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    rows.moveFirst();
    // The cursor now stands on the second record, so "a", "b", "c" is left out and the two
    // remaining records fit the two template rows with none added.
    rows.moveNext();
    ASSERT_TRUE(word.InsertDataToTable(QStringLiteral("A02"), rows, 2, false));
    EXPECT_EQ(word.document().tableCells(QStringLiteral("A02")),
              (QList<QStringList>{{"d", "e", "f"}, {"g", "h", "i"}}));
}

TEST_F(SetWordTest, AMissingBookmarkFileOrPictureDoesNothing)
{
    // The raw bytes of the main part are kept, so even a change that leaves the visible text alone
    // would show.
    const QByteArray before = word.document().package().partData(kMainPart);
    const QString notAPicture = home.file(QStringLiteral("photo.jpg"));
    writeFile(notAPicture, "this is no picture");
    const QString picture = home.file(QStringLiteral("real.png"));
    writeFile(picture, png(10, 10));
    RowSet rows = records({{"a", "b", "c"}});

    EXPECT_FALSE(word.ReplaceBookmark(QStringLiteral("A0199"), QStringLiteral("张三")));
    EXPECT_FALSE(word.ReplaceBookmarkWithPic(QStringLiteral("A0199"), picture));
    EXPECT_FALSE(word.ReplaceBookmarkWithPic(QStringLiteral("pic"), home.file(QStringLiteral("none.jpg"))));
    EXPECT_FALSE(word.ReplaceBookmarkWithPic(QStringLiteral("pic"), notAPicture));
    // The path exists but is a folder, a case apart from the missing file and the unreadable
    // picture above.
    EXPECT_FALSE(word.ReplaceBookmarkWithPic(QStringLiteral("pic"), home.path()));
    EXPECT_FALSE(word.InsertDataToTable(QStringLiteral("A0199"), rows, 1, false));
    EXPECT_EQ(word.document().package().partData(kMainPart), before);
    // A refused picture must not leave its data in the package, where the main part's bytes would
    // not reveal it.
    EXPECT_EQ(word.document().package().partNames().filter(QStringLiteral("media")), QStringList());
}

TEST_F(SetWordTest, ABookmarkOverCellsThrowsAndChangesNothing)
{
    const QByteArray before = word.document().package().partData(kMainPart);
    RowSet rows = records({{"a", "b", "c"}});
    const QString picture = home.file(QStringLiteral("real.png"));
    writeFile(picture, png(10, 10));
    // The calls are wrapped as functions so that all three ways of writing go through the same
    // check. The picture and the rows are valid, which leaves the bookmark as the sole cause of
    // the error.
    for (const auto &call : std::initializer_list<std::function<void()>>{
             [&] { word.ReplaceBookmark(QStringLiteral("cross"), QStringLiteral("张三")); },
             [&] { word.ReplaceBookmarkWithPic(QStringLiteral("cross"), picture); },
             [&] { word.InsertDataToTable(QStringLiteral("cross"), rows, 1, false); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const quendal::RunError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("跨越了表格单元格"))) << e.description().toStdString();
        }
    }
    // Compared once after all three calls: the error has to come before the first edit, or the
    // document would be left half changed.
    EXPECT_EQ(word.document().package().partData(kMainPart), before);
}

TEST(SetWordFailureTest, OpenAndSaveReportTheirFailures)
{
    TestHome home(false);
    SetWord word;
    EXPECT_FALSE(word.OpenDoc(true)) << "no template named";
    EXPECT_FALSE(word.errorString().isEmpty());
    // Writing into no document is an error of the caller's.
    EXPECT_THROW(word.ReplaceBookmark(QStringLiteral("A0101"), QStringLiteral("张三")), quendal::RunError);

    const QString damaged = home.file(QStringLiteral("damaged.docx"));
    // A zip archive keeps its directory at the end, so the first 200 bytes alone cannot be opened
    // as a package.
    writeFile(damaged, docxBytes(p(r("x"))).left(200));
    word.setTemplateDoc(damaged);
    EXPECT_FALSE(word.OpenDoc(true));
    EXPECT_TRUE(word.errorString().contains(QStringLiteral("damaged.docx"))) << word.errorString().toStdString();
    word.setTemplateDoc(home.file(QStringLiteral("missing.docx")));
    EXPECT_FALSE(word.OpenDoc(true));

    word.setNewdoc(home.file(QStringLiteral("out.docx")));
    // Both opens above failed, so there is no document to save, and the attempt must not create an
    // empty file either.
    EXPECT_FALSE(word.SavetoDoc()) << "nothing open";
    EXPECT_FALSE(QFile::exists(word.newdoc()));

    const QString good = home.file(QStringLiteral("good.docx"));
    writeFile(good, docxBytes(p(start(1, "A0101") + end(1))));
    word.setTemplateDoc(good);
    ASSERT_TRUE(word.OpenDoc(true));
    word.setNewdoc(QString());
    EXPECT_FALSE(word.SavetoDoc()) << "no file named";
    // The parent of this path is a regular file, so it cannot be created whatever rights the test
    // runs with.
    word.setNewdoc(good + QStringLiteral("/inside-a-file.docx"));
    EXPECT_FALSE(word.SavetoDoc());
    EXPECT_FALSE(word.errorString().isEmpty());

    // A damaged file named later keeps the document that is open.
    word.setTemplateDoc(damaged);
    EXPECT_FALSE(word.OpenDoc(true));
    // True here shows that the document from good.docx is still open; with none open the call
    // would throw, as it did at the start.
    EXPECT_TRUE(word.ReplaceBookmark(QStringLiteral("A0101"), QStringLiteral("张三")));
}

} // namespace
