/*
 * Checks how partial files are named and cleared away. A name made by partialFilePath carries a
 * mark with machine, boot, process id and start time, and partialFileState judges from the name
 * alone whether its writer may still be at work. The tests take a real name of this process, swap
 * one field of the mark and compare the verdict. The last test puts such names on disk and lets
 * removeAbandonedPartialFiles loose on them.
 */
#include "platform/PartialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// A failed ASSERT_TRUE leaves only this helper, not the calling test. The file is flushed and
// closed when f goes out of scope.
void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// The id of a process that has ended.
qint64 endedProcess()
{
    const pid_t child = fork();
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // inherited from the test process.
    if (child == 0)
        _exit(0);
    int status = 0;
    // Reaping the child matters: until then it stays a zombie whose id still counts as existing.
    waitpid(child, &status, 0);
    return child;
}

// This process's partial name for target with one field of its mark replaced:
// 1 machine, 2 boot, 3 process id, 4 start time.
QString withField(const QString &name, int field, const QString &value)
{
    // The capture groups are numbered as the fields are, so `field` serves directly as the group
    // index.
    static const QRegularExpression mark(R"(\.~qw([0-9a-f]+)-([0-9a-fx]+)-([0-9]+)-([0-9a-fx]+)-)");
    const QRegularExpressionMatch m = mark.match(name);
    EXPECT_TRUE(m.hasMatch()) << name.toStdString();
    QString changed = name;
    // Replaced by position, so that the same digits elsewhere in the name stay as they are.
    changed.replace(m.capturedStart(field), m.capturedLength(field), value);
    return changed;
}

QString ownName(const QString &target = QStringLiteral("/tmp/单位.arj"))
{
    return QFileInfo(partialFilePath(target)).fileName();
}

} // namespace

TEST(PartialFiles, TheNameIsHiddenBesideTheTargetAndNewEachTime)
{
    const QString target = QStringLiteral("/some/folder/人员维护_20240305-140709.xlsx");
    const QString first = partialFilePath(target);
    EXPECT_EQ(QFileInfo(first).absolutePath(), "/some/folder");
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(".人员维护_20240305-140709.xlsx.~qw")) << first.toStdString();
    EXPECT_NE(partialFilePath(target), first);
    // A long name is cut, so that what libraries add after it stays within a name's limit.
    const QString longer = partialFilePath("/f/" + QString(200, u'名') + ".arj");
    // Counted in encoded bytes: 200 characters of three UTF-8 bytes make 600, and even 100 of them
    // would be too many.
    EXPECT_LT(QFile::encodeName(QFileInfo(longer).fileName()).size(), 200);
    // The cut has to spare the mark, or the name would no longer be recognised.
    EXPECT_EQ(partialFileState(QFileInfo(longer).fileName()), PartialFileState::Running);
}

TEST(PartialFiles, AFileIsAbandonedOnlyWhenItsWriterIsKnownToHaveEnded)
{
    const QString own = ownName();
    const QString ended = withField(own, 3, QString::number(endedProcess()));
    const QString ownHost = own.mid(own.indexOf("~qw") + 3, 6);
    // Picks a machine value of the same length that surely differs from this one's.
    const QString otherHost = ownHost == "ffffff" ? QStringLiteral("eeeeee") : QStringLiteral("ffffff");
    struct Case {
        const char *what;
        QString name;
        PartialFileState state;
    };
    // Doubt counts as Running: an ended process id proves nothing on another machine or without a
    // start time ("x"). This process's own id with start time 1 is Abandoned, since the id alone
    // does not identify the writer.
    const Case cases[] = {
        {"this process, still writing", own, PartialFileState::Running},
        {"a process that has ended", ended, PartialFileState::Abandoned},
        {"a process id taken again by a later process", withField(own, 4, "1"), PartialFileState::Abandoned},
        {"written before the machine last started", withField(ended, 2, "000000"), PartialFileState::Abandoned},
        {"another computer sharing the folder", withField(ended, 1, otherHost), PartialFileState::Running},
        {"no start time known", withField(ended, 4, "x"), PartialFileState::Running},
        {"what libzip writes beside it", ended + ".AbC123", PartialFileState::Abandoned},
        {"what the archive writes beside it", "." + ended + ".1f2e.tmp", PartialFileState::Abandoned},
        {"the name not hidden", ended.mid(1), PartialFileState::NotPartial},
        {"a user's temporary file", "单位.arj.1a2b3c4d.tmp", PartialFileState::NotPartial},
        {"a user's hidden file", ".单位.arj.tmp", PartialFileState::NotPartial},
        {"a mark without its end", ended.left(ended.indexOf(".tmp")), PartialFileState::NotPartial},
    };
    for (const Case &c : cases)
        EXPECT_EQ(partialFileState(c.name), c.state) << c.what << ": " << c.name.toStdString();
}

TEST(PartialFiles, OnlyAbandonedRegularFilesOfOursAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    const QString own = QFileInfo(partialFilePath(folder.filePath("表.xlsx"))).fileName();
    const QString ended = withField(own, 3, QString::number(endedProcess()));
    const QString endedToo = withField(QFileInfo(partialFilePath(folder.filePath("单位.arj"))).fileName(), 3,
                                       QString::number(endedProcess()));
    touch(folder.filePath(ended));
    touch(folder.filePath(endedToo + ".XyZ789"));
    touch(folder.filePath(own));
    const QStringList users = {"表.xlsx", "单位.arj.1a2b3c4d.tmp", ".单位.arj.tmp", ended.mid(1)};
    for (const QString &name : users)
        touch(folder.filePath(name), "the user's");
    QTemporaryDir elsewhere;
    touch(elsewhere.filePath("target"), "kept");
    const QString link = "." + endedToo + ".link.tmp";
    // The link's name alone would condemn it, so if it survives, that is because it is no regular
    // file. The subfolder below is named in the same way for the same reason.
    ASSERT_EQ(partialFileState(link), PartialFileState::Abandoned);
    ASSERT_TRUE(QFile::link(elsewhere.filePath("target"), folder.filePath(link)));
    const QString subfolder = "." + endedToo + ".sub.tmp";
    ASSERT_TRUE(folder.mkdir(subfolder));

    removeAbandonedPartialFiles(dir.path());

    EXPECT_FALSE(QFileInfo::exists(folder.filePath(ended)));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(endedToo + ".XyZ789")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(own))) << "a write going on";
    for (const QString &name : users)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    // isSymLink looks at the link itself, whereas QFileInfo::exists would follow it to the target.
    EXPECT_TRUE(QFileInfo(folder.filePath(link)).isSymLink());
    EXPECT_TRUE(QFileInfo(folder.filePath(subfolder)).isDir());
    QFile kept(elsewhere.filePath("target"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
}
