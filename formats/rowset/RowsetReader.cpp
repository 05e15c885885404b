#include "RowsetReader.h"

#include <QBuffer>
#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace rowset {

namespace {

const QLatin1String kDatatypeNs("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QLatin1String kRowsetNs("urn:schemas-microsoft-com:rowset");

// The value of a namespaced attribute. Namespace names are compared without case: the
// uuid forms are written in either case.
QString attribute(const QXmlStreamAttributes &attributes, QLatin1String ns, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == name && a.namespaceUri().compare(ns, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    }
    return {};
}

bool parseBoolean(const QString &text, QVariant &out)
{
    const QString s = text.trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("-1"))
        out = true;
    else if (s == QLatin1String("false") || s == QLatin1String("0"))
        out = false;
    else
        return false;
    return true;
}

// yyyy-mm-dd, optionally followed by Thh:mm[:ss[.fraction]] and Z or an offset.
bool parseDateTime(const QString &text, QVariant &out)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.hasCaptured(7))
        ms = qRound((QStringLiteral("0.") + m.captured(7)).toDouble() * 1000);
    QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return false;
    time = time.addMSecs(qMin(ms, 999));
    const QString zone = m.captured(8);
    QDateTime dt;
    if (zone.isEmpty()) {
        dt = QDateTime(date, time);
    } else if (zone == QLatin1String("Z")) {
        dt = QDateTime(date, time, Qt::UTC);
    } else {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int seconds = (digits.left(2).toInt() * 60 + digits.mid(2).toInt()) * 60;
        dt = QDateTime(date, time, Qt::OffsetFromUTC, zone.startsWith(QLatin1Char('-')) ? -seconds : seconds);
    }
    if (!dt.isValid())
        return false;
    out = dt;
    return true;
}

// The value of an attribute after the column's declared type; false when it is not one.
bool typedValue(const QString &type, const QString &text, QVariant &out)
{
    const QString t = type.toLower();
    if (t.isEmpty() || t == QLatin1String("string") || t == QLatin1String("uuid") || t == QLatin1String("char")) {
        out = text;
        return true;
    }
    bool ok = false;
    if (t == QLatin1String("int") || t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("i4") ||
        t == QLatin1String("i8") || t == QLatin1String("ui1") || t == QLatin1String("ui2") ||
        t == QLatin1String("ui4") || t == QLatin1String("ui8")) {
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (ok)
            out = n;
        return ok;
    }
    if (t == QLatin1String("float") || t == QLatin1String("r4") || t == QLatin1String("r8") ||
        t == QLatin1String("number") || t == QLatin1String("fixed.14.4")) {
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            out = d;
        return ok;
    }
    if (t == QLatin1String("boolean"))
        return parseBoolean(text, out);
    if (t == QLatin1String("datetime") || t == QLatin1String("date") || t == QLatin1String("datetime.tz"))
        return parseDateTime(text, out);
    if (t == QLatin1String("bin.hex")) {
        const QByteArray hex = text.trimmed().toLatin1();
        static const QRegularExpression hexDigits(QStringLiteral("^(?:[0-9A-Fa-f]{2})*$"));
        if (!hexDigits.match(QString::fromLatin1(hex)).hasMatch())
            return false;
        out = QByteArray::fromHex(hex);
        return true;
    }
    // A type this reader does not know: the text as written.
    out = text;
    return true;
}

QString position(const QXmlStreamReader &xml)
{
    return QStringLiteral("第 %1 行第 %2 列").arg(xml.lineNumber()).arg(xml.columnNumber());
}

} // namespace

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
    QXmlStreamReader xml(bytes);
    const auto fail = [&](const QString &why) {
        const QString where = position(xml);
        clear();
        m_error = QStringLiteral("%1（%2）").arg(why, where);
        return false;
    };

    QHash<QString, int> byRowName; // lower-case attribute name used in rows -> column
    int depth = 0;
    int dataDepth = -1;   // depth of rs:data while inside it
    int columnDepth = -1; // depth of the open s:AttributeType
    bool seenRoot = false, seenData = false;
    bool declared = false; // the schema declares its columns
    const auto addColumn = [&](const QString &rowName, const QString &realName, const QString &type) {
        if (m_columns.size() >= limits.maxColumns)
            return false;
        byRowName.insert(rowName.toLower(), int(m_columns.size()));
        m_index.insert(realName.toLower(), int(m_columns.size()));
        m_columns << realName;
        m_types << type;
        return true;
    };

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD: return fail(QStringLiteral("含有文档类型声明（DOCTYPE），不予读取"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("含有未声明的实体“%1”，不予读取").arg(xml.name().toString()));
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (depth == 1) {
                if (name != QLatin1String("xml"))
                    return fail(QStringLiteral("不是行集文件：根元素为“%1”").arg(xml.qualifiedName().toString()));
                seenRoot = true;
            } else if (name == QLatin1String("AttributeType") && dataDepth < 0) {
                const QString rowName = attributes.value(QLatin1String("name")).toString();
                if (rowName.isEmpty())
                    return fail(QStringLiteral("列声明缺少名称"));
                QString realName = attribute(attributes, kRowsetNs, QLatin1String("name"));
                if (realName.isEmpty())
                    realName = rowName;
                if (byRowName.contains(rowName.toLower()) || m_index.contains(realName.toLower()))
                    return fail(QStringLiteral("列“%1”重复声明").arg(realName));
                if (!addColumn(rowName, realName, attribute(attributes, kDatatypeNs, QLatin1String("type"))))
                    return fail(QStringLiteral("列数超过 %1，不予读取").arg(limits.maxColumns));
                columnDepth = depth;
                declared = true;
            } else if (name == QLatin1String("datatype") && columnDepth == depth - 1) {
                const QString type = attribute(attributes, kDatatypeNs, QLatin1String("type"));
                if (!type.isEmpty())
                    m_types.last() = type;
            } else if (name == QLatin1String("data") &&
                       xml.namespaceUri().compare(kRowsetNs, Qt::CaseInsensitive) == 0) {
                dataDepth = depth;
                seenData = true;
            } else if (name == QLatin1String("row") && dataDepth >= 0) {
                if (m_rows.size() >= limits.maxRows)
                    return fail(QStringLiteral("行数超过 %1，不予读取").arg(limits.maxRows));
                QVector<QVariant> row(m_columns.size());
                for (const QXmlStreamAttribute &a : attributes) {
                    if (!a.namespaceUri().isEmpty() || !a.prefix().isEmpty())
                        continue; // not a column: rowset bookkeeping such as rs:forcenull
                    const QString attrName = a.name().toString();
                    int column = byRowName.value(attrName.toLower(), -1);
                    if (column < 0) {
                        // A schema that declares no column: the rows name them.
                        if (declared)
                            continue; // an attribute the schema does not declare
                        if (!addColumn(attrName, attrName, QString()))
                            return fail(QStringLiteral("列数超过 %1，不予读取").arg(limits.maxColumns));
                        column = int(m_columns.size()) - 1;
                        row.resize(m_columns.size());
                    }
                    QVariant v;
                    if (!typedValue(m_types.at(column), a.value().toString(), v))
                        return fail(QStringLiteral("第 %1 条记录“%2”列的值“%3”不是 %4 类型")
                                        .arg(m_rows.size() + 1)
                                        .arg(m_columns.at(column), a.value().toString(), m_types.at(column)));
                    row[column] = v;
                }
                m_rows.append(std::move(row));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == columnDepth)
                columnDepth = -1;
            if (depth == dataDepth)
                dataDepth = -1;
            --depth;
            break;
        default: break;
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("XML 格式错误：%1").arg(xml.errorString()));
    if (!seenRoot)
        return fail(QStringLiteral("文件为空"));
    if (!seenData)
        return fail(QStringLiteral("不是行集文件：没有数据部分"));
    // Rows read before a late column was seen are shorter; Null fills them.
    for (QVector<QVariant> &row : m_rows)
        row.resize(m_columns.size());
    return true;
}

} // namespace rowset
