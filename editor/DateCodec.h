#pragma once
// Dates between the forms the editor meets: the masked boxes' texts
// ("####年##月##日", "####年##月"), QDate, the ISO text the database stores
// ("yyyy-MM-dd"; a year-month date with day 01) and the display styles of the
// metadata, which use the letters of the older format syntax ("yyyy.mm").

#include "editor/DossoraExport.h"

#include <QDate>
#include <QString>

namespace dossora {

class DOSSORA_EXPORT DateCodec {
public:
    // A date typed or shown in the editor: "1990年03月15日", "1990年03月" (day 1),
    // "1990-03-15", "1990.03", "1990/3/5" and the like, blanks around it ignored.
    // Invalid for anything else, a year alone included.
    static QDate parse(const QString &text);
    // A masked box's text: its prompt characters are removed before reading.
    static QDate fromMasked(const QString &text, QChar promptChar = QLatin1Char('_'));
    // The date as a masked box shows it: the mask's groups of "#" are the year,
    // the month and the day, zero-padded. Empty for an invalid date.
    static QString toMasked(const QDate &date, const QString &vbMask);

    static QString toIso(const QDate &date);   // empty for an invalid date
    static QDate fromIso(const QString &text); // "yyyy-MM-dd", a time part ignored
    // Any text parse() reads, as ISO; empty when it is not a date.
    static QString isoFromText(const QString &text);

    // A display format of the metadata in Qt's syntax: "yyyy年mm月dd日" -> "yyyy年MM月dd日",
    // "yyyy.mm" -> "yyyy.MM"; "mm" after an hour and "nn" are minutes.
    static QString qtFormat(const QString &vbFormat);
    static QString format(const QDate &date, const QString &vbFormat);

    static QString withoutPrompt(const QString &text, QChar promptChar = QLatin1Char('_'));
};

} // namespace dossora
