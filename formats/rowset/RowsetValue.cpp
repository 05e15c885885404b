/*
 * Turns a QVariant into the text a rowset column stores, or says why it cannot, and escapes that
 * text for an XML attribute. format() chooses a rule by the column's kind; numbers, dates and
 * yes/no values are parsed and written afresh, while text is kept as given and only tested.
 * check() runs the same code and drops the text, so the two cannot disagree. escapeInto() is a
 * separate later step that uses the same character test. Nothing is remembered between calls.
 */
#include "formats/rowset/RowsetValue.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace rowset {

namespace {

// Whether the code unit at `i` can stand in XML 1.0; `i` moves past a surrogate pair.
bool isXmlCodeUnit(const QString &text, qsizetype &i)
{
    const QChar c = text.at(i);
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return true;
    // A low surrogate seen here stands alone, since a valid pair is consumed whole by the branch
    // below.
    if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF || c.isLowSurrogate())
        return false;
    if (c.isHighSurrogate()) {
        if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
            return false;
        // Leaves `i` on the second half of the pair, so the caller's own ++i lands on the next
        // character. With U+1F600 at 0, `i` comes back as 1 and the loop goes on at 2.
        ++i;
    }
    return true;
}

bool isXmlText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isXmlCodeUnit(text, i))
            return false;
    }
    return true;
}

// Both bounds are allowed values, and `out` is written only on success.
bool integerText(const QVariant &value, qint64 low, qint64 high, QString &out)
{
    bool ok = false;
    qint64 n = 0;
    if (value.typeId() == QMetaType::QString) {
        n = value.toString().trimmed().toLongLong(&ok);
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Refuses a fraction: 2.5 is cut to 2, which no longer equals 2.5, while 3.0 passes and is
        // written as 3.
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
    // Writing the parsed number gives each value one spelling: the text " 007 " becomes 7.
    out = QString::number(n);
    return true;
}

// Dates are written as the fields they hold: no time zone is consulted, so a local-time gap cannot
// move a value and no zone data is read per value. A text without a zone of its own keeps its fields.
bool dateTimeText(const QVariant &value, QString &out)
{
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    const auto midnight = [](QDate d) { return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime(); };
    QDateTime dt;
    switch (value.typeId()) {
    case QMetaType::QDate: dt = midnight(value.toDate()); break;
    case QMetaType::QDateTime: dt = value.toDateTime(); break;
    default: {
        const QString s = value.toString().trimmed();
        // A date alone is midnight; a text that already names its zone or offset fails with the "Z"
        // added and is read as it is.
        if (s.size() == 10)
            dt = midnight(QDate::fromString(s, Qt::ISODate));
        // The added "Z" makes Qt take the fields as UTC, where no hour is skipped, so 02:30 stays
        // 02:30 on a day when local clocks jump over it.
        if (!dt.isValid())
            dt = QDateTime::fromString(s + QLatin1Char('Z'), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            dt = midnight(QDate::fromString(s, Qt::ISODate));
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

RowsetValue::Fault RowsetValue::format(const RowsetColumn &column, const QVariant &value, QString &text)
{
    using Kind = RowsetColumn::Kind;
    text.clear();
    // Null leaves before the kind is looked at. An empty string is not Null: it fits a text column
    // but fails in a number column, because it does not parse.
    if (!value.isValid() || value.isNull())
        return Fault::None;
    bool ok = true;
    switch (column.kind) {
    case Kind::Text:
    case Kind::LongText:
        text = value.toString();
        // A maxLength of 0 or less sets no limit. The length counts UTF-16 code units, so a
        // character outside the BMP counts as two. A text that is both too long and badly formed
        // is reported as TooLong.
        if (column.kind == Kind::Text && column.maxLength > 0 && text.size() > column.maxLength)
            return Fault::TooLong;
        return isXmlText(text) ? Fault::None : Fault::BadCharacter;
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
            // A refused text also gets "True" here; only `ok` tells the two apart.
            text = (s == QLatin1String("false") || s == QLatin1String("0")) ? QStringLiteral("False")
                                                                            : QStringLiteral("True");
        } else {
            text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        }
        break;
    }
    return ok ? Fault::None : Fault::WrongKind;
}

RowsetValue::Fault RowsetValue::check(const RowsetColumn &column, const QVariant &value)
{
    QString text;
    return format(column, value, text);
}

QString RowsetValue::faultText(Fault fault, const RowsetColumn &column, const QVariant &value)
{
    switch (fault) {
    case Fault::None: break;
    case Fault::TooLong: return QStringLiteral("超过 %1 个字符").arg(column.maxLength);
    case Fault::WrongKind: return QStringLiteral("的值“%1”与列类型不符").arg(value.toString());
    case Fault::BadCharacter: return QStringLiteral("含有 XML 无法表示的字符");
    }
    return {};
}

// When this returns false, `out` already holds the part before the bad character, so the caller
// must drop it.
bool RowsetValue::escapeInto(const QString &text, QString &out)
{
    // Runs of characters that stand as they are go in at once.
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run)
            out += QStringView(text).mid(run, end - run);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        QLatin1String entity;
        switch (c) {
        case '&': entity = QLatin1String("&amp;"); break;
        case '<': entity = QLatin1String("&lt;"); break;
        case '>': entity = QLatin1String("&gt;"); break;
        case '\'': entity = QLatin1String("&apos;"); break;
        case '"': entity = QLatin1String("&quot;"); break;
        case '\r': entity = QLatin1String("&#xD;"); break;
        case '\n': entity = QLatin1String("&#xA;"); break;
        case '\t': entity = QLatin1String("&#x9;"); break;
        default:
            if (c >= 0x20 && c < 0xD800)
                continue; // the common case: no entity, no check needed
            if (!isXmlCodeUnit(text, i))
                return false;
            continue;
        }
        flush(i);
        out += entity;
        // The next run starts after the replaced character. For "a<b" the flush at 1 adds "a", the
        // entity follows, `run` becomes 2 and the last flush adds "b".
        run = i + 1;
    }
    flush(text.size());
    return true;
}

} // namespace rowset
