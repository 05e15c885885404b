#pragma once
// Unit codes: the level codes of the unit tree, the unit codes derived from
// them, handing out a new code, and the conditions by which candidates belong
// to a unit.
//
// A level code is a run of 3-character groups, one per level, at most five;
// each character counts "0" to "9" then "A" to "Z", and no group is "000". A
// unit code (KDTB76.DmCod, A01.A0115A) is the level code padded on the right
// with "0" to 15 characters, so a unit code begins with a level code exactly
// when that level code is the unit's own or one of its ancestors'.

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace quendal {

inline constexpr int kUnitCodeLength = 15;
inline constexpr int kUnitGroupLength = 3;

// The code that follows the given one in the 36-symbol counting, of the same
// length: blanks around it removed, lower-case letters read as upper case. ""
// for a blank code, for one without a successor of its length ("ZZZ"), and for
// one holding a character outside 0-9/A-Z.
QString GetNextCode(const QString &code);

// The level code for a new unit under the unit with the given unit code, or for
// a new top-level unit when the code is empty. The group after the parent's
// level code is one above the largest group used there by any unit or by any
// candidate's A0115A, so a new unit never inherits candidates left behind by
// an earlier one. Reads only; the caller pads the result and writes the row.
// "" when no code can be given: the parent is unknown or its groups are used up.
// A parent at the fifth level also shows "超出了单位代码的级数范围!" (title "提示",
// information icon). Never use "" as a code. A failure of the database is no
// answer about the level: it throws platform::db::DbError.
QString GetNewUnitCode(const QSqlDatabase &conn, const QString &parentUnitCode);

// The level code (blanks removed at both ends) of the unit with the given unit
// code; "" when there is none, it is Null or the database fails.
QString GetUnitLevCod(const QSqlDatabase &conn, const QString &unitCode);

// The unit code of a level code: blanks removed at both ends, padded with "0"
// to 15 characters. "" for a blank level code or one longer than 15 characters.
QString unitCodeOf(const QString &levelCode);

// The code of a unit drop-down entry "DmLevCod|DmCpt": the text before the
// first "|", blanks removed at both ends (the whole text when it has no "|").
QString unitEntryCode(const QString &entry);

// A sender's level code placed under `target` in this database: the target
// followed by the code without its first group ("001"), the target itself for
// a code of one group or an empty one. The result may exceed five levels: the
// caller refuses what is longer than 15 characters.
QString rebasedLevelCode(const QString &target, const QString &senderLevelCode);

// A unit drop-down's query (unit order of kUnitComboSql) restricted by a
// condition of the program's own; typed values never go into it.
QString unitComboSqlWhere(const QString &condition);

// A SQL condition and the values bound to its placeholders, in order.
struct SqlCondition {
    QString sql;
    QVariantList values;
};

// The text as a LIKE pattern matching every text that begins with it, for use
// with ESCAPE '\': "%", "_" and "\" in it stand for themselves.
QString likePrefixPattern(const QString &prefix);

// Candidates of the unit itself: "<column> = ?" with the unit code bound.
SqlCondition unitMemberCondition(const QString &unitCode, const QString &column = QStringLiteral("A0115A"));

// Candidates of the unit or any unit beneath it:
// "<column> LIKE ? ESCAPE '\'" with the level code as a prefix pattern. A blank
// level code gives a condition that no candidate meets.
SqlCondition unitTreeCondition(const QString &levelCode, const QString &column = QStringLiteral("A0115A"));

} // namespace quendal
