// Times the recommendation documents on a generated program folder of 10,000
// candidates (--count N, at least 200, or a copy of a ready one; full dossiers, a
// photo each) and checks each measurement against its target:
//   - listing every candidate of this installation's unit (list type 2) in the
//     recommendation window against its query stepped through with sqlite3;
//   - the check-all box off and on over every row against the same ticks set
//     directly on the same rows in Qt's own item model, its itemChanged signal
//     connected;
//   - each document kind for 200 candidates, driven through its window's 打印
//     (the question between documents answered 确定): the median time per
//     document against a fixed 50 ms, and against LibreOffice's time per
//     document in one headless PDF conversion of 20 of them (its start-up
//     included), three runs of each by turns; the resident memory after 200
//     documents against after 20.
//
// Each measurement and its baseline run by turns; each side's median and spread
// are printed, and the ratio is that of the medians.
//
//   documents_bench [--count N | --folder DIR] [WORKDIR]
//
// One line per measurement (value, baseline, ratio, target); exits non-zero
// when a target is missed, a document fails, or LibreOffice (soffice) is not
// installed. Offscreen; nothing is opened (a launcher records the documents);
// the documents folder is redirected into WORKDIR (a temporary folder by
// default), where the documents stay for a look.

#include "bench/BenchSupport.h"
#include "bench/OfficeConversion.h"
#include "bench/PdfPrinterFolder.h"

#include "core/common/ListView.h"
#include "core/common/ModGetSystemPath.h"
#include "core/output/PersonSelectionList.h"
#include "core/output/clsPrintGoOn.h"
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/UserUnit.h"
#include "documents/DocumentOutputWindow.h"
#include "documents/frmPersonApplyOut.h"
#include "documents/frmPersonHZReport.h"

#include "platform/Launcher.h"
#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTreeView>

using namespace bench;
using namespace quendal;

namespace {

constexpr int kDocuments = 200;
constexpr int kEarlyDocuments = 20; // the memory's first reading, and the documents LibreOffice converts
constexpr double kDocumentLimitUs = 50000;
constexpr double kOfficeShare = 0.2;
// Runs of each kind's 200 documents, each followed by LibreOffice's.
constexpr int kDocumentRuns = 3;
// Resident memory may grow this much from the 20th to the 200th document: room for
// SQLite's page cache (2 MB by default) filling with the pages of later candidates.
constexpr qint64 kMemoryMarginBytes = 4 * 1024 * 1024;

// Records each document the output opens, with the time and, at the 20th and
// the last, the resident memory.
class TimingLauncher : public platform::Launcher {
public:
    TimingLauncher() { platform::setLauncher(this); }
    ~TimingLauncher() override { platform::setLauncher(nullptr); }

    void start()
    {
        opened.clear();
        stamps.clear();
        residentEarly = residentLate = -1;
        clock.start();
    }
    bool openFile(const QString &path) override
    {
        stamps.push_back(double(clock.nsecsElapsed()) / 1000.0);
        opened << path;
        if (opened.size() == kEarlyDocuments)
            residentEarly = residentBytes();
        if (opened.size() == kDocuments)
            residentLate = residentBytes();
        return true;
    }
    bool openUrl(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
    bool startProcess(const QString &, const QStringList &) override { return true; }

    // The time each document took: from the previous one opened (the first from start()).
    std::vector<double> perDocument() const
    {
        std::vector<double> times;
        double previous = 0;
        for (double stamp : stamps) {
            times.push_back(stamp - previous);
            previous = stamp;
        }
        return times;
    }

    QElapsedTimer clock;
    QStringList opened;
    std::vector<double> stamps;
    qint64 residentEarly = -1;
    qint64 residentLate = -1;
};

// Questions answered Yes and notices taken, as in BenchSupport; every box is kept, as
// none is expected while the windows load and the documents are made.
class CountingMessages : public platform::MessageService {
public:
    platform::Answer show(const platform::MessageRequest &r) override
    {
        const QString details = r.details.isEmpty() ? QString() : QStringLiteral(" (") + r.details + u')';
        shown << r.title + QStringLiteral(": ") + r.text + details;
        return r.buttons == platform::Buttons::Ok ? platform::Answer::Ok : platform::Answer::Yes;
    }
    QStringList shown;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool memoryLine(const char *what, qint64 early, qint64 late)
{
    const qint64 growth = late - early;
    const bool ok = early > 0 && late > 0 && growth <= kMemoryMarginBytes;
    std::printf("%-58s %11.1f MB  after 20 %11.1f MB  growth %7.0f kB  target <= %.0f kB  %s\n", what, late / 1048576.0,
                early / 1048576.0, growth / 1024.0, kMemoryMarginBytes / 1024.0, ok ? "ok" : "MISSED");
    return ok;
}

// The same rows with check boxes in Qt's own item model and tree view, sharing no
// code with the program's list: ticked row by row, its itemChanged signal connected.
struct BareList {
    explicit BareList(const ListView *source)
    {
        QStringList captions;
        for (int c = 0; c < source->columnCount(); ++c)
            captions << source->caption(c);
        model.setHorizontalHeaderLabels(captions);
        for (int i = 0; i < source->rowCount(); ++i) {
            QList<QStandardItem *> row;
            for (int c = 0; c < source->columnCount(); ++c)
                row << new QStandardItem(source->text(i, c));
            row.first()->setCheckable(true);
            row.first()->setCheckState(Qt::Unchecked);
            model.appendRow(row);
        }
        QObject::connect(&model, &QStandardItemModel::itemChanged, [this](QStandardItem *) { ++changes; });
        tree.setModel(&model);
        tree.setRootIsDecorated(false);
        tree.setAllColumnsShowFocus(true);
        // As any list of one-line rows is set up: the view need not measure every row.
        tree.setUniformRowHeights(true);
        tree.resize(source->size());
        tree.show();
    }
    void tickAll(bool on)
    {
        for (int i = 0; i < model.rowCount(); ++i)
            model.item(i, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QStandardItemModel model;
    QTreeView tree;
    int changes = 0;
};

// The folder's copy of the templates the build packed.
void copyTemplates(const QString &programDir)
{
    const QString target = QDir(programDir).filePath(QStringLiteral("WordMod"));
    QDir().mkpath(target);
    const QDir source(QStringLiteral(QUENDAL_STAGE_DIR "/WordMod"));
    const QStringList templates = source.entryList({QStringLiteral("*.docx")}, QDir::Files);
    if (templates.isEmpty()) {
        std::fprintf(stderr, "no templates in %s\n", qPrintable(source.path()));
        std::exit(2);
    }
    for (const QString &name : templates) {
        QFile::remove(QDir(target).filePath(name));
        QFile::copy(source.filePath(name), QDir(target).filePath(name));
    }
}

struct KindResult {
    bool ok = false;
    double medianUs = 0;
    double totalUs = 0;
    QStringList opened;
    qint64 residentEarly = -1;
    qint64 residentLate = -1;
};

// Ticks the first 200 rows of the window's list and presses 打印, the question
// between two documents answered 确定.
KindResult produceDocuments(DocumentOutputWindow &window, TimingLauncher &launcher, CountingMessages &messages)
{
    PersonSelectionList &list = window.selectionList();
    ListView *lv = child<ListView>(window, "lvPerson");
    child<QCheckBox>(window, "chkAllPerson")->setChecked(false);
    // Ticks as the user's clicks make them.
    for (int i = 0; i < kDocuments && i < lv->rowCount(); ++i)
        lv->model()->setData(lv->model()->index(i, 0), int(Qt::Checked), Qt::CheckStateRole);
    if (list.selectedCount() != kDocuments) {
        std::fprintf(stderr, "%d candidates ticked instead of %d\n", list.selectedCount(), kDocuments);
        return {};
    }
    int questions = 0;
    const platform::ModalHook before = platform::setModalHook([&](QDialog &dialog) {
        auto *goOn = qobject_cast<dlgPrintGoOn *>(&dialog);
        if (!goOn)
            return int(QDialog::Rejected);
        ++questions;
        goOn->cmdOk_Click();
        return int(QDialog::Accepted);
    });
    messages.shown.clear();
    launcher.start();
    window.cmdPrint_Click();
    platform::setModalHook(before);

    KindResult result;
    result.opened = launcher.opened;
    result.residentEarly = launcher.residentEarly;
    result.residentLate = launcher.residentLate;
    result.medianUs = median(launcher.perDocument());
    result.totalUs = launcher.stamps.empty() ? 0 : launcher.stamps.back();
    result.ok = launcher.opened.size() == kDocuments && questions == kDocuments - 1 && messages.shown.isEmpty();
    if (!result.ok) {
        std::fprintf(stderr, "%lld documents opened, %d questions asked, %lld boxes shown\n",
                     static_cast<long long>(launcher.opened.size()), questions,
                     static_cast<long long>(messages.shown.size()));
        for (const QString &box : messages.shown.mid(0, 5))
            std::fprintf(stderr, "  %s\n", qPrintable(box));
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    BenchStart start(argc, argv, "documents_bench");
    CountingMessages messages;
    platform::setMessageService(&messages);
    TimingLauncher launcher;

    const QString root = start.root;
    // The windows print only when a printer is installed: a PDF printer stands in for one.
    const PdfPrinterFolder printer(QDir(root).filePath(QStringLiteral("printed")));
    std::printf("preparing the folder in %s ...\n", qPrintable(root));
    const Folder folder = benchFolder(start.options, root, QStringLiteral("documents"), Photos::Shared);
    if (folder.count < kDocuments) {
        std::fprintf(stderr, "the documents are timed on %d candidates: the folder holds %d\n", kDocuments,
                     folder.count);
        return 2;
    }
    copyTemplates(folder.dir);

    // The desktop's documents folder becomes <root>/home/Documents.
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const QString benchHome = QDir(root).filePath(QStringLiteral("home"));
    QDir().mkpath(benchHome);
    qputenv("HOME", benchHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", (benchHome + QStringLiteral("/.config")).toUtf8());
    const QString documentsFolder = GetMyDocumentsPath();
    std::printf("documents go to %s\n", qPrintable(documentsFolder));
    if (!documentsFolder.startsWith(benchHome)) {
        std::fprintf(stderr, "the documents folder was not redirected\n");
        return 2;
    }

    AppState state;
    state.ProgramDir = folder.dir;
    state.DbConnName = folder.connection;
    state.UserUnitCode = kUserUnitCode;
    state.UserUnitName = readUserUnit(folder.db()).name;
    state.PhotoPath = QDir(folder.dir).filePath(files::Photos);
    state.ListType = 2;

    bool ok = true;

    frmPersonApplyOut apply(state);
    apply.LoadForm();
    apply.show();
    PersonSelectionList &list = apply.selectionList();
    ListView *lv = child<ListView>(apply, "lvPerson");
    QComboBox *units = child<QComboBox>(apply, "cmbUnitGK");
    QCheckBox *checkAll = child<QCheckBox>(apply, "chkAllPerson");
    QApplication::processEvents();
    apply.selectionList().Form_Activate();
    std::printf("(\"%s\" lists %d candidates for \"%s\", %d ticked)\n", qPrintable(apply.windowTitle()), lv->rowCount(),
                qPrintable(units->currentText()), list.selectedCount());
    if (lv->rowCount() != folder.count || !messages.shown.isEmpty()) {
        std::fprintf(stderr, "the window does not list the %d candidates\n", folder.count);
        for (const QString &box : messages.shown)
            std::fprintf(stderr, "  %s\n", qPrintable(box));
        return 2;
    }

    // Listing every candidate of the unit.
    {
        const SqlCondition filter = PersonSelectionList::unitFilter(state, units->currentText());
        const QString sql = PersonSelectionList::personListSql(state, filter);
        const BareSqlite bare(folder.database());
        ok &= report({sized("list of all %n (FillPersonList, list type 2)", folder.count),
                      "its SQL stepped bare with sqlite3",
                      alternate(7, {[&] { list.FillPersonList(); }}, {[&] { bare.step(sql, filter.values); }}), 2.0});

        // What the listed candidates hold: the list emptied, then filled again.
        platform::db::Cursor none(folder.db(), sql + QStringLiteral(" LIMIT 0"), filter.values);
        clsFillDataToListView::FillLstvData(none, lv, list.columns(), QStringLiteral("A00"));
        const qint64 empty = residentBytes(true);
        list.FillPersonList();
        const qint64 full = residentBytes();
        ok &= reportBytes(sized("resident memory a listed candidate, %n listed", folder.count),
                          double(full - empty) / std::max(lv->rowCount(), 1), 1024);
    }

    // The check-all box off and on.
    {
        BareList bareList(lv);
        QApplication::processEvents();
        const Timings ticks = alternate(5,
                                        {[&] {
                                            checkAll->setChecked(false);
                                            checkAll->setChecked(true);
                                        }},
                                        {[&] {
                                            bareList.tickAll(false);
                                            bareList.tickAll(true);
                                        }});
        if (list.selectedCount() != folder.count) {
            std::fprintf(stderr, "%d ticked after check-all\n", list.selectedCount());
            ok = false;
        }
        ok &= report({sized("check-all off and on over %n rows", folder.count),
                      "the same ticks on the same rows in Qt's own item model and tree view", ticks, 3.0});
    }

    // The documents, each kind through its own window, by turns with LibreOffice's PDF
    // conversion of 20 of them (with the user's own environment and a new profile).
    const QString office = officeProgram();
    if (office.isEmpty())
        std::printf("LibreOffice (soffice) is not installed: no comparison with it\n");
    frmPersonHZReport summary(state);
    summary.LoadForm();
    summary.show();
    QApplication::processEvents();
    summary.selectionList().Form_Activate();
    struct Kind {
        const char *name;
        DocumentOutputWindow *window;
    };
    for (const Kind &kind : {Kind{"recommendation", &apply}, Kind{"summary", &summary}}) {
        const QByteArray name(kind.name);
        Timings perDocument;
        KindResult first;
        bool produced = true;
        QString officeError;
        for (int i = 0; i < kDocumentRuns && produced; ++i) {
            const KindResult result = produceDocuments(*kind.window, launcher, messages);
            produced = result.ok;
            if (!produced)
                break;
            if (i == 0)
                first = result;
            perDocument.program.us.push_back(result.medianUs);
            if (office.isEmpty())
                continue;
            qputenv("HOME", home);
            if (config.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", config);
            const OfficeRun run = convertWithOffice(office, {QStringLiteral("pdf"), {}, {}},
                                                    result.opened.mid(0, kEarlyDocuments),
                                                    QDir(root).filePath(QStringLiteral("pdf-") + kind.name));
            qputenv("HOME", benchHome.toUtf8());
            qputenv("XDG_CONFIG_HOME", (benchHome + QStringLiteral("/.config")).toUtf8());
            if (run.ok)
                perDocument.baseline.us.push_back(run.us / kEarlyDocuments);
            else
                officeError = run.error;
        }
        if (!produced) {
            std::fprintf(stderr, "the %s documents failed\n", kind.name);
            ok = false;
            continue;
        }
        std::printf("(%s: %lld documents in %.2f s, %.1f a second, the first run)\n", kind.name,
                    static_cast<long long>(first.opened.size()), first.totalUs / 1e6,
                    first.opened.size() / (first.totalUs / 1e6));
        ok &= reportLimit(name + ": median per document", perDocument.program, kDocumentLimitUs);
        if (office.isEmpty()) {
            ok = false;
        } else if (!officeError.isEmpty()) {
            std::fprintf(stderr, "LibreOffice failed on the %s documents: %s\n", kind.name, qPrintable(officeError));
            ok = false;
        } else {
            ok &= report({name + ": median per document",
                          "LibreOffice's time per document converting 20 of them to PDF, its start-up with a new "
                          "profile included",
                          perDocument, kOfficeShare});
        }
        ok &= memoryLine(QByteArray(name + ": resident after 200 documents").constData(), first.residentEarly,
                         first.residentLate);
    }

    platform::setMessageService(nullptr);
    return ok ? 0 : 1;
}
