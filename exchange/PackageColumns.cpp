/*
 * Builds the column declarations for the package's rowset files. The fixed files get literal
 * lists, while an information set gets a lookup by lower-case column name that forSet() fills in
 * two passes: first the kinds in KnownKinds, then the usable rows of S_InfoItem, which replace
 * them. column() and columns() answer from that lookup and fall back to long text for a name it
 * lacks. Keys are lower-cased on insertion and on lookup, and both sides must stay so or a
 * described column would silently become long text.
 */
#include "exchange/PackageColumns.h"

#include "platform/Db.h"

namespace quendal {

using rowset::RowsetColumn;
using Kind = RowsetColumn::Kind;

namespace {

// Text without a stated length holds up to 255 characters, as the editor allows.
constexpr int TextLength = 255;

// The kinds of the candidate table and of the information sets, one letter each:
// t text, c code (text), d date, y year (four-character text), n number, m long text;
// a number after t or c is the text's length.
struct SetKinds {
    // Compared without regard to case, so a caller may spell the table either way.
    const char *table;
    // Entries "name:kind" separated by spaces, with the length directly after the letter, as in
    // "A0115A:c15".
    const char *columns;
};
// The trailing space inside each broken A01 literal is needed, because adjacent literals are
// joined. Without it "A0113:cA0114:c" would be one entry: A0113 would still come out as text, but
// A0114 would be lost and fall back to long text.
constexpr SetKinds KnownKinds[] = {
    {"A01", "A0101:t A0102:c A0103:c A0104:d A0105:c A0106:c A0107:c A0108:d A0109:t A0110:c A0112:c A0113:c "
            "A0114:c A0115:t A0115A:c15 A0116:d A0117:t6 A0118:t A0119:t A0120:t A0121:t A0122:c A0123:c A0124:c "
            "A0125:c A0126:y A0127:y A0128:y A0129:y A0130:y A0131:t18 A0136:n A0137:t A0140:t A0199:n"},
    {"A02", "A0201:d A0201A:d A0202:t A0203:t A0204:c"},
    {"A03", "A0301:d A0301A:d A0302:t A0303:t A0304:c"},
    {"A04", "A0401:d A0402:d A0403:t A0404:t"},
    {"A05", "A0501:d A0502:d A0503:t A0504:t A0505:m A0506:c"},
    {"A06", "A0601:d A0602:t A0603:t A0604:t A0605:t"},
    {"A08", "A0801:t A0802:d A0803:t A0804:t A0805:c A0806:t"},
    {"A09", "A0901:t A0902:t A0904:t A0905:t A0906:t A0907:y A0908:t A0909:t A0910:c"},
    {"A10", "A1001:t A1002:y A1003:c A1004:t A1005:t A1006:t A1007:m"},
    {"A11", "A1101:t A1102:y A1103:t A1104:m"},
    {"A12", "A1201:m"},
    {"A13", "A1301:n A1302:n A1303:n A1304:n A1305:m"},
    {"A14", "A1401:m"},
    {"A15", "A1501:t A1502:c A1503:t A1504:m A1505:t"},
    {"A21", "A2101:t A2104:c A2107:t A2111:c A2112:t A2113:t"},
    {"B01", "B0101:c B0102:m B0103:m"},
};

// Turns one kind such as "c15" into a declaration. The first character picks the kind and the rest
// is the length: "c15" gives text of 15, while a bare "t" leaves nothing to parse and gives
// TextLength.
RowsetColumn fromLetter(const QString &name, const QString &spec)
{
    // An entry without a kind counts as long text, the same result the default branch gives for
    // "m" and for an unlisted letter.
    const QChar letter = spec.isEmpty() ? QChar(u'm') : spec.at(0);
    bool ok = false;
    const int length = spec.mid(1).toInt(&ok);
    switch (letter.unicode()) {
    case 't':
    case 'c': return RowsetColumn::text(name, ok && length > 0 ? length : TextLength);
    case 'd': return RowsetColumn::of(name, Kind::DateTime);
    // A year ignores a stated length and is text of four characters, not a number.
    case 'y': return RowsetColumn::text(name, 4);
    case 'n': return RowsetColumn::of(name, Kind::Integer);
    default: return RowsetColumn::longText(name);
    }
}

// The fixed kinds of one table, lower-case name -> declaration.
QHash<QString, RowsetColumn> knownKinds(const QString &table)
{
    // The result is not empty even for a table missing from KnownKinds: the two key columns below
    // are added whatever the loop finds.
    QHash<QString, RowsetColumn> kinds;
    for (const SetKinds &set : KnownKinds) {
        if (table.compare(QLatin1String(set.table), Qt::CaseInsensitive) != 0)
            continue;
        const QStringList columns = QString::fromLatin1(set.columns).split(u' ', Qt::SkipEmptyParts);
        for (const QString &column : columns) {
            // Splits at the first colon: "A0131:t18" gives the name "A0131" and the kind "t18".
            const QString name = column.section(u':', 0, 0);
            kinds.insert(name.toLower(), fromLetter(name, column.section(u':', 1)));
        }
    }
    // Every set is keyed by the candidate id; a set of several rows also by its record number.
    kinds.insert(QStringLiteral("a00"), RowsetColumn::text(QStringLiteral("A00"), 36, false));
    // The name is built from the table's own: for A02 it is A0299.
    const QString recordNumber = table + QStringLiteral("99");
    kinds.insert(recordNumber.toLower(), RowsetColumn::of(recordNumber, Kind::Integer, false));
    return kinds;
}

} // namespace

RowsetColumn PackageColumns::fallback(const QString &name) { return RowsetColumn::longText(name); }

// These declarations stand apart from those of the A01 set: A0115A carries a caption here and so
// gets TextLength, where the set's A0115A is a code of 15, and A0104 is text of 10 rather than a
// date.
QVector<RowsetColumn> PackageColumns::personList()
{
    return {
        RowsetColumn::of(QStringLiteral("A0199"), Kind::Integer),
        RowsetColumn::text(QStringLiteral("A00"), 36, false),
        RowsetColumn::text(QStringLiteral("A0101"), TextLength),
        RowsetColumn::text(QStringLiteral("A0115"), TextLength),
        RowsetColumn::text(QStringLiteral("A0104"), 10), // the date as text, yyyy-mm-dd
        RowsetColumn::text(QStringLiteral("A0102"), TextLength),
        RowsetColumn::text(QStringLiteral("dmCod"), 15),
        RowsetColumn::text(QStringLiteral("A0115A"), TextLength),
    };
}

QVector<RowsetColumn> PackageColumns::unitCode()
{
    // A level code has at most five groups of three characters, which is where 15 suffices for
    // DmLevCod; units() declares the same length.
    return {
        RowsetColumn::text(QStringLiteral("Dmcod"), 15),
        RowsetColumn::text(QStringLiteral("DmCpt"), TextLength),
        RowsetColumn::text(QStringLiteral("DmLevCod"), 15),
    };
}

QVector<RowsetColumn> PackageColumns::version()
{
    return {
        RowsetColumn::of(QStringLiteral("VerCod"), Kind::Integer),
        RowsetColumn::text(QStringLiteral("Ver"), TextLength),
        RowsetColumn::text(QStringLiteral("VerRemark"), TextLength),
        RowsetColumn::text(QStringLiteral("VerValue"), TextLength),
    };
}

// DmCod is the one column here declared as not nullable. The two codes are held to 15 characters
// and the postal code to 6; the other columns take TextLength.
QVector<RowsetColumn> PackageColumns::units()
{
    // Every column of the unit table, a code table's shorthand included: a receiver copies
    // each column of this file into its own table by name, and a file without one of them
    // leaves that column of the received units empty.
    return {
        RowsetColumn::text(QStringLiteral("DmCod"), 15, false),
        RowsetColumn::text(QStringLiteral("DmCpt"), TextLength),
        RowsetColumn::text(QStringLiteral("DmHnd"), TextLength),
        RowsetColumn::text(QStringLiteral("DmLevCod"), 15),
        RowsetColumn::text(QStringLiteral("Address"), TextLength),
        RowsetColumn::text(QStringLiteral("PostalCode"), 6),
        RowsetColumn::text(QStringLiteral("PhoneCode"), TextLength),
        RowsetColumn::text(QStringLiteral("PersonName"), TextLength),
        RowsetColumn::text(QStringLiteral("DmAbr"), TextLength),
        RowsetColumn::text(QStringLiteral("DmAttr"), TextLength),
    };
}

// The type is matched after trimming and without regard to case. On false, `column` is left
// untouched, so the caller must not use it.
bool PackageColumns::fromFieldType(const QString &name, const QString &fieldType, const QString &fieldLength,
                                   RowsetColumn &column)
{
    const QString type = fieldType.trimmed().toLower();
    if (type == u"varchar" || type == u"char" || type == u"nvarchar" || type == u"nchar" || type == u"text") {
        bool ok = false;
        const int length = fieldLength.trimmed().toInt(&ok);
        // A length that is missing, unreadable, zero, negative or above 255 becomes 255: "20"
        // stays 20, while "300" and "abc" both give 255. "text" belongs to this branch and is
        // therefore bounded, unlike "ntext" and "memo" below.
        column = RowsetColumn::text(name, ok && length > 0 && length <= TextLength ? length : TextLength);
    } else if (type == u"ntext" || type == u"memo" || type == u"longtext") {
        column = RowsetColumn::longText(name);
    } else if (type == u"int" || type == u"integer" || type == u"long") {
        column = RowsetColumn::of(name, Kind::Integer);
    } else if (type == u"smallint") {
        column = RowsetColumn::of(name, Kind::SmallInt);
    } else if (type == u"tinyint" || type == u"byte") {
        column = RowsetColumn::of(name, Kind::Byte);
    } else if (type == u"datetime" || type == u"date" || type == u"smalldatetime") {
        column = RowsetColumn::of(name, Kind::DateTime);
    } else if (type == u"bit" || type == u"boolean" || type == u"yesno") {
        column = RowsetColumn::of(name, Kind::Boolean);
    } else if (type == u"float" || type == u"double" || type == u"real" || type == u"numeric" ||
               type == u"decimal" || type == u"money") {
        column = RowsetColumn::of(name, Kind::Double);
    } else {
        return false;
    }
    return true;
}

PackageColumns PackageColumns::forSet(const QSqlDatabase &db, const QString &tableName)
{
    PackageColumns result;
    result.m_table = tableName;
    // The fixed kinds go in first, so that a field S_InfoItem leaves out, or describes with an
    // unknown type, still keeps its declaration.
    result.m_described = knownKinds(tableName);
    // The installation's own description of the fields it edits is the more precise one.
    const auto items = platform::db::query(
        db, QStringLiteral("SELECT ItemName, FieldType, FieldLength FROM S_InfoItem WHERE tblname = ?"), {tableName});
    for (int r = 0; r < items.recordCount(); ++r) {
        const QString name = items.at(r, 0).toString().trimmed();
        RowsetColumn column;
        if (!name.isEmpty() &&
            fromFieldType(name, items.at(r, 1).toString(), items.at(r, 2).toString(), column)) {
            // fromFieldType() knows nothing of nullability, so it is carried over from the entry
            // being replaced. Without this, a row describing A00 would make the candidate id
            // nullable.
            const auto known = result.m_described.constFind(name.toLower());
            if (known != result.m_described.cend())
                column.nullable = known->nullable;
            // Replaces any entry with the same key, so when two rows describe one field the later
            // row wins.
            result.m_described.insert(name.toLower(), column);
        }
    }
    return result;
}

RowsetColumn PackageColumns::column(const QString &name) const
{
    const auto found = m_described.constFind(name.toLower());
    if (found == m_described.cend())
        return fallback(name);
    // Works on a copy, because the stored declaration keeps the spelling of KnownKinds or
    // S_InfoItem.
    RowsetColumn column = *found;
    column.name = name; // the spelling the table has
    return column;
}

// Gives one declaration per name in the order given, so positions in the result match positions in
// `names`; unknown names get the fallback and are not dropped.
QVector<RowsetColumn> PackageColumns::columns(const QStringList &names) const
{
    QVector<RowsetColumn> result;
    result.reserve(names.size());
    for (const QString &name : names)
        result.append(column(name));
    return result;
}

} // namespace quendal
