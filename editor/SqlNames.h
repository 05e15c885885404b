#pragma once
// Table and column names that come from the metadata enter a statement only
// through here: each is checked against the database's own tables and columns
// and comes back as the database spells it, quoted. An unknown name throws
// FieldModelError, so a bad metadata row can never change a statement's meaning.

#include "editor/DossoraExport.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace dossora {

class DOSSORA_EXPORT SqlNames {
public:
    // Loads the columns of a table; throws when the database has no such table.
    SqlNames(const QSqlDatabase &db, const QString &table);

    QString table() const { return m_table; } // as the database spells it
    QString quotedTable() const { return quote(m_table); }
    bool hasColumn(const QString &column) const;
    // The column as the database spells it; throws when the table lacks it.
    QString column(const QString &column) const;
    QString quotedColumn(const QString &name) const { return quote(column(name)); }

    // An ORDER BY list from the metadata: columns with an optional ASC or DESC,
    // separated by commas. Throws on anything else.
    QString orderBy(const QString &orderFields) const;

    static bool tableExists(const QSqlDatabase &db, const QString &table);
    static QString quote(const QString &identifier);

private:
    QString m_table;
    QStringList m_columns;
};

} // namespace dossora
