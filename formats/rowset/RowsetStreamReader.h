#pragma once
// Reads a rowset file from a device one row at a time, without holding the file or its
// rows: open() reads the schema, next() pulls the following row. Accepts what
// RowsetReader accepts (either quote style, character references, rs:name aliases, rows
// inside rs:insert, untyped schemas, unknown attributes) and refuses what it refuses (a
// document type declaration, an undeclared entity, a value not of its column's type,
// the caps of RowsetLimits).
//
// Each value is checked against its column's declared type as its row is read. The text
// as written is kept; the typed value is made only when asked for, so a caller that
// converts the text itself pays for no QDateTime or QVariant it does not need.
//
// A schema that declares no column names its columns in the rows: columnCount() may
// then grow while rows are read.

#include "formats/rowset/RowsetLimits.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QXmlStreamReader>

#include <memory>

class QIODevice;

namespace rowset {

class RowsetStreamReader {
public:
    // What a column's declared type makes of its values.
    enum class ValueKind { Text, Integer, Double, Boolean, DateTime, Binary };

    RowsetStreamReader();
    ~RowsetStreamReader();
    RowsetStreamReader(RowsetStreamReader &&) noexcept;
    RowsetStreamReader &operator=(RowsetStreamReader &&) noexcept;

    // Reads the schema, up to the first row. The device stays in use until the reader is
    // done with it. False with errorString() for a file that is no rowset.
    bool open(QIODevice *device, const RowsetLimits &limits = {});
    // Steps to the next row. False at the end of the rows, or on an error: hasError()
    // tells which. The end is reached only once the whole document has been read and
    // found well formed.
    bool next();

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    // A value that did not read as its column's declared type: what stopped the reader
    // when column >= 0. The row it is in stays readable through text() and isNull(),
    // so that the caller can say whose value it is.
    struct ValueFault {
        int row = 0;     // from 1
        int column = -1; // -1: the reader stopped for another reason, or has not
        QString text;    // the value as written
    };
    const ValueFault &valueFault() const { return m_valueFault; }

    // The number of rows read so far: the current row's number, from 1.
    int rowNumber() const { return m_rowCount; }

    int columnCount() const { return int(m_columns.size()); }
    // Column names in schema order (the rs:name where the file gives one).
    const QStringList &columnNames() const { return m_columns; }
    // The declared type of a column ("string", "int", …; empty for an untyped schema).
    QString columnType(int index) const { return m_types.value(index); }
    ValueKind valueKind(int index) const { return m_kinds.value(index, ValueKind::Text); }
    // The column's position, ignoring case; -1 when there is none.
    int indexOf(const QString &name) const { return m_index.value(name.toLower(), -1); }

    // The current row's values. Null is an attribute left out.
    bool isNull(int index) const { return index < 0 || index >= m_null.size() || m_null[index]; }
    // The value as written; empty for Null.
    const QString &text(int index) const;
    // The value typed after the schema: integers as qlonglong, floating point as double,
    // boolean as bool, dates as QDateTime, binary as QByteArray, everything else as
    // QString; Null and unknown columns as an invalid QVariant.
    QVariant value(int index) const;
    // The value of an Integer column as a number (checked when the row was read).
    qlonglong integer(int index) const { return m_integers.value(index); }

private:
    bool fail(const QString &why);
    // The reader stands on a DOCTYPE or an undeclared entity: fails with the reason.
    bool refuseDeclaration();
    bool addColumn(const QString &rowName, const QString &realName, const QString &type);
    void setType(int column, const QString &type);
    bool declareColumn();
    void readColumnType();
    int columnOfAttribute(int position, QStringView name);
    bool readRow();
    bool finishDocument();

    QIODevice *m_device = nullptr;
    std::unique_ptr<QXmlStreamReader> m_xml;
    RowsetLimits m_limits;
    QString m_error;
    ValueFault m_valueFault;

    QStringList m_columns;
    QStringList m_rowNames; // the attribute name each column has in the rows
    QStringList m_types;
    QVector<ValueKind> m_kinds;
    QHash<QString, int> m_index;     // lower-case name -> column
    QHash<QString, int> m_byRowName; // lower-case attribute name -> column
    QVector<int> m_lastOrder;        // column of each attribute position in the previous row

    QVector<QString> m_text;
    QVector<bool> m_null;
    QVector<qlonglong> m_integers;
    int m_rowCount = 0;

    int m_depth = 0;
    int m_dataDepth = -1;
    int m_columnDepth = -1;
    bool m_seenRoot = false;
    bool m_seenData = false;
    bool m_declared = false;
    bool m_done = false;
};

} // namespace rowset
