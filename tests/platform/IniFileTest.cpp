/*
 * Checks readProfileString and writeProfileString on small files in a temporary folder: how
 * sections and keys are matched on reading, and which bytes a file holds after writing. Each write
 * works on the file as the call before left it, so the order of the calls shapes the expected
 * content. Whole files are compared, so line ends count too.
 */
#include "TestFiles.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::readProfileString;
using platform::writeProfileString;

namespace {

QString writeIni(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    writeFile(path, content);
    return path;
}

} // namespace

TEST(IniFile, ReadsWithProfileSemantics)
{
    QTemporaryDir dir;
    const QString p = writeIni(dir, "; comment\r\n[Other]\r\nListType=9\r\n[person]\r\n  listtype =  2  \r\n"
                                    "Quoted=\"a b\"\r\nEmpty=\r\n[Person]\r\nOrderType=7\r\n");
    struct Case {
        const char *section, *key, *expected;
    };
    const Case cases[] = {
        {"Person", "ListType", "2"}, // section and key without regard to case, blanks trimmed
        {"PERSON", "LISTTYPE", "2"},   {"Person", "Quoted", "a b"},     // enclosing quotes removed
        {"Person", "Empty", ""},       {"Person", "OrderType", "dflt"}, // only the first of two equal sections counts
        {"Person", "Missing", "dflt"}, {"Nowhere", "ListType", "dflt"}, {"Other", "ListType", "9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readProfileString(p, c.section, c.key, QStringLiteral("dflt")), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST(IniFile, MissingFileGivesDefault)
{
    QTemporaryDir dir;
    EXPECT_EQ(readProfileString(dir.filePath("none.ini"), "Person", "ListType"), QString());
}

TEST(IniFile, WriteCreatesReplacesAndKeepsOtherLines)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("new.ini"));
    ASSERT_TRUE(writeProfileString(p, "Person", "ListType", "1"));
    ASSERT_TRUE(writeProfileString(p, "Person", "OrderType", "2"));
    // Finds [Person] and ListType without regard to case and replaces the line where it stands:
    // "ListType=1" becomes "LISTTYPE=3", still ahead of OrderType, while the header keeps its
    // spelling.
    ASSERT_TRUE(writeProfileString(p, "person", "LISTTYPE", "3"));
    // A section not found is added at the end, after a blank line.
    ASSERT_TRUE(writeProfileString(p, "Other", "Name", "中文"));
    EXPECT_EQ(readFile(p), QByteArray("[Person]\nLISTTYPE=3\nOrderType=2\n\n[Other]\nName=中文\n"));

    const QString q = writeIni(dir, "; keep me\r\n[Person]\r\nListType=1\r\nX=y\r\n[B]\r\nk=v\r\n");
    // The new key goes after the last line of its section, ahead of [B], and takes the file's
    // "\r\n"; the file created above got "\n".
    ASSERT_TRUE(writeProfileString(q, "Person", "OrderType", "1"));
    EXPECT_EQ(readFile(q), QByteArray("; keep me\r\n[Person]\r\nListType=1\r\nX=y\r\nOrderType=1\r\n[B]\r\nk=v\r\n"));
}

TEST(IniFile, WriteToUnwritablePlaceFails)
{
    QTemporaryDir dir;
    EXPECT_FALSE(writeProfileString(dir.filePath("no/such/folder/x.ini"), "Person", "ListType", "1"));
}
