/*
 * Pulls a rowset out of an XML stream one row at a time, holding the values of a single row.
 * open() reads the schema into parallel per-column lists and stops at the start of the data
 * section; next() goes on from there with the same XML reader and element depth, and readRow()
 * checks each value against its column's kind. Values stay as text until value() converts them,
 * except integers, which are kept from the check. A failure goes through an error text and m_done,
 * after which next() returns false, just as it does at the normal end.
 */
#include "formats/rowset/RowsetStreamReader.h"

#include <QDateTime>
#include <QIODevice>

namespace rowset {

namespace {

const QLatin1String kDatatypeNs("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QLatin1String kRowsetNs("urn:schemas-microsoft-com:rowset");

using ValueKind = RowsetStreamReader::ValueKind;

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

// The kind decides both which check readRow() applies and what value() returns. Type names are
// matched without case, so "DateTime" and "datetime" give the same kind.
ValueKind kindOf(const QString &type)
{
    const QString t = type.toLower();
    for (const char *name : {"int", "i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8"}) {
        if (t == QLatin1String(name))
            return ValueKind::Integer;
    }
    for (const char *name : {"float", "r4", "r8", "number", "fixed.14.4"}) {
        if (t == QLatin1String(name))
            return ValueKind::Double;
    }
    if (t == QLatin1String("boolean"))
        return ValueKind::Boolean;
    if (t == QLatin1String("datetime") || t == QLatin1String("date") || t == QLatin1String("datetime.tz"))
        return ValueKind::DateTime;
    if (t == QLatin1String("bin.hex"))
        return ValueKind::Binary;
    // string, uuid, char, no type at all, or a type this reader does not know: the text as written.
    return ValueKind::Text;
}

// Leaves out untouched when the text is no boolean, so a caller must initialise it. Blanks around
// the word are ignored.
bool parseBoolean(QStringView text, bool &out)
{
    const QStringView s = text.trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
        s == QLatin1String("-1"))
        out = true;
    else if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
        out = false;
    else
        return false;
    return true;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads `count` ASCII digits at `at` as a number.
bool digits(QStringView s, qsizetype &at, int count, int &out)
{
    if (at + count > s.size())
        return false;
    out = 0;
    for (int i = 0; i < count; ++i, ++at) {
        if (!isDigit(s[at]))
            return false;
        out = out * 10 + (s[at].unicode() - '0');
    }
    return true;
}

struct DateTimeParts {
    QDate date;
    QTime time;
    enum { Local, Utc, Offset } zone = Local;
    int offset = 0; // seconds east of UTC, for Offset
};

// yyyy-mm-dd, optionally followed by [T ]hh:mm[:ss[.fraction]], then optionally Z or an
// offset. Checking a value needs no QDateTime: making one in local time consults the
// time zone files each time, which a file of many dates cannot afford.
bool parseDateTime(QStringView text, DateTimeParts &out)
{
    const QStringView s = text.trimmed();
    qsizetype at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    const auto expect = [&](QChar c) {
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    if (!digits(s, at, 4, year) || !expect(u'-') || !digits(s, at, 2, month) || !expect(u'-') || !digits(s, at, 2, day))
        return false;
    if (at < s.size() && (s[at] == u'T' || s[at] == u' ')) {
        ++at;
        if (!digits(s, at, 2, hour) || !expect(u':') || !digits(s, at, 2, minute))
            return false;
        if (expect(u':')) {
            if (!digits(s, at, 2, second))
                return false;
            if (expect(u'.')) {
                const qsizetype begin = at;
                while (at < s.size() && isDigit(s[at]))
                    ++at;
                // A point must be followed by at least one digit: "14:30:15." is refused.
                if (at == begin)
                    return false;
                // The digits are read as a decimal fraction, so their number does not matter: "5"
                // gives 500 ms and "1234567" gives 123 ms.
                ms = qRound((QStringLiteral("0.") + s.mid(begin, at - begin).toString()).toDouble() * 1000);
            }
        }
    }
    out.zone = DateTimeParts::Local;
    out.offset = 0;
    if (expect(u'Z')) {
        out.zone = DateTimeParts::Utc;
    } else if (at < s.size() && (s[at] == u'+' || s[at] == u'-')) {
        const bool negative = s[at] == u'-';
        ++at;
        int hours = 0, minutes = 0;
        if (!digits(s, at, 2, hours))
            return false;
        // The result is ignored on purpose: the colon is optional, and "+0530" and "+05:30" both
        // give (5 * 60 + 30) * 60 = 19800 seconds.
        expect(u':');
        if (!digits(s, at, 2, minutes))
            return false;
        out.offset = (hours * 60 + minutes) * 60 * (negative ? -1 : 1);
        out.zone = DateTimeParts::Offset;
    }
    // Anything left over, such as a word behind the time, makes the value invalid rather than
    // being dropped.
    if (at != s.size())
        return false;
    // digits() checks the form, not the range; QDate and QTime refuse values such as month 13, 30
    // February or minute 75.
    out.date = QDate(year, month, day);
    out.time = QTime(hour, minute, second);
    if (!out.date.isValid() || !out.time.isValid())
        return false;
    // Rounding can reach 1000 ms: ".9996" gives 1000. Capped at 999 the time stays within its
    // second; otherwise 23:59:59.9996 would wrap to 00:00:00 on the same date, since the date is
    // not carried along.
    out.time = out.time.addMSecs(qMin(ms, 999));
    return true;
}

QDateTime toDateTime(const DateTimeParts &parts)
{
    switch (parts.zone) {
    case DateTimeParts::Utc: return QDateTime(parts.date, parts.time, Qt::UTC);
    case DateTimeParts::Offset: return QDateTime(parts.date, parts.time, Qt::OffsetFromUTC, parts.offset);
    case DateTimeParts::Local: break;
    }
    return QDateTime(parts.date, parts.time);
}

// QByteArray::fromHex skips characters that are not hex digits instead of reporting them, so the
// text has to be checked before value() decodes it. Two digits make a byte, hence the even length;
// empty text passes and decodes to an empty array.
bool isHex(QStringView text)
{
    const QStringView s = text.trimmed();
    if (s.size() % 2 != 0)
        return false;
    for (QChar c : s) {
        if (!isDigit(c) && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    }
    return true;
}

QString position(const QXmlStreamReader &xml)
{
    return QStringLiteral("第 %1 行第 %2 列").arg(xml.lineNumber()).arg(xml.columnNumber());
}

// text() returns a reference, so what it gives for a null or unknown column must outlive the call.
const QString kEmpty;

} // namespace

RowsetStreamReader::RowsetStreamReader() = default;
RowsetStreamReader::~RowsetStreamReader() = default;
RowsetStreamReader::RowsetStreamReader(RowsetStreamReader &&) noexcept = default;
RowsetStreamReader &RowsetStreamReader::operator=(RowsetStreamReader &&) noexcept = default;

// Returns false in every case, so that a caller can record the error and leave with one "return
// fail(...)". Setting m_done keeps next() from reading on in a file already refused.
bool RowsetStreamReader::fail(const QString &why)
{
    const QString where = m_xml ? position(*m_xml) : QString();
    // Both texts go in with one arg() call: why may quote the file, and a "%2" inside it would be
    // replaced by a second, chained call.
    m_error = where.isEmpty() ? why : QStringLiteral("%1（%2）").arg(why, where);
    m_done = true;
    return false;
}

// A document type or an entity the file does not declare: neither has a place in a
// rowset, and neither is ever expanded.
bool RowsetStreamReader::refuseDeclaration()
{
    if (m_xml->tokenType() == QXmlStreamReader::DTD)
        return fail(QStringLiteral("含有文档类型声明（DOCTYPE），不予读取"));
    return fail(QStringLiteral("含有未声明的实体“%1”，不予读取").arg(m_xml->name().toString()));
}

// The null flag has to be checked here because m_text still holds the previous row's text for a
// column the current row leaves out.
const QString &RowsetStreamReader::text(int index) const
{
    if (index < 0 || index >= m_text.size() || m_null[index])
        return kEmpty;
    return m_text[index];
}

QVariant RowsetStreamReader::value(int index) const
{
    if (isNull(index) || m_rowCount == 0)
        return {};
    const QString &t = m_text[index];
    switch (m_kinds[index]) {
    case ValueKind::Text: return t;
    // readRow() stored the number while checking it, so integers are not parsed a second time; the
    // kinds below are converted from their text at each call.
    case ValueKind::Integer: return m_integers[index];
    case ValueKind::Double: return QStringView(t).trimmed().toDouble();
    case ValueKind::Boolean: {
        bool b = false;
        parseBoolean(t, b);
        return b;
    }
    case ValueKind::DateTime: {
        DateTimeParts parts;
        return parseDateTime(t, parts) ? QVariant(toDateTime(parts)) : QVariant();
    }
    case ValueKind::Binary: return QByteArray::fromHex(QStringView(t).trimmed().toLatin1());
    }
    return {};
}

// The lists of names, types, kinds, texts, null flags and integers share one index and must grow
// together. A new column starts as null. At the cap nothing is changed and false is returned; the
// caller words the error.
bool RowsetStreamReader::addColumn(const QString &rowName, const QString &realName, const QString &type)
{
    if (m_columns.size() >= m_limits.maxColumns)
        return false;
    const int column = int(m_columns.size());
    m_byRowName.insert(rowName.toLower(), column);
    m_index.insert(realName.toLower(), column);
    m_columns << realName;
    m_rowNames << rowName;
    m_types << type;
    m_kinds << kindOf(type);
    m_text.resize(m_columns.size());
    m_null.resize(m_columns.size(), true);
    m_integers.resize(m_columns.size());
    return true;
}

void RowsetStreamReader::setType(int column, const QString &type)
{
    m_types[column] = type;
    m_kinds[column] = kindOf(type);
}

// An AttributeType element: one column, by the name the rows use and the name it shows.
bool RowsetStreamReader::declareColumn()
{
    const QXmlStreamAttributes attributes = m_xml->attributes();
    const QString rowName = attributes.value(QLatin1String("name")).toString();
    if (rowName.isEmpty())
        return fail(QStringLiteral("列声明缺少名称"));
    QString realName = attribute(attributes, kRowsetNs, QLatin1String("name"));
    if (realName.isEmpty())
        realName = rowName;
    if (m_byRowName.contains(rowName.toLower()) || m_index.contains(realName.toLower()))
        return fail(QStringLiteral("列“%1”重复声明").arg(realName));
    if (!addColumn(rowName, realName, attribute(attributes, kDatatypeNs, QLatin1String("type"))))
        return fail(QStringLiteral("列数超过 %1，不予读取").arg(m_limits.maxColumns));
    // Remembers how deep the open declaration lies, so that a datatype element exactly one level
    // below is taken as its type. With the declaration at depth 3, a datatype at depth 4 counts
    // and one at depth 5 does not.
    m_columnDepth = m_depth;
    // From now on the schema rules: readRow() skips attributes it does not know instead of making
    // columns of them.
    m_declared = true;
    return true;
}

// A datatype element inside the column declared last.
void RowsetStreamReader::readColumnType()
{
    const QString type = attribute(m_xml->attributes(), kDatatypeNs, QLatin1String("type"));
    if (!type.isEmpty())
        setType(int(m_columns.size()) - 1, type);
}

// Starts from a fresh state, so one reader can open several files in turn. Returns true once the
// data section begins, with no row read yet. The device is kept as a plain pointer and read
// further by next(), so it must stay alive and open until the rows are done.
bool RowsetStreamReader::open(QIODevice *device, const RowsetLimits &limits)
{
    *this = RowsetStreamReader();
    m_limits = limits;
    if (!device || !device->isReadable()) {
        m_error = QStringLiteral("文件无法读取");
        m_done = true;
        return false;
    }
    // Counted from the current position, where reading starts. A sequential device cannot tell its
    // size ahead; for it, readRow() checks how far the parser has come.
    if (!device->isSequential() && device->size() - device->pos() > limits.maxBytes) {
        m_error = QStringLiteral("文件超过 %1 字节，不予读取").arg(limits.maxBytes);
        m_done = true;
        return false;
    }
    m_device = device;
    m_xml = std::make_unique<QXmlStreamReader>(device);

    while (!m_xml->atEnd()) {
        switch (m_xml->readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference: return refuseDeclaration();
        case QXmlStreamReader::StartElement: {
            ++m_depth;
            const QStringView name = m_xml->name();
            if (m_depth == 1) {
                if (name != QLatin1String("xml"))
                    return fail(QStringLiteral("不是行集文件：根元素为“%1”").arg(m_xml->qualifiedName().toString()));
                m_seenRoot = true;
            } else if (name == QLatin1String("AttributeType")) {
                if (!declareColumn())
                    return false;
            } else if (name == QLatin1String("datatype") && m_columnDepth == m_depth - 1) {
                readColumnType();
            } else if (name == QLatin1String("data") &&
                       m_xml->namespaceUri().compare(kRowsetNs, Qt::CaseInsensitive) == 0) {
                m_dataDepth = m_depth;
                m_seenData = true;
                return true; // the schema is read; the rows follow
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // m_depth still counts the closing element here, so the comparison must come before
            // the decrement.
            if (m_depth == m_columnDepth)
                m_columnDepth = -1;
            --m_depth;
            break;
        default: break;
        }
    }
    return finishDocument();
}

// Called when the XML reader has nothing more to give. It returns false even for a good file: with
// no error set, that means there are no more rows. XML errors are reported first, since a broken
// file may lack the root or the data just because parsing stopped early.
bool RowsetStreamReader::finishDocument()
{
    if (m_xml->hasError())
        return fail(QStringLiteral("XML 格式错误：%1").arg(m_xml->errorString()));
    if (!m_seenRoot)
        return fail(QStringLiteral("文件为空"));
    if (!m_seenData)
        return fail(QStringLiteral("不是行集文件：没有数据部分"));
    m_done = true;
    return false;
}

// The shortcut compares the exact spelling and saves a lower-case copy and a hash lookup per
// value; a miss falls back to the lookup without case. With columns id and name, a row holding
// just name misses at position 0, finds column 1 and stores it there for the next row. Unknown
// names store -1, which is never used as an index.
int RowsetStreamReader::columnOfAttribute(int position, QStringView name)
{
    // Rows name their attributes in the same order as a rule: try where the previous row had it.
    if (position < m_lastOrder.size()) {
        const int guess = m_lastOrder[position];
        if (guess >= 0 && name == m_rowNames[guess])
            return guess;
    } else {
        m_lastOrder.resize(position + 1, -1);
    }
    const int column = m_byRowName.value(name.toString().toLower(), -1);
    m_lastOrder[position] = column;
    return column;
}

bool RowsetStreamReader::readRow()
{
    // Checked before counting, so a file with exactly maxRows rows is still read.
    if (m_rowCount >= m_limits.maxRows)
        return fail(QStringLiteral("行数超过 %1，不予读取").arg(m_limits.maxRows));
    if (m_device->isSequential() && m_xml->characterOffset() > m_limits.maxBytes)
        return fail(QStringLiteral("文件超过 %1 字节，不予读取").arg(m_limits.maxBytes));
    ++m_rowCount;
    // Columns the row does not mention must come out as null, so each flag is raised first and
    // lowered for the attributes found.
    m_null.fill(true);
    const QXmlStreamAttributes attributes = m_xml->attributes();
    int position = 0;
    int faultAt = -1; // the first value not of its column's type
    for (const QXmlStreamAttribute &a : attributes) {
        if (!a.namespaceUri().isEmpty() || !a.prefix().isEmpty())
            continue; // not a column: rowset bookkeeping such as rs:forcenull
        const QStringView attrName = a.name();
        int column = columnOfAttribute(position++, attrName);
        if (column < 0) {
            if (m_declared)
                continue; // an attribute the schema does not declare
            // A schema that declares no column: the rows name them.
            const QString name = attrName.toString();
            if (!addColumn(name, name, QString()))
                return fail(QStringLiteral("列数超过 %1，不予读取").arg(m_limits.maxColumns));
            column = int(m_columns.size()) - 1;
            // position has already moved on, hence the minus one. This replaces the -1 that
            // columnOfAttribute() stored before the column existed.
            m_lastOrder[position - 1] = column;
        }
        // Taken after addColumn(), which resizes m_text and could leave an earlier reference
        // dangling.
        QString &text = m_text[column];
        text = a.value().toString();
        m_null[column] = false;
        if (faultAt >= 0)
            continue; // the row is refused: its other values are only kept to say whose it is
        bool ok = true;
        switch (m_kinds[column]) {
        case ValueKind::Text: break;
        case ValueKind::Integer: m_integers[column] = QStringView(text).trimmed().toLongLong(&ok); break;
        // The number itself is dropped here; just its validity matters, and value() parses the
        // text again when asked.
        case ValueKind::Double: (void)QStringView(text).trimmed().toDouble(&ok); break;
        case ValueKind::Boolean: {
            bool b = false;
            ok = parseBoolean(text, b);
            break;
        }
        case ValueKind::DateTime: {
            DateTimeParts parts;
            ok = parseDateTime(text, parts);
            break;
        }
        case ValueKind::Binary: ok = isHex(text); break;
        }
        if (!ok)
            faultAt = column;
    }
    if (faultAt < 0)
        return true;
    // Keeps the row number, counted from 1, the column and the raw text in separate fields beside
    // the message.
    m_valueFault = {m_rowCount, faultAt, m_text.at(faultAt)};
    return fail(QStringLiteral("第 %1 条记录“%2”列的值“%3”不是 %4 类型")
                    .arg(m_rowCount)
                    .arg(m_columns.at(faultAt), m_text.at(faultAt), m_types.at(faultAt)));
}

// Returns true at the start of a row element, whose values hold until the next call overwrites
// them. The row's end element is met by that next call, which brings m_depth back in step.
bool RowsetStreamReader::next()
{
    if (m_done || !m_xml)
        return false;
    while (!m_xml->atEnd()) {
        switch (m_xml->readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference: return refuseDeclaration();
        case QXmlStreamReader::StartElement: {
            ++m_depth;
            const QStringView name = m_xml->name();
            // The depth inside the data section is not checked, so rows wrapped in a further
            // element are found as well.
            if (m_dataDepth >= 0 && name == QLatin1String("row"))
                return readRow();
            if (m_dataDepth < 0 && name == QLatin1String("AttributeType")) {
                // A column declared after the rows: later rows may carry it.
                if (!declareColumn())
                    return false;
            } else if (m_dataDepth < 0 && name == QLatin1String("datatype") && m_columnDepth == m_depth - 1) {
                readColumnType();
            } else if (m_dataDepth < 0 && name == QLatin1String("data") &&
                       m_xml->namespaceUri().compare(kRowsetNs, Qt::CaseInsensitive) == 0) {
                m_dataDepth = m_depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (m_depth == m_columnDepth)
                m_columnDepth = -1;
            // Behind the data section, declarations count again and another data section may open,
            // which continues the same row numbering.
            if (m_depth == m_dataDepth)
                m_dataDepth = -1;
            --m_depth;
            break;
        default: break;
        }
    }
    return finishDocument();
}

} // namespace rowset
