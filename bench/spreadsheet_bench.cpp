// Times the workbook outputs on a generated program folder of 10,000 candidates (or
// --count N, or a copy of the ready --folder DIR) and checks each measurement
// against its target:
//   - the candidate browser's list export of every listed row against the same cells
//     written as CSV;
//   - the same export against LibreOffice converting that CSV into a workbook (only
//     when soffice is installed; a profile of the benchmark's own).
//
//   spreadsheet_bench [--count N | --folder DIR] [WORKDIR]
//
// One line per measurement (value, baseline, ratio, target); exits non-zero when a
// target is missed. Offscreen; the folders, the documents folder and the outputs go
// into WORKDIR (a temporary folder by default). Nothing is opened: a launcher records.

#include "bench/BenchSupport.h"

#include "admin/ListExportHook.h"
#include "admin/frmPersonWh.h"
#include "core/common/ListView.h"
#include "core/output/PersonSelectionList.h"
#include "core/shell/AppState.h"
#include "core/shell/UserUnit.h"
#include "lists/ListViewToExcel.h"
#include "lists/ReviewTableExport.h"
#include "lists/ReviewTableWindow.h"
#include "lists/frmPingShen.h"

#include "platform/Clock.h"
#include "platform/Launcher.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace bench;
using namespace quendal;

namespace {

class RecordingLauncher : public platform::Launcher {
public:
    bool openFile(const QString &path) override
    {
        opened << path;
        return true;
    }
    bool openUrl(const QUrl &) override { return true; }
    bool startProcess(const QString &, const QStringList &) override { return true; }
    QStringList opened;
};

QByteArray csvField(const QString &text)
{
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))
        field = '"' + field.replace("\"", "\"\"") + '"';
    return field;
}

// The cells the all-rows export writes (captions, then the trimmed texts), as CSV.
void writeCsv(const ListView *lv, const QString &path)
{
    QByteArray out;
    const int columns = lv->columnCount();
    for (int c = 0; c < columns; ++c)
        out += (c ? "," : "") + csvField(lv->caption(c));
    out += "\r\n";
    for (int i = 0; i < lv->rowCount(); ++i) {
        for (int c = 0; c < columns; ++c)
            out += (c ? "," : "") + csvField(lv->text(i, c).trimmed());
        out += "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// LibreOffice converting the CSV into a workbook; a negative time when it fails.
double sofficeConversion(const QString &soffice, const QString &profile, const QString &csv, const QString &outDir)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                      QStringLiteral("--infilter=CSV:44,34,76"), QStringLiteral("--outdir"), outDir, csv});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "soffice failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return double(t.nsecsElapsed()) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    BenchRun run(argc, argv, "spreadsheet_bench");
    const Folder &large = run.large;
    const QString work = QFileInfo(large.dir).absolutePath();
    // The documents folder of the outputs, inside the work folder.
    qputenv("HOME", QDir(work).filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(work).filePath(QStringLiteral("home/.config")).toUtf8());
    RecordingLauncher launcher;
    platform::setLauncher(&launcher);
    setListExportHook(&ListViewToExcel);

    bool ok = true;
    AppState state;
    state.ProgramDir = large.dir;
    state.DbConnName = large.connection;
    state.UserUnitCode = kUserUnitCode;
    state.ListType = 2; // every candidate of the unit and below

    frmPersonWh browser(state);
    browser.LoadForm();
    browser.Form_Activate();
    const ListView *list = child<ListView>(browser, "lstvPerson");
    std::printf("(the browser lists %d candidates in %d columns)\n", list->rowCount(), list->columnCount());

    // The browser's list export against the same cells as CSV.
    const double exportTime = medianMicros(5, nullptr, [&] { browser.ExportToExcel_Click(); });
    if (launcher.opened.isEmpty()) {
        std::fprintf(stderr, "the export wrote nothing\n");
        return 2;
    }
    std::printf("(the workbook: %lld bytes)\n", QFileInfo(launcher.opened.last()).size());
    const QString csv = QDir(work).filePath(QStringLiteral("list.csv"));
    const double csvTime = medianMicros(5, nullptr, [&] { writeCsv(list, csv); });
    ok &= report({sized("browser list export, %n rows / the cells as CSV", large.count), exportTime, csvTime, 5.0});

    // The same against LibreOffice making a workbook of that CSV.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("(soffice is not installed: the LibreOffice line is left out)\n");
    } else {
        const QString profile = QDir(work).filePath(QStringLiteral("lo-profile"));
        const QString outDir = QDir(work).filePath(QStringLiteral("lo-out"));
        // The first run sets up the profile; only the later ones count.
        sofficeConversion(soffice, profile, csv, outDir);
        const double convert = sofficeConversion(soffice, profile, csv, outDir);
        if (convert < 0)
            ok = false;
        else
            ok &= report({sized("browser list export, %n rows / LibreOffice CSV to xlsx", large.count), exportTime,
                          convert, 0.2});
    }

    // Review tables: the review list load against its query stepped bare, and the
    // review export of every row ticked against the list export of those rows.
    const QString reviewTemplate = QStringLiteral("SyndicColligate.xlsx");
    QFile::remove(state.programFile(reviewTemplate));
    if (!QFile::copy(QStringLiteral(QUENDAL_STAGE_DIR "/") + reviewTemplate, state.programFile(reviewTemplate))) {
        std::fprintf(stderr, "cannot copy the review template from the program folder the build stages\n");
        return 2;
    }
    frmPingShen review(state);
    review.LoadForm();
    const QString selectorText = review.findChild<QComboBox *>(QStringLiteral("cmbUnitGK"))->currentText();
    const auto filter =
        ReviewTableWindow::reviewFilter(state, ReviewTableWindow::Mode::Comprehensive, selectorText).condition;
    const QString reviewSql = ReviewTableWindow::reviewListSql(state, filter);
    QVariantList reviewValues{platform::Clock::today().year()};
    reviewValues += filter.values;
    const double loadTime = medianMicros(3, nullptr, [&] { review.FillReviewList(); });
    const double sqlTime = medianMicros(3, nullptr, [&] { stepThrough(large.db(), reviewSql, reviewValues); });
    ListView *reviewList = review.selectionList().listView();
    std::printf("(the review list holds %d candidates for \"%s\")\n", reviewList ? reviewList->rowCount() : 0,
                qPrintable(selectorText));
    ok &= report({sized("review list load, %n / its query stepped bare", large.count), loadTime, sqlTime, 10.0});

    if (reviewList) {
        const qsizetype before = launcher.opened.size();
        const double reviewExport = medianMicros(3, nullptr, [&] { SyndicColligateToExcel(state, reviewList); });
        const double listExport =
            medianMicros(3, nullptr, [&] { ListViewToExcel(reviewList, true, QStringLiteral("综合评审表")); });
        if (launcher.opened.size() - before != 6) {
            std::fprintf(stderr, "the review exports wrote %lld workbooks instead of 6\n",
                         static_cast<long long>(launcher.opened.size() - before));
            ok = false;
        }
        ok &= report(
            {sized("review export, %n ticked / the list export of them", large.count), reviewExport, listExport, 3.0});
    } else {
        std::fprintf(stderr, "the review window has no list\n");
        ok = false;
    }

    platform::setLauncher(nullptr);
    setListExportHook({});
    return ok ? 0 : 1;
}
