/*
 * Converts dates between text forms, with QDate in the middle: parse() reads what a user typed or
 * a masked box holds, and the other methods write the date as mask text, ISO text or a display
 * style. Failure travels as a value: an unreadable text gives an invalid QDate, and an invalid
 * QDate gives an empty string, so calls can be chained without checks in between.
 */
#include "editor/DateCodec.h"

#include <QRegularExpression>

namespace dossora {

QDate DateCodec::parse(const QString &text)
{
    // The month sign is required and the day is optional, but a day needs its own sign:
    // "1990年03月15" is no date.
    static const QRegularExpression cjk(
        QStringLiteral("^(\\d{4})\\s*年\\s*(\\d{1,2})\\s*月\\s*(?:(\\d{1,2})\\s*日)?$"));
    // The \2 demands the same separator again, so "1990-03-15" matches and "1990-03.15" does not.
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})([-./])(\\d{1,2})(?:\\2(\\d{1,2}))?$"));
    const QString t = text.trimmed();
    // The day stays 1 when the text names only year and month.
    int year = 0, month = 0, day = 1;
    QRegularExpressionMatch m = cjk.match(t);
    if (m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        if (m.hasCaptured(3) && !m.captured(3).isEmpty())
            day = m.captured(3).toInt();
    } else if ((m = separated.match(t)).hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(3).toInt();
        if (m.hasCaptured(4) && !m.captured(4).isEmpty())
            day = m.captured(4).toInt();
    } else {
        return QDate();
    }
    return QDate(year, month, day); // invalid for a month or day out of range
}

// A half-filled box is not rounded to its month: "1990年03月__日" loses its prompts, becomes
// "1990年03月日" and fits neither pattern, so the result is invalid.
QDate DateCodec::fromMasked(const QString &text, QChar promptChar) { return parse(withoutPrompt(text, promptChar)); }

QString DateCodec::toMasked(const QDate &date, const QString &vbMask)
{
    if (!date.isValid())
        return QString();
    const int parts[] = {date.year(), date.month(), date.day()};
    QString out;
    int group = 0;
    // Characters other than "#" are copied; each run of "#" takes the next part, padded to the
    // run's length. With "####年##月##日", 15 March 1990 gives "1990年03月15日". The length is a
    // minimum, so a part is never cut, and a fourth run writes nothing.
    for (qsizetype i = 0; i < vbMask.size();) {
        if (vbMask[i] != QLatin1Char('#')) {
            out += vbMask[i++];
            continue;
        }
        qsizetype width = 0;
        while (i < vbMask.size() && vbMask[i] == QLatin1Char('#')) {
            ++width;
            ++i;
        }
        out += group < 3 ? QStringLiteral("%1").arg(parts[group], int(width), 10, QLatin1Char('0')) : QString();
        ++group;
    }
    return out;
}

QString DateCodec::toIso(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate DateCodec::fromIso(const QString &text)
{
    // Only the first ten characters count, so "1990-03-15 08:30:00" reads as 1990-03-15.
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString DateCodec::isoFromText(const QString &text) { return toIso(parse(text)); }

QString DateCodec::qtFormat(const QString &vbFormat)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < vbFormat.size();) {
        const QChar c = vbFormat[i];
        qsizetype run = 1;
        // Letters are grouped without regard to case, so "Yyyy" is one run and becomes "yyyy".
        while (i + run < vbFormat.size() && vbFormat[i + run].toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('y') || lower == QLatin1Char('d') || lower == QLatin1Char('s')) {
            out += QString(run, lower);
        } else if (lower == QLatin1Char('m')) {
            // Qt tells months from minutes by case, the older syntax by position: "yyyy.mm" gives
            // "MM", while in "hh:mm" the same letters stay "mm".
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
        } else if (lower == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
        } else if (lower == QLatin1Char('h')) {
            out += QString(run, QLatin1Char('h'));
        } else if (c.isLetter() && c.unicode() < 128) {
            // Any other Latin letter could be a Qt token: keep it as a literal.
            out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
        } else if (c == QLatin1Char('\'')) {
            // Qt writes a literal quote as two quotes, so each one is doubled.
            out += QString(run * 2, c);
        } else {
            out += QString(run, c);
        }
        // An hour makes a following "mm" minutes. Separators such as ":" keep that state, but the
        // next run of letters ends it, so in "hh:mm dd mm" the last "mm" is a month again.
        if (lower == QLatin1Char('h'))
            afterHour = true;
        else if (lower != QLatin1Char(':') && c != QLatin1Char(':'))
            afterHour = afterHour && !c.isLetter();
        i += run;
    }
    return out;
}

QString DateCodec::format(const QDate &date, const QString &vbFormat)
{
    return date.isValid() ? date.toString(qtFormat(vbFormat)) : QString();
}

QString DateCodec::withoutPrompt(const QString &text, QChar promptChar)
{
    QString t = text;
    t.remove(promptChar);
    return t;
}

} // namespace dossora
