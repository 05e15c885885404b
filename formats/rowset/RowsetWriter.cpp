#include "formats/rowset/RowsetWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFileDevice>
#include <QIODevice>
#include <QSet>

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
        if (!(start || (i > 0 && more)))
            return false;
    }
    return true;
}

// Escapes an attribute value written in single quotes. False for a character XML 1.0
// cannot carry at all (other control characters, an unpaired surrogate).
bool escapeInto(const QString &value, QString &out)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); continue;
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        case '\'': out += QLatin1String("&apos;"); continue;
        case '"': out += QLatin1String("&quot;"); continue;
        case '\r': out += QLatin1String("&#xD;"); continue;
        case '\n': out += QLatin1String("&#xA;"); continue;
        case '\t': out += QLatin1String("&#x9;"); continue;
        default: break;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= value.size() || !value.at(i + 1).isLowSurrogate())
                return false;
            out += c;
            out += value.at(++i);
            continue;
        }
        if (c.isLowSurrogate())
            return false;
        out += c;
    }
    return true;
}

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

bool integerText(const QVariant &value, qint64 low, qint64 high, QString &out)
{
    bool ok = false;
    qint64 n = 0;
    if (value.typeId() == QMetaType::QString) {
        n = value.toString().trimmed().toLongLong(&ok);
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        ok = d == double(qint64(d));
        n = qint64(d);
    } else if (value.typeId() == QMetaType::Bool) {
        // A yes/no value kept in a number column: true is -1 there.
        ok = true;
        n = value.toBool() ? -1 : 0;
    } else {
        n = value.toLongLong(&ok);
    }
    if (!ok || n < low || n > high)
        return false;
    out = QString::number(n);
    return true;
}

bool dateTimeText(const QVariant &value, QString &out)
{
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    QDateTime dt;
    switch (value.typeId()) {
    case QMetaType::QDate: dt = value.toDate().startOfDay(); break;
    case QMetaType::QDateTime: dt = value.toDateTime(); break;
    default: {
        const QString s = value.toString().trimmed();
        dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            dt = QDate::fromString(s, Qt::ISODate).startOfDay();
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    }
    if (!dt.isValid())
        return false;
    out = dt.toString(format);
    return true;
}

} // namespace

RowsetWriter::RowsetWriter(QIODevice *device) : m_device(device) {}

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
    if (m_device->write(bytes) != bytes.size())
        return fail(QStringLiteral("写入失败：%1").arg(m_device->errorString()));
    return true;
}

bool RowsetWriter::begin(const QVector<RowsetColumn> &columns)
{
    if (m_state != State::Fresh)
        return m_state == State::Failed ? false : fail(QStringLiteral("结构已经写过"));
    QSet<QString> seen;
    for (const RowsetColumn &column : columns) {
        if (!isXmlName(column.name))
            return fail(QStringLiteral("列名不合法：“%1”").arg(column.name));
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
        head += QStringLiteral("\t\t<s:AttributeType name='%1' rs:number='%2'%3>\n\t\t\t%4\n\t\t</s:AttributeType>\n")
                    .arg(column.name)
                    .arg(i + 1)
                    .arg(column.nullable ? QStringLiteral(" rs:nullable='true'") : QString())
                    .arg(datatypeOf(column));
    }
    head += QStringLiteral("\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n");
    if (!put(head.toUtf8()))
        return false;
    m_state = State::Rows;
    return true;
}

bool RowsetWriter::formatValue(const RowsetColumn &column, const QVariant &value, QString &out)
{
    using Kind = RowsetColumn::Kind;
    QString text;
    bool ok = true;
    switch (column.kind) {
    case Kind::Text:
    case Kind::LongText:
        text = value.toString();
        if (column.kind == Kind::Text && column.maxLength > 0 && text.size() > column.maxLength)
            return fail(QStringLiteral("第 %1 行“%2”列超过 %3 个字符")
                            .arg(m_rowsWritten + 1)
                            .arg(column.name)
                            .arg(column.maxLength));
        break;
    case Kind::Integer: ok = integerText(value, -2147483648LL, 2147483647LL, text); break;
    case Kind::SmallInt: ok = integerText(value, -32768, 32767, text); break;
    case Kind::Byte: ok = integerText(value, 0, 255, text); break;
    case Kind::Double: {
        const double d =
            value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        ok = ok && qIsFinite(d);
        text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case Kind::DateTime: ok = dateTimeText(value, text); break;
    case Kind::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            ok = s == QLatin1String("true") || s == QLatin1String("false") || s == QLatin1String("1") ||
                 s == QLatin1String("0") || s == QLatin1String("-1");
            text = (s == QLatin1String("false") || s == QLatin1String("0")) ? QStringLiteral("False")
                                                                            : QStringLiteral("True");
        } else {
            text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        }
        break;
    }
    if (!ok)
        return fail(QStringLiteral("第 %1 行“%2”列的值“%3”与列类型不符")
                        .arg(m_rowsWritten + 1)
                        .arg(column.name, value.toString()));
    out += QLatin1Char(' ') + column.name + QLatin1String("='");
    if (!escapeInto(text, out))
        return fail(QStringLiteral("第 %1 行“%2”列含有 XML 无法表示的字符").arg(m_rowsWritten + 1).arg(column.name));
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
    QString line = QStringLiteral("<z:row");
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (!v.isValid() || v.isNull())
            continue; // Null: the attribute is left out
        if (!formatValue(m_columns.at(i), v, line))
            return false;
    }
    line += QLatin1String("/>\n");
    if (!put(line.toUtf8()))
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
    if (auto *file = qobject_cast<QFileDevice *>(m_device); file && !file->flush())
        return fail(QStringLiteral("写入失败：%1").arg(file->errorString()));
    m_state = State::Done;
    return true;
}

bool RowsetWriter::write(QIODevice *device, const QVector<RowsetColumn> &columns,
                         const QVector<QVector<QVariant>> &rows, QString *error)
{
    RowsetWriter writer(device);
    bool ok = writer.begin(columns);
    for (qsizetype i = 0; ok && i < rows.size(); ++i)
        ok = writer.writeRow(rows.at(i));
    ok = ok && writer.finish();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

} // namespace rowset
