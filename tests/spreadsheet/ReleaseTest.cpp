// The release: protection with the password setting, a new output file, the desktop
// opening it; the template left alone; nothing after QUIT.

#include "tests/spreadsheet/TabulorFixture.h"

#include "ScopedDocuments.h"
#include "TestFiles.h"
#include "formats/xlsx/Workbook.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "spreadsheet/Tabulor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace tabulor;
using xlsxfixtures::partOf;
using xlsxfixtures::xmlOf;

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");

// The hash a reader computes from the password, the salt and the count of a protected sheet.
QByteArray sha512Hash(const QString &password, const QByteArray &salt, quint32 spinCount)
{
    const QByteArray utf16(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
    QByteArray h = QCryptographicHash::hash(salt + utf16, QCryptographicHash::Sha512);
    for (quint32 i = 0; i < spinCount; ++i)
        h = QCryptographicHash::hash(h + QByteArray(reinterpret_cast<const char *>(&i), 4), QCryptographicHash::Sha512);
    return h.toBase64();
}

bool containsInAnyPart(const QByteArray &zip, const QByteArray &needle)
{
    for (const xlsxfixtures::RawPart &part : xlsxfixtures::unzip(zip))
        if (part.data.contains(needle))
            return true;
    return false;
}

} // namespace

class TabulorReleaseTest : public TabulorTest {
protected:
    TabulorReleaseTest()
    {
        xlsx::Workbook model;
        model.createNew();
        model.sheet(1)->setText(1, 1, QStringLiteral("评审表"));
        modelFile = writeTemplate(model);
        modelBytes = readFile(modelFile);
        output = path(QStringLiteral("评审表_20240506.xlsx"));
    }

    // A filled copy of the template, ready for its release.
    void fill(mClass &m)
    {
        m.StartModel(modelFile, 1);
        m.Addcell(2, 1, QStringLiteral("甲"));
        m.setOutputFile(output);
    }

    QString modelFile;
    QByteArray modelBytes;
    QString output;
};

TEST_F(TabulorReleaseTest, WithoutProtectionTheFilledCopyIsSavedAndOpened)
{
    setPassword(QStringLiteral("12345678"));
    mClass m;
    fill(m);
    m.IsProtect(false);
    EXPECT_FALSE(m.IsProtect());
    const mClass::ReleaseResult result = m.Release();
    EXPECT_EQ(result.file, output);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(launcher.opened, QStringList{output});
    EXPECT_TRUE(m.isReleased());

    const QByteArray saved = readFile(output);
    EXPECT_FALSE(partOf(saved, kSheet1).contains("sheetProtection"));
    const auto book = reopen(output);
    EXPECT_EQ(book->sheet(1)->cellValue(1, 1), QVariant(QStringLiteral("评审表")));
    EXPECT_EQ(book->sheet(1)->cellValue(2, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(readFile(modelFile), modelBytes);
}

TEST_F(TabulorReleaseTest, ByDefaultTheSheetInUseIsProtectedWithThePasswordSetting)
{
    setPassword(QStringLiteral("12345678"));
    mClass m;
    EXPECT_TRUE(m.IsProtect());
    fill(m);
    ASSERT_TRUE(m.Release().opened);

    const QByteArray saved = readFile(output);
    const auto doc = xmlOf(saved, kSheet1);
    const pugi::xml_node p = doc.root().child("sheetProtection");
    ASSERT_TRUE(p);
    for (const char *locked : {"sheet", "objects", "scenarios"})
        EXPECT_TRUE(p.attribute(locked).as_bool()) << locked;
    EXPECT_STREQ(p.attribute("algorithmName").value(), "SHA-512");
    const QByteArray salt = QByteArray::fromBase64(p.attribute("saltValue").value());
    EXPECT_EQ(salt.size(), 16);
    EXPECT_EQ(QByteArray(p.attribute("hashValue").value()),
              sha512Hash(QStringLiteral("12345678"), salt, p.attribute("spinCount").as_uint()));
    EXPECT_FALSE(p.attribute("password")); // no weak 16-bit hash beside it
    EXPECT_FALSE(containsInAnyPart(saved, "12345678"));
    EXPECT_EQ(readFile(modelFile), modelBytes);
}

TEST_F(TabulorReleaseTest, WithoutAPasswordSettingTheSheetIsProtectedWithoutPassword)
{
    mClass m;
    fill(m);
    ASSERT_TRUE(m.Release().opened);
    const auto doc = xmlOf(readFile(output), kSheet1);
    const pugi::xml_node p = doc.root().child("sheetProtection");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p.attribute("sheet").as_bool());
    EXPECT_FALSE(p.attribute("hashValue"));
    EXPECT_FALSE(p.attribute("password"));
}

TEST_F(TabulorReleaseTest, TheTemplateAndEarlierFilesAreNeverWrittenOver)
{
    writeFile(path(QStringLiteral("earlier.xlsx")), "an earlier output");
    for (const QString &target : {modelFile, path(QStringLiteral("earlier.xlsx"))}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray before = readFile(target);
        mClass m;
        m.IsProtect(false);
        m.StartModel(modelFile, 1);
        m.Addcell(1, 1, QStringLiteral("changed"));
        m.setOutputFile(target);
        try {
            (void)m.Release();
            FAIL() << "an existing file was written over";
        } catch (const TabulorError &e) {
            EXPECT_TRUE(e.message().contains(QFileInfo(target).fileName())) << e.message().toStdString();
        }
        EXPECT_EQ(readFile(target), before);
    }
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(TabulorReleaseTest, AFailedSaveLeavesNoFileAndOpensNothing)
{
    mClass noTarget;
    noTarget.IsProtect(false);
    noTarget.StartCustom();
    EXPECT_THROW((void)noTarget.Release(), TabulorError);

    mClass missingFolder;
    missingFolder.IsProtect(false);
    missingFolder.StartCustom();
    const QString unreachable = path(QStringLiteral("no such folder/out.xlsx"));
    missingFolder.setOutputFile(unreachable);
    try {
        (void)missingFolder.Release();
        FAIL() << "saved into a missing folder";
    } catch (const TabulorError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("out.xlsx"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(unreachable));
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(TabulorReleaseTest, WhenTheDesktopCannotOpenTheFileItStaysAndTheCallerIsTold)
{
    RefusingLauncher refusing;
    {
        mClass m;
        fill(m);
        m.IsProtect(false);
        const mClass::ReleaseResult result = m.Release();
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.file, output);
    }
    EXPECT_EQ(refusing.opened, QStringList{output});
    EXPECT_TRUE(QFileInfo::exists(output));
    EXPECT_EQ(reopen(output)->sheet(1)->cellValue(2, 1), QVariant(QStringLiteral("甲")));
}

TEST_F(TabulorReleaseTest, TheDestructorReleasesOnceWhenReleaseWasNotCalled)
{
    {
        mClass m;
        fill(m);
        m.IsProtect(false);
    }
    EXPECT_EQ(launcher.opened, QStringList{output});
    EXPECT_EQ(reopen(output)->sheet(1)->cellValue(2, 1), QVariant(QStringLiteral("甲")));

    // An explicit release is the only one; a second call does nothing.
    const QString second = path(QStringLiteral("second.xlsx"));
    {
        mClass m;
        m.StartModel(modelFile, 1);
        m.IsProtect(false);
        ASSERT_TRUE(m.Release(second).opened);
        EXPECT_EQ(m.outputFile(), second);
        EXPECT_TRUE(m.Release().file.isEmpty());
    }
    EXPECT_EQ(launcher.opened, QStringList({output, second}));

    // A failed release is not run again by the destructor, and its failure goes nowhere.
    {
        mClass m;
        m.StartCustom();
        m.setOutputFile(second); // exists now
        EXPECT_THROW((void)m.Release(), TabulorError);
    }
    {
        mClass neverStarted; // protection without a sheet in use fails, quietly
    }
    EXPECT_EQ(launcher.opened, QStringList({output, second}));
}

TEST_F(TabulorReleaseTest, WithNoWorkbookThereIsNothingToSave)
{
    mClass m;
    m.IsProtect(false);
    m.setOutputFile(output);
    const mClass::ReleaseResult result = m.Release();
    EXPECT_TRUE(result.file.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(output));

    mClass protecting;
    protecting.setOutputFile(output);
    EXPECT_THROW((void)protecting.Release(), TabulorError);
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(TabulorReleaseTest, StartModelNamesAFileItCannotUseAndKeepsTheOpenWorkbook)
{
    writeFile(path(QStringLiteral("notes.xlsx")), "not a workbook");
    struct Case {
        QString file;
        int sheet;
        QString named; // what the message must name
    } cases[] = {
        {path(QStringLiteral("missing.xlsx")), 1, QStringLiteral("missing.xlsx")},
        {path(QStringLiteral("notes.xlsx")), 1, QStringLiteral("notes.xlsx")},
        {modelFile, 2, QStringLiteral("model.xlsx")},
        {modelFile, 0, QStringLiteral("model.xlsx")},
    };
    mClass m;
    m.IsProtect(false);
    m.StartCustom();
    m.Addcell(1, 1, QStringLiteral("kept"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            m.StartModel(c.file, c.sheet);
            FAIL() << "opened";
        } catch (const TabulorError &e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.message().toStdString();
        }
        EXPECT_EQ(m.readcell(1, 1), QVariant(QStringLiteral("kept")));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.xlsx"))));
    EXPECT_EQ(readFile(modelFile), modelBytes);
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(TabulorReleaseTest, NothingWorksAfterQuitAndTheReleaseSavesAndOpensNothing)
{
    platform::db::RowSet none = platform::db::RowSet::fromColumns({QStringLiteral("A")}, {});
    {
        mClass m;
        fill(m);
        m.CopyCell(1, 1);
        m.QUIT();
        const std::function<void()> calls[] = {
            [&] { m.Addcell(1, 1, QStringLiteral("x")); },
            [&] { (void)m.readcell(1, 1); },
            [&] { m.AppandStr(1, QStringLiteral("a")); },
            [&] { m.AppandRecordSet(1, none); },
            [&] { m.StartCustom(); },
            [&] { m.StartModel(modelFile, 1); },
            [&] { m.addrow(2); },
            [&] { m.Deleterow(2, 3); },
            [&] { m.CopyCell(1, 1); },
            [&] { m.PasteCell(QStringLiteral("2")); },
            [&] { m.NextPage(2, 1); },
            [&] { m.unitecell(QStringLiteral("A1"), QStringLiteral("B1")); },
        };
        for (const auto &call : calls)
            EXPECT_THROW(call(), TabulorError);
        m.QUIT(); // again: nothing
        m.IsProtect(false);
        EXPECT_FALSE(m.IsProtect());
        EXPECT_TRUE(m.Release().file.isEmpty());
    }
    {
        mClass dropped; // released by its destructor after QUIT
        fill(dropped);
        dropped.QUIT();
    }
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_EQ(readFile(modelFile), modelBytes);
}

TEST_F(TabulorReleaseTest, ANamedOutputGoesToANewFileInTheDocumentsFolder)
{
    ScopedDocuments documents(path(QStringLiteral("user")));
    platform::Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const QDir folder(documents.expectedFolder());
    const QStringList expected = {folder.filePath(QStringLiteral("评审表_20240305-140709.xlsx")),
                                  folder.filePath(QStringLiteral("评审表_20240305-140709 (2).xlsx"))};
    for (const QString &file : expected) {
        mClass m;
        m.IsProtect(false);
        m.StartModel(modelFile, 1);
        m.setOutputName(QStringLiteral("评审表"));
        const mClass::ReleaseResult result = m.Release();
        EXPECT_EQ(result.file, file);
        EXPECT_EQ(m.outputFile(), file);
        EXPECT_EQ(reopen(file)->sheet(1)->cellValue(1, 1), QVariant(QStringLiteral("评审表")));
    }
    EXPECT_EQ(launcher.opened, expected);

    // A name and no folder to put it in: nothing is left, nothing opened.
    QDir(folder).removeRecursively();
    writeFile(documents.expectedFolder(), "not a folder");
    mClass m;
    m.IsProtect(false);
    m.StartCustom();
    m.setOutputName(QStringLiteral("评审表"));
    EXPECT_THROW((void)m.Release(), TabulorError);
    EXPECT_EQ(launcher.opened, expected);
    EXPECT_EQ(readFile(documents.expectedFolder()), "not a folder");
    platform::Clock::reset();
}
