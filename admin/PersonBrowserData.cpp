/*
 * Turns database rows into the plain values behind the candidate browser, without touching a
 * widget. The lengths from readCodeLevels drive readUnitNodes, which runs unitLevelQuery once per
 * level and needs the levels in ascending order, because a parent must be known before its
 * children. The condition builders keep clause text and bound values apart. personListSql splices
 * in only the text, so its caller has to bind the condition's values.
 */
#include "admin/PersonBrowserData.h"

#include "core/common/PublicFunction.h"
#include "core/common/cError.h"
#include "core/shell/AppState.h"
#include "core/shell/UserUnit.h"
#include "platform/Db.h"

#include <QHash>

namespace quendal {

namespace db = platform::db;

namespace {

// Reads through the text, so numeric and text columns are treated alike: " 3 " gives 3, while
// null, a blank or "3.5" throws with `what` naming the column.
int wholeNumber(const QVariant &value, const QString &what)
{
    bool ok = false;
    const QString text = value.toString().trimmed();
    const int n = text.toInt(&ok);
    if (!value.isValid() || !ok)
        throw RunError(ErrTypeMismatch, QStringLiteral("代码级数定义的%1不是整数：%2").arg(what, text));
    return n;
}

} // namespace

QVector<CodeLevel> readCodeLevels(const QSqlDatabase &conn, const QString &codeClass)
{
    db::RowSet rs = db::query(conn,
                              QStringLiteral("select LevelNum,Bit from S_CodeLevDefine where dmgrp = ? "
                                             "order by LevelNum"),
                              {codeClass});
    QVector<CodeLevel> levels;
    for (; !rs.eof(); rs.moveNext())
        levels.append({wholeNumber(rs.value("LevelNum"), QStringLiteral("级号")),
                       wholeNumber(rs.value("Bit"), QStringLiteral("位数"))});
    return levels;
}

SqlCondition unitLevelQuery(const CodeLevel &level)
{
    QString sql = QStringLiteral("select dmlevcod,dmcpt,dmcod,Address,PhoneCode,PersonName from KDTB76"
                                 " where length(dmlevcod) = ?");
    QVariantList params{level.bit};
    if (level.levelNum != 1) {
        // One look into the candidates' unit index per unit, not a walk over every candidate.
        sql += QStringLiteral(" and dmlevcod in (select substr(DmLevCod,1,?) from KDTB76"
                              " where exists (select 1 from A01 where KDTB76.DmCod = A01.A0115A))");
        // The same length is bound twice: first for the codes to show, then to cut each occupied
        // unit's code back to its ancestor. With bit 6, a candidate in unit 001002003 brings
        // 001002 into the result.
        params << level.bit;
    }
    sql += QStringLiteral(" order by dmlevcod");
    return {sql, params};
}

QVector<UnitNode> readUnitNodes(const QSqlDatabase &conn, const QVector<CodeLevel> &levels)
{
    QVector<UnitNode> nodes;
    // Keys compare as the level codes do, without regard to case.
    QHash<QString, bool> shown;
    // Seeding the root lets first-level units pass the same parent test as the deeper ones.
    shown.insert(kRootKey.toUpper(), true);
    int previousBit = 0;
    for (const CodeLevel &level : levels) {
        const SqlCondition levelQuery = unitLevelQuery(level);
        db::RowSet rs = db::query(conn, levelQuery.sql, levelQuery.values);
        for (; !rs.eof(); rs.moveNext()) {
            const QString lev = rs.text("dmlevcod");
            // The parent's code is this code cut to the previous level's length: with lengths 3
            // and 6, "001002" belongs under "U001".
            const QString parent = level.levelNum == 1 ? kRootKey : QStringLiteral("U") + lev.left(previousBit);
            // A unit skipped here is not entered in `shown`, so everything beneath it drops out as
            // well.
            if (!shown.contains(parent.toUpper()))
                continue;
            UnitNode node;
            node.key = QStringLiteral("U") + lev;
            node.parentKey = parent;
            node.text = rs.text("dmcpt");
            node.tag = UnitStatusLine(node.text, rs.value("Address"), rs.value("PhoneCode"), rs.value("PersonName"));
            shown.insert(node.key.toUpper(), true);
            nodes.append(node);
        }
        // Set only after the level's rows are read, since they still need the length of the level
        // above.
        previousBit = level.bit;
    }
    return nodes;
}

// An empty result means no restriction, so personListSql then lists all candidates. That happens
// for an empty dmCod and for a list type that is neither of the two handled.
SqlCondition personUnitCondition(int listType, const QString &dmCod, const QString &levCod, bool inListOrder)
{
    if (dmCod.isEmpty())
        return {};
    // The leading blank matters because personListSql appends the clause straight after "From
    // A01".
    const auto where = [](const SqlCondition &c) { return SqlCondition{" where (" + c.sql + ")", c.values}; };
    if (listType == BrowseListType::UnitOnly)
        return where(unitMemberCondition(dmCod, QStringLiteral("A01.A0115A")));
    if (listType == BrowseListType::WithSubordinates)
        // The unary "+" leaves the column's index unused.
        return where(
            unitTreeCondition(levCod, inListOrder ? QStringLiteral("+A01.A0115A") : QStringLiteral("A01.A0115A")));
    return {};
}

SqlCondition personNameCondition(const QString &typed)
{
    // An empty text gives the pattern "%", which matches every name that is not null.
    return {QStringLiteral(" Where A01.A0101 like ?"), {typed + u'%'}};
}

QString personListSql(const SqlCondition &condition, bool orderByUnit)
{
    // The codes come as they are stored; the list shows their names (personListColumns).
    return QStringLiteral("select A01.A0199,A01.A00,A01.A0101,A01.A0115,A01.A0104,A01.A0108,"
                          "A01.A0116,A01.A0110,A01.A0136,A01.A0102,A01.A0105,A01.A0113,A01.A0112,"
                          "A01.A0106,A01.A0107 From A01") +
           condition.sql +
           (orderByUnit ? QStringLiteral(" Order by A01.A0115A,A01.A0199") : QStringLiteral(" Order by A01.A0199"));
}

ListColumns personListColumns(const QSqlDatabase &db, ListColumns columns)
{
    // Keys are in upper case because the lookup upper-cases the field name first.
    static const QHash<QString, QString> codeTables{
        {QStringLiteral("A0102"), QStringLiteral("GB2261")}, {QStringLiteral("A0105"), QStringLiteral("GB4762")},
        {QStringLiteral("A0113"), QStringLiteral("GB12403")}, {QStringLiteral("A0112"), QStringLiteral("GB8561")},
        {QStringLiteral("A0106"), QStringLiteral("GB4658")}, {QStringLiteral("A0110"), QStringLiteral("KDL22")},
        {QStringLiteral("A0107"), QStringLiteral("KDTB56")},
    };
    for (ListColumn &c : columns) {
        const QString table = codeTables.value(c.field.toUpper());
        // Columns outside the map keep `names` as it came. The table is shared and constant, so
        // copies of the column refer to one set of names.
        if (!table.isEmpty())
            c.names = std::make_shared<const CodeNames>(CodeNames::read(db, table));
    }
    return columns;
}

} // namespace quendal
