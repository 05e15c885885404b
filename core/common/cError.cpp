/*
 * Turns failures into numbers and Chinese texts and shows them in one form of message box. Both
 * ways of reporting end in the same helper: one starts from a number and looks up its description,
 * the other takes an exception's text and works out its number. A std::exception thrown while
 * reporting is logged instead of reaching the caller.
 */
#include "core/common/cError.h"

#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QtGlobal>

namespace quendal {

QString ErrorDescription(int number)
{
    switch (number) {
    case ErrInvalidCall: return QStringLiteral("无效的过程调用或参数");
    case ErrSubscript: return QStringLiteral("下标越界");
    case ErrTypeMismatch: return QStringLiteral("类型不匹配");
    case ErrObjectNotSet: return QStringLiteral("对象变量未设置");
    case ErrInvalidNull: return QStringLiteral("无效使用 Null");
    case ErrKeyNotUnique: return QStringLiteral("此键已与集合中的某个元素关联");
    case ErrItemNotFound: return QStringLiteral("在集合中找不到该项");
    case ErrDatabase: return QStringLiteral("数据库操作失败");
    default: return QStringLiteral("未定义的错误");
    }
}

// what() carries the text as UTF-8 and m_description the same text as a QString; an empty
// description is replaced in both.
RunError::RunError(int number, const QString &description)
    : std::runtime_error((description.isEmpty() ? ErrorDescription(number) : description).toStdString()),
      m_number(number), m_description(description.isEmpty() ? ErrorDescription(number) : description)
{}

int errorNumber(const std::exception &e)
{
    if (const auto *run = dynamic_cast<const RunError *>(&e))
        return run->number();
    if (dynamic_cast<const platform::db::DbError *>(&e))
        return ErrDatabase;
    // Exceptions of other types have no number of their own and are reported as 5.
    return ErrInvalidCall;
}

namespace {

void report(const QString &prefix, const QString &description, int number)
{
    try {
        platform::beep();
        // The number follows after ". ", so a sentence's own full stop goes.
        QString text = description;
        if (text.endsWith(u'。'))
            text.chop(1);
        // Prefix "A" with ErrSubscript gives "A 下标越界. 9".
        platform::msgBox(prefix + u' ' + text + QStringLiteral(". ") + QString::number(number));
    } catch (const std::exception &e) {
        // Nowhere left to show it; the program goes on.
        qWarning("afx_GenericError: %s. %d", qUtf8Printable(platform::failureReason(e)), errorNumber(e));
    }
}

} // namespace

void ReportError(const QString &prefix, int number) { report(prefix, ErrorDescription(number), number); }

// A library's words follow its sentence, since this box has no details to keep them in.
void ReportError(const QString &prefix, const std::exception &e)
{
    report(prefix, platform::failureReason(e), errorNumber(e));
}

} // namespace quendal
