/*
 * Reads or sets one INI entry by loading the whole file as lines and scanning for the section,
 * then the key. Both public functions use the same line parsers and stop at the same first match,
 * so a write replaces the entry a read would find. Nothing is cached between calls, and a write
 * puts out the whole file again.
 */
#include "platform/IniFile.h"
#include "platform/FileWrites.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace platform {

namespace {

struct Lines {
    QStringList lines;
    bool crlf = false;
};

Lines readLines(const QString &file, bool *exists)
{
    Lines out;
    QFile f(file);
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists)
        return out;
    QString text = QString::fromUtf8(f.readAll());
    // A byte order mark left in front would keep the first line from starting with '[', and its
    // section would not be found.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // One CRLF anywhere makes writeProfileString end every line that way; a new or empty file gets
    // plain line feeds.
    out.crlf = text.contains(QStringLiteral("\r\n"));
    out.lines = text.split(u'\n');
    for (QString &l : out.lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // "a\nb\n" splits into "a", "b" and an empty text. The last is dropped because the writer ends
    // the file with a line break itself; kept, it would add a blank line with each write.
    if (!out.lines.isEmpty() && out.lines.last().isEmpty())
        out.lines.removeLast();
    return out;
}

// "[name]" gives name; any other line gives a null string.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype end = t.indexOf(u']');
        if (end > 0)
            return t.mid(1, end - 1).trimmed();
    }
    return QString();
}

bool splitKey(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return false;
    // Split at the first '=', so a value may hold more of them: "path = a=b" gives "path" and
    // "a=b".
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    return true;
}

QString unquote(const QString &v)
{
    // The size test keeps a lone quote as it is. Blanks inside the quotes survive, since splitKey
    // trimmed only outside them.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

QString readProfileString(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    bool exists = false;
    const Lines l = readLines(file, &exists);
    bool inSection = false, seenSection = false;
    for (const QString &line : l.lines) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            // The next section line ends the search, so a later section of the same name is not
            // read.
            if (inSection)
                break;
            inSection = !seenSection && same(name, section.trimmed());
            seenSection = seenSection || inSection;
            continue;
        }
        QString k, v;
        if (inSection && splitKey(line, &k, &v) && same(k, key.trimmed()))
            return unquote(v);
    }
    return defaultValue;
}

bool writeProfileString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    bool exists = false;
    Lines l = readLines(file, &exists);
    // The value goes out as given, without added quotes; outer blanks survive a later read only if
    // the caller quotes them.
    const QString entry = key.trimmed() + u'=' + value;
    qsizetype sectionAt = -1, lastKeyLine = -1, keyAt = -1;
    for (qsizetype i = 0; i < l.lines.size(); ++i) {
        const QString name = sectionName(l.lines[i]);
        if (!name.isNull()) {
            if (sectionAt >= 0)
                break;
            if (same(name, section.trimmed())) {
                sectionAt = i;
                // Starting at the header puts the first key of an empty section right below it.
                lastKeyLine = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        QString k, v;
        if (splitKey(l.lines[i], &k, &v)) {
            lastKeyLine = i;
            if (same(k, key.trimmed())) {
                keyAt = i;
                break;
            }
        }
    }
    if (keyAt >= 0) {
        l.lines[keyAt] = entry;
    } else if (sectionAt >= 0) {
        // Placed after the last key, not at the section's end: with "[A]", "x=1", "", "[B]" the
        // entry goes in at index 2, and the blank line still separates the sections.
        l.lines.insert(lastKeyLine + 1, entry);
    } else {
        if (!l.lines.isEmpty() && !l.lines.last().trimmed().isEmpty())
            l.lines << QString();
        l.lines << u'[' + section.trimmed() + u']' << entry;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QString eol = l.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // A file cut short on a full disk is not put in place of the whole one.
    if (!writeAll(out, (l.lines.join(eol) + eol).toUtf8()) || !flushAll(out)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace platform
