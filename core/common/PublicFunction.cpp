#include "core/common/PublicFunction.h"

#include "core/common/cError.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace quendal {

QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

bool isBlankValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() || trimSpaces(value.toString()).isEmpty();
}

namespace {

// The date a value stands for: a date, a date and time, or text in the forms
// the database stores ("yyyy-MM-dd", optionally followed by a time).
QDate readDate(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    default: break;
    }
    QString text = trimSpaces(value.toString());
    // The date ends at the first blank or 'T' (a time may follow). A plain scan: this
    // runs for every date cell of a list.
    const auto cut = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'T'; });
    text.truncate(cut - text.cbegin());
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

QString GetFieldStr(const QVariant &value, int mode)
{
    // The text is read and trimmed once: this runs for every cell of a list.
    const QString text = !value.isValid() || value.isNull() ? QString() : value.toString();
    QString trimmed = trimSpaces(text);
    if (trimmed.isEmpty()) {
        switch (mode) {
        case 0: return QStringLiteral(" ");
        case 1: return QStringLiteral("0");
        default: return QString();
        }
    }
    switch (mode) {
    case 0: return trimmed;
    case 2: {
        const QDate d = readDate(value);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : text;
    }
    default: return text;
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
