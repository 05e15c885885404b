#include "core/common/UnitCodes.h"

#include "core/common/ModComboBox.h"
#include "core/common/PublicFunction.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

namespace quendal {

namespace {

bool isCodeSymbol(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); }

// A group read from the table: a whole group of the counting, or nothing usable.
QString nextGroup(const QString &group)
{
    const QString next = GetNextCode(group);
    return next.size() == kUnitGroupLength ? next : QString();
}

QString newTopLevelCode(const QSqlDatabase &conn)
{
    // substr() loses the column's case-blind collation: compare in upper case.
    const QVariant largest =
        platform::db::scalar(conn, QStringLiteral("select max(upper(substr(DmCod,1,3))) from KDTB76"));
    if (largest.isNull())
        return QStringLiteral("001");
    return nextGroup(largest.toString());
}

QString levelCodeOf(const QSqlDatabase &conn, const QString &unitCode)
{
    const QVariant lev =
        platform::db::scalar(conn, QStringLiteral("select DmLevCod from KDTB76 where DmCod = ?"), {unitCode});
    return lev.isNull() ? QString() : trimSpaces(lev.toString());
}

QString newChildCode(const QSqlDatabase &conn, const QString &parentUnitCode)
{
    const QString lev = levelCodeOf(conn, parentUnitCode);
    if (lev.isEmpty())
        return {};
    if (lev.size() >= kUnitCodeLength) {
        platform::msgBox(QStringLiteral("超出了单位代码的级数范围!"), platform::Buttons::Ok,
                         platform::Icon::Information, QStringLiteral("提示"));
        return {};
    }
    // Candidates count too: a code that only orphaned candidates still carry is
    // not free, or they would silently join the new unit.
    const int start = int(lev.size()) + 1;
    const QString pattern = likePrefixPattern(lev);
    const QVariant largest = platform::db::scalar(
        conn,
        QStringLiteral("select max(g) from ("
                       "select upper(substr(DmCod,?,3)) as g from KDTB76 where DmCod like ? escape '\\' "
                       "union all "
                       "select upper(substr(A0115A,?,3)) from A01 where A0115A like ? escape '\\')"),
        {start, pattern, start, pattern});
    if (largest.isNull())
        return {};
    // Codes are handed out in upper case whatever case the parent was stored in.
    if (trimSpaces(largest.toString()).isEmpty())
        return lev.toUpper() + QStringLiteral("001");
    const QString next = nextGroup(largest.toString());
    return next.isEmpty() ? QString() : lev.toUpper() + next;
}

} // namespace

QString GetNextCode(const QString &code)
{
    QString result = trimSpaces(code).toUpper();
    if (result.isEmpty())
        return {};
    // A character outside the counting has no successor; stepping past it would
    // hand back the code itself.
    for (QChar c : std::as_const(result))
        if (!isCodeSymbol(c))
            return {};
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        const QChar c = result.at(i);
        if (c == u'9') {
            result[i] = u'A';
            return result;
        }
        if (c != u'Z') {
            result[i] = QChar(c.unicode() + 1);
            return result;
        }
        if (i == 0)
            return {};
        result[i] = u'0';
    }
    return result;
}

QString GetNewUnitCode(const QSqlDatabase &conn, const QString &parentUnitCode)
{
    // A failure of the database is not a full level: it goes to the caller.
    if (trimSpaces(parentUnitCode).isEmpty())
        return newTopLevelCode(conn);
    return newChildCode(conn, parentUnitCode);
}

QString GetUnitLevCod(const QSqlDatabase &conn, const QString &unitCode)
{
    try {
        return levelCodeOf(conn, unitCode);
    } catch (const std::exception &) {
        return {};
    }
}

QString unitCodeOf(const QString &levelCode)
{
    const QString lev = trimSpaces(levelCode);
    if (lev.isEmpty() || lev.size() > kUnitCodeLength)
        return {};
    return lev + QString(kUnitCodeLength - lev.size(), u'0');
}

QString unitEntryCode(const QString &entry) { return trimSpaces(entry.section(u'|', 0, 0)); }

QString rebasedLevelCode(const QString &target, const QString &senderLevelCode)
{
    const QString lev = trimSpaces(senderLevelCode).toUpper();
    return trimSpaces(target).toUpper() + lev.mid(3);
}

QString unitComboSqlWhere(const QString &condition)
{
    QString sql = kUnitComboSql;
    const qsizetype order = sql.indexOf(QStringLiteral(" order by"), 0, Qt::CaseInsensitive);
    sql.insert(order < 0 ? sql.size() : order, QStringLiteral(" where ") + condition);
    return sql;
}

QString likePrefixPattern(const QString &prefix)
{
    QString pattern;
    pattern.reserve(prefix.size() + 2);
    for (QChar c : prefix) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    return pattern + u'%';
}

SqlCondition unitMemberCondition(const QString &unitCode, const QString &column)
{
    return {column + QStringLiteral(" = ?"), {unitCode}};
}

SqlCondition unitTreeCondition(const QString &levelCode, const QString &column)
{
    const QString lev = trimSpaces(levelCode);
    if (lev.isEmpty())
        return {QStringLiteral("0 = 1"), {}};
    return {column + QStringLiteral(" LIKE ? ESCAPE '\\'"), {likePrefixPattern(lev)}};
}

} // namespace quendal
