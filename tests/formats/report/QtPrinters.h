/*
 * Printers that GoogleTest picks up by overload when an assertion on a QString or QStringList
 * fails. They stand in the global namespace, as the Qt types do, so that the lookup finds them; a
 * list prints its items through the string's printer.
 */
#pragma once
// Failure messages show texts as text (escaped control characters), not as code units.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"';
    for (QChar c : text) {
        if (c == u'\r')
            *os << "\\r";
        else if (c == u'\n')
            *os << "\\n";
        else if (c == u'\t')
            *os << "\\t";
        else if (c.unicode() == 0x7f)
            *os << "\\x7f";
        else
            *os << QString(c).toStdString();
    }
    *os << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(list.at(i), os);
    }
    *os << '}';
}
