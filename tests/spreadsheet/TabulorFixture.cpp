#include "TabulorFixture.h"

#include "TestFiles.h"
#include "mClass.h"

#include <QSettings>

TabulorTest::TabulorTest()
{
    // The password setting must come from the test, never from the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    setPassword(QString());
}

TabulorTest::~TabulorTest() = default;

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
    QSettings settings(QSettings::UserScope, QString::fromLatin1(tabulor::mClass::kSettingsOrganization),
                       QString::fromLatin1(tabulor::mClass::kSettingsApplication));
    if (password.isNull())
        settings.remove(QString::fromLatin1(tabulor::mClass::kPasswordKey));
    else
        settings.setValue(QString::fromLatin1(tabulor::mClass::kPasswordKey), password);
    settings.sync();
}

std::unique_ptr<xlsx::Workbook> TabulorTest::reopen(const QString &file)
{
    auto book = std::make_unique<xlsx::Workbook>();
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
    case QMetaType::Double:
        return "number " + QString::number(value.toDouble(), 'g', 17).toStdString();
    case QMetaType::Bool:
        return value.toBool() ? "bool true" : "bool false";
    case QMetaType::QString:
        return "text \"" + value.toString().toStdString() + "\"";
    default:
        return std::string(value.typeName()) + " " + value.toString().toStdString();
    }
}
