/*
 * Checks saved workbooks against an independent reader: a workbook is built and saved, an
 * installed office program converts it to CSV, and the lines are compared with the texts put in.
 * Without such a program, or when a trial conversion yields nothing, the test skips.
 */
#include "OfficeConversion.h"
#include "formats/xlsx/Workbook.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace xlsx;

namespace {

// Runs the office program's converter; true when it wrote the converted file.
bool convert(const QTemporaryDir &dir, const QString &source, const QString &filter, const QString &expected,
             QString *errors)
{
    *errors = convertWithOffice({source}, filter, dir.path(), 180000).log;
    // Only the file's existence counts, so the expected name must not exist beforehand, or a
    // failed conversion would pass.
    return QFile::exists(expected);
}

} // namespace

// An office program reads a saved workbook: its CSV shows the texts as written, rows moved.
TEST(OfficeReader, ConvertsASavedWorkbookToCsv)
{
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "no office program installed";
    QTemporaryDir dir;
    // The office suite may be there without its spreadsheet part.
    QFile probe(dir.filePath(QStringLiteral("probe.csv")));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.write("a,b\n1,2\n");
    probe.close();
    QString errors;
    if (!convert(dir, probe.fileName(), QStringLiteral("xlsx"), dir.filePath(QStringLiteral("probe.xlsx")),
                 &errors))
        GTEST_SKIP() << "the office program reads no spreadsheets here";

    Workbook book;
    book.createNew();
    Worksheet *sheet = book.sheet(1);
    ASSERT_TRUE(sheet->setText(1, 1, QStringLiteral("姓名")));
    ASSERT_TRUE(sheet->setText(1, 2, QStringLiteral("编号")));
    ASSERT_TRUE(sheet->setText(2, 1, QStringLiteral("张三")));
    ASSERT_TRUE(sheet->setText(2, 2, QStringLiteral("01")));
    // Set as text, this must come out as "=1+1" and not as 2.
    ASSERT_TRUE(sheet->setText(3, 1, QStringLiteral("=1+1")));
    ASSERT_TRUE(sheet->setNumber(3, 2, 42));
    // 张三 moves to row 3 and the "=1+1" row to 4, so the merge in row 5 below covers empty cells.
    ASSERT_TRUE(sheet->insertRows(2));
    ASSERT_TRUE(sheet->mergeCells(CellArea{5, 1, 5, 2}));
    ASSERT_TRUE(sheet->setColumnTextFormat(2));
    ASSERT_TRUE(sheet->fitColumns(1, 2));
    ASSERT_TRUE(sheet->protect({}));
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(book.saveToFile(path)) << book.errorString().toStdString();

    QFile csv(dir.filePath(QStringLiteral("book.csv")));
    ASSERT_TRUE(convert(dir, path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), csv.fileName(),
                        &errors))
        << errors.toStdString();
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The inserted row still prints its comma, so skipping empty parts does not lose it. Trimming
    // below removes a carriage return left by the split.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("姓名,编号"));
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral(","));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("张三,01"));
    EXPECT_EQ(lines[3].trimmed(), QStringLiteral("=1+1,42"));
}
