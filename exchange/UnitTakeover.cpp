/*
 * Finds the units where a package's name would replace a different name held here, and asks the
 * clerk before the merge does it. FindUnitTakeovers() reads this installation's unit names once,
 * walks the plan's units against them and counts the candidates that would end up under each
 * renamed unit. ConfirmUnitTakeovers() turns that list into one Yes/No question and stays silent
 * when the list is empty. Both only read the database, and a DbError passes through to the caller.
 */
#include "exchange/UnitTakeover.h"

#include "core/common/PublicFunction.h"
#include "core/common/UnitCodes.h"
#include "exchange/MergePlan.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

#include <QHash>
#include <QSet>

namespace quendal {

namespace {

// More lines than this make the question taller than a screen; the rest are counted.
constexpr int kListedUnits = 20;

int columnOf(const MergeTable &table, const QString &name)
{
    for (int c = 0; c < table.columns.size(); ++c)
        if (table.columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString shownName(const QString &name) { return name.isEmpty() ? QStringLiteral("（无名称）") : name; }

} // namespace

QVector<UnitTakeover> FindUnitTakeovers(const QSqlDatabase &db, const MergePlan &plan)
{
    const MergeTable &units = plan.units();
    if (units.rows.isEmpty())
        return {};
    QHash<QString, QString> namesHere; // upper-case DmCod -> DmCpt
    for (platform::db::RowSet rs = platform::db::query(db, QStringLiteral("select DmCod, DmCpt from KDTB76"));
         !rs.eof(); rs.moveNext())
        namesHere.insert(trimSpaces(rs.text(QStringLiteral("DmCod"))).toUpper(),
                         trimSpaces(rs.text(QStringLiteral("DmCpt"))));

    // A package without this column gives every unit an empty name, which differs from any name
    // held here that is not empty.
    const int nameAt = columnOf(units, QStringLiteral("DmCpt"));
    const int levelAt = columnOf(units, QStringLiteral("DmLevCod"));
    // The plan's ids must be upper-case already: only the ids read from A01 are upper-cased for
    // the lookup.
    const QSet<QString> merged(plan.ids().cbegin(), plan.ids().cend());
    QVector<UnitTakeover> takeovers;
    for (int r = 0; r < units.rows.size(); ++r) {
        // unitCodes() runs parallel to the unit rows, so r picks the same unit in both. A code not
        // found here is a new unit and renames nothing.
        const auto here = namesHere.constFind(plan.unitCodes()[r].toUpper());
        if (here == namesHere.cend())
            continue;
        const QString namePackage = nameAt < 0 ? QString() : trimSpaces(units.rows[r].value(nameAt).toString());
        if (*here == namePackage)
            continue;
        UnitTakeover takeover{units.rows[r].value(levelAt).toString(), *here, namePackage};
        const SqlCondition beneath = unitTreeCondition(takeover.level);
        // With five candidates in the unit and beneath it, two of them in the package, the count
        // is 3.
        for (platform::db::RowSet rs =
                 platform::db::query(db, QStringLiteral("select A00 from A01 where ") + beneath.sql, beneath.values);
             !rs.eof(); rs.moveNext())
            if (!merged.contains(rs.text(QStringLiteral("A00")).toUpper()))
                ++takeover.candidates;
        takeovers << takeover;
    }
    return takeovers;
}

bool ConfirmUnitTakeovers(const QSqlDatabase &db, const MergePlan &plan)
{
    const QVector<UnitTakeover> takeovers = FindUnitTakeovers(db, plan);
    if (takeovers.isEmpty())
        return true;
    QStringList lines;
    for (const UnitTakeover &t : takeovers.mid(0, kListedUnits))
        lines << QStringLiteral("%1  %2 → %3（本系统人员 %4 人）")
                     .arg(t.level, shownName(t.nameHere), shownName(t.namePackage))
                     .arg(t.candidates);
    // 25 units give 20 lines and this one with the total; exactly 20 give no such line.
    if (takeovers.size() > kListedUnits)
        lines << QStringLiteral("……共 %1 个单位").arg(takeovers.size());
    const QString text =
        QStringLiteral("本系统中以下单位的编码与上报数据中的单位相同，但名称不同。"
                       "导入后，这些单位将改为上报数据中的名称，本系统原有的人员也将归在改名后的单位之下：") +
        u'\n' + lines.join(u'\n') + u'\n' + QStringLiteral("是否继续导入？");
    return platform::msgBox(text, platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("数据导入"), 2) ==
           platform::Answer::Yes;
}

} // namespace quendal
