#include "exchange/CandidateFault.h"

#include "platform/CleanText.h"

namespace quendal {

namespace {

// A value as a box can show it: no control characters, and not a page long.
QString shownValue(const QVariant &value)
{
    const QString text = platform::cleanText(value.toString());
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

} // namespace

QString CandidateFault::text(const InfoCaptions &captions) const
{
    const QString who = shownValue(name);
    const QString person =
        who.isEmpty() ? QStringLiteral("人员（编号 %1）").arg(id) : QStringLiteral("人员“%1”（编号 %2）").arg(who, id);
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
        return QStringLiteral("超过 %1 个字符（现有 %2 个）").arg(column.maxLength).arg(value.toString().size());
    case Fault::WrongKind: return QStringLiteral("的值“%1”与该项的类型不符").arg(shownValue(value));
    case Fault::BadCharacter: return QStringLiteral("含有数据包无法保存的字符（如控制字符）");
    }
    return {};
}

} // namespace quendal
