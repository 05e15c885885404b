#include "platform/FailureBox.h"

#include "platform/Db.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// What a library's failure means for the clerk: a sentence that stands alone,
// and the same cause as the reason of a failed write with its advice apart, so
// that a write's message can say what was not done first.
struct Cause {
    const char16_t *sentence;
    const char16_t *reason;
    const char16_t *advice;
};

constexpr Cause kDiskFull{u"磁盘已满，数据没有写入。请腾出磁盘空间后再试。", u"磁盘已满", u"请腾出磁盘空间后再试。"};
constexpr Cause kReadOnly{u"文件或所在文件夹是只读的，或没有访问权限。请检查文件和文件夹的属性与权限后再试。",
                          u"文件或所在文件夹是只读的，或没有访问权限，不能写入",
                          u"请检查文件和文件夹的属性与权限后再试。"};
// SQLite says this also when the database file or its folder was moved or removed
// under the running program.
constexpr Cause kDatabaseReadOnly{u"数据库文件不能写入：数据库文件或程序文件夹是只读的、没有访问权限，或已被移走、删除。",
                                  u"数据库文件不能写入，数据库文件或程序文件夹是只读的、没有访问权限，或已被移走、删除",
                                  u"请检查程序文件夹后再试。"};
constexpr Cause kDamagedDatabase{u"数据库文件已损坏，或不是数据库文件。", u"数据库文件已损坏，或不是数据库文件", u""};
constexpr Cause kDamagedArchive{u"压缩文件已损坏，或不是压缩文件。", u"压缩文件已损坏，或不是压缩文件", u""};
constexpr Cause kBusy{u"文件正被其他程序使用或已被锁定。请关闭使用它的程序后再试。",
                      u"数据库或文件正被其他程序使用，或已被锁定", u"请关闭使用它的程序后再试。"};
constexpr Cause kUnreadable{u"文件无法打开：文件或所在文件夹不存在，或没有访问权限。",
                            u"文件或所在文件夹不存在，或没有访问权限", u""};
constexpr Cause kDiskError{u"读写磁盘时出错：文件或所在文件夹可能已被移走或删除，或磁盘出了故障。",
                           u"读写磁盘时出错，文件或所在文件夹可能已被移走或删除，或磁盘出了故障",
                           u"请检查程序文件夹和磁盘后再试。"};
// libzip's word for a failure it cannot name; nothing else of the program says it.
constexpr Cause kArchiveGeneral{u"压缩文件操作失败，原因不明。", u"压缩文件操作失败，原因不明", u""};
constexpr Cause kDatabaseGeneral{u"数据库操作失败。", u"数据库操作失败", u""};

// Phrases of SQLite, libzip, zlib and the C library (strerror) and their causes.
// The first phrase found in a text decides; a text is matched without regard to
// case because the libraries capitalise differently. A phrase of the C library
// names its error number: where the clerk's language is installed, Qt and the C
// library say it in that language ("设备中已没有剩余空间"), and that is matched too.
struct KnownCause {
    const char16_t *phrase;
    const Cause *cause;
    int code = 0; // the C library's error number the phrase is the text of
};

const KnownCause kKnownCauses[] = {
    {u"database or disk is full", &kDiskFull},
    {u"No space left on device", &kDiskFull, ENOSPC},
    {u"Disk quota exceeded", &kDiskFull, EDQUOT},
    {u"File too large", &kDiskFull, EFBIG},
    {u"attempt to write a readonly database", &kDatabaseReadOnly},
    {u"Read-only file system", &kReadOnly, EROFS},
    {u"Permission denied", &kReadOnly, EACCES},
    {u"Operation not permitted", &kReadOnly, EPERM},
    {u"database disk image is malformed", &kDamagedDatabase},
    {u"file is not a database", &kDamagedDatabase},
    {u"Not a zip archive", &kDamagedArchive},
    {u"Zip archive inconsistent", &kDamagedArchive},
    {u"CRC error", &kDamagedArchive},
    {u"Compressed data invalid", &kDamagedArchive},
    {u"Premature end of file", &kDamagedArchive},
    {u"Zlib error", &kDamagedArchive},
    {u"database is locked", &kBusy},
    {u"database table is locked", &kBusy},
    {u"Device or resource busy", &kBusy, EBUSY},
    {u"Resource temporarily unavailable", &kBusy, EAGAIN},
    {u"Text file busy", &kBusy, ETXTBSY},
    {u"unable to open database file", &kUnreadable},
    {u"No such file or directory", &kUnreadable, ENOENT},
    {u"disk I/O error", &kDiskError},
    {u"Input/output error", &kDiskError, EIO},
    {u"Unknown error", &kArchiveGeneral},
};

// The phrase as the running program's Qt and C library say it, where that differs
// from the English one: Qt translates a few of the system's errors itself.
QStringList localPhrases(const KnownCause &known)
{
    QStringList phrases;
    if (known.code == 0)
        return phrases;
    const QString english = QString::fromUtf16(known.phrase);
    const QByteArray latin = english.toLatin1();
    for (const QString &local : {QCoreApplication::translate("QIODevice", latin.constData()),
                                 QString::fromLocal8Bit(std::strerror(known.code))}) {
        if (!local.isEmpty() && local.compare(english, Qt::CaseInsensitive) != 0 && !phrases.contains(local))
            phrases << local;
    }
    return phrases;
}

const Cause *knownCause(const QString &text)
{
    for (const KnownCause &known : kKnownCauses) {
        if (text.contains(QStringView(known.phrase), Qt::CaseInsensitive))
            return known.cause;
        for (const QString &local : localPhrases(known))
            if (text.contains(local, Qt::CaseInsensitive))
                return known.cause;
    }
    return nullptr;
}

bool isIdeograph(QChar c) { return c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF; }

// Where the program framed a library's words it knows no cause for ("“A08.xml”
// 无法解压：…"), the library's part: the text after the last full-width colon,
// when it holds words of a Latin script and no Chinese. -1 when there is none.
qsizetype libraryTail(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(u'：');
    if (colon <= 0)
        return -1;
    const QStringView tail = QStringView(text).mid(colon + 1).trimmed();
    bool word = false;
    for (qsizetype i = 0; i < tail.size(); ++i) {
        if (isIdeograph(tail[i]))
            return -1;
        if (i > 0 && tail[i] == u' ' && tail[i - 1].isLetter() && i + 1 < tail.size() && tail[i + 1].isLetter())
            word = true;
    }
    return word ? colon : -1;
}

// The text without its closing full stop or exclamation, to go on after a colon.
QString withoutClosingMark(QString text)
{
    while (!text.isEmpty() && QStringView(u"。！!.；;").contains(text.back()))
        text.chop(1);
    return text;
}

// A failure's text sorted out: the reason as the clerk reads it, the advice that
// goes with it, and the library's words for the details.
struct Sorted {
    QString sentence; // standing alone
    QString reason;   // following what was not done
    QString advice;
    QString details;
};

Sorted sortOut(const QString &text, bool fromLibrary, const Cause &general)
{
    if (const Cause *cause = knownCause(text))
        return {QString::fromUtf16(cause->sentence), QString::fromUtf16(cause->reason),
                QString::fromUtf16(cause->advice), text};
    if (fromLibrary && !text.isEmpty())
        return {QString::fromUtf16(general.sentence), QString::fromUtf16(general.reason),
                QString::fromUtf16(general.advice), text};
    const qsizetype tail = libraryTail(text);
    if (tail > 0) {
        const QString frame = withoutClosingMark(text.left(tail).trimmed());
        return {frame + u'。', frame, QString(), text};
    }
    return {text, withoutClosingMark(text), QString(), QString()};
}

// The failure's text as it was raised, and whether a library wrote it.
QString rawText(const std::exception &e, bool *fromDriver)
{
    // Its message as the database gave it, not a round trip through bytes.
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&e)) {
        *fromDriver = dbError->isDriverText();
        return dbError->message();
    }
    *fromDriver = false;
    return QString::fromUtf8(e.what());
}

FailureMessage composeWrite(const WriteFailure &write, const Sorted &sorted)
{
    // The program's own refusals say what they mean already, in words callers rely on.
    if (sorted.details.isEmpty())
        return {sorted.sentence, QString()};
    QString text = write.notDone;
    if (!sorted.reason.isEmpty())
        text += u'：' + sorted.reason;
    text += u'。';
    if (write.nothingChanged)
        text += QStringLiteral("数据库中的数据没有任何改变。");
    text += sorted.advice;
    return {text, sorted.details};
}

MessageRequest failureBox(const FailureMessage &message, const QString &title, Icon icon, const QString &details)
{
    MessageRequest request;
    request.text = message.text;
    request.buttons = Buttons::Ok;
    request.icon = icon;
    request.title = title;
    request.details =
        message.details.isEmpty() || details.isEmpty() ? message.details + details : message.details + u'\n' + details;
    return request;
}

// The lead, and under it the cause when the failure names a common one; the reason
// in the details, after the caller's own.
MessageRequest causeBox(const QString &lead, const FailureMessage &message, const QString &reason,
                        const QString &title, Icon icon, const QString &details)
{
    const QString cause = causeSentence(message.details);
    MessageRequest request;
    request.text = cause.isEmpty() ? lead : lead + u'\n' + cause;
    request.buttons = Buttons::Ok;
    request.icon = icon;
    request.title = title;
    request.details = details.isEmpty() ? reason : details + QStringLiteral("\n原因：") + reason;
    return request;
}

} // namespace

FailureMessage libraryFailureMessage(const QString &text, bool fromLibrary, const QString &generalSentence)
{
    if (fromLibrary && !text.isEmpty() && !generalSentence.isEmpty() && !knownCause(text))
        return {generalSentence, text};
    const Sorted sorted = sortOut(text, fromLibrary, kDatabaseGeneral);
    return {sorted.sentence, sorted.details};
}

FailureMessage failureMessage(const std::exception &e)
{
    bool fromDriver = false;
    const QString text = rawText(e, &fromDriver);
    const Sorted sorted = sortOut(text, fromDriver, kDatabaseGeneral);
    return {sorted.sentence, sorted.details};
}

QString failureText(const std::exception &e) { return failureMessage(e).text; }

QString failureReason(const std::exception &e)
{
    const FailureMessage message = failureMessage(e);
    return message.details.isEmpty() ? message.text : message.text + QStringLiteral("（") + message.details + u'）';
}

Answer showFailure(const std::exception &e, const QString &title, Icon icon, const QString &details)
{
    return showFailureAfter(QString(), e, title, icon, details);
}

Answer showFailureAfter(const QString &lead, const std::exception &e, const QString &title, Icon icon,
                        const QString &details, FailureShown shown)
{
    const FailureMessage message = failureMessage(e);
    if (shown == FailureShown::Cause)
        return msgBox(causeBox(lead, message, failureReason(e), title, icon, details));
    return msgBox(failureBox({lead + message.text, message.details}, title, icon, details));
}

QString causeSentence(const QString &text)
{
    const Cause *cause = knownCause(text);
    return cause ? QString::fromUtf16(cause->sentence) : QString();
}

FailureMessage writeFailureMessage(const WriteFailure &write, const std::exception &e)
{
    bool fromDriver = false;
    const QString text = rawText(e, &fromDriver);
    return composeWrite(write, sortOut(text, fromDriver, kDatabaseGeneral));
}

FailureMessage writeFailureMessage(const WriteFailure &write, const QString &text, bool fromLibrary)
{
    return composeWrite(write, sortOut(text, fromLibrary, kDatabaseGeneral));
}

Answer showWriteFailure(const WriteFailure &write, const std::exception &e, const QString &title, Icon icon,
                        const QString &details)
{
    return msgBox(failureBox(writeFailureMessage(write, e), title, icon, details));
}

Answer showWriteFailure(const WriteFailure &write, const QString &text, const QString &title, Icon icon,
                        const QString &details)
{
    return msgBox(failureBox(writeFailureMessage(write, text), title, icon, details));
}

Answer showFailureAfter(const QString &lead, const QString &text, const QString &title, Icon icon,
                        FailureShown shown)
{
    const FailureMessage why = libraryFailureMessage(text);
    if (shown == FailureShown::Cause)
        return msgBox(causeBox(lead, why, text, title, icon, QString()));
    return msgBox(failureBox({lead + why.text, why.details}, title, icon, QString()));
}

} // namespace platform
