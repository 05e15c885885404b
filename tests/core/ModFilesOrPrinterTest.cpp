/*
 * Exercises the file, path and printer helpers against real temporary folders and a replaceable
 * print service. Each file test builds a small tree, calls a helper and then looks at the disk, so
 * what is left behind counts as much as the return value. In the copy tests a failed copy leaves
 * the target's old content. The printer test replaces the print service block by block, and the
 * system's answer returns afterwards.
 */
#include "core/common/ModFilesOrPrinter.h"

#include "FileSizeLimit.h"
#include "PrintRecorder.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "core/common/cError.h"
#include "platform/FailureBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quendal;

TEST(ModFilesOrPrinter, FolderAndFileTests)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("f.txt"), "x");
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_FALSE(FolderExists(dir.filePath("f.txt")));
    EXPECT_FALSE(FolderExists(dir.filePath("none")));
    EXPECT_FALSE(FolderExists(""));
    EXPECT_TRUE(FileExists(dir.filePath("f.txt")));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath("none")));
    EXPECT_FALSE(FileExists(""));
}

TEST(ModFilesOrPrinter, DeleteFolderAllRemovesEverythingInside)
{
    QTemporaryDir dir;
    const QString work = dir.filePath("inputTemp");
    ASSERT_TRUE(QDir().mkpath(work + "/sub"));
    writeFile(work + "/a.xml", "a");
    writeFile(work + "/sub/b.jpg", "b");
    // A file without write permission inside the tree must not stop the deletion.
    QFile::setPermissions(work + "/a.xml", QFile::ReadOwner);
    EXPECT_TRUE(DeleteFolderAll(work));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(QFileInfo::exists(dir.path()));

    // Nothing to delete, or nothing that may be deleted: no harm done.
    EXPECT_FALSE(DeleteFolderAll(work));
    writeFile(dir.filePath("keep.txt"), "k");
    const QString cwd = QDir::currentPath();
    // With the temporary folder as current directory, an empty path taken as relative would point
    // at it, and keep.txt would be lost.
    QDir::setCurrent(dir.path());
    EXPECT_FALSE(DeleteFolderAll(""));
    QDir::setCurrent(cwd);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("keep.txt")));
    EXPECT_FALSE(DeleteFolderAll(dir.filePath("keep.txt")));
}

TEST(ModFilesOrPrinter, IsValidFileName)
{
    EXPECT_FALSE(IsValidFileName(""));
    EXPECT_FALSE(IsValidFileName("a*b"));
    EXPECT_FALSE(IsValidFileName("a?b"));
    EXPECT_TRUE(IsValidFileName("a.b"));
    EXPECT_TRUE(IsValidFileName("推荐单位.arj"));
}

TEST(ModFilesOrPrinter, SplitFilePathAtTheLastSeparator)
{
    struct Case {
        QString path;
        bool result;
        QString folder, name, ext;
    };
    // The folder ends before the last slash or backslash; the extension starts after the first dot
    // of the name, so file.tar.gz gives tar.gz. A dot in a folder, as in /a.b/c, does not count.
    // The result is true when there is a separator and the name has a dot, even with nothing
    // behind it, as in /pkg.
    const Case cases[] = {
        {"C:\\dir\\file.tar.gz", true, "C:\\dir", "file.tar.gz", "tar.gz"},
        {"/home/u/file.tar.gz", true, "/home/u", "file.tar.gz", "tar.gz"},
        {"file.txt", false, "-", "-", "-"},
        {"C:\\dir\\README", false, "C:\\dir", "README", "-"},
        {"/tmp/x/", false, "/tmp/x", "", "-"},
        {"/a.b/c", false, "/a.b", "c", "-"},
        {"/pkg.", true, "", "pkg.", ""},
    };
    for (const Case &c : cases) {
        // The dash marks an output the call left alone: file.txt touches none of the three, README
        // sets folder and name but not ext.
        QString folder = "-", name = "-", ext = "-";
        EXPECT_EQ(SplitFilePath(c.path, folder, name, ext), c.result) << c.path.toStdString();
        EXPECT_EQ(folder, c.folder) << c.path.toStdString();
        EXPECT_EQ(name, c.name) << c.path.toStdString();
        EXPECT_EQ(ext, c.ext) << c.path.toStdString();
    }
}

TEST(ModFilesOrPrinter, CopyFileToReplacesTheTarget)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src.doc"), dst = dir.filePath("dst.doc");
    writeFile(src, "new");
    writeFile(dst, "old");
    EXPECT_TRUE(CopyFileTo(src, dst));
    EXPECT_EQ(readFile(dst), "new");
    EXPECT_TRUE(CopyFileTo(src, dir.filePath("fresh.doc")));
    EXPECT_EQ(readFile(dir.filePath("fresh.doc")), "new");

    // Failures leave the target as it was.
    writeFile(dst, "old");
    EXPECT_FALSE(CopyFileTo(dir.filePath("missing.doc"), dst));
    EXPECT_EQ(readFile(dst), "old");
    // Source and target are the same file; replacing by deleting the target first would destroy
    // the source.
    EXPECT_FALSE(CopyFileTo(dst, dst));
    EXPECT_EQ(readFile(dst), "old");
    EXPECT_FALSE(CopyFileTo(src, dir.filePath("no/such/folder/x.doc")));
}

TEST(ModFilesOrPrinter, CopyFileToOntoAFullDiskKeepsTheTargetAndSaysWhy)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src.doc"), dst = dir.filePath("dst.doc");
    writeFile(src, QByteArray(64 * 1024, 'n'));
    writeFile(dst, "old");
    QString why;
    {
        // The source of 65536 bytes cannot fit under a limit of 1024, so the copy fails while it
        // writes.
        const FileSizeLimit full(1024);
        ASSERT_TRUE(full.isSet());
        EXPECT_FALSE(CopyFileTo(src, dst, &why));
    }
    EXPECT_EQ(readFile(dst), "old");
    // Hidden files are listed too, so a half-written temporary copy left behind would show up as a
    // third entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"dst.doc", "src.doc"}));
    EXPECT_FALSE(why.contains("Unknown error")) << why.toStdString();
    EXPECT_EQ(platform::causeSentence(why), platform::causeSentence("No space left on device")) << why.toStdString();
}

namespace {

// Printers whose list cannot be read.
class UnreadablePrinters : public PrintRecorder {
public:
    bool hasPrinter() const override { throw RunError(ErrObjectNotSet); }
};

} // namespace

TEST(ModFilesOrPrinter, HasPrinterAsksThePrintServiceAndAFailedCheckMeansNoPrinter)
{
    // The answer depends on the machine, so it is kept and compared once both replacements are
    // gone.
    const bool real = HasPrinter();
    {
        PrintRecorder printers(PrintRecorder::Output::Captions);
        EXPECT_TRUE(HasPrinter());
        printers.setHasPrinter(false);
        EXPECT_FALSE(HasPrinter());
    }
    {
        UnreadablePrinters printers;
        ScriptedMessages messages;
        messages.expect("");
        // The exception must not leave HasPrinter: it turns into false and one message box.
        EXPECT_FALSE(HasPrinter());
        EXPECT_EQ(messages.only().title, "检测打印机");
        EXPECT_EQ(messages.only().icon, platform::Icon::Critical);
    }
    EXPECT_EQ(HasPrinter(), real) << "the system's printers answer again";
}
