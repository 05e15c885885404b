/*
 * Gives each test its own temporary folders and points the component's settings at one of them for
 * as long as the test object lives. Templates are written as real files, and outputs are read back
 * through the file layer, so a test passes data through the disk in both directions. Cell values
 * are turned into descriptions that keep their type.
 */
#include "tests/spreadsheet/TabulorFixture.h"

#include "TestFiles.h"
#include "platform/IniFile.h"
#include "spreadsheet/TabulorSettings.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

QString pythonWithOpenpyxl()
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")})
        if (!python.isEmpty() && QProcess::execute(python, {"-c", "import openpyxl"}) == 0)
            return python;
    return QString();
}

TabulorTest::TabulorTest()
{
    // The password setting must come from the test, never from a program folder.
    tabulor::setSettingsFile(settingsFile());
}

// This body runs before the member folders are removed, so the path is withdrawn while it is still
// valid.
TabulorTest::~TabulorTest() { tabulor::setSettingsFile(QString()); }

QString TabulorTest::writeTemplate(const QByteArray &bytes, const QString &name)
{
    const QString file = path(name);
    writeFile(file, bytes);
    return file;
}

QString TabulorTest::writeTemplate(const xlsx::Workbook &book, const QString &name)
{
    return writeTemplate(xlsxfixtures::saved(book), name);
}

void TabulorTest::setPassword(const QString &password)
{
    // Written where the test put the settings, in the profile's own names, so that a
    // component reading elsewhere or by other names finds no password.
    const QString file = settingsFile();
    // The test is for null, so an empty but non-null password is still written as a setting.
    if (password.isNull()) {
        QFile::remove(file);
        return;
    }
    ASSERT_TRUE(platform::writeProfileString(file, QStringLiteral("Protect"), QStringLiteral("Password"), password));
}

std::unique_ptr<xlsx::Workbook> TabulorTest::reopen(const QString &file)
{
    auto book = std::make_unique<xlsx::Workbook>();
    // A failed open is recorded but does not stop the test, and the caller still gets a non-null
    // book.
    EXPECT_TRUE(book->openFile(file)) << book->errorString().toStdString();
    return book;
}

bool RefusingLauncher::openFile(const QString &path)
{
    RecordingLauncher::openFile(path);
    return false;
}

std::string cellDescription(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return "empty";
    switch (value.typeId()) {
    // Seventeen significant digits tell any two different doubles apart, while 5 still prints as
    // 5.
    case QMetaType::Double: return "number " + QString::number(value.toDouble(), 'g', 17).toStdString();
    case QMetaType::Bool: return value.toBool() ? "bool true" : "bool false";
    case QMetaType::QString: return "text \"" + value.toString().toStdString() + "\"";
    default: return std::string(value.typeName()) + " " + value.toString().toStdString();
    }
}
