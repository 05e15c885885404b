// Times the editor's work on a small and a large program folder and checks it
// against its targets: saving and deleting a study record against the same
// statements run directly, and opening a candidate, its study history and
// deleting a candidate at 10,000 candidates against 100.
//
//   editor_bench [--count N | --folder DIR] [WORKDIR]
//
// Prints one line per measurement (value, baseline, ratio, target) and exits
// non-zero when a target is missed. Offscreen; the folders are generated (the
// large one of --count N candidates, 10,000 by default, or a copy of the ready
// --folder DIR with its photos) into WORKDIR (a temporary folder by default).

#include "bench/BenchSupport.h"
#include "editor/Dossora.h"
#include "editor/EditorHost.h"
#include "editor/FieldControl.h"
#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/RecordDeletion.h"
#include "editor/SaveEngine.h"
#include "editor/frmPersonWh.h"

#include "platform/Db.h"
#include "platform/Events.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace bench;
using namespace dossora;

namespace {

// The n-th candidate in order (a stable choice in both folders), the last one in a
// folder of fewer; the bench ends when the folder has none left.
QString candidate(const Folder &f, int n)
{
    const QString id = platform::db::scalar(f.db(),
                                            QStringLiteral("select A00 from A01 order by A0199 limit 1 offset "
                                                           "max(0, min(?, (select count(*) from A01) - 1))"),
                                            {n})
                           .toString();
    if (id.isEmpty()) {
        std::fprintf(stderr, "no candidate left in %s\n", qPrintable(f.dir));
        std::exit(2);
    }
    return id;
}

// Gives the candidate exactly five study records.
void fiveStudies(const Folder &f, const QString &id)
{
    platform::db::Transaction t(f.db());
    platform::db::exec(f.db(), QStringLiteral("delete from A02 where A00 = ?"), {id});
    for (int n = 1; n <= 5; ++n)
        platform::db::exec(f.db(),
                           QStringLiteral("insert into A02 (A00, A0299, A0201, A0201A, A0202, A0203, A0204) values "
                                          "(?, ?, ?, ?, ?, ?, '02')"),
                           {id, n, QStringLiteral("%1-09-01").arg(1975 + 4 * n),
                            QStringLiteral("%1-07-01").arg(1979 + 4 * n), QStringLiteral("第%1大学").arg(n),
                            QStringLiteral("专业%1").arg(n)});
    t.commit();
}

QList<FieldControl> studyControls(int n)
{
    auto masked = [](const char *name, const QString &text) {
        FieldControl c;
        c.name = QString::fromLatin1(name);
        c.kind = FieldControl::Kind::Masked;
        c.mask = QStringLiteral("####年##月");
        c.text = text;
        return c;
    };
    auto text = [](const char *name, const QString &value) {
        FieldControl c;
        c.name = QString::fromLatin1(name);
        c.kind = FieldControl::Kind::SingleLineText;
        c.text = value;
        return c;
    };
    return {masked("A02_A0201_v", QStringLiteral("19%1年09月").arg(80 + n)),
            masked("A02_A0201A_v", QStringLiteral("19%1年07月").arg(84 + n)),
            text("A02_A0202_v", QStringLiteral("改过的大学")), text("A02_A0203_v", QStringLiteral("改过的专业")),
            text("A02_A0204_v", QStringLiteral("硕士"))};
}

} // namespace

int main(int argc, char **argv)
{
    BenchRun run(argc, argv, "editor_bench", Photos::Copied);
    const Folder &small = run.small;
    const Folder &large = run.large;
    const BareSqlite bare(large.database(), true);

    bool ok = true;
    // 1. Saving one study record of a candidate with five, against the same statements.
    {
        const QString id = candidate(large, large.count / 2);
        cFieldItems items = GetFieldItems(large.db(), QStringLiteral("A02"));
        const auto direct = [&] {
            bare.exec(QStringLiteral("begin"));
            bare.step(QStringLiteral("delete from A02 where A00 = ? and A0299 = ?"), {id, 3});
            bare.step(
                  QStringLiteral("insert into A02 (A00, A0299, A0201, A0201A, A0202, A0203, A0204) "
                                 "values (?, ?, ?, ?, ?, ?, ?)"),
                  {id, 3, QStringLiteral("1983-09-01"), QStringLiteral("1987-07-01"), QStringLiteral("改过的大学"),
                   QStringLiteral("改过的专业"), QStringLiteral("02")});
            // Renumbering in the order of the order field.
            QList<qint64> rows;
            bare.step(QStringLiteral("select rowid from A02 where A00 = ? order by A0201, A0299"), {id},
                      [&](sqlite3_stmt *q) { rows << sqlite3_column_int64(q, 0); });
            sqlite3_stmt *u = bare.prepare(QStringLiteral("update A02 set A0299 = ? where rowid = ?"));
            for (qsizetype i = 0; i < rows.size(); ++i) {
                sqlite3_bind_int64(u, 1, -(i + 1));
                sqlite3_bind_int64(u, 2, rows[i]);
                sqlite3_step(u);
                sqlite3_reset(u);
            }
            sqlite3_finalize(u);
            bare.step(QStringLiteral("update A02 set A0299 = -A0299 where A00 = ?"), {id});
            bare.exec(QStringLiteral("commit"));
        };
        const auto reset = [&] { fiveStudies(large, id); };
        ok &= report({sized("save one study record (5 held), %n candidates", large.count),
                      "the same statements bare with sqlite3 in one transaction",
                      alternate(21,
                                {[&] {
                                     SaveEngine::Request request;
                                     request.DealType = 3;
                                     request.WhInfo.setTabId(QStringLiteral("A02"));
                                     request.WhInfo.setPersonID(id);
                                     request.WhInfo.setIsMult(true);
                                     request.WhInfo.setId(3);
                                     request.WhInfo.setFldOrder(QStringLiteral("A0201"));
                                     if (!SaveEngine::Save(large.db(), request, studyControls(3), &items).saved)
                                         std::fprintf(stderr, "the save failed\n");
                                 },
                                 reset},
                                {direct, reset}),
                      3.0});
    }
    // 2. Deleting one study record of five, renumbering the rest, against the same statements.
    {
        const QString id = candidate(large, large.count / 2 + 1);
        cWhInfo info;
        info.setTabId(QStringLiteral("A02"));
        info.setPersonID(id);
        info.setIsMult(true);
        info.setId(2);
        const auto direct = [&] {
            bare.exec(QStringLiteral("begin"));
            bare.step(QStringLiteral("delete from A02 where A00 = ? and A0299 = ?"), {id, 2});
            for (int old = 3; old <= 5; ++old)
                bare.step(QStringLiteral("update A02 set A0299 = ? where A00 = ? and A0299 = ?"), {old - 1, id, old});
            bare.exec(QStringLiteral("commit"));
        };
        const auto reset = [&] { fiveStudies(large, id); };
        ok &= report({sized("delete one study record (5 held), %n candidates", large.count),
                      "the same statements bare with sqlite3 in one transaction",
                      alternate(21, {[&] { DeleteRecord(large.db(), info); }, reset}, {direct, reset}), 3.0});
    }
    // 3.-5. The window's own work at 10,000 candidates against 100, by turns.
    auto windowFor = [](const Folder &f, const QString &id) {
        auto window = std::make_unique<frmPersonWh>();
        window->WhConn = f.db();
        window->personID = id;
        window->PersonType = 1;
        window->OperationType = dossora::OperationModify;
        window->PhotoPath = QDir(f.dir).filePath(QStringLiteral("QuenPhotos"));
        return window;
    };
    struct Work {
        const Folder &f;
        QString id;
        std::unique_ptr<frmPersonWh> window;
        int next = 60;
    };
    Work big{large, candidate(large, 50), {}}, little{small, candidate(small, 50), {}};
    const auto opening = [&](Work &w) -> Side {
        return {[&w] { w.window->load(); }, [&w, &windowFor] { w.window = windowFor(w.f, w.id); }};
    };
    const auto studying = [&](Work &w) -> Side {
        return {[&w] { w.window->VMenu1_ItemClick(1, 2); },
                [&w, &windowFor] {
                    w.window = windowFor(w.f, w.id);
                    w.window->load();
                }};
    };
    // Each run deletes one candidate.
    const auto deleting = [&](Work &w) -> Side {
        return {[&w] { w.window->TbMain_ButtonClick(QStringLiteral("Delete")); },
                [&w, &windowFor] {
                    w.window = windowFor(w.f, candidate(w.f, w.next++));
                    w.window->load();
                }};
    };
    const Timings open = alternate(15, opening(big), opening(little));
    const Timings study = alternate(15, studying(big), studying(little));
    // A folder of fewer than nine has fewer runs.
    const Timings remove = alternate(std::min({9, small.count, large.count}), deleting(big), deleting(little));
    big.window.reset();
    little.window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ok &= report({sized("open a stored candidate, %n candidates", large.count), "the same in 100", open, 1.5});
    ok &= report({sized("open its study history, %n candidates", large.count), "the same in 100", study, 1.5});
    ok &= report({sized("delete a candidate, %n candidates", large.count), "the same in 100", remove, 1.5});
    return ok ? 0 : 1;
}
