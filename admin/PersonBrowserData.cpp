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
    shown.insert(kRootKey.toUpper(), true);
    int previousBit = 0;
    for (const CodeLevel &level : levels) {
        const SqlCondition levelQuery = unitLevelQuery(level);
        db::RowSet rs = db::query(conn, levelQuery.sql, levelQuery.values);
        for (; !rs.eof(); rs.moveNext()) {
            const QString lev = rs.text("dmlevcod");
            const QString parent = level.levelNum == 1 ? kRootKey : QStringLiteral("U") + lev.left(previousBit);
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
        previousBit = level.bit;
    }
    return nodes;
}

SqlCondition personUnitCondition(int listType, const QString &dmCod, const QString &levCod, bool inListOrder)
{
    if (dmCod.isEmpty())
        return {};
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
    return {QStringLiteral(" Where A01.A0101 like ?"), {typed + u'%'}};
}

QString personListSql(const SqlCondition &condition, bool orderByUnit)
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
           condition.sql +
           (orderByUnit ? QStringLiteral(" Order by A01.A0115A,A01.A0199") : QStringLiteral(" Order by A01.A0199"));
}

} // namespace quendal
