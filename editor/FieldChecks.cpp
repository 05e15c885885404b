/*
 * Checks typed values against the metadata and resolves typed text to codes. CheckFieldRule splits
 * a field's rule into a kind and a list and passes them to the length or the range check; an empty
 * result means no objection, other text is the message for the user. FindCodeValue looks the text
 * up in the field's code table, exactly first and then by pattern, and stores code and caption in
 * the item only when one single row answers.
 */
#include "editor/FieldChecks.h"

#include "editor/DateCodec.h"
#include "editor/FieldModelError.h"
#include "editor/SqlNames.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

#include <QStringList>

namespace dossora {

namespace db = platform::db;

namespace {

// Only for these styles is a date range's upper bound replaced by today.
bool isDateStyle(const QString &style)
{
    static const QStringList styles{"yyyy.mm", "yyyy-mm", "yyyy.mm.dd", "yyyy-mm-dd"};
    return styles.contains(style, Qt::CaseInsensitive);
}

QString rangeMessage(const cFieldItem &item, const QString &min, const QString &max)
{
    return item.ItemDesc() + QStringLiteral("应该在") + min + QStringLiteral("至") + max + QStringLiteral("之间。");
}

// One matching length is enough: with "15,18" a value of 15 or 18 characters passes. An empty
// value is measured too and gets the message.
QString checkLength(const cFieldItem &item, const QString &value, const QStringList &lengths)
{
    for (const QString &length : lengths) {
        bool ok = false;
        // A list entry that is no number converts to 0; without the ok test it would let an empty
        // value pass.
        if (length.trimmed().toInt(&ok) == value.size() && ok)
            return QString();
    }
    return item.ItemDesc() + QStringLiteral("长度应该为") + lengths.join(QStringLiteral("或")) + QStringLiteral("位。");
}

QString checkRange(const cFieldItem &item, const QString &value, const QStringList &bounds)
{
    const QString type = item.FieldType().toLower();
    if (type == QLatin1String("varchar")) {
        // A varchar range with fewer than two bounds is not checked; further ones are ignored.
        if (bounds.size() < 2)
            return QString();
        const QString min = bounds[0];
        QString max = bounds[1];
        // For a year field the current year replaces the rule's upper bound, which must still be
        // present for the check to run.
        if (item.Style().compare(QLatin1String("yyyy"), Qt::CaseInsensitive) == 0)
            max = platform::Clock::today().toString(QStringLiteral("yyyy"));
        // This compares text, not numbers: "9" sorts after "10", so bounds and values need the
        // same number of digits.
        if (value < min || value > max)
            return rangeMessage(item, min, max);
        return QString();
    }
    if (type == QLatin1String("datetime")) {
        if (bounds.size() != 2)
            return QString();
        const QString min = bounds[0];
        QString max = bounds[1];
        // Today is written in the field's own style, so that it compares with the styled value: on
        // 15 March 1990 "yyyy.mm" makes the bound "1990.03".
        if (isDateStyle(item.Style()))
            max = DateCodec::format(platform::Clock::today(), item.Style());
        // The value is compared as the field's style writes it; a text that is no
        // date is compared as typed.
        const QDate date = DateCodec::parse(value);
        const QString styled = date.isValid() && !item.Style().isEmpty() ? DateCodec::format(date, item.Style())
                               : date.isValid()                          ? DateCodec::toIso(date)
                                                                         : value;
        // Text order equals date order here only for year-first, zero-padded forms, and the rule's
        // bounds must be written in the same form as the field's style.
        if (styled < min || styled > max)
            return rangeMessage(item, min, max);
        return QString();
    }
    return QString();
}

struct Code {
    QString code;
    QString caption;
};

// The one row of a result, or nothing when there are none or several.
Code singleCode(db::RowSet rs)
{
    // Several hits count as no hit, so an ambiguous text never picks a code by row order.
    if (rs.recordCount() != 1)
        return {};
    rs.moveFirst();
    return {rs.text(QStringLiteral("DmCod")), rs.text(QStringLiteral("DmCpt"))};
}

QString likePattern(const QString &text)
{
    // Puts "%" around every character, so "ab" becomes "%a%b%" and finds captions or shorthands
    // holding an "a" and later a "b".
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        // Wildcards typed by the user are matched as themselves.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
        pattern += QLatin1Char('%');
    }
    return pattern;
}

Code lookUp(const QSqlDatabase &conn, const QString &codeTable, const QString &text)
{
    const SqlNames table(conn, codeTable);
    Code found = singleCode(db::query(conn,
                                      QStringLiteral("select DmCod, DmCpt, DmHnd, DmAttr from %1 where DmAttr <> 0 and "
                                                     "(DmCod = ? or DmCpt = ? or DmHnd = ?)")
                                          .arg(table.quotedTable()),
                                      {text, text, text}));
    // The exact match comes first so that a text which also occurs inside other captions still
    // resolves: with captions "ab" and "abc", typing "ab" gives the first, while the pattern alone
    // would find two rows and give nothing. No exact hit, or several, leads on to the pattern.
    if (!found.code.isEmpty() && !found.caption.isEmpty())
        return found;
    const QString pattern = likePattern(text);
    return singleCode(db::query(conn,
                                QStringLiteral("select DmCod, DmCpt, coalesce(DmHnd, '') as DmHnd from %1 "
                                               "where DmAttr <> 0 and DmCod <> '' and DmCpt <> '' and "
                                               "(DmCpt like ? escape '\\' or DmHnd like ? escape '\\') order by DmCod")
                                    .arg(table.quotedTable()),
                                {pattern, pattern}));
}

} // namespace

QString CheckFieldRule(const cFieldItem &item, const QString &value)
{
    const QString rule = item.Check();
    if (rule.isEmpty())
        return QString();
    // A rule reads like "L 15,18". Only the part after the first blank is used, so the list itself
    // must hold no blanks: in "L 15, 18" the 18 would be lost.
    const QStringList parts = rule.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return QString();
    const QString kind = parts[0].toUpper();
    const QStringList list = parts[1].split(QLatin1Char(','));
    if (kind == QLatin1String("L"))
        return checkLength(item, value, list);
    if (kind == QLatin1String("B"))
        return checkRange(item, value, list);
    // An unknown kind of rule is not checked, so the value passes.
    return QString();
}

QString FindCodeValue(const QSqlDatabase &db, cFieldItem &item, const QString &text)
{
    if (text.isEmpty())
        return QString();
    Code found;
    // Both error types end in a message and an empty result; the caller sees the same value as for
    // a text that was not found.
    try {
        found = lookUp(db, item.CodeTable(), text);
    } catch (const db::DbError &e) {
        platform::msgBox(e.message(), platform::Buttons::Ok, platform::Icon::Exclamation, QStringLiteral("信息校对"));
        return QString();
    } catch (const FieldModelError &e) {
        platform::msgBox(e.message(), platform::Buttons::Ok, platform::Icon::Exclamation, QStringLiteral("信息校对"));
        return QString();
    }
    if (found.code.isEmpty() || found.caption.isEmpty())
        return QString();
    // Reached only with both parts known, so code and caption change together; on every earlier
    // return the item keeps its old pair.
    item.setDmcod(found.code);
    item.setDmcpt(found.caption);
    return found.caption;
}

} // namespace dossora
