#include "core/common/PublicFunction.h"

#include "core/common/cError.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace quendal {

namespace {

// The text without its leading and trailing blanks (spaces only).
QStringView spacesTrimmed(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

} // namespace

QString trimSpaces(const QString &text)
{
    const QStringView trimmed = spacesTrimmed(text);
    return text.mid(trimmed.data() - text.constData(), trimmed.size());
}

bool isBlankValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() || trimSpaces(value.toString()).isEmpty();
}

namespace {

// "yyyy-MM-dd" exactly, a valid date: the form the database stores, shown as it is.
bool isStoredDate(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        parts[part] = parts[part] * 10 + (c - u'0');
    }
    return QDate(parts[0], parts[1], parts[2]).isValid();
}

// The date a text stands for in the forms the database stores ("yyyy-MM-dd",
// optionally followed by a time).
QDate readDate(const QString &trimmed)
{
    // The date ends at the first blank or 'T' (a time may follow). A plain scan: this
    // runs for every date cell of a list.
    const auto cut = std::find_if(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c == u' ' || c == u'T'; });
    const QString text = trimmed.left(cut - trimmed.cbegin());
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

QString dateText(const QVariant &value, const QString &trimmed)
{
    QDate d;
    switch (value.typeId()) {
    case QMetaType::QDate: d = value.toDate(); break;
    case QMetaType::QDateTime: d = value.toDateTime().date(); break;
    default:
        if (isStoredDate(trimmed))
            return trimmed;
        d = readDate(trimmed);
        break;
    }
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
}

} // namespace

QString GetFieldStr(const QVariant &value, int mode)
{
    // The value's text is made once: this runs for every cell of a list.
    const QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
    const QString trimmed = trimSpaces(text);
    if (trimmed.isEmpty()) {
        switch (mode) {
        case FieldStrMode::Trimmed: return QStringLiteral(" ");
        case FieldStrMode::ZeroIfBlank: return QStringLiteral("0");
        default: return QString();
        }
    }
    switch (mode) {
    case FieldStrMode::Trimmed: return trimmed;
    case FieldStrMode::Date: return dateText(value, trimmed);
    default: return text;
    }
}

QStringView GetFieldStrView(std::optional<QStringView> text, int mode, QString &made)
{
    const QStringView whole = text.value_or(QStringView());
    const QStringView trimmed = spacesTrimmed(whole);
    if (trimmed.isEmpty()) {
        switch (mode) {
        case FieldStrMode::Trimmed: return u" ";
        case FieldStrMode::ZeroIfBlank: return u"0";
        default: return {};
        }
    }
    switch (mode) {
    case FieldStrMode::Trimmed: return trimmed;
    case FieldStrMode::Date:
        if (isStoredDate(trimmed))
            return trimmed;
        made = dateText(QVariant(whole.toString()), trimmed.toString());
        return made;
    default: return whole;
    }
}

QString PadStr(const QVariant &value, int length, const QString &fill, bool onLeft)
{
    if (!value.isValid() || value.isNull())
        throw RunError(ErrInvalidNull);
    if (fill.isEmpty())
        throw RunError(ErrInvalidCall);
    const QString text = trimSpaces(value.toString());
    if (text.size() > length)
        throw RunError(ErrInvalidCall);
    const QString pad(length - text.size(), fill[0]);
    return onLeft ? pad + text : text + pad;
}

QString PadStrBySide(const QString &text, int side, const QString &fill, int length)
{
    if ((side != 0 && side != 1) || text.size() >= length)
        return text;
    const QString pad = fill.repeated(length - text.size());
    return side == 0 ? pad + text : text + pad;
}

QString GetIIfNullSql(const QString &field, const QString &defaultValue, bool numeric)
{
    // SQLite knows IIf, so the expression keeps the form every caller builds on.
    if (numeric)
        return QStringLiteral(" IIf(%1 is null,%2,%1)").arg(field, defaultValue);
    QString literal = defaultValue;
    literal.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral(" IIf(%1 is null,'%2',%1)").arg(field, literal);
}

platform::db::RowSet GetRecordset(const QSqlDatabase &conn, const QString &sql, const QVariantList &params)
{
    return platform::db::query(conn, sql, params);
}

} // namespace quendal
