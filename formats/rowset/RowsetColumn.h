#pragma once
// How one column of a rowset file is declared: its name, its kind and, for text, its
// length. A peer assigns the values straight into its own typed fields, so the declared
// kind must be the one of the database column the values come from.

#include <QString>

namespace rowset {

struct RowsetColumn {
    enum class Kind {
        Text,     // string of at most maxLength characters
        LongText, // string without a practical length limit
        Integer,  // 32-bit integer
        SmallInt, // 16-bit integer
        Byte,     // 0..255
        Double,   // 8-byte floating point
        DateTime, // date, with or without a time of day
        Boolean,
    };

    QString name;
    Kind kind = Kind::Text;
    int maxLength = 255; // only for Text
    bool nullable = true;

    static RowsetColumn text(const QString &name, int maxLength, bool nullable = true)
    {
        return {name, Kind::Text, maxLength, nullable};
    }
    static RowsetColumn longText(const QString &name, bool nullable = true)
    {
        return {name, Kind::LongText, 0, nullable};
    }
    static RowsetColumn of(const QString &name, Kind kind, bool nullable = true) { return {name, kind, 0, nullable}; }
};

} // namespace rowset
