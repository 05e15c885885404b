#include "TestRows.h"

#include "platform/Db.h"

QString candidateId(int n) { return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 10, QLatin1Char('0')); }

void insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    QVariantList params;
    for (const QVariant &v : values)
        params << v;
    platform::db::exec(db,
                       QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                           .arg(table, values.keys().join(u','), platform::db::placeholders(values.size())),
                       params);
}

QString addCandidateRow(const QSqlDatabase &db, int n, const QVariantMap &values)
{
    QVariantMap row = values;
    row.insert(QStringLiteral("A00"), candidateId(n));
    row.insert(QStringLiteral("A0199"), n);
    insertRow(db, QStringLiteral("A01"), row);
    return candidateId(n);
}
