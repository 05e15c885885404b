/*
 * Turns a bad candidate value in a data package into a message for the clerk.
 * candidateValueRefusal starts from the value a stream reader stopped at, works out the
 * candidate's id and name, has problemOf word the problem by the column's kind, and lets text()
 * join the parts into a sentence. The other problemOf does the wording for faults found by the
 * rowset value rule. Names and quoted values go through shownValue first.
 */
#include "exchange/CandidateFault.h"

#include "core/common/PublicFunction.h"
#include "platform/CandidateId.h"
#include "platform/CleanText.h"

namespace quendal {

namespace {

// A value as a box can show it: no control characters, and not a page long.
QString shownValue(const QVariant &value)
{
    // Cleaning comes before measuring, so removed characters don't count: 40 characters are shown
    // whole, 41 become 40 and an ellipsis.
    const QString text = platform::cleanText(value.toString());
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

} // namespace

QString CandidateFault::text(const InfoCaptions &captions) const
{
    const QString who = shownValue(name);
    // A name that is missing or empty after cleaning leaves the id alone to identify the person.
    const QString person =
        who.isEmpty() ? QStringLiteral("人员（编号 %1）").arg(id) : QStringLiteral("人员“%1”（编号 %2）").arg(who, id);
    // The two-argument arg() fills both places in one pass, so a %2 inside a caption stays as it
    // is. The problem is appended, not substituted, for the same reason.
    return person +
           QStringLiteral("的“%1”中“%2”").arg(captions.setCaption(table), captions.fieldCaption(table, column)) +
           problem;
}

QString CandidateFault::problemOf(rowset::RowsetValue::Fault fault, const rowset::RowsetColumn &column,
                                  const QVariant &value)
{
    using Fault = rowset::RowsetValue::Fault;
    switch (fault) {
    case Fault::None: break;
    case Fault::TooLong:
        // Counts the full value, not the shortened one.
        return QStringLiteral("超过 %1 个字符（现有 %2 个）").arg(column.maxLength).arg(value.toString().size());
    case Fault::WrongKind: return QStringLiteral("的值“%1”与该项的类型不符").arg(shownValue(value));
    case Fault::BadCharacter: return QStringLiteral("含有数据包无法保存的字符（如控制字符）");
    }
    // Reached for Fault::None: no fault gives an empty text.
    return {};
}

QString CandidateFault::problemOf(rowset::RowsetStreamReader::ValueKind kind, const QString &text)
{
    using Kind = rowset::RowsetStreamReader::ValueKind;
    const QString value = shownValue(text);
    switch (kind) {
    case Kind::DateTime: return QStringLiteral("的值“%1”不是日期").arg(value);
    case Kind::Integer: return QStringLiteral("的值“%1”不是整数").arg(value);
    case Kind::Double: return QStringLiteral("的值“%1”不是数").arg(value);
    case Kind::Boolean: return QStringLiteral("的值“%1”不是“是”或“否”").arg(value);
    case Kind::Binary:
    case Kind::Text: break;
    }
    // Binary and text columns have no wording of their own and get the general one.
    return QStringLiteral("的值“%1”与该项的类型不符").arg(value);
}

std::optional<PackageRefusal> candidateValueRefusal(const rowset::RowsetStreamReader &reader, const QString &table,
                                                    const QString &entry, const InfoCaptions &captions,
                                                    const QHash<QString, QString> &names)
{
    const rowset::RowsetStreamReader::ValueFault &fault = reader.valueFault();
    // A negative column means the reader did not stop at a value.
    if (fault.column < 0)
        return std::nullopt;
    // The id is trimmed and put in upper case before the check, and the same form looks up the
    // name, so the keys of names must be upper case too.
    const QString id = trimSpaces(reader.text(reader.indexOf(QStringLiteral("A00")))).toUpper();
    if (!platform::isCandidateId(id))
        return std::nullopt;
    const int nameAt = reader.indexOf(QStringLiteral("A0101"));
    // When A0101 is itself the faulty column, its text is not used as the name; names supplies it,
    // or an empty string for an unknown id.
    const QString name = nameAt >= 0 && nameAt != fault.column ? reader.text(nameAt) : names.value(id);
    const CandidateFault candidate{id, name, table, reader.columnNames().at(fault.column),
                                   CandidateFault::problemOf(reader.valueKind(fault.column), fault.text)};
    return PackageRefusal{candidate.text(captions) + QStringLiteral("，不能导入！"),
                          entry + QStringLiteral("：") + reader.errorString()};
}

} // namespace quendal
