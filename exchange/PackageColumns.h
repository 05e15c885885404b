#pragma once
// How each column of a data package's rowset files is declared. A peer assigns the
// values straight into its own typed fields, so a column is declared with the kind of
// the field it comes from (text of a length, long text, number, date, yes/no), not with
// what SQLite keeps (our dates and codes are all TEXT).
//
// The kinds come from one place: the fixed files' own small tables, the nine columns
// of the unit table, and for an information set the rows of S_InfoItem that describe
// its fields, completed by the columns every set or the candidate table has beyond
// those (the id, the record number, the order number, the unit code, the years).

#include "formats/rowset/RowsetColumn.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendal {

class PackageColumns {
public:
    // The declaration of a column no table of ours describes: long text, which takes
    // any value SQLite may hold without a length to overflow.
    static rowset::RowsetColumn fallback(const QString &name);

    // "PersonLst.xml": A0199, A00, A0101, A0115, A0104 (as text), A0102 (sex caption),
    // dmCod, A0115A (unit caption).
    static QVector<rowset::RowsetColumn> personList();
    // "UnitCod.xml": Dmcod, DmCpt, DmLevCod.
    static QVector<rowset::RowsetColumn> unitCode();
    // "Version.xml": VerCod, Ver, VerRemark, VerValue.
    static QVector<rowset::RowsetColumn> version();
    // "KDTB76.xml": the unit table's nine columns, in their order.
    static QVector<rowset::RowsetColumn> units();

    // The kind of a field as S_InfoItem states it (FieldType, FieldLength); false for
    // a type it does not name.
    static bool fromFieldType(const QString &name, const QString &fieldType, const QString &fieldLength,
                              rowset::RowsetColumn &column);

    // The set's columns as S_InfoItem and the fixed kinds describe them. DbError when
    // S_InfoItem cannot be read.
    static PackageColumns forSet(const QSqlDatabase &db, const QString &tableName);

    // The declaration of one column of the set, by name (case ignored).
    rowset::RowsetColumn column(const QString &name) const;
    QVector<rowset::RowsetColumn> columns(const QStringList &names) const;

private:
    QString m_table;
    QHash<QString, rowset::RowsetColumn> m_described; // lower-case name -> declaration
};

} // namespace quendal
