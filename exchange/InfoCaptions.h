#pragma once
// The names a clerk knows a candidate's data by: each information set's caption
// (S_InfoTable) and each field's (S_InfoItem). A message about a value says these,
// not the package file, row and column behind them.

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace quendal {

class InfoCaptions {
public:
    // Every caption of this installation. DbError when the tables cannot be read.
    static InfoCaptions load(const QSqlDatabase &db);

    // The set's caption; the table name when it has none.
    QString setCaption(const QString &table) const;
    // The field's caption; for a column without one, "记录序号" (a record number),
    // "推荐单位" (A0115A) or the column name.
    QString fieldCaption(const QString &table, const QString &column) const;

private:
    QHash<QString, QString> m_sets;   // lower-case table -> caption
    QHash<QString, QString> m_fields; // lower-case "table|column" -> caption
};

} // namespace quendal
