/*
 * Fills the staged templates with one candidate's data and reads the results back by bookmark,
 * table and picture. The constructor puts the staged files in the fixture's template folder,
 * candidate() stores the rows and the photo, and each test runs one report and examines the last
 * document it wrote. The checks therefore depend on the bookmarks and table shapes of the real
 * templates.
 */
#include "tests/documents/DocumentOutputFixture.h"

#include "TestFiles.h"
#include "documents/clsReportPersonHZ.h"
#include "documents/clsReportTJ.h"
#include "tests/formats/docx/DocxFixtures.h"

#include <QDir>
#include <QFile>

using namespace docfixture;

namespace {

// The outputs on the templates the build packs into the program folder.
class RealTemplateTest : public DocumentOutputTest {
public:
    RealTemplateTest()
    {
        for (const QString &name : {QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书.docx"),
                                    QStringLiteral("候选人成果事迹汇总表.docx")}) {
            const QString staged = QStringLiteral(QUENDAL_STAGE_DIR "/WordMod/") + name;
            // QFile::copy refuses to overwrite, so a template already there under this name has to
            // go first.
            QFile::remove(wordMod(name));
            EXPECT_TRUE(QFile::copy(staged, wordMod(name))) << staged.toStdString();
        }
    }

    // Stores one candidate that both tests share, so a changed value here has to be followed in
    // the expectations of each.
    QString candidate()
    {
        // Several fields are stored as codes and come out as words: A0102 "2" reads 女, A0110
        // "0101" reads 机械工程 and A0112 "011" reads 教授.
        const QString id = addCandidate(1, {{"A0101", "王五"}, {"A0102", "2"}, {"A0104", "1970-01-02"},
                                            {"A0110", "0101"}, {"A0112", "011"}, {"A0115", "第二研究所"}});
        insert("B01", {{"A00", id}, {"B0101", "01"}, {"B0102", "推荐意见"}});
        for (int i = 1; i <= 3; ++i)
            insert("A02", {{"A00", id}, {"A0299", i}, {"A0201", QStringLiteral("198%1-09-01").arg(i)},
                           {"A0202", QStringLiteral("学校%1").arg(i)}});
        for (int i = 1; i <= 3; ++i)
            insert("A09", {{"A00", id}, {"A0999", i}, {"A0910", "1"}, {"A0902", QStringLiteral("奖项%1").arg(i)}});
        // Four ones, which the summary adds up: PeiYang reads "4".
        insert("A13", {{"A00", id}, {"A1301", 1}, {"A1302", 1}, {"A1303", 1}, {"A1304", 1}});
        insert("A21", {{"A00", id}, {"A2199", 1}, {"A2104", "2"}, {"A2113", "10"}});
        writeFile(QDir(state.PhotoPath).filePath(id + ".jpg"), fixtures::jpeg(300, 400));
        return id;
    }
};

TEST_F(RealTemplateTest, TheRecommendationFormIsFilled)
{
    const QString id = candidate();
    quendal::clsReportTJ out(state);
    out.setClsName("推荐书输出");
    out.setDbsConnection(db);
    out.setA00Lst(QStringLiteral("('%1')").arg(id));
    ASSERT_TRUE(out.PrinterOut());
    const auto doc = lastOutput();
    EXPECT_EQ(doc->bookmarkText("A0101_1"), "王五");
    EXPECT_EQ(doc->bookmarkText("A0101"), "王五");
    EXPECT_EQ(doc->bookmarkText("A0102"), "女");
    EXPECT_EQ(doc->bookmarkText("A0104"), "1970年01月02");
    EXPECT_EQ(doc->bookmarkText("B0101"), "市委组织部");
    EXPECT_EQ(doc->bookmarkText("B0102"), "推荐意见");
    EXPECT_EQ(doc->bookmarkText("nowdate"), "2024年03月05日");
    const QList<docx::Picture> photo = doc->pictures("pic");
    ASSERT_EQ(photo.size(), 1);
    // The photo cell is merged over several rows: the photo fills it, not one row's height.
    constexpr qint64 emuPerCm = 360000;
    // Whole-number arithmetic for 2.5 cm: 25 * 360000 / 10 = 900000 EMU. The height on the next
    // line has to pass 1080000.
    EXPECT_GT(photo[0].widthEmu, 25 * emuPerCm / 10);
    EXPECT_GT(photo[0].heightEmu, 3 * emuPerCm);
    // The file is 300 by 400 pixels, so height over width is 400 / 300; the tolerance leaves room
    // for sizes rounded to whole EMU.
    EXPECT_NEAR(double(photo[0].heightEmu) / photo[0].widthEmu, 4.0 / 3.0, 0.001) << "the photo's own proportions";
    const QList<QStringList> study = doc->tableCells("A02");
    // The template may have more rows than there are records, so the count is a lower bound and
    // the first three rows are compared.
    ASSERT_GE(study.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(study[i].mid(0, 2), (QStringList{QStringLiteral("198%1.09--至  今").arg(i + 1),
                                                   QStringLiteral("学校%1").arg(i + 1)}));
    // value() yields an empty string for a missing row or column, so a table of another shape
    // fails the comparison instead of stopping the program.
    EXPECT_EQ(doc->tableCells("A09").value(2).value(3), "奖项3");
}

TEST_F(RealTemplateTest, TheSummaryIsFilled)
{
    const QString id = candidate();
    quendal::clsReportPersonHZ out(state);
    out.setClsName("候选人成果事迹汇总表输出");
    out.setDbsConnection(db);
    out.setA00Lst(QStringLiteral("('%1')").arg(id));
    ASSERT_TRUE(out.PrinterOut());
    const auto doc = lastOutput();
    // candidate() stores no A10 row, and the count still has to read "0", not blank. Its single
    // A21 row counts under both zhuanli1 and zhuanli4.
    const QList<std::pair<const char *, const char *>> texts = {
        {"A0101", "王五"}, {"A0110", "机械工程"}, {"A0112", "教授"}, {"A0115", "第二研究所"}, {"B0101", "市委组织部"},
        {"A10", "0"},      {"A08Num", "0"},        {"PeiYang", "4"},  {"zhuanli1", "1"},          {"zhuanli4", "1"},
    };
    for (const auto &[bookmark, value] : texts)
        EXPECT_EQ(doc->bookmarkText(bookmark), QString::fromUtf8(value)) << bookmark;
    // The summary lists the prizes under the bookmark A091 with the name in the first column; the
    // recommendation has them under A09 with the name in the fourth.
    const QList<QStringList> awards = doc->tableCells("A091");
    ASSERT_GE(awards.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(awards[i].value(0), QStringLiteral("奖项%1").arg(i + 1));
}

} // namespace
