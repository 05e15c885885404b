#pragma once
// Whether a value fits a declared rowset column, and its text in the file. One rule
// for whoever asks: the writer refuses a value by it, and a reader that stores what
// it reads checks by it too, so nothing is taken in that could not be written out.

#include "formats/rowset/RowsetColumn.h"

#include <QString>
#include <QVariant>

namespace rowset {

class RowsetValue {
public:
    enum class Fault {
        None,
        TooLong,      // text over the column's length
        WrongKind,    // not a value of the column's kind (a number, a date, yes/no)
        BadCharacter, // a character XML 1.0 cannot carry
    };

    // The value's text as it goes into the file, not yet escaped; a fault leaves
    // `text` undefined. Null (or an invalid QVariant) fits every column and gives
    // the empty text.
    static Fault format(const RowsetColumn &column, const QVariant &value, QString &text);
    static Fault check(const RowsetColumn &column, const QVariant &value);

    // What is wrong, worded to follow a column's name: "超过 20 个字符",
    // "的值“x”与列类型不符", "含有 XML 无法表示的字符".
    static QString faultText(Fault fault, const RowsetColumn &column, const QVariant &value);

    // Appends the text escaped for an attribute in single quotes. False for a
    // character XML 1.0 cannot carry (most controls, U+FFFE, U+FFFF, a lone surrogate).
    static bool escapeInto(const QString &text, QString &out);
};

} // namespace rowset
