/*
 * Checks how output files get their names and how they reach the disk. Name parts are cleaned,
 * joined with a time stamp and, if the name is taken, given a copy number; writeOutputFile then
 * lets an OutputWriter fill a hidden partial file in the target folder before the final name
 * appears. Several tests list the whole folder afterwards, so a file left behind shows up. A fixed
 * time keeps the expected names constant.
 */
#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Appears in names as 20240305-140709, with month, day, hour, minute and second each padded to two
// digits.
const QDateTime kTime(QDate(2024, 3, 5), QTime(14, 7, 9));

struct NameCase {
    const char *what;
    QString text;
    QString safe;
};

// Replaces what the file held, since WriteOnly truncates. It returns void because ASSERT_TRUE can
// only be used in such a function.
void touch(const QString &path, const QByteArray &content = "earlier")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

OutputWriter writing(const QByteArray &content)
{
    // The content is captured by value, as the writer runs after this function has returned. A
    // short write gives false, which counts as a failed output.
    return [content](QIODevice &out, QString *) { return out.write(content) == content.size(); };
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // "(none)" sets a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// Every name in the folder, hidden ones included.
QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(OutputFiles, NamePartsLoseWhatNoFileSystemTakes)
{
    // Each refused character becomes one underscore, so the seven between x and y give seven.
    // Blanks are dropped at the ends and kept inside, and the cap is 60 units unless the caller
    // gives another.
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
    // 59 letters and a two-unit character make 61 units. At the cap of 60 the whole character
    // goes, leaving 59; at 61 the text fits as it is.
    EXPECT_EQ(safeFileNamePart(wide), QString(59, u'a'));
    EXPECT_EQ(safeFileNamePart(wide, 61), wide);
}

TEST(OutputFiles, TheNameIsBaseCandidateAndTimeStamp)
{
    EXPECT_EQ(outputFileName("候选人成果事迹汇总表", "王/五", kTime, ".docx"),
              "候选人成果事迹汇总表_王_五_20240305-140709.docx");
    // A candidate of blanks alone is trimmed to nothing, and its underscore goes with it, so the
    // name does not get two in a row.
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
    // Copy numbers start at 2, as the first file carries none.
    EXPECT_EQ(uniqueOutputPath(dir.path(), "表", "甲", kTime, ".docx"), dir.filePath("表_甲_20240305-140709 (2).docx"));

    QString error;
    const QString second = writeOutputFile(dir.path(), "表", "甲", kTime, ".docx", writing("second"), &error);
    EXPECT_EQ(second, dir.filePath("表_甲_20240305-140709 (2).docx")) << error.toStdString();
    EXPECT_EQ(contentOf(second), "second");
    const QString third = writeOutputFile(dir.path(), "表", "甲", kTime, ".docx", writing("third"), &error);
    EXPECT_EQ(third, dir.filePath("表_甲_20240305-140709 (3).docx"));
    EXPECT_EQ(contentOf(first), "earlier");
    // The blank before "(2)" sorts ahead of the dot, which puts the unnumbered file last.
    EXPECT_EQ(names(dir.path()), (QStringList{"表_甲_20240305-140709 (2).docx", "表_甲_20240305-140709 (3).docx",
                                              "表_甲_20240305-140709.docx"}))
        << "no partial file stays";
}

TEST(OutputFiles, AFolderThatTakesNoFileGivesTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("没有的文件夹");
    QString error;
    EXPECT_EQ(writeOutputFile(missing, "表", "甲", kTime, ".docx", writing("x"), &error), QString());
    EXPECT_TRUE(error.contains("No such file")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(OutputFiles, AWriteThatFailsLeavesNoFileAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // Writes some bytes before failing, so there is a partial file to clear away. The reason it
    // sets has to reach the caller's error unchanged.
    const OutputWriter failing = [](QIODevice &out, QString *why) {
        out.write("half a workbook");
        *why = QStringLiteral("无法写入文档：No space left on device");
        return false;
    };
    EXPECT_EQ(writeOutputFile(dir.path(), "表", "甲", kTime, ".xlsx", failing, &error), QString());
    EXPECT_EQ(error, "无法写入文档：No space left on device");
    EXPECT_FALSE(writeOutputFileAs(dir.filePath("给定.xlsx"), failing, &error));
    EXPECT_TRUE(names(dir.path()).isEmpty()) << names(dir.path()).join(' ').toStdString();
}

TEST(OutputFiles, ANameTakenWhileTheOutputIsWrittenIsNeverReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("表_甲_20240305-140709.docx");
    const QString given = dir.filePath("给定.docx");
    // Another program takes the names between the check and the end of the write.
    const OutputWriter racing = [&](QIODevice &out, QString *) {
        touch(first, "the other's");
        touch(given, "the other's");
        return out.write("ours") == 4;
    };
    QString error;
    // The writer creates the chosen name itself, after the check and before the output can take
    // it, so the output moves on to number 2. writeOutputFileAs has a fixed name and fails
    // instead.
    EXPECT_EQ(writeOutputFile(dir.path(), "表", "甲", kTime, ".docx", racing, &error),
              dir.filePath("表_甲_20240305-140709 (2).docx"));
    EXPECT_EQ(contentOf(first), "the other's");
    EXPECT_FALSE(writeOutputFileAs(given, racing, &error));
    EXPECT_EQ(contentOf(given), "the other's");
    // The two taken names and the output's "(2)" make three; a partial file left by either call
    // would be a fourth.
    EXPECT_EQ(names(dir.path()).size(), 3) << names(dir.path()).join(' ').toStdString();

    struct Case {
        const char *what;
        bool targetExists;
        Publish expected;
    };
    for (const Case &c : {Case{"a free name", false, Publish::Done}, Case{"a taken name", true, Publish::Taken}}) {
        const QString from = dir.filePath("from"), to = dir.filePath("to");
        QFile::remove(to);
        touch(from, "new");
        if (c.targetExists)
            touch(to, "old");
        // On Done the source name is gone and the target has its bytes; on Taken both files stay
        // as they were. So "from" remains exactly when the target existed beforehand.
        EXPECT_EQ(publishFile(from, to, &error), c.expected) << c.what;
        EXPECT_EQ(contentOf(to), c.targetExists ? "old" : "new") << c.what;
        EXPECT_EQ(QFileInfo::exists(from), c.targetExists) << c.what;
        QFile::remove(from);
    }
}

TEST(OutputFiles, AWriteKilledHalfwayLeavesNoFinalNameAndTheNextWriteClearsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The write runs in a child process so that SIGKILL ends that one and not the test program.
    // The signal cannot be caught, so none of the child's destructors or cleanup runs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QString ignored;
        writeOutputFile(dir.path(), "表", "甲", kTime, ".xlsx",
                        [](QIODevice &out, QString *) {
                            out.write(QByteArray(100000, 'x'));
                            // Hands the buffered bytes to the system before the kill. The cast
                            // relies on the writer being given a QFileDevice.
                            static_cast<QFileDevice &>(out).flush();
                            raise(SIGKILL); // the moment between the bytes and the name
                            return true;
                        },
                        &ignored);
        // Reached only if the kill did not happen. _exit skips the exit handlers copied from the
        // parent, and a normal exit makes the WIFSIGNALED check fail.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList left = names(dir.path());
    ASSERT_EQ(left.size(), 1);
    // The partial name is a dot, the final name, another dot and an ending, so it is hidden and
    // tells which output it belongs to.
    EXPECT_TRUE(left.first().startsWith(".表_甲_20240305-140709.xlsx.")) << left.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("表_甲_20240305-140709.xlsx")));

    QString error;
    EXPECT_EQ(writeOutputFile(dir.path(), "表", "甲", kTime, ".xlsx", writing("whole"), &error),
              dir.filePath("表_甲_20240305-140709.xlsx"));
    // Only the final name is left, so this write has also removed the partial file of the killed
    // process.
    EXPECT_EQ(names(dir.path()), QStringList{"表_甲_20240305-140709.xlsx"});
    EXPECT_EQ(contentOf(dir.filePath("表_甲_20240305-140709.xlsx")), "whole");
}
