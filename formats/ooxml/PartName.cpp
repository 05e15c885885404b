/*
 * Checks part names and converts between the stored name, the key used for comparison and the
 * target text of a relationship. It works on strings alone and keeps no state, so a name returned
 * here need not exist in a package. relationshipsPartName and relationshipsSource mirror each
 * other, as do relativeTarget and resolveTarget, so a change to one of a pair has to be matched in
 * the other.
 */
#include "formats/ooxml/PartName.h"

#include <QStringList>

namespace ooxml {

namespace {

const QLatin1Char kSlash('/');
const QLatin1String kRelsFolder("_rels/");
const QLatin1String kRelsSuffix(".rels");

// The folder keeps its final slash so that a file name can be appended directly:
// "word/document.xml" gives "word/", and a name without a slash gives an empty text.
QString folderOf(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(kSlash);
    return slash < 0 ? QString() : name.left(slash + 1);
}

// An empty source splits into one empty segment, which is then removed, so the package itself
// yields an empty list: the root.
QStringList folderSegments(const QString &name)
{
    QStringList segments = name.split(kSlash);
    segments.removeLast();
    return segments;
}

} // namespace

QString partNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("名称是空的");
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("含有反斜杠");
    if (name.startsWith(kSlash))
        return QStringLiteral("是绝对路径");
    if (name.endsWith(kSlash))
        return QStringLiteral("是文件夹");
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("含有控制字符");
    const QStringList segments = name.split(kSlash);
    const QString &first = segments.first();
    if (first.size() >= 2 && first.at(0).isLetter() && first.at(1) == QLatin1Char(':'))
        return QStringLiteral("含有盘符");
    for (const QString &segment : segments)
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QStringLiteral("含有空的、“.”或“..”路径段");
    return QString();
}

QString partKey(const QString &name)
{
    // Part names compare without regard to ASCII case; other letters stay as they are.
    QString key = name;
    for (QChar &c : key)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

QString relationshipsPartName(const QString &source)
{
    const qsizetype slash = source.lastIndexOf(kSlash);
    return folderOf(source) + kRelsFolder + source.mid(slash + 1) + kRelsSuffix;
}

bool isRelationshipsPart(const QString &name)
{
    const QString key = partKey(name);
    if (!key.endsWith(kRelsSuffix))
        return false;
    // Requiring the slash before the folder name accepts "word/_rels/a.rels" but not
    // "my_rels/a.rels".
    const QString folder = folderOf(key);
    return folder == kRelsFolder || folder.endsWith(QLatin1Char('/') + kRelsFolder);
}

QString relationshipsSource(const QString &relationshipsPart)
{
    if (!isRelationshipsPart(relationshipsPart))
        return QString();
    const QString folder = folderOf(relationshipsPart);
    const QString file = relationshipsPart.mid(folder.size());
    // An empty result is ambiguous: "_rels/.rels" gives it for the package, and so does any name
    // that is not a relationships part.
    return folder.left(folder.size() - kRelsFolder.size()) + file.left(file.size() - kRelsSuffix.size());
}

QString resolveTarget(const QString &source, const QString &target)
{
    if (target.isEmpty() || target.contains(QLatin1Char('\\')))
        return QString();
    QStringList resolved;
    QString rest = target;
    if (rest.startsWith(kSlash))
        rest.remove(0, 1);
    else
        resolved = folderSegments(source);
    for (const QString &segment : rest.split(kSlash)) {
        if (segment.isEmpty())
            return QString();
        if (segment == QLatin1String("."))
            continue;
        // From "xl/worksheets/sheet1.xml", "../drawings/drawing1.xml" starts with [xl,
        // worksheets], drops worksheets and ends as "xl/drawings/drawing1.xml". One step above the
        // root is refused.
        if (segment == QLatin1String("..")) {
            if (resolved.isEmpty())
                return QString();
            resolved.removeLast();
            continue;
        }
        resolved << segment;
    }
    return resolved.join(kSlash);
}

QString relativeTarget(const QString &source, const QString &part)
{
    const QStringList from = folderSegments(source);
    const QStringList to = part.split(kSlash);
    qsizetype common = 0;
    // The file name of part is never counted as common, so the result always ends with it.
    while (common < from.size() && common < to.size() - 1 && partKey(from[common]) == partKey(to[common]))
        ++common;
    QStringList steps;
    for (qsizetype i = common; i < from.size(); ++i)
        steps << QStringLiteral("..");
    steps << to.mid(common);
    return steps.join(kSlash);
}

} // namespace ooxml
