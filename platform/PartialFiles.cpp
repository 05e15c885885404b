#include "platform/PartialFiles.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

namespace platform {

namespace {

// The part of the target's name a partial file keeps: enough to see what it was for,
// short enough that the marks and what libraries add stay within a file name's limit.
constexpr int KeptNameLength = 40;

struct Mark {
    QString host;  // a digest of the machine's name
    QString boot;  // the start of the boot's id; empty where the system names none
    qint64 pid = 0;
    QString start; // the process's start time since boot, in clock ticks; empty where unknown
};

QString hostDigest()
{
    const QByteArray digest =
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest.left(6));
}

QString bootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString id = QString::fromLatin1(file.readAll()).trimmed().remove(u'-').toLower();
    return id.size() >= 6 ? id.left(6) : QString();
}

// The start time of the process, as /proc gives it; empty when there is no such
// process (or no /proc).
QString processStart(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray stat = file.readAll();
    // The command name in parentheses may hold blanks; the fields after it are plain.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QString();
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // The start time is field 22; the list begins at field 3.
    constexpr int StartField = 22 - 3;
    if (fields.size() <= StartField)
        return QString();
    bool ok = false;
    const qulonglong ticks = fields[StartField].toULongLong(&ok);
    return ok ? QString::number(ticks, 16) : QString();
}

// This process's mark. The process id is asked each time: a process made by fork()
// writes under its own.
Mark ownMark()
{
    static const QString host = hostDigest();
    static const QString boot = bootId();
    const qint64 pid = QCoreApplication::applicationPid();
    return {host, boot, pid, processStart(pid)};
}

const QRegularExpression &markPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\.~qw([0-9a-f]{6})-([0-9a-f]{6}|x)-([0-9]{1,10})-([0-9a-f]{1,16}|x)-[0-9a-f]{1,16}\.tmp(\..*)?$)"));
    return pattern;
}

} // namespace

QString partialFilePath(const QString &target)
{
    static QAtomicInteger<quint32> counter;
    const QFileInfo info(target);
    QString kept = info.fileName();
    if (kept.size() > KeptNameLength) {
        qsizetype keep = KeptNameLength;
        if (kept.at(keep - 1).isHighSurrogate())
            --keep;
        kept.truncate(keep);
    }
    const Mark mark = ownMark();
    const quint32 unique = (counter.fetchAndAddRelaxed(1) << 16) ^ (QRandomGenerator::global()->generate() & 0xffff);
    // Put together piece by piece: a "%1" in the target's name stays what it is.
    const QString name = u'.' + kept + QStringLiteral(".~qw") + mark.host + u'-' +
                         (mark.boot.isEmpty() ? QStringLiteral("x") : mark.boot) + u'-' + QString::number(mark.pid) +
                         u'-' + (mark.start.isEmpty() ? QStringLiteral("x") : mark.start) + u'-' +
                         QString::number(unique, 16) + QStringLiteral(".tmp");
    return info.dir().filePath(name);
}

PartialFileState partialFileState(const QString &fileName)
{
    if (!fileName.startsWith(u'.'))
        return PartialFileState::NotPartial;
    const QRegularExpressionMatch match = markPattern().match(fileName);
    if (!match.hasMatch())
        return PartialFileState::NotPartial;
    const Mark own = ownMark();
    // Another computer's processes cannot be seen from here; an unknown boot or start
    // time gives nothing to compare. Such a file may belong to a write going on.
    if (match.captured(1) != own.host || own.boot.isEmpty() || match.captured(2) == u'x' ||
        match.captured(4) == u'x' || own.start.isEmpty())
        return PartialFileState::Running;
    if (match.captured(2) != own.boot)
        return PartialFileState::Abandoned; // written before the machine last started
    const QString start = processStart(match.captured(3).toLongLong());
    return start == match.captured(4) ? PartialFileState::Running : PartialFileState::Abandoned;
}

void removeAbandonedPartialFiles(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (partialFileState(name) != PartialFileState::Abandoned)
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        // A link of that name is none of ours; what it points to even less.
        if (info.isSymLink() || !info.isFile())
            continue;
        QFile::remove(path);
    }
}

} // namespace platform
