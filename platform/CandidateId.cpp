/*
 * Draws a new id from the database through a scratch table, and checks the form of ids.
 */
#include "platform/CandidateId.h"

#include "platform/Db.h"

#include <QRegularExpression>

namespace platform {

QString drawCandidateId(const QSqlDatabase &db)
{
    // Emptied first, so that the select below can match only the new row.
    db::exec(db, QStringLiteral(" delete from S_GUID "));
    db::exec(db, QStringLiteral("insert into S_GUID(val) values('a')"));
    const QVariant id = db::scalar(db, QStringLiteral("select id from S_GUID where val='a'"));
    if (!id.isValid())
        return QString();
    // "{" + 36 characters + "}": drop the first character and keep 36.
    return id.toString().mid(1, 36);
}

bool isCandidateId(const QString &id)
{
    // Built once and anchored: the whole string must match, and lower-case digits fail.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    return form.match(id).hasMatch();
}

} // namespace platform
