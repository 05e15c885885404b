/*
 * Streams a rowset document to a device through a small state machine. begin() checks the columns
 * and writes the schema, writeRow() may then be called any number of times, and finish() writes
 * the closing tags. Each step passes its bytes to put(), and a step called out of order or a
 * refused value moves the writer to Failed, from which it does not return. Values are formatted
 * and judged by RowsetValue; the columns kept by begin() give each value its name and kind by
 * position.
 */
#include "formats/rowset/RowsetWriter.h"

#include "formats/rowset/RowsetValue.h"
#include "platform/FileWrites.h"

#include <QFileDevice>
#include <QIODevice>
#include <QSet>
#include <QStringEncoder>

namespace rowset {

namespace {

// An XML name as a column name must be: a letter or '_' first, then letters, digits,
// '_', '-' or '.'. No ':' (it would be read as a prefix).
bool isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool start = c.isLetter() || c == QLatin1Char('_');
        const bool more = c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
        // A digit, '-' or '.' counts only after the first character: "n2" passes, "2n" does not.
        // Each UTF-16 unit is tested alone, so a letter stored as a surrogate pair is refused.
        if (!(start || (i > 0 && more)))
            return false;
    }
    return true;
}

// Only Text takes its length from the column. The other kinds have a fixed one, so a maxLength set
// on them does not reach the file.
QString datatypeOf(const RowsetColumn &column)
{
    using Kind = RowsetColumn::Kind;
    switch (column.kind) {
    case Kind::Text: return QStringLiteral("<s:datatype dt:type='string' dt:maxLength='%1'/>").arg(column.maxLength);
    case Kind::LongText:
        return QStringLiteral("<s:datatype dt:type='string' dt:maxLength='536870910' rs:long='true'/>");
    case Kind::Integer:
        return QStringLiteral("<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>");
    case Kind::SmallInt:
        return QStringLiteral("<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/>");
    case Kind::Byte:
        return QStringLiteral("<s:datatype dt:type='ui1' dt:maxLength='1' rs:precision='3' rs:fixedlength='true'/>");
    case Kind::Double:
        return QStringLiteral("<s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true'/>");
    case Kind::DateTime:
        return QStringLiteral("<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' "
                              "rs:scale='0' rs:precision='0' rs:fixedlength='true'/>");
    case Kind::Boolean: return QStringLiteral("<s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'/>");
    }
    return {};
}

} // namespace

RowsetWriter::RowsetWriter(QIODevice *device) : m_device(device) {}

// Returns false so that callers can return its result directly. The public steps leave early once
// the state is Failed, which keeps the first reason in m_error.
bool RowsetWriter::fail(const QString &why)
{
    m_state = State::Failed;
    m_error = why;
    return false;
}

bool RowsetWriter::put(const QByteArray &bytes)
{
    if (!m_device || !m_device->isWritable())
        return fail(QStringLiteral("目标无法写入"));
    if (!platform::writeAll(*m_device, bytes))
        return fail(QStringLiteral("写入失败：%1").arg(m_device->errorString()));
    return true;
}

bool RowsetWriter::begin(const QVector<RowsetColumn> &columns)
{
    // A second begin() fails the writer for good, even if the rows so far were written.
    if (m_state != State::Fresh)
        return m_state == State::Failed ? false : fail(QStringLiteral("结构已经写过"));
    QSet<QString> seen;
    for (const RowsetColumn &column : columns) {
        if (!isXmlName(column.name))
            return fail(QStringLiteral("列名不合法：“%1”").arg(column.name));
        // Names differing only in case count as repeated, because RowsetStreamReader looks columns
        // up by lower-case name: "Id" and "ID" would share one entry.
        if (seen.contains(column.name.toLower()))
            return fail(QStringLiteral("列名重复：“%1”").arg(column.name));
        seen.insert(column.name.toLower());
    }
    m_columns = columns;

    QString head = QStringLiteral("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                                  "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                                  "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
                                  "\txmlns:z='#RowsetSchema'>\n"
                                  "<s:Schema id='RowsetSchema'>\n"
                                  "\t<s:ElementType name='row' content='eltOnly'>\n");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const RowsetColumn &column = columns.at(i);
        // rs:number counts from 1. The chained arg() calls rely on the name check above: a name
        // with a '%' in it could be taken for a later placeholder.
        head += QStringLiteral("\t\t<s:AttributeType name='%1' rs:number='%2'%3>\n\t\t\t%4\n\t\t</s:AttributeType>\n")
                    .arg(column.name)
                    .arg(i + 1)
                    .arg(column.nullable ? QStringLiteral(" rs:nullable='true'") : QString())
                    .arg(datatypeOf(column));
    }
    head += QStringLiteral("\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n");
    if (!put(head.toUtf8()))
        return false;
    // Rows are accepted only after the whole head has been written.
    m_state = State::Rows;
    return true;
}

bool RowsetWriter::formatValue(const RowsetColumn &column, const QVariant &value, QString &out)
{
    QString text;
    const RowsetValue::Fault fault = RowsetValue::format(column, value, text);
    // m_rowsWritten counts finished rows, so the row in hand is one more. The fault text is joined
    // on after the arg() calls, so a "%1" inside the value is not replaced.
    if (fault != RowsetValue::Fault::None)
        return fail(QStringLiteral("第 %1 行“%2”列").arg(m_rowsWritten + 1).arg(column.name) +
                    RowsetValue::faultText(fault, column, value));
    out += QLatin1Char(' ');
    out += column.name;
    out += QLatin1String("='");
    // The result can be ignored: format() has already refused text with characters XML cannot
    // carry, and the other kinds yield plain digits, signs and words.
    RowsetValue::escapeInto(text, out);
    out += QLatin1Char('\'');
    return true;
}

bool RowsetWriter::writeRow(const QVector<QVariant> &values)
{
    if (m_state != State::Rows)
        return m_state == State::Failed ? false : fail(QStringLiteral("行不在结构之后、结尾之前"));
    if (values.size() != m_columns.size())
        return fail(QStringLiteral("第 %1 行有 %2 个值，应为 %3 个")
                        .arg(m_rowsWritten + 1)
                        .arg(values.size())
                        .arg(m_columns.size()));
    // resize(0) keeps the allocated room, which clear() would give up.
    m_line.resize(0);
    m_line += QLatin1String("<z:row");
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // Null must be caught here, since format() turns it into the empty text and it would be
        // written as an empty attribute.
        if (!v.isValid() || v.isNull())
            continue; // Null: the attribute is left out
        // The row is still only in m_line, so a refused value leaves no part of its row on the
        // device.
        if (!formatValue(m_columns.at(i), v, m_line))
            return false;
    }
    m_line += QLatin1String("/>\n");
    // At most three bytes of UTF-8 for each UTF-16 code unit.
    m_bytes.resize(m_line.size() * 3);
    QStringEncoder utf8(QStringConverter::Utf8);
    char *end = utf8.appendToBuffer(m_bytes.data(), m_line);
    // Cuts the buffer to the bytes really used: a line of 100 ASCII characters gets 300 bytes of
    // room and keeps 100.
    m_bytes.resize(end - m_bytes.constData());
    if (!put(m_bytes))
        return false;
    ++m_rowsWritten;
    return true;
}

bool RowsetWriter::finish()
{
    if (m_state != State::Rows)
        return m_state == State::Failed ? false : fail(QStringLiteral("结尾不在结构之后"));
    if (!put(QByteArrayLiteral("</rs:data>\n</xml>\n")))
        return false;
    // A buffered file reports a full disk only when it writes its buffer out.
    if (auto *file = qobject_cast<QFileDevice *>(m_device); file && !platform::flushAll(*file))
        return fail(QStringLiteral("写入失败：%1").arg(file->errorString()));
    m_state = State::Done;
    return true;
}

bool RowsetWriter::write(QIODevice *device, const QVector<RowsetColumn> &columns,
                         const QVector<QVector<QVariant>> &rows, QString *error)
{
    RowsetWriter writer(device);
    bool ok = writer.begin(columns);
    // Stops at the first step that fails. `error` is touched only on failure, so a caller must go
    // by the returned value.
    for (qsizetype i = 0; ok && i < rows.size(); ++i)
        ok = writer.writeRow(rows.at(i));
    ok = ok && writer.finish();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

} // namespace rowset
