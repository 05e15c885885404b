#pragma once
// What the candidate browser reads, without its widgets: the code levels of the
// unit table, the nodes of the unit tree and the query of the candidate list.

#include "core/common/UnitCodes.h"
#include "core/common/clsFillDataToListView.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace quendal {

// One level of a hierarchical code class: its number and the full code length
// at that level.
struct CodeLevel {
    int levelNum = 0;
    int bit = 0;
};

// The levels of a code class in level order; empty when the class has none.
// A level number or length that is not a whole number throws RunError, so it
// never reaches a query; a failing query throws DbError.
QVector<CodeLevel> readCodeLevels(const QSqlDatabase &db, const QString &codeClass);

// A node of the unit tree below the root, in the order the tree adds them.
struct UnitNode {
    QString key;       // "U" + DmLevCod
    QString parentKey; // "Root" for the first level
    QString text;      // DmCpt
    QString tag;       // the unit status line
};

inline const QString kRootKey = QStringLiteral("Root");

// The query of one level's units: at the first level all of them, deeper only
// those that are, or are above, the unit of some candidate.
SqlCondition unitLevelQuery(const CodeLevel &level);

// Every unit of the first level, and the deeper units that are, or are above,
// the unit of some candidate; a unit whose parent is not shown is left out.
// Children follow their level codes. Throws DbError.
QVector<UnitNode> readUnitNodes(const QSqlDatabase &db, const QVector<CodeLevel> &levels);

// The browser's unit condition (a where clause, empty for none): list type 1 the unit alone, 2 the unit and its
// subordinates; no condition while no unit is open. `inListOrder` keeps the unit index out of list type 2, so
// that a list ordered by A0199 is read along that order's index: its first rows come at once however many
// candidates the units have, where the unit index would have them all found and sorted first.
SqlCondition personUnitCondition(int listType, const QString &dmCod, const QString &levCod, bool inListOrder = false);
// The name search (a where clause): names that begin with the typed text ("%" and "_" in it
// stay wildcards).
SqlCondition personNameCondition(const QString &typed);
// The whole list query with the condition and the order of the browse options. Its
// coded fields (sex, party, posts, education, degree, profession) hold the codes.
QString personListSql(const SqlCondition &condition, bool orderByUnit);
// The list's columns with each coded field shown by its name from its code table,
// read now, as a left join on that table would show it. Throws DbError.
ListColumns personListColumns(const QSqlDatabase &db, ListColumns columns);

} // namespace quendal
