#pragma once
// The counts of the two statistics windows and the candidate lists behind them, without
// widgets. A count runs as one grouped query over A01 (one pass for a whole tab set);
// a drill-down is the candidate list query restricted by the cell's condition, handed to
// the drill-down list as a query text with its bound values.

#include "core/common/UnitCodes.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace quendal {

// A complete query and the values bound to its placeholders, in order.
struct ReQuery {
    QString sql;
    QVariantList values;
};

class StatisticsEngine {
public:
    // The three tabs of the statistics window: overview (lbltjzl), sectors (lbltjhy),
    // subjects (lbltjxk).
    enum class Tab { Overview, Sector, Subject };
    static constexpr int kOverviewCells = 16;
    static constexpr int kSectorCells = 15;  // cell 14: the sum of cells 0 to 13
    static constexpr int kSubjectCells = 14; // cell 0: the sum of cells 1 to 13
    static int cellCount(Tab tab);
    // The total of a tab, which lists nobody.
    static int totalCell(Tab tab);

    // What a count of every tab gave; on failure every cell is 0 and error holds the text.
    struct Counts {
        QVector<int> overview = QVector<int>(kOverviewCells, 0);
        QVector<int> sector = QVector<int>(kSectorCells, 0);
        QVector<int> subject = QVector<int>(kSubjectCells, 0);
        QString error;
        const QVector<int> &tab(Tab t) const;
    };

    // unit: the unit condition on A01.A0115A (empty: the whole database); statYear: the
    // year ages are counted from.
    StatisticsEngine(QSqlDatabase db, SqlCondition unit, int statYear);

    // The unit condition of a level code under the browse option ListType: 1 the unit's own
    // candidates, 2 the unit and those beneath it, any other value and an empty level code
    // no condition. The code is bound: "%" and "_" stand for themselves.
    static SqlCondition unitScope(const QString &levelCode, int listType);

    // The counts of the three tabs, sums included.
    Counts count() const;

    // The candidates behind a cell, in no particular order; nullopt for a tab's total,
    // which is refused. Throws RunError for a cell outside the tab.
    std::optional<ReQuery> drillDown(Tab tab, int cell) const;

    // The count condition of a cell (the drill-down condition differs only for "女").
    static SqlCondition cellCondition(Tab tab, int cell, int statYear);

    // The seven counts by unit category and affiliation of the whole database, in the cell
    // order Label3, Label2, Label1, Label4, Label5, Label6, Label7 (kUnitCategoryLabels).
    static constexpr int kUnitCategoryCells = 7;
    static const char *const kUnitCategoryLabels[kUnitCategoryCells];
    // Throws DbError when the query fails.
    static QVector<int> countUnitCategories(const QSqlDatabase &db);
    static SqlCondition unitCategoryCondition(int cell);
    // The candidates of a unit-category cell ordered by A0199.
    static ReQuery unitCategoryDrillDown(int cell);

    // The candidate list query (the columns and code captions of the selection list)
    // restricted by a condition, without ordering.
    static ReQuery candidateList(const SqlCondition &filter);

private:
    QSqlDatabase m_db;
    SqlCondition m_unit;
    int m_statYear;
};

} // namespace quendal
