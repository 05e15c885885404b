#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

const QDateTime kTime(QDate(2024, 3, 5), QTime(14, 7, 9));

struct NameCase {
    const char *what;
    QString text;
    QString safe;
};

void touch(const QString &path, const QByteArray &content = "earlier")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

} // namespace

TEST(OutputFiles, NamePartsLoseWhatNoFileSystemTakes)
{
    const NameCase cases[] = {
        {"plain", "张三", "张三"},
        {"separators", "a/b\\c", "a_b_c"},
        {"refused characters", "x:*?\"<>|y", "x_______y"},
        {"control characters", QStringLiteral("甲\n乙\t丙") + QChar(0x7f) + QChar(0x2028), "甲_乙_丙__"},
        {"blanks at the ends", "  李 四  ", "李 四"},
        {"dots stay inside a part", "..", ".."},
        {"empty", "", ""},
        {"capped", QString(70, u'名'), QString(60, u'名')},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(safeFileNamePart(c.text), c.safe) << c.what;

    // A character outside the basic plane is two UTF-16 units: the cap never splits one.
    const QString wide = QString(59, u'a') + QString::fromUcs4(U"𠀀");
    EXPECT_EQ(safeFileNamePart(wide), QString(59, u'a'));
    EXPECT_EQ(safeFileNamePart(wide, 61), wide);
}

TEST(OutputFiles, TheNameIsBaseCandidateAndTimeStamp)
{
    EXPECT_EQ(outputFileName("候选人成果事迹汇总表", "王/五", kTime, ".docx"),
              "候选人成果事迹汇总表_王_五_20240305-140709.docx");
    EXPECT_EQ(outputFileName("汇总表", "  ", kTime, ".docx"), "汇总表_20240305-140709.docx");
    EXPECT_EQ(outputFileName("汇总表", "甲", kTime, ".xlsx", 3), "汇总表_甲_20240305-140709 (3).xlsx");
}

TEST(OutputFiles, ATakenNameGetsTheNextCopyNumberAndNothingIsReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("表_甲_20240305-140709.docx");
    EXPECT_EQ(uniqueOutputPath(dir.path(), "表", "甲", kTime, ".docx"), first);
    touch(first);
    EXPECT_EQ(uniqueOutputPath(dir.path(), "表", "甲", kTime, ".docx"), dir.filePath("表_甲_20240305-140709 (2).docx"));

    QString error;
    const QString second = reserveOutputFile(dir.path(), "表", "甲", kTime, ".docx", &error);
    EXPECT_EQ(second, dir.filePath("表_甲_20240305-140709 (2).docx")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(second).isFile());
    const QString third = reserveOutputFile(dir.path(), "表", "甲", kTime, ".docx", &error);
    EXPECT_EQ(third, dir.filePath("表_甲_20240305-140709 (3).docx"));
    QFile earlier(first);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
}

TEST(OutputFiles, AFolderThatTakesNoFileGivesTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("没有的文件夹");
    QString error;
    EXPECT_EQ(reserveOutputFile(missing, "表", "甲", kTime, ".docx", &error), QString());
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(missing))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}
