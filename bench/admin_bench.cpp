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
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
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

double orderingMove(AppState &state)
{
    auto window = orderingWindow(state);
    QTableWidget *grid = child<QTableWidget>(*window, "FlexGrdPerson");
    const int middle = grid->rowCount() / 2;
    grid->setCurrentCell(middle, 1);
    window->FlexGrdPerson_Click();
    bool down = true;
    return medianMicros(51, nullptr, [&] {
        if (down)
            window->cmdDown_Click();
        else
            window->cmdUp_Click();
        down = !down;
    });
}

// The updates that give every candidate a new order number, as bare statements.
void bareOrderUpdates(const QSqlDatabase &db, const QVector<OrderChange> &changes)
{
    QSqlDatabase conn = db;
    conn.transaction();
    QSqlQuery q(conn);
    q.prepare(QStringLiteral("update A01 set A0199 = ? where A00 = ?"));
    for (const OrderChange &c : changes) {
        q.bindValue(0, qint64(c.number));
        q.bindValue(1, c.id);
        q.exec();
    }
    conn.commit();
}

} // namespace

int main(int argc, char **argv)
{
    BenchRun run(argc, argv, "admin_bench");
    const Folder &small = run.small;
    const Folder &large = run.large;

    bool ok = true;
    AppState smallState, largeState;
    stateFor(smallState, small);
    stateFor(largeState, large);

    // The candidate browser: its tree, the list of every candidate, the name search.
    {
        largeState.ListType = 2;
        // The window's widgets are made untimed: the line is the loading of its tree.
        std::unique_ptr<frmPersonWh> loading;
        const double tree = medianMicros(
            5, [&] { loading = std::make_unique<frmPersonWh>(largeState); }, [&] { loading->LoadForm(); });
        loading.reset();
        // The same reads bare: the unit code's levels, then the units of each level.
        const double treeBase = medianMicros(5, nullptr, [&] {
            for (const CodeLevel &level : readCodeLevels(large.db(), QStringLiteral("KDTB76"))) {
                const SqlCondition q = unitLevelQuery(level);
                stepThrough(large.db(), q.sql, q.values);
            }
        });
        ok &= report({sized("browser: tree build, %n candidates", large.count), tree, treeBase, 3.0});

        std::unique_ptr<frmPersonWh> fresh;
        const double list = medianMicros(
            5,
            [&] {
                fresh = std::make_unique<frmPersonWh>(largeState);
                fresh->LoadForm();
            },
            [&] {
                fresh->Form_Activate();
                // A long list fills while the program is idle; here every row counts.
                child<ListView>(*fresh, "lstvPerson")->finishRows();
            });
        frmPersonWh &browser = *fresh;
        ListView *persons = child<ListView>(browser, "lstvPerson");
        const int listed = persons->rowCount();
        const SqlCondition all = personUnitCondition(2, kUserUnitCode, kUserUnitLevCod, true);
        const double listBase =
            medianMicros(5, nullptr, [&] { stepThrough(large.db(), personListSql(all, false), all.values); });
        std::printf("(the list shows %d candidates)\n", listed);
        ok &= report({"browser: list of all candidates (\"001\", list type 2)", list, listBase, 2.0});

        // What listing every candidate adds: a browser loaded with its empty list, then listing.
        {
            frmPersonWh measured(largeState);
            measured.LoadForm();
            const qint64 empty = residentBytes(true);
            measured.Form_Activate();
            child<ListView>(measured, "lstvPerson")->finishRows();
            const qint64 full = residentBytes();
            const int rows = child<ListView>(measured, "lstvPerson")->rowCount();
            ok &= reportBytes(sized("browser: resident memory a listed candidate, %n listed", rows),
                              double(full - empty) / std::max(rows, 1), 1024);
        }

        const double search = medianMicros(5, nullptr, [&] {
            QComboBox *names = child<QComboBox>(browser, "cmbPerson");
            names->setEditText(QStringLiteral("张"));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(names->lineEdit(), &enter);
            persons->finishRows();
        });
        const SqlCondition name = personNameCondition(QStringLiteral("张"));
        const double searchBase =
            medianMicros(5, nullptr, [&] { stepThrough(large.db(), personListSql(name, false), name.values); });
        std::printf("(the search shows %d candidates)\n", persons->rowCount());
        ok &= report({"browser: the name search \"张\"", search, searchBase, 10.0});
    }
    // Ordering load against the same query stepped through.
    {
        const double window = medianMicros(5, nullptr, [&] { orderingWindow(largeState); });
        const double base = medianMicros(5, nullptr, [&] { stepThrough(large.db(), kPersonOrderSql); });
        ok &= report({sized("ordering load, %n candidates", large.count), window, base, 3.0});
    }
    // One move in a grid of 10,000 rows against one in a grid of 100.
    {
        const double big = orderingMove(largeState);
        const double little = orderingMove(smallState);
        ok &= report({sized("one ordering move: %n rows against 100", large.count), big, little, 2.0});
    }
    // The ordering save of 10,000 changed rows against the bare updates.
    {
        const platform::db::RowSet rs =
            platform::db::query(large.db(), QStringLiteral("select A00, A0199 from A01 order by A0199"));
        QVector<OrderRow> rows;
        for (int r = 0; r < rs.recordCount(); ++r)
            rows.append({rs.at(r, 0).toString(), rs.at(r, 1).toDouble(), double(rs.recordCount() - r)});
        const QVector<OrderChange> reversed = orderChanges(rows);
        QVector<OrderRow> back = rows;
        for (OrderRow &row : back)
            std::swap(row.oldNumber, row.positionNumber);
        const QVector<OrderChange> restored = orderChanges(back);
        bool forward = true;
        auto next = [&] {
            const QVector<OrderChange> &changes = forward ? reversed : restored;
            forward = !forward;
            return changes;
        };
        const double save = medianMicros(5, nullptr, [&] { writeOrderChanges(large.db(), next()); });
        const double bare = medianMicros(5, nullptr, [&] { bareOrderUpdates(large.db(), next()); });
        ok &= report({sized("ordering save of %n changed rows", large.count), save, bare, 2.0});
    }
    // Selection codes for 10,000 against the bare updates.
    {
        const double codes =
            medianMicros(5, nullptr, [&] { generateSelectionCodes(large.db(), QStringLiteral("2005")); });
        const double bare = medianMicros(5, nullptr, [&] {
            const platform::db::RowSet rs =
                platform::db::query(large.db(), QStringLiteral("select A00 from A01 order by A0199"));
            QSqlDatabase conn = large.db();
            conn.transaction();
            QSqlQuery q(conn);
            q.prepare(QStringLiteral("update A01 set A0137 = ? where A00 = ?"));
            for (int r = 0; r < rs.recordCount(); ++r) {
                q.bindValue(0, QStringLiteral("QX05%1").arg(r + 1, 3, 10, QLatin1Char('0')));
                q.bindValue(1, rs.at(r, 0));
                q.exec();
            }
            conn.commit();
        });
        ok &= report({sized("selection codes for %n", large.count), codes, bare, 2.0});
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
        QString current = unitLev;
        int turn = 0;
        UnitMovePlan lastPlan;
        const double move = medianMicros(5, nullptr, [&] {
            lastPlan = moveUnit(db, current, superiors[turn++ % 2]);
            if (!lastPlan.refused())
                current = lastPlan.rows.first().newLevCod;
        });
        bool back = true;
        const double bare = medianMicros(5, nullptr, [&] {
            QSqlDatabase conn = db;
            conn.transaction();
            QSqlQuery u(conn), c(conn);
            u.prepare(QStringLiteral("update KDTB76 set DmCod = ?, DmLevCod = ? where DmCod = ?"));
            c.prepare(QStringLiteral("update A01 set A0115A = ? where A0115A = ?"));
            // The last move's rows, back to their old codes and forth again.
            for (const UnitRecode &row : lastPlan.rows) {
                const QString to = back ? row.oldCod : row.newCod;
                const QString from = back ? row.newCod : row.oldCod;
                u.bindValue(0, to);
                u.bindValue(1, back ? row.oldLevCod : row.newLevCod);
                u.bindValue(2, from);
                u.exec();
                c.bindValue(0, to);
                c.bindValue(1, from);
                c.exec();
            }
            conn.commit();
            back = !back;
        });
        if (lastPlan.refused())
            std::printf("re-parenting refused: %s\n", qPrintable(lastPlan.refusal));
        ok &= report({sized("one re-parenting move, %n candidates under the unit", large.count), move, bare, 3.0});
    }
    return ok ? 0 : 1;
}
