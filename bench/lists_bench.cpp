// lists_bench: the statistics windows' counts and the largest drill-down list on 10,000
// generated candidates, against the plain statements they stand for. Built, never run by
// the tests; exits non-zero when a target is missed.
#include "AppState.h"
#include "BenchSupport.h"
#include "CountLabel.h"
#include "StatisticsEngine.h"
#include "frmDataTongji.h"
#include "frmPersonReQuery.h"
#include "frmPersonTongji.h"

#include <QComboBox>

using namespace bench;
using namespace quendal;
using Tab = StatisticsEngine::Tab;

namespace {

// The 43 count statements of "统计(&T)", one per counted cell.
QList<ReQuery> countStatements(const SqlCondition &unit, int statYear)
{
    QList<ReQuery> statements;
    auto add = [&](Tab tab, int cell) {
        const SqlCondition c = StatisticsEngine::cellCondition(tab, cell, statYear);
        ReQuery q{QStringLiteral("select count(*) from A01 where ") + c.sql, c.values};
        if (!unit.sql.isEmpty()) {
            q.sql += QStringLiteral(" and (") + unit.sql + u')';
            q.values += unit.values;
        }
        statements << q;
    };
    for (int i = 0; i < StatisticsEngine::kOverviewCells; ++i)
        add(Tab::Overview, i);
    for (int i = 0; i < 14; ++i)
        add(Tab::Sector, i);
    for (int i = 1; i <= 13; ++i)
        add(Tab::Subject, i);
    return statements;
}

} // namespace

int main(int argc, char **argv)
{
    BenchRun run(argc, argv);
    AppState state;
    state.ProgramDir = run.large.dir;
    state.DbConnName = run.large.connection;
    state.ListType = 2;
    const QSqlDatabase db = run.large.db();
    bool ok = true;
    constexpr int kRuns = 7;

    frmDataTongji stats(state);
    stats.LoadForm();
    for (const QString &unitText : {QString(), QStringLiteral("001")}) {
        const QList<ReQuery> statements =
            countStatements(StatisticsEngine::unitScope(unitText, state.ListType), stats.StatYear());
        const double value = medianMicros(
            kRuns, [&] { stats.ui().CboUnit->setEditText(unitText.isEmpty() ? QString() : unitText + "|"); },
            [&] { stats.cmdTongji_Click(); });
        const double baseline = medianMicros(kRuns, {}, [&] {
            for (const ReQuery &q : statements)
                stepThrough(db, q.sql, q.values);
        });
        ok &= report({unitText.isEmpty() ? "统计(&T), no unit, 43 counts" : "统计(&T), \"001\" under ListType 2",
                      value, baseline, 1.5});
    }

    frmPersonTongji byCategory(state);
    byCategory.LoadForm();
    QList<ReQuery> seven;
    for (int i = 0; i < StatisticsEngine::kUnitCategoryCells; ++i) {
        const SqlCondition c = StatisticsEngine::unitCategoryCondition(i);
        seven << ReQuery{QStringLiteral("select count(A00) from A01 where ") + c.sql, c.values};
    }
    ok &= report({"counts by unit category, 7 counts", medianMicros(kRuns, {}, [&] { byCategory.cmdTongji_Click(); }),
                  medianMicros(kRuns, {}, [&] {
                      for (const ReQuery &q : seven)
                          stepThrough(db, q.sql, q.values);
                  }),
                  1.5});

    // The largest drill-down of the whole database: the cell with the most candidates.
    stats.ui().CboUnit->setEditText(QString());
    stats.cmdTongji_Click();
    Tab bestTab = Tab::Overview;
    int bestCell = 1, best = -1;
    for (Tab tab : {Tab::Overview, Tab::Sector, Tab::Subject})
        for (int i = 0; i < StatisticsEngine::cellCount(tab); ++i)
            if (i != StatisticsEngine::totalCell(tab) && stats.cells(tab)[i]->text().toInt() > best) {
                best = stats.cells(tab)[i]->text().toInt();
                bestTab = tab;
                bestCell = i;
            }
    const StatisticsEngine engine(db, {}, stats.StatYear());
    const ReQuery largest = *engine.drillDown(bestTab, bestCell);
    state.ReQuerySql = largest.sql;
    state.ReQueryValues = largest.values;
    frmPersonReQuery list(state);
    std::printf("largest drill-down: %d candidates\n", best);
    ok &= report({"largest drill-down, list filled", medianMicros(kRuns, {}, [&] { list.LoadForm(); }),
                  medianMicros(kRuns, {}, [&] { stepThrough(db, largest.sql, largest.values); }), 10});
    return ok ? 0 : 1;
}
