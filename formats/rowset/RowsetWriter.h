#pragma once
// Writes a rowset file to a device as it goes: the schema first, then one row at a time,
// then the closing tags. UTF-8, attributes in single quotes; Null is an attribute left
// out, the empty text an attribute with an empty value. Line breaks and tabs are written
// as character references so that a reader's attribute normalisation keeps them.
// Every write is checked: after the first failure every call returns false and
// errorString() says why, so a half-written file is never reported as written.

#include "formats/rowset/RowsetColumn.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

class QIODevice;

namespace rowset {

class RowsetWriter {
public:
    explicit RowsetWriter(QIODevice *device);

    // The root element and the schema. False for an empty, illegal or repeated column
    // name, or a failed write.
    bool begin(const QVector<RowsetColumn> &columns);
    // One row, its values in column order; an invalid or null QVariant is Null. False for
    // a value the column's kind cannot hold (text over its length, a non-number in a
    // number column, a character XML cannot carry) or a failed write.
    bool writeRow(const QVector<QVariant> &values);
    // The closing tags; flushes a file device.
    bool finish();

    QString errorString() const { return m_error; }

    // The whole file in one call.
    static bool write(QIODevice *device, const QVector<RowsetColumn> &columns, const QVector<QVector<QVariant>> &rows,
                      QString *error = nullptr);

private:
    bool put(const QByteArray &bytes);
    bool fail(const QString &why);
    bool formatValue(const RowsetColumn &column, const QVariant &value, QString &out);

    QIODevice *m_device;
    QVector<RowsetColumn> m_columns;
    QString m_error;
    // A row's text and bytes, kept between rows so that their room is reused.
    QString m_line;
    QByteArray m_bytes;
    int m_rowsWritten = 0;
    enum class State { Fresh, Rows, Done, Failed } m_state = State::Fresh;
};

} // namespace rowset
