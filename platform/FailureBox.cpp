#include "platform/FailureBox.h"

#include "platform/Db.h"

namespace platform {

namespace {

// Phrases of SQLite, libzip and the C library (strerror) and what they mean for
// the clerk. The first phrase found in a text decides; a text is matched without
// regard to case because the libraries capitalise differently.
struct KnownCause {
    const char16_t *phrase;
    const char16_t *sentence;
};

constexpr char16_t kDiskFull[] = u"磁盘已满，数据没有写入。请腾出磁盘空间后再试。";
constexpr char16_t kReadOnly[] = u"文件或所在文件夹是只读的，或没有访问权限。请检查文件和文件夹的属性与权限后再试。";
constexpr char16_t kDamagedDatabase[] = u"数据库文件已损坏，或不是数据库文件。";
constexpr char16_t kDamagedArchive[] = u"压缩文件已损坏，或不是压缩文件。";
constexpr char16_t kBusy[] = u"文件正被其他程序使用或已被锁定。请关闭使用它的程序后再试。";
constexpr char16_t kUnreadable[] = u"文件无法打开：文件或所在文件夹不存在，或没有访问权限。";

constexpr KnownCause kKnownCauses[] = {
    {u"database or disk is full", kDiskFull},
    {u"No space left on device", kDiskFull},
    {u"Disk quota exceeded", kDiskFull},
    {u"File too large", kDiskFull},
    {u"attempt to write a readonly database", kReadOnly},
    {u"Read-only file system", kReadOnly},
    {u"Permission denied", kReadOnly},
    {u"database disk image is malformed", kDamagedDatabase},
    {u"file is not a database", kDamagedDatabase},
    {u"Not a zip archive", kDamagedArchive},
    {u"Zip archive inconsistent", kDamagedArchive},
    {u"CRC error", kDamagedArchive},
    {u"Compressed data invalid", kDamagedArchive},
    {u"Premature end of file", kDamagedArchive},
    {u"database is locked", kBusy},
    {u"database table is locked", kBusy},
    {u"Device or resource busy", kBusy},
    {u"Resource temporarily unavailable", kBusy},
    {u"Text file busy", kBusy},
    {u"unable to open database file", kUnreadable},
};

// libzip's word for a failure it cannot name; nothing else of the program says it.
constexpr char16_t kUnknownArchiveError[] = u"Unknown error";
constexpr char16_t kArchiveGeneral[] = u"压缩文件操作失败，原因不明。";
constexpr char16_t kDatabaseGeneral[] = u"数据库操作失败。";

QString knownCause(const QString &text)
{
    for (const KnownCause &cause : kKnownCauses)
        if (text.contains(QStringView(cause.phrase), Qt::CaseInsensitive))
            return QString::fromUtf16(cause.sentence);
    if (text.contains(QStringView(kUnknownArchiveError), Qt::CaseInsensitive))
        return QString::fromUtf16(kArchiveGeneral);
    return QString();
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

} // namespace

FailureMessage libraryFailureMessage(const QString &text, bool fromLibrary, const QString &generalSentence)
{
    const QString sentence = knownCause(text);
    if (!sentence.isEmpty())
        return {sentence, text};
    if (fromLibrary && !text.isEmpty())
        return {generalSentence.isEmpty() ? QString::fromUtf16(kDatabaseGeneral) : generalSentence, text};
    return {text, QString()};
}

FailureMessage failureMessage(const std::exception &e)
{
    bool fromDriver = false;
    const QString text = rawText(e, &fromDriver);
    return libraryFailureMessage(text, fromDriver, QString::fromUtf16(kDatabaseGeneral));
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
                        const QString &details)
{
    const FailureMessage message = failureMessage(e);
    MessageRequest request;
    request.text = lead + message.text;
    request.buttons = Buttons::Ok;
    request.icon = icon;
    request.title = title;
    request.details =
        message.details.isEmpty() || details.isEmpty() ? message.details + details : message.details + u'\n' + details;
    return msgBox(std::move(request));
}

} // namespace platform
