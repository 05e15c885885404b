/*
 * Checks how PackageFolder finds and reads the entries of an unpacked package. Each test fills a
 * temporary folder before it constructs the PackageFolder on it, then asks for entries by name.
 * The first three tests cover which directory items count as entries and how names match; the last
 * covers the wording of a failed readRowset, which reports through a PackageRefusal with a text
 * and separate details.
 */
#include "TestFiles.h"
#include "exchange/PackageFolder.h"
#include "formats/rowset/RowsetReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quendal;

namespace {

// A complete rowset with one column, VerValue, and one row holding "08". The tests write it under
// various names, since mostly the name matters and not the content.
const QByteArray kRowset = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                           "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
                           "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                           "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
                           "<s:AttributeType name='VerValue' rs:number='1'><s:datatype dt:type='string' "
                           "dt:maxLength='10'/></s:AttributeType><s:extends type='rs:rowbase'/>"
                           "</s:ElementType></s:Schema><rs:data><z:row VerValue='08'/></rs:data></xml>";

TEST(PackageFolder, EntriesAreFoundWhateverTheirCase)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("version.XML"), kRowset);
    writeFile(dir.filePath("a01.xml"), kRowset);
    PackageFolder folder(dir.path());
    EXPECT_TRUE(folder.hasFiles());
    // The path comes back with the spelling on disk, not the one asked for; a missing entry gives
    // an empty string.
    EXPECT_EQ(folder.entryPath("Version.xml"), dir.filePath("version.XML"));
    EXPECT_EQ(folder.entryPath("A01.xml"), dir.filePath("a01.xml"));
    EXPECT_TRUE(folder.entryPath("A02.xml").isEmpty());

    rowset::RowsetReader reader;
    PackageRefusal error;
    ASSERT_TRUE(folder.readRowset("VERSION.xml", reader, &error)) << error.text.toStdString();
    // The reader is placed on the single row before a value is fetched. The column is also found
    // regardless of case: "vervalue" matches VerValue.
    reader.moveFirst();
    EXPECT_EQ(reader.value("vervalue").toString(), "08");
}

TEST(PackageFolder, NamesDifferingOnlyInCaseAreAmbiguous)
{
    // Needs a case-sensitive file system, where the two writes make two files. Both spellings are
    // reported, hence 2 and not 1 for the pair.
    QTemporaryDir dir;
    writeFile(dir.filePath("A01.xml"), kRowset);
    writeFile(dir.filePath("a01.xml"), kRowset);
    PackageFolder folder(dir.path());
    EXPECT_EQ(folder.ambiguousNames().size(), 2);
}

TEST(PackageFolder, OnlyRegularFilesAreEntries)
{
    QTemporaryDir dir, elsewhere;
    // The link's target is a valid rowset outside the package, so A01.xml can only be turned down
    // for being a link, not for its content. The directory B01.xml likewise has a fitting name but
    // is no file.
    writeFile(elsewhere.filePath("secret.xml"), kRowset);
    ASSERT_TRUE(QFile::link(elsewhere.filePath("secret.xml"), dir.filePath("A01.xml")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("B01.xml"));
    PackageFolder folder(dir.path());
    EXPECT_FALSE(folder.hasEntry("A01.xml"));
    EXPECT_FALSE(folder.hasEntry("B01.xml"));
    EXPECT_FALSE(folder.hasFiles());
}

TEST(PackageFolder, AMissingOrDamagedRowsetIsNamedAsAnEntryOfThePackageNotByItsPath)
{
    QTemporaryDir dir;
    // The first 200 bytes break off inside the Schema start tag, so the XML cannot be parsed.
    writeFile(dir.filePath("A01.xml"), kRowset.left(200));
    // Runs once with a package name, which the message then quotes, and once with an empty one,
    // where the wording leaves the name out.
    for (const QString &package : {QString("上报.arj"), QString()}) {
        SCOPED_TRACE(package.toStdString());
        PackageFolder folder(dir.path(), package);
        const QString entry = package.isEmpty() ? "数据包中的“%1”" : "数据包“上报.arj”中的“%1”";
        rowset::RowsetReader reader;
        PackageRefusal error;
        EXPECT_FALSE(folder.readRowset("A01.xml", reader, &error));
        EXPECT_EQ(error.text, entry.arg("A01.xml") + "已损坏，或不是本系统导出的数据文件，不能导入！");
        // The reader's words, with the line and column, behind the details button.
        EXPECT_TRUE(error.details.startsWith(entry.arg("A01.xml") + "：XML")) << error.details.toStdString();
        EXPECT_TRUE(error.details.contains("行第")) << error.details.toStdString();
        // A02.xml was never written, so this is the missing case, with a text of its own and the
        // same error object filled again.
        EXPECT_FALSE(folder.readRowset("A02.xml", reader, &error));
        EXPECT_EQ(error.text, entry.arg("A02.xml") + "不存在！");
        // The temporary folder's path must appear in neither part of the message.
        EXPECT_FALSE((error.text + error.details).contains(dir.path()));
    }
}

} // namespace
