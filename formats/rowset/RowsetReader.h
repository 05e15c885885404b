#pragma once
// Reads a rowset file, as this program or a peer writes it, into memory and steps
// through its rows. Accepts either quote style, character references, the rs:name alias
// of a column, rows inside rs:insert, a schema without types (values stay text) and
// attributes it does not know. Values are typed after the schema: integers as qlonglong,
// floating point as double, boolean as bool, dates as QDateTime, binary as QByteArray,
// everything else as QString; Null is an invalid QVariant.
//
// The file is untrusted: a document type declaration is refused (so no entity is ever
// declared or expanded), and the caps of RowsetLimits apply. A damaged file is refused
// whole, with the line and column, or the row, in errorString().

#include "formats/rowset/RowsetLimits.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QIODevice;

namespace rowset {

class RowsetReader {
public:
    RowsetReader() = default;

    bool read(QIODevice *device, const RowsetLimits &limits = {});
    bool read(const QByteArray &bytes, const RowsetLimits &limits = {});
    QString errorString() const { return m_error; }

    int recordCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    // Column names in schema order (the rs:name where the file gives one).
    QStringList columnNames() const { return m_columns; }
    // The declared type of a column ("string", "int", …; empty for an untyped schema).
    QString columnType(int index) const { return m_types.value(index); }
    // The column's position, ignoring case; -1 when there is none.
    int indexOf(const QString &name) const { return m_index.value(name.toLower(), -1); }

    void moveFirst() { m_pos = 0; }
    void moveNext()
    {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    bool eof() const { return m_pos >= m_rows.size(); }

    // Values of the current row; an invalid QVariant past the end or for an unknown column.
    QVariant value(const QString &name) const { return value(indexOf(name)); }
    QVariant value(int index) const;

    const QVector<QVector<QVariant>> &rows() const { return m_rows; }

private:
    bool parse(const QByteArray &bytes, const RowsetLimits &limits);
    void clear();

    QStringList m_columns;
    QStringList m_types;
    QHash<QString, int> m_index; // lower-case name -> column
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace rowset
