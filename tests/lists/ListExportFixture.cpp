/*
 * Pins down what an export takes from its surroundings, so that file names and contents can be
 * foretold: the clock is set before a test body runs and reset after it. Tests build a list with
 * makeList, export it, then read the result back through the path the launcher recorded,
 * openedWorkbook getting its bytes from openedBytes.
 */
#include "tests/lists/ListExportFixture.h"

#include "ListRows.h"
#include "TestFiles.h"
#include "core/common/ModTreeViewOrListView.h"

#include "platform/Clock.h"
#include "spreadsheet/TabulorSettings.h"

#include <QDirIterator>

QDateTime ListExportTest::fixedTime() { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }

ListExportTest::ListExportTest() : documents(dir.filePath(QStringLiteral("user")))
{
    platform::Clock::set(fixedTime());
    // No program folder: the component has no password setting.
    tabulor::setSettingsFile(QString());
}

ListExportTest::~ListExportTest() { platform::Clock::reset(); }

std::unique_ptr<quendal::ListView> ListExportTest::makeList(const QStringList &captions, const QList<ListRow> &rows)
{
    auto lv = std::make_unique<quendal::ListView>();
    quendal::setListCheckBoxes(lv.get(), true);
    QList<HandRow> handRows;
    for (const ListRow &row : rows)
        handRows.append({QString(), row.texts, row.checked});
    fillByHand(*lv, captions, handRows);
    return lv;
}

QString ListExportTest::expectedFile(const QString &name) const
{
    // The stamp is fixedTime() spelled out, so the two must change together.
    return QDir(documentsFolder()).filePath(name + QStringLiteral("_20240305-140709.xlsx"));
}

QStringList ListExportTest::allFiles() const
{
    QStringList files;
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir.path()).relativeFilePath(it.next());
    // Directory iteration has no promised order; sorting lets listings be compared.
    files.sort();
    return files;
}

QByteArray ListExportTest::openedBytes()
{
    EXPECT_EQ(launcher.opened.size(), 1);
    // EXPECT_EQ does not end the test, so an empty list must not reach first().
    return launcher.opened.isEmpty() ? QByteArray() : readFile(launcher.opened.first());
}

std::unique_ptr<xlsx::Workbook> ListExportTest::openedWorkbook()
{
    auto book = std::make_unique<xlsx::Workbook>();
    const QByteArray bytes = openedBytes();
    EXPECT_TRUE(book->open(bytes)) << book->errorString().toStdString();
    return book;
}

std::string cellKind(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return "empty";
    // 17 significant digits keep different doubles apart, and 1.0 still reads "number 1".
    if (value.typeId() == QMetaType::Double)
        return "number " + QString::number(value.toDouble(), 'g', 17).toStdString();
    return "text \"" + value.toString().toStdString() + "\"";
}
