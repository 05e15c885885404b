#pragma once
// A temporary folder for templates and outputs, the component's settings kept in it, and
// a recording launcher, for the tests of mClass.

#include "RecordingLauncher.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TabulorTest : public ::testing::Test {
protected:
    TabulorTest();
    ~TabulorTest() override;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes the workbook bytes as a template file and returns its path.
    QString writeTemplate(const QByteArray &bytes, const QString &name = QStringLiteral("model.xlsx"));
    // Saves a workbook built in the test as a template file and returns its path.
    QString writeTemplate(const xlsx::Workbook &book, const QString &name = QStringLiteral("model.xlsx"));
    // The protection password in the test's own settings file; a null text removes the file.
    void setPassword(const QString &password);
    // A written workbook, read again with the file layer.
    std::unique_ptr<xlsx::Workbook> reopen(const QString &file);

    RecordingLauncher launcher;

private:
    QString settingsFile() const { return m_settingsDir.filePath(QStringLiteral("Tabulor.ini")); }

    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
};

// A launcher for a desktop that cannot open the file: it records the request and refuses.
class RefusingLauncher : public RecordingLauncher {
public:
    bool openFile(const QString &path) override;
};

// A python3 that has openpyxl, for reading outputs back independently; empty when there is
// none. Debian's own comes first: another python3 on the path may lack the module.
QString pythonWithOpenpyxl();

// A cell value with its kind ("empty", "number 12", "text \"01\"", "bool true"), so that a
// comparison also tells a number from a text holding the same digits.
std::string cellDescription(const QVariant &value);
