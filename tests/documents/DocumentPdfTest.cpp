/*
 * Fills both documents for one candidate, has LibreOffice turn each into a PDF and looks for the
 * candidate's values in the text pdftotext reads from it. The candidate's rows and photo are
 * stored before the reports run, and each report is followed through the path the fixture's
 * launcher was given. The check thus covers what a reader would see, not the document's XML.
 * Without either tool the test is skipped.
 */
#include "tests/documents/DocumentOutputFixture.h"

#include "OfficeConversion.h"
#include "TestFiles.h"
#include "documents/clsReportPersonHZ.h"
#include "documents/clsReportTJ.h"
#include "tests/formats/docx/DocxFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace docfixture;

namespace {

// The texts of the PDF the office program makes of the document; empty after a failure.
QString pdfText(const QString &toText, const QString &document, const QString &outDir)
{
    const OfficeConversion convert = convertWithOffice({document}, QStringLiteral("pdf"), outDir, 180000);
    EXPECT_TRUE(convert.finished) << "LibreOffice did not finish";
    const QString pdf = convert.outputs.first();
    EXPECT_TRUE(QFileInfo::exists(pdf)) << convert.log.toStdString();
    QProcess text;
    // The final "-" sends the text to standard output, where it is read once the process has
    // ended; -layout keeps table cells side by side as on the page.
    text.start(toText, {"-layout", pdf, "-"});
    EXPECT_TRUE(text.waitForFinished(60000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The office program opens both filled documents and shows their values, the rows added
// to their tables and the photo's place taken.
TEST_F(DocumentOutputTest, TheOfficeProgramShowsBothFilledDocuments)
{
    const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (officeProgram().isEmpty() || toText.isEmpty())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";

    const QString id = addCandidate(1, {{"A0101", "Zhang San"}, {"A0104", "1960-05-03"}, {"A0115", "Institute 7"},
                                        {"A0131", "110101196005030011"}});
    // The rows have a start date and no end, so 1991-09-01 has to read as an open period,
    // "1991.09--至".
    for (int i = 1; i <= 3; ++i)
        insert("A02", {{"A00", id}, {"A0299", i}, {"A0201", QStringLiteral("199%1-09-01").arg(i)},
                       {"A0202", QStringLiteral("School %1").arg(i)}});
    for (int i = 1; i <= 3; ++i)
        insert("A09", {{"A00", id}, {"A0999", i}, {"A0910", "1"}, {"A0902", QStringLiteral("Prize %1").arg(i)}});
    // The summary shows these four numbers as one sum: 11 + 12 + 13 + 14 = 50, the "50" expected
    // below.
    insert("A13", {{"A00", id}, {"A1301", 11}, {"A1302", 12}, {"A1303", 13}, {"A1304", 14}});
    // The reports find the photo by the candidate's id, so the file has to be there before
    // PrinterOut runs.
    writeFile(QDir(state.PhotoPath).filePath(id + ".jpg"), fixtures::jpeg(90, 120));

    quendal::clsReportTJ apply(state);
    apply.setClsName("推荐书输出");
    apply.setDbsConnection(db);
    apply.setA00Lst(QStringLiteral("('%1')").arg(id));
    ASSERT_TRUE(apply.PrinterOut());
    quendal::clsReportPersonHZ summary(state);
    summary.setClsName("候选人成果事迹汇总表输出");
    summary.setDbsConnection(db);
    summary.setA00Lst(QStringLiteral("('%1')").arg(id));
    ASSERT_TRUE(summary.PrinterOut());
    // One launch for each PrinterOut, in call order: index 0 is the recommendation, index 1 the
    // summary.
    ASSERT_EQ(launcher.opened.size(), 2);

    QTemporaryDir out;
    const QString applyText = pdfText(toText, launcher.opened[0], out.path());
    // "2024" is in none of the rows inserted above; it comes from the date the form prints.
    for (const char *expected : {"Zhang San", "Institute 7", "110101196005030011", "1991.09--至", "School 1",
                                 "School 2", "School 3", "2024"})
        EXPECT_TRUE(applyText.contains(QString::fromUtf8(expected))) << expected << " in:\n" << applyText.toStdString();
    // 照片 is the text that holds the photo's place, so it has to be gone once the picture is in.
    EXPECT_FALSE(applyText.contains(QStringLiteral("照片")));

    const QString summaryText = pdfText(toText, launcher.opened[1], out.path());
    for (const char *expected : {"Zhang San", "Institute 7", "50", "Prize 1", "Prize 2", "Prize 3"})
        EXPECT_TRUE(summaryText.contains(QString::fromUtf8(expected))) << expected << " in:\n"
                                                                       << summaryText.toStdString();
}

} // namespace
