/*
 * Re-codes a unit's subtree by swapping the leading part of each level code for a new one below
 * the chosen superior. planUnitMove only reads and yields either a refusal or the full list of old
 * and new codes; applyUnitMove writes that list to the unit table and the candidates. Between the
 * two steps the codes must not change, which is why moveUnit wraps both in one transaction.
 */
#include "admin/UnitMove.h"

#include "core/common/PublicFunction.h"
#include "core/common/UnitCodes.h"
#include "core/shell/UserUnit.h"
#include "platform/Db.h"

#include <algorithm>

namespace quendal {

namespace {

const QString kNoUnit = QStringLiteral("请选择要调整的单位！");
const QString kNoSuperior = QStringLiteral("请选择要设置的上级单位！");
const QString kSameUnit = QStringLiteral("被调整单位与将要设置的上级单位不能为同一单位！");
const QString kSuperiorBeneath = QStringLiteral("被调整单位不能将其下级单位调整为该单位的上级单位！");
const QString kUnitGone = QStringLiteral("单位代码表中没有被调整的单位，不能调整！");
const QString kTooDeep =
    QStringLiteral("调整后被调整单位或其下级单位的代码将超过五级（15位），不能调整到该上级单位之下！");
const QString kNoFreeCode = QStringLiteral("该上级单位之下已没有可用的单位代码，不能调整！");

UnitMovePlan refuse(const QString &why) { return {why, {}}; }

} // namespace

UnitMovePlan planUnitMove(const QSqlDatabase &conn, const QString &unitLev, const QString &superiorLev)
{
    // Codes are compared as the counting reads them: without regard to case.
    const QString unit = trimSpaces(unitLev).toUpper();
    const QString superior = trimSpaces(superiorLev).toUpper();
    if (unit.isEmpty() || unit == kUserUnitLevCod)
        return refuse(kNoUnit);
    if (superior.isEmpty())
        return refuse(kNoSuperior);
    if (unit == superior)
        return refuse(kSameUnit);
    // A code beneath the unit begins with the unit's own code. Equal codes would pass this test
    // too, so they are caught above with their own message.
    if (superior.startsWith(unit))
        return refuse(kSuperiorBeneath);

    platform::db::RowSet rs =
        platform::db::query(conn,
                            QStringLiteral("select DmLevCod,DmCod from KDTB76 where DmCod like ? escape '\\' "
                                           "order by length(DmLevCod),DmCod"),
                            {likePrefixPattern(unit)});
    if (rs.recordCount() == 0)
        return refuse(kUnitGone);
    UnitMovePlan plan;
    qsizetype longest = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString lev = trimSpaces(rs.text(QStringLiteral("DmLevCod"))).toUpper();
        longest = std::max(longest, lev.size());
        // The old codes are kept as stored, neither trimmed nor upper-cased, because applyUnitMove
        // finds the rows by exact comparison with them.
        plan.rows.append({rs.text(QStringLiteral("DmCod")), rs.text(QStringLiteral("DmLevCod")), {}, {}});
    }
    // The longest code trades the unit's prefix for the superior's code plus one group. Moving
    // 002003 with a deepest code of 9 characters under 001 gives 3 + 3 + 9 - 6 = 9, which fits in
    // 15.
    if (superior.size() + kUnitGroupLength + longest - unit.size() > kUnitCodeLength)
        return refuse(kTooDeep);

    // The new group is one no unit or candidate below the superior uses yet, so
    // no new code can meet a code that is still to be rewritten.
    const QString newUnit = GetNewUnitCode(conn, unitCodeOf(superior));
    if (newUnit.isEmpty())
        return refuse(kNoFreeCode);
    for (UnitRecode &row : plan.rows) {
        // With newUnit 001004 and unit 002003, the old code 002003005 becomes 001004005. The
        // unit's own row has nothing after the prefix and gets newUnit itself.
        row.newLevCod = newUnit + trimSpaces(row.oldLevCod).toUpper().mid(unit.size());
        row.newCod = unitCodeOf(row.newLevCod);
    }
    return plan;
}

void applyUnitMove(const QSqlDatabase &conn, const UnitMovePlan &plan)
{
    if (plan.refused())
        return;
    platform::db::Transaction transaction(conn);
    for (const UnitRecode &row : plan.rows) {
        platform::db::exec(conn, QStringLiteral("update KDTB76 set DmCod = ?, DmLevCod = ? where DmCod = ?"),
                           {row.newCod, row.newLevCod, row.oldCod});
        // Candidates are matched by the full old code, so each row moves only its own unit's
        // candidates and those of lower units wait for their rows.
        platform::db::exec(conn, QStringLiteral("update A01 set A0115A = ? where A0115A = ?"),
                           {row.newCod, row.oldCod});
    }
    transaction.commit();
}

UnitMovePlan moveUnit(const QSqlDatabase &conn, const QString &unitLev, const QString &superiorLev)
{
    // Planned and written in one transaction, so that the list that is written
    // is the one that was read.
    platform::db::Transaction transaction(conn);
    UnitMovePlan plan = planUnitMove(conn, unitLev, superiorLev);
    // Leaves before any write, so there is nothing to commit.
    if (plan.refused())
        return plan;
    // Its transaction is a savepoint inside the one opened here, so the writes last only once the
    // outer commit succeeds.
    applyUnitMove(conn, plan);
    transaction.commit();
    return plan;
}

} // namespace quendal
