// Times the unit and candidate administration on generated program folders and
// checks each measurement against its target: the ordering window, the ordering
// save, selection codes and re-parenting against the bare statements, a move in
// a long grid against a short one.
//
//   admin_bench [--count N | --folder DIR] [WORKDIR]
//
// One line per measurement (value, baseline, ratio, target); exits non-zero
// when a target is missed. Offscreen; the folders (the large one of --count N
// candidates, 10,000 by default, or a copy of the ready --folder DIR) go into
// WORKDIR (a temporary folder by default).

#include "bench/BenchSupport.h"

#include "admin/PersonBrowserData.h"
#include "admin/PersonOrder.h"
#include "admin/SelectionCodes.h"
#include "admin/UnitMove.h"
#include "admin/frmPersonOrder.h"
#include "admin/frmPersonWh.h"
#include "core/common/ListView.h"
#include "core/common/UnitCodes.h"
#include "core/shell/AppState.h"

#include "platform/Events.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include "core/common/TextGrid.h"
#include <QTemporaryDir>

using namespace bench;
using namespace quendal;

namespace {

void stateFor(AppState &state, const Folder &f)
{
    state.ProgramDir = f.dir;
    state.DbConnName = f.connection;
    state.UserUnitCode = kUserUnitCode;
}

// The ordering window loaded on the folder, a row chosen in its middle.
std::unique_ptr<frmPersonOrder> orderingWindow(AppState &state)
{
    auto window = std::make_unique<frmPersonOrder>(state);
    window->LoadForm();
    return window;
}

// One move after another in the ordering window's grid, down and up by turns, from a
// row in its middle.
struct OrderingMoves {
    explicit OrderingMoves(AppState &state)
        : window(orderingWindow(state))
    {
        TextGrid *grid = child<TextGrid>(*window, "FlexGrdPerson");
        grid->setCurrentCell(grid->rowCount() / 2, 1);
        window->FlexGrdPerson_Click();
    }
    void move()
    {
        if (down)
            window->cmdDown_Click();
        else
            window->cmdUp_Click();
        down = !down;
    }
    std::unique_ptr<frmPersonOrder> window;
    bool down = true;
};

// The same order numbers written by bare updates in one transaction.
void bareOrderUpdates(const BareSqlite &bare, const QVector<OrderChange> &changes)
{
    bare.exec(QStringLiteral("begin"));
    sqlite3_stmt *q = bare.prepare(QStringLiteral("update A01 set A0199 = ? where A00 = ?"));
    for (const OrderChange &c : changes) {
        sqlite3_bind_int64(q, 1, qint64(c.number));
        const QByteArray id = c.id.toUtf8();
        sqlite3_bind_text(q, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_step(q);
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    bare.exec(QStringLiteral("commit"));
}

// The browser's list as one statement: its fields with every code joined to its name,
// the cells the list shows, in its order. The program reads the codes and names them itself.
QString joinedPersonListSql(const SqlCondition &condition)
{
    return QStringLiteral("select A01.A0199,A01.A00,A01.A0101,A01.A0115,A01.A0104,A01.A0108,"
                          "A01.A0116,KDL22_A0110.dmcpt as A0110,A01.A0136,"
                          "GB2261_A0102.dmcpt as A0102,GB4762_A0105.dmcpt as A0105,"
                          "GB12403_A0113.dmcpt as A0113,GB8561_A0112.dmcpt as A0112,"
                          "GB4658_A0106.dmcpt as A0106,KDTB56_A0107.dmcpt as A0107"
                          " From A01"
                          " LEFT JOIN GB2261 GB2261_A0102 ON A01.A0102 = GB2261_A0102.dmcod"
                          " LEFT JOIN GB4762 GB4762_A0105 ON A01.A0105 = GB4762_A0105.dmcod"
                          " LEFT JOIN GB12403 GB12403_A0113 ON A01.A0113 = GB12403_A0113.dmcod"
                          " LEFT JOIN GB8561 GB8561_A0112 ON A01.A0112 = GB8561_A0112.dmcod"
                          " LEFT JOIN GB4658 GB4658_A0106 ON A01.A0106 = GB4658_A0106.dmcod"
                          " LEFT JOIN KDL22 KDL22_A0110 ON A01.A0110 = KDL22_A0110.dmcod"
                          " LEFT JOIN KDTB56 KDTB56_A0107 ON A01.A0107 = KDTB56_A0107.dmcod") +
           condition.sql + QStringLiteral(" Order by A01.A0199");
}

// Waits for a list's fill to end as the clerk does: the rows after the first come while
// the program is idle, and the list is full when it says its last row is in. (A list
// kept off the screen does not wait for its first paint, so no paint or timer paces it.)
void waitForRows(ListView *list)
{
    if (!list->rowsPending())
        return;
    QEventLoop loop;
    QObject::connect(list, &ListView::rowsComplete, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    BenchRun run(argc, argv, "admin_bench");
    const Folder &small = run.small;
    const Folder &large = run.large;
    const BareSqlite bare(large.database(), true);

    bool ok = true;
    AppState smallState, largeState;
    stateFor(smallState, small);
    stateFor(largeState, large);

    // The candidate browser: its tree, the list of every candidate, the name search.
    {
        largeState.ListType = 2;
        // The window's widgets are made untimed: the line is the loading of its tree. One
        // tree takes a millisecond or two, which a busy machine's scheduler can double:
        // each timed sample loads the trees of several windows, and the baseline reads as
        // many times, so that a sample takes tens of milliseconds.
        constexpr int kTreesASample = 20;
        std::vector<std::unique_ptr<frmPersonWh>> loading;
        // The same reads bare: the unit code's levels, then the units of each level.
        const auto treeReads = [&] {
            QList<CodeLevel> levels;
            bare.step(QStringLiteral("select LevelNum, Bit from S_CodeLevDefine where dmgrp = 'KDTB76' "
                                     "order by LevelNum"),
                      {}, [&](sqlite3_stmt *q) {
                          levels.append({BareSqlite::text(q, 0).trimmed().toInt(),
                                         BareSqlite::text(q, 1).trimmed().toInt()});
                      });
            for (const CodeLevel &level : levels) {
                const SqlCondition q = unitLevelQuery(level);
                bare.step(q.sql, q.values);
            }
        };
        const Timings trees = alternate(7,
                                        {[&] {
                                             for (const std::unique_ptr<frmPersonWh> &window : loading)
                                                 window->LoadForm();
                                         },
                                         [&] {
                                             loading.clear();
                                             for (int i = 0; i < kTreesASample; ++i)
                                                 loading.push_back(std::make_unique<frmPersonWh>(largeState));
                                         }},
                                        {[&] {
                                            for (int i = 0; i < kTreesASample; ++i)
                                                treeReads();
                                        }});
        ok &= report({sized("browser: tree build, %n candidates, 20 windows a sample", large.count),
                      "the unit code's levels and each level's units stepped bare with sqlite3, as many times", trees,
                      3.0});
        loading.clear();

        std::unique_ptr<frmPersonWh> fresh;
        const SqlCondition all = personUnitCondition(2, kUserUnitCode, kUserUnitLevCod, true);
        const Timings list = alternate(
            7,
            {[&] {
                 fresh->Form_Activate();
                 waitForRows(child<ListView>(*fresh, "lstvPerson"));
             },
             [&] {
                 fresh = std::make_unique<frmPersonWh>(largeState);
                 fresh->LoadForm();
             }},
            {[&] { bare.step(joinedPersonListSql(all), all.values); }});
        frmPersonWh &browser = *fresh;
        ListView *persons = child<ListView>(browser, "lstvPerson");
        std::printf("(the list shows %d candidates)\n", persons->rowCount());
        ok &= report({sized("browser: list of all %n (\"001\", list type 2)", large.count),
                      "its SQL, codes joined to their names, stepped bare with sqlite3", list, 2.0});
        // The time it may take holds at 10,000 candidates.
        if (large.count <= 10000)
            ok &= reportLimit(sized("browser: list of all %n (\"001\", list type 2), time", large.count),
                              list.program, 200000);

        // What listing every candidate adds: a browser loaded with its empty list, then listing.
        {
            frmPersonWh measured(largeState);
            measured.LoadForm();
            const qint64 empty = residentBytes(true);
            measured.Form_Activate();
            waitForRows(child<ListView>(measured, "lstvPerson"));
            const qint64 full = residentBytes();
            const int rows = child<ListView>(measured, "lstvPerson")->rowCount();
            ok &= reportBytes(sized("browser: resident memory a listed candidate, %n listed", rows),
                              double(full - empty) / std::max(rows, 1), 1024);
        }

        const SqlCondition name = personNameCondition(QStringLiteral("张"));
        const Timings search = alternate(
            5,
            {[&] {
                QComboBox *names = child<QComboBox>(browser, "cmbPerson");
                names->setEditText(QStringLiteral("张"));
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(names->lineEdit(), &enter);
                waitForRows(persons);
            }},
            {[&] { bare.step(joinedPersonListSql(name), name.values); }});
        std::printf("(the search shows %d candidates)\n", persons->rowCount());
        ok &= report({"browser: the name search \"张\"", "its SQL, codes joined to their names, stepped bare with sqlite3",
                      search, 10.0});
    }
    // Ordering load against the same query stepped through: the window made and loaded,
    // as the clerk waits for it to open; the one before is closed untimed (closing a
    // grid of 10,000 rows is no part of opening one).
    {
        std::unique_ptr<frmPersonOrder> opened;
        ok &= report({sized("ordering load (window made and loaded), %n candidates", large.count),
                      "its SQL stepped bare with sqlite3",
                      alternate(11, {[&] { opened = orderingWindow(largeState); }, [&] { opened.reset(); }},
                                {[&] { bare.step(kPersonOrderSql); }}),
                      3.0});
    }
    // One move in a grid of 10,000 rows against one in a grid of 100.
    {
        OrderingMoves big(largeState);
        OrderingMoves little(smallState);
        ok &= report({sized("one ordering move in %n rows", large.count), "the same move in 100 rows",
                      alternate(51, {[&] { big.move(); }}, {[&] { little.move(); }}), 2.0});
    }
    // The ordering save of 10,000 changed rows against the bare updates.
    {
        QVector<OrderRow> rows;
        bare.step(QStringLiteral("select A00, A0199 from A01 order by A0199"), {}, [&](sqlite3_stmt *q) {
            rows.append({BareSqlite::text(q, 0), sqlite3_column_double(q, 1), 0});
        });
        for (qsizetype r = 0; r < rows.size(); ++r)
            rows[r].positionNumber = double(rows.size() - r);
        const QVector<OrderChange> reversed = orderChanges(rows);
        QVector<OrderRow> back = rows;
        for (OrderRow &row : back)
            std::swap(row.oldNumber, row.positionNumber);
        const QVector<OrderChange> restored = orderChanges(back);
        // Each run writes every number anew: reversed, then restored.
        bool forward = true;
        auto next = [&] {
            const QVector<OrderChange> &changes = forward ? reversed : restored;
            forward = !forward;
            return changes;
        };
        ok &= report({sized("ordering save of %n changed rows", large.count),
                      "the same updates bare with sqlite3 in one transaction",
                      alternate(5, {[&] { writeOrderChanges(large.db(), next()); }},
                                {[&] { bareOrderUpdates(bare, next()); }}),
                      2.0});
    }
    // Selection codes for 10,000 against the bare updates.
    {
        const auto bareCodes = [&] {
            QStringList ids;
            bare.step(QStringLiteral("select A00 from A01 order by A0199"), {},
                      [&](sqlite3_stmt *q) { ids << BareSqlite::text(q, 0); });
            bare.exec(QStringLiteral("begin"));
            sqlite3_stmt *q = bare.prepare(QStringLiteral("update A01 set A0137 = ? where A00 = ?"));
            for (qsizetype r = 0; r < ids.size(); ++r) {
                const QByteArray code = QStringLiteral("QX05%1").arg(r + 1, 3, 10, QLatin1Char('0')).toUtf8();
                const QByteArray id = ids[r].toUtf8();
                sqlite3_bind_text(q, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(q, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_step(q);
                sqlite3_reset(q);
            }
            sqlite3_finalize(q);
            bare.exec(QStringLiteral("commit"));
        };
        ok &= report({sized("selection codes for %n", large.count),
                      "the ids read and the same updates bare with sqlite3 in one transaction",
                      alternate(5, {[&] { generateSelectionCodes(large.db(), QStringLiteral("2005")); }},
                                {bareCodes}),
                      2.0});
    }
    // One re-parenting move with every candidate under the moved unit.
    {
        const QSqlDatabase db = large.db();
        // A unit without sub-units two levels down (else one level down, as a small
        // folder may only have), moved between two units of the second level that are
        // neither it nor its parent: every code stays within five levels.
        const QString unitLev =
            platform::db::scalar(
                db, QStringLiteral("select u.DmLevCod from KDTB76 u where length(u.DmLevCod) in (6, 9) and not exists "
                                   "(select 1 from KDTB76 c where c.DmLevCod like u.DmLevCod || '_%') "
                                   "order by length(u.DmLevCod) desc, u.DmLevCod limit 1"))
                .toString();
        const QString unitCod = unitCodeOf(unitLev);
        platform::db::exec(db, QStringLiteral("update A01 set A0115A = ?"), {unitCod});
        const QStringList superiors = [&] {
            QStringList out;
            const platform::db::RowSet rs = platform::db::query(
                db,
                QStringLiteral("select DmLevCod from KDTB76 where length(DmLevCod) = 6 and DmLevCod <> ? "
                               "order by DmLevCod limit 2"),
                {unitLev.left(6)});
            for (int r = 0; r < rs.recordCount(); ++r)
                out << rs.at(r, 0).toString();
            return out;
        }();
        // A ready folder of another shape may lack them.
        if (unitLev.isEmpty() || superiors.size() < 2) {
            std::fprintf(stderr, "re-parenting: no unit without sub-units one or two levels down, or fewer "
                                 "than two second-level units beside it\n");
            return 2;
        }
        // The program moves the unit from its own place under one of the two superiors;
        // the baseline moves it back by the same recodes, so each program run starts
        // from the same place.
        QString current = unitLev;
        int turn = 0;
        UnitMovePlan lastPlan;
        const auto moveBack = [&] {
            if (lastPlan.refused())
                return;
            bare.exec(QStringLiteral("begin"));
            sqlite3_stmt *u = bare.prepare(QStringLiteral("update KDTB76 set DmCod = ?, DmLevCod = ? where DmCod = ?"));
            sqlite3_stmt *c = bare.prepare(QStringLiteral("update A01 set A0115A = ? where A0115A = ?"));
            for (const UnitRecode &row : std::as_const(lastPlan.rows)) {
                const QByteArray to = row.oldCod.toUtf8(), toLev = row.oldLevCod.toUtf8(), from = row.newCod.toUtf8();
                sqlite3_bind_text(u, 1, to.constData(), int(to.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(u, 2, toLev.constData(), int(toLev.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(u, 3, from.constData(), int(from.size()), SQLITE_TRANSIENT);
                sqlite3_step(u);
                sqlite3_reset(u);
                sqlite3_bind_text(c, 1, to.constData(), int(to.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(c, 2, from.constData(), int(from.size()), SQLITE_TRANSIENT);
                sqlite3_step(c);
                sqlite3_reset(c);
            }
            sqlite3_finalize(u);
            sqlite3_finalize(c);
            bare.exec(QStringLiteral("commit"));
            current = lastPlan.rows.first().oldLevCod;
        };
        const Timings move = alternate(5,
                                       {[&] {
                                           lastPlan = moveUnit(db, current, superiors[turn++ % 2]);
                                           if (!lastPlan.refused())
                                               current = lastPlan.rows.first().newLevCod;
                                       }},
                                       {moveBack});
        if (lastPlan.refused())
            std::printf("re-parenting refused: %s\n", qPrintable(lastPlan.refusal));
        ok &= report({sized("one re-parenting move, %n candidates under the unit", large.count),
                      "the same recodes bare with sqlite3 in one transaction", move, 3.0});
    }
    return ok ? 0 : 1;
}
