/*
 * Checks how whole documents are opened and saved: which parts a save may change, which inputs are
 * refused and with what message, and what stays on disk when a save fails. Most tests build a
 * package in memory, pass it through WordDocument and compare parts or messages; the save tests
 * work in temporary folders that vanish with the test. The last test hands a filled document to
 * the installed office program and inspects the PDF it makes, and is skipped where the tools are
 * absent.
 */
#include "FileSizeLimit.h"
#include "OfficeConversion.h"
#include "TestFiles.h"
#include "tests/formats/docx/DocxFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace fixtures;

namespace {

// Fills the picture with xorshift noise, which PNG can hardly compress, so the file stays near its
// raw size: 400 x 400 pixels of 3 bytes are 480000 bytes. The fixed seed makes each call give the
// same pixels, and it must not be 0, because the shifts would then yield 0 for ever.
QByteArray noisyPng(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 x = 12345;
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            picture.setPixel(i, y, x);
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "PNG"));
    return buffer.data();
}

// One bookmark for each kind of edit: A0101 collapsed after a label for text, pic in a paragraph
// of its own for a picture, and A02 in the single cell of a table for rows.
QString filledBody()
{
    return p(r("姓名：") + start(1, "A0101") + end(1)) + p(start(2, "pic") + end(2)) + "<w:tbl><w:tr><w:tc>" +
           p(start(3, "A02") + end(3)) + "</w:tc></w:tr></w:tbl>";
}

TEST(DocumentFileTest, OnlyTheMainPartItsRelationshipsTheContentTypesAndNewPicturesChange)
{
    const QByteArray original = docxBytes(filledBody());
    // Opened from the original bytes and never edited, as the reference for the parts of the saved
    // file.
    ooxml::Package before;
    ASSERT_TRUE(before.open(original));
    auto document = open(original);
    ASSERT_TRUE(document->setBookmarkText(QStringLiteral("A0101"), QStringLiteral("张三")));
    ASSERT_TRUE(document->setBookmarkPicture(QStringLiteral("pic"), jpeg(30, 40)));
    ASSERT_TRUE(document->fillTable(QStringLiteral("A02"), {{"a"}, {"b"}}, 1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("推荐书_张三.docx"));
    ASSERT_TRUE(document->saveToFile(path)) << document->errorString().toStdString();

    ooxml::Package after;
    ASSERT_TRUE(after.open(readFile(path)));
    // These may differ because a new picture needs a relationship from the main part and a content
    // type for its extension, besides the edited text itself.
    const QStringList changed = {"[Content_Types].xml", "word/document.xml", "word/_rels/document.xml.rels"};
    for (const QString &part : before.partNames()) {
        ASSERT_TRUE(after.hasPart(part)) << part.toStdString();
        if (!changed.contains(part))
            EXPECT_EQ(after.partData(part), before.partData(part)) << part.toStdString();
    }
    // What remains after removing the earlier names are the new parts: one picture, named with the
    // extension of its format.
    QStringList added = after.partNames();
    for (const QString &part : before.partNames())
        added.removeAll(part);
    EXPECT_EQ(added, QStringList{"word/media/image1.jpeg"});

    auto reread = std::make_unique<docx::WordDocument>();
    ASSERT_TRUE(reread->openFile(path)) << reread->errorString().toStdString();
    // The empty string is the paragraph that holds only the picture. "a" and "b" come from the
    // table, whose one row became two.
    EXPECT_EQ(reread->paragraphs(), (QStringList{"姓名：张三", "", "a", "b"}));
    EXPECT_EQ(reread->pictures().size(), 1);
}

TEST(DocumentFileTest, AnUntouchedDocumentIsWrittenBackPartForPart)
{
    const QByteArray original = docxBytes(filledBody());
    auto document = open(original);
    // Readers and a missing bookmark leave it untouched.
    document->text();
    document->tableCells(QStringLiteral("A02"));
    EXPECT_FALSE(document->setBookmarkText(QStringLiteral("none"), QStringLiteral("x")));
    ooxml::Package before, after;
    ASSERT_TRUE(before.open(original));
    ASSERT_TRUE(after.open(saved(*document)));
    // An assertion that stops the test, since comparing part by part makes sense only if both
    // packages list the same names.
    ASSERT_EQ(after.partNames(), before.partNames());
    for (const QString &part : before.partNames())
        EXPECT_EQ(after.partData(part), before.partData(part)) << part.toStdString();
}

// Swaps one part of an otherwise good document, so that a refusal can be traced to that part.
QByteArray withPart(const QString &name, const QByteArray &data)
{
    ooxml::Package package;
    EXPECT_TRUE(package.open(docxBytes(filledBody())));
    EXPECT_TRUE(package.replacePart(name, data)) << package.errorString().toStdString();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(package.save(&buffer));
    return buffer.data();
}

TEST(DocumentFileTest, ADamagedDocumentIsRefusedWithAReason)
{
    const QByteArray good = docxBytes(filledBody());
    // A ZIP file keeps its directory at the end, so cutting off the second half removes it while
    // the beginning still looks like an archive.
    QByteArray corrupt = good;
    corrupt.truncate(good.size() / 2);
    // A readable package with one part and no relationship that leads to a main document.
    ooxml::Package noMain;
    noMain.addPart(QStringLiteral("word/other.xml"), "<x/>", QStringLiteral("application/xml"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    noMain.save(&buffer);
    const struct {
        const char *label;
        QByteArray bytes;
        QString says;
    } cases[] = {
        {"not a zip", "PK but not really a zip", "文档已损坏"},
        {"cut short", corrupt, "损坏"},
        {"empty", QByteArray(), "文件是空的"},
        {"no main document", buffer.data(), "找不到主文档部件"},
        {"malformed main part", withPart(kMainPart, "<w:document><w:body>"), "XML 格式错误"},
        {"a document type declaration",
         withPart(kMainPart, "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"x\">]><w:document "
                             "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:body><w:p><w:r><w:t>&e;</w:t></w:r></w:p></w:body></w:document>"),
         "DOCTYPE"},
        {"no body",
         withPart(kMainPart, "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                             "wordprocessingml/2006/main\"/>"),
         "不是文字处理文档"},
    };
    // After a failed open the object must count as closed: saving is refused as well, and the
    // empty folder shows that not even a partial file was made.
    for (const auto &c : cases) {
        docx::WordDocument document;
        EXPECT_FALSE(document.open(c.bytes)) << c.label;
        EXPECT_FALSE(document.isOpen()) << c.label;
        EXPECT_TRUE(document.errorString().contains(c.says)) << c.label << ": " << document.errorString().toStdString();
        QTemporaryDir dir;
        EXPECT_FALSE(document.saveToFile(dir.filePath("out.docx"))) << c.label;
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << c.label;
    }
}

TEST(DocumentFileTest, APathThatIsNoRegularFileIsRefusedUnread)
{
    QTemporaryDir dir;
    // A folder and a device both exist, so a test for existence alone would let them through;
    // reading /dev/null would merely look like an empty file.
    for (const QString &path : {dir.path(), QStringLiteral("/dev/null")}) {
        docx::WordDocument document;
        EXPECT_FALSE(document.openFile(path)) << path.toStdString();
        EXPECT_TRUE(document.errorString().contains(QStringLiteral("不是普通文件")))
            << document.errorString().toStdString();
    }
    // A path that does not exist needs a different message, or the user would be told the wrong
    // reason.
    docx::WordDocument missing;
    EXPECT_FALSE(missing.openFile(dir.filePath("none.docx")));
    EXPECT_FALSE(missing.errorString().contains(QStringLiteral("不是普通文件"))) << "a missing file says so itself";
}

TEST(DocumentFileTest, APackageBeyondTheLimitsIsRefused)
{
    docx::WordDocument document;
    ooxml::PackageLimits limits;
    // Set before opening. The 400 letters alone take the main part past 200 bytes, although they
    // compress to very little.
    limits.maxPartSize = 200;
    document.setLimits(limits);
    EXPECT_FALSE(document.open(docxBytes(filledBody() + p(r(QString(400, QLatin1Char('x')))))));
    EXPECT_TRUE(document.errorString().contains(QStringLiteral("超出限度"))) << document.errorString().toStdString();
}

TEST(DocumentFileTest, AFailedSaveKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    auto document = openBody(filledBody());
    ASSERT_TRUE(document->setBookmarkText(QStringLiteral("A0101"), QStringLiteral("张三")));
    ASSERT_TRUE(document->saveToFile(path));
    // The content after the first good save, which the failed one must leave byte for byte.
    const QByteArray earlier = readFile(path);

    // A picture that does not compress does not fit on the "full disk".
    ASSERT_TRUE(document->setBookmarkPicture(QStringLiteral("pic"), noisyPng(400, 400)));
    // Guards the premise of the test: the document is larger than 256 KiB, four times the limit
    // set below, so the save cannot fit.
    ASSERT_GT(saved(*document).size(), 256 * 1024);
    {
        // The inner scope destroys the limit before the file is read back and another one is
        // written.
        FileSizeLimit full(64 * 1024);
        ASSERT_TRUE(full.isSet());
        EXPECT_FALSE(document->saveToFile(path));
    }
    EXPECT_FALSE(document->errorString().isEmpty());
    EXPECT_EQ(readFile(path), earlier);
    // The exact list also catches a temporary file left next to the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.docx"}) << "no temporary file is left";

    // A folder that cannot be written to: nothing is made there.
    const QString blocked = dir.filePath(QStringLiteral("plain-file"));
    writeFile(blocked, "not a folder");
    EXPECT_FALSE(document->saveToFile(blocked + QStringLiteral("/out.docx")));
    EXPECT_TRUE(document->errorString().contains(QStringLiteral("无法保存文档")))
        << document->errorString().toStdString();
    EXPECT_EQ(readFile(blocked), QByteArray("not a folder"));
}

} // namespace

namespace {

// The office program reads what we write: a filled document converts to a PDF that shows
// its texts, its added table rows and its picture.
TEST(DocumentFileTest, TheOfficeProgramReadsAFilledDocument)
{
    // findExecutable returns an empty string when the program is not on the path, which leads to
    // the skip below.
    const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString images = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (officeProgram().isEmpty() || toText.isEmpty() || images.isEmpty())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";

    // The texts searched for later use Latin letters, so finding them does not depend on the
    // Chinese fonts installed.
    auto document = openBody(filledBody() + p(r("Tail") + start(9, "note") + r("stale", "<w:b/>") + end(9)));
    ASSERT_TRUE(document->setBookmarkText(QStringLiteral("A0101"), QStringLiteral("Zhang San\r\nline two")));
    // The name differs in letter case from the bookmark, and the text brings a leading blank and a
    // tab; "stale" must be gone from the PDF.
    ASSERT_TRUE(document->setBookmarkText(QStringLiteral("NOTE"), QStringLiteral(" bold\tafter tab")));
    ASSERT_TRUE(document->setBookmarkPicture(QStringLiteral("pic"), jpeg(120, 160)));
    ASSERT_TRUE(document->fillTable(QStringLiteral("A02"), {{"row one"}, {"row two"}, {"row three"}}, 1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("filled.docx"));
    ASSERT_TRUE(document->saveToFile(path));

    const OfficeConversion convert = convertWithOffice({path}, QStringLiteral("pdf"), dir.path(), 180000);
    ASSERT_TRUE(convert.finished) << "LibreOffice did not finish";
    const QString pdf = dir.filePath(QStringLiteral("filled.pdf"));
    // Finishing does not prove that a PDF was written, so the file itself is checked and the log
    // is shown if it is absent.
    ASSERT_TRUE(QFile::exists(pdf)) << convert.log.toStdString();

    QProcess text;
    text.start(toText, {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    // "bold" and "after tab" are looked up separately because the tab between them turns into a
    // varying number of blanks in the extracted text.
    for (const char *expected : {"Zhang San", "line two", "bold", "after tab", "row one", "row two", "row three"})
        EXPECT_TRUE(shown.contains(QLatin1String(expected))) << expected << " in:\n" << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String("stale")));

    QProcess list;
    list.start(images, {"-list", pdf});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // pdfimages prints two heading lines and then one line for each image. The header's drawing
    // adds none: the section does not refer to that header, and the drawing holds no image data.
    EXPECT_EQ(lines.size(), 2 + 1) << "a heading of two lines and one picture";
}

} // namespace
