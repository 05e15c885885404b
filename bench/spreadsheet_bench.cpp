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
#include "bench/OfficeConversion.h"

#include "admin/ListExportHook.h"
#include "admin/frmPersonWh.h"
#include "core/common/ListView.h"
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

#include <zip.h>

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

// The cells the all-rows export writes: the captions, then the trimmed texts. Taken
// from the list once, untimed, so that the CSV writer reads a plain table.
QVector<QStringList> listCells(const ListView *lv)
{
    QVector<QStringList> rows;
    QStringList captions;
    for (int c = 0; c < lv->columnCount(); ++c)
        captions << lv->caption(c);
    rows << captions;
    for (int i = 0; i < lv->rowCount(); ++i) {
        QStringList row;
        for (int c = 0; c < lv->columnCount(); ++c)
            row << lv->text(i, c).trimmed();
        rows << row;
    }
    return rows;
}

void writeCsv(const QVector<QStringList> &rows, const QString &path)
{
    QByteArray out;
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c)
            out += (c ? "," : "") + csvField(row[c]);
        out += "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// The rows and the widest row of the workbook's first sheet, read with libzip
// directly; {-1, -1} when it cannot be read.
std::pair<int, int> sheetSize(const QString &workbook)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(workbook).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {-1, -1};
    QByteArray xml;
    zip_stat_t st;
    if (zip_stat(zip, "xl/worksheets/sheet1.xml", 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t *f = zip_fopen(zip, "xl/worksheets/sheet1.xml", 0)) {
            xml.resize(qsizetype(st.size));
            if (zip_fread(f, xml.data(), st.size) != zip_int64_t(st.size))
                xml.clear();
            zip_fclose(f);
        }
    }
    zip_close(zip);
    if (xml.isEmpty())
        return {-1, -1};
    int rows = 0, widest = 0;
    for (qsizetype at = xml.indexOf("<row"); at >= 0; at = xml.indexOf("<row", at + 4)) {
        const qsizetype end = xml.indexOf("</row>", at);
        const qsizetype close = xml.indexOf('>', at);
        if (close > 0 && xml.at(close - 1) == '/') { // an empty row
            ++rows;
            continue;
        }
        ++rows;
        widest = std::max(widest, int(xml.mid(at, end < 0 ? -1 : end - at).count("<c ")));
    }
    return {rows, widest};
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

    // The browser's list export against the same cells as CSV, by turns.
    const QString csv = QDir(work).filePath(QStringLiteral("list.csv"));
    QVector<QStringList> cells;
    const Timings toCsv = alternate(5, {[&] { browser.ExportToExcel_Click(); }},
                                    {[&] { writeCsv(cells, csv); }, [&] {
                                         // The export lists every row first; the CSV takes what it wrote.
                                         if (cells.isEmpty())
                                             cells = listCells(list);
                                     }});
    if (launcher.opened.isEmpty()) {
        std::fprintf(stderr, "the export wrote nothing\n");
        return 2;
    }
    const QString workbook = launcher.opened.last();
    const auto [sheetRows, sheetColumns] = sheetSize(workbook);
    std::printf("(the export wrote %d rows of up to %d cells, %lld bytes; the browser lists %d candidates in %d "
                "columns; the CSV %lld rows)\n",
                sheetRows, sheetColumns, QFileInfo(workbook).size(), list->rowCount(), list->columnCount(),
                static_cast<long long>(cells.size()));
    if (sheetRows < list->rowCount()) {
        std::fprintf(stderr, "the workbook holds fewer rows than the list\n");
        ok = false;
    }
    ok &= report({sized("browser list export, %n rows", large.count), "the same cells written as CSV", toCsv, 5.0});

    // The same against LibreOffice making a workbook of that CSV.
    const QString soffice = officeProgram();
    if (soffice.isEmpty()) {
        std::printf("(soffice is not installed: the LibreOffice line is left out)\n");
    } else {
        const OfficeConversion toXlsx{QStringLiteral("xlsx"), QStringLiteral("CSV:44,34,76"),
                                      QDir(work).filePath(QStringLiteral("lo-profile"))};
        const QString outDir = QDir(work).filePath(QStringLiteral("lo-out"));
        // The first run sets up the profile; only the later ones count.
        convertWithOffice(soffice, toXlsx, {csv}, outDir);
        bool converted = true;
        const Timings byOffice = alternate(3, {[&] { browser.ExportToExcel_Click(); }}, {[&] {
                                               const OfficeRun r = convertWithOffice(soffice, toXlsx, {csv}, outDir);
                                               if (!r.ok) {
                                                   std::fprintf(stderr, "%s\n", qPrintable(r.error));
                                                   converted = false;
                                               }
                                           }});
        if (!converted)
            ok = false;
        else
            ok &= report({sized("browser list export, %n rows", large.count),
                          "LibreOffice converting the same cells' CSV to xlsx", byOffice, 0.2});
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
    const QString selectorText = child<QComboBox>(review, "cmbUnitGK")->currentText();
    const auto filter =
        ReviewTableWindow::reviewFilter(state, ReviewTableWindow::Mode::Comprehensive, selectorText).condition;
    const QString reviewSql = ReviewTableWindow::reviewListSql(state, filter);
    QVariantList reviewValues{platform::Clock::today().year()};
    reviewValues += filter.values;
    const BareSqlite bare(large.database());
    const Timings load =
        alternate(3, {[&] { review.FillReviewList(); }}, {[&] { bare.step(reviewSql, reviewValues); }});
    ListView *reviewList = child<ListView>(review, "lvPerson");
    std::printf("(the review list holds %d candidates for \"%s\")\n", reviewList->rowCount(),
                qPrintable(selectorText));
    ok &= report({sized("review list load, %n", large.count), "its SQL stepped bare with sqlite3", load, 10.0});

    const qsizetype before = launcher.opened.size();
    const Timings reviewExport =
        alternate(3, {[&] { SyndicColligateToExcel(state, reviewList); }},
                  {[&] { ListViewToExcel(reviewList, true, QStringLiteral("综合评审表")); }});
    if (launcher.opened.size() - before != 6) {
        std::fprintf(stderr, "the review exports wrote %lld workbooks instead of 6\n",
                     static_cast<long long>(launcher.opened.size() - before));
        ok = false;
    }
    ok &= report({sized("review export, %n ticked", large.count), "the list export of the same rows", reviewExport,
                  3.0});

    platform::setLauncher(nullptr);
    setListExportHook({});
    return ok ? 0 : 1;
}
