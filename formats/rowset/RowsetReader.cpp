/*
 * Loads a whole rowset into memory for stepping through or taking as a block. Both read()
 * overloads drop the old content, check the byte cap and hand the bytes to parse(), which copies
 * each row out of a RowsetStreamReader. A failed read leaves no rows or columns behind, just the
 * error text.
 */
#include "formats/rowset/RowsetReader.h"

#include "formats/rowset/RowsetStreamReader.h"

#include <QBuffer>
#include <QIODevice>

namespace rowset {

void RowsetReader::clear()
{
    m_columns.clear();
    m_types.clear();
    m_index.clear();
    m_rows.clear();
    m_pos = 0;
    m_error.clear();
}

QVariant RowsetReader::value(int index) const
{
    if (eof() || index < 0 || index >= m_columns.size())
        return {};
    return m_rows.at(m_pos).value(index);
}

bool RowsetReader::read(QIODevice *device, const RowsetLimits &limits)
{
    clear();
    if (!device || !device->isReadable()) {
        m_error = QStringLiteral("文件无法读取");
        return false;
    }
    // One byte past the cap tells a file at the cap from one beyond it.
    const QByteArray bytes = device->read(limits.maxBytes + 1);
    if (bytes.size() > limits.maxBytes) {
        m_error = QStringLiteral("文件超过 %1 字节，不予读取").arg(limits.maxBytes);
        return false;
    }
    return parse(bytes, limits);
}

bool RowsetReader::read(const QByteArray &bytes, const RowsetLimits &limits)
{
    clear();
    if (bytes.size() > limits.maxBytes) {
        m_error = QStringLiteral("文件超过 %1 字节，不予读取").arg(limits.maxBytes);
        return false;
    }
    return parse(bytes, limits);
}

bool RowsetReader::parse(const QByteArray &bytes, const RowsetLimits &limits)
{
    // QBuffer takes a pointer to a non-const array. The copy shares its bytes with the caller's
    // array, so the file is not held twice.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    RowsetStreamReader stream;
    if (stream.open(&buffer, limits)) {
        while (stream.next()) {
            QVector<QVariant> row(stream.columnCount());
            for (int c = 0; c < row.size(); ++c)
                row[c] = stream.value(c);
            m_rows.append(std::move(row));
        }
    }
    // The row loop ends alike after the last row and at a fault; the stream's error state tells
    // them apart. clear() must come before the assignment, as it empties m_error too.
    if (stream.hasError()) {
        clear();
        m_error = stream.errorString();
        return false;
    }
    // Columns are taken over after the last row because rows and late declarations can still add
    // some.
    m_columns = stream.columnNames();
    for (int c = 0; c < stream.columnCount(); ++c) {
        m_types << stream.columnType(c);
        m_index.insert(m_columns[c].toLower(), c);
    }
    // Rows read before a late column was seen are shorter; Null fills them.
    for (QVector<QVariant> &row : m_rows)
        row.resize(m_columns.size());
    return true;
}

} // namespace rowset
