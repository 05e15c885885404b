/*
 * Keeps an Office Open XML package in memory as a list of named parts and updates its content-type
 * list and relationships as parts are added and removed. Opening runs from device to bytes to zip
 * entries to takeParts, which replaces the held parts only once all checks pass. Lookups use
 * m_index, which maps partKey of a name to a position in m_parts, so code that moves or removes
 * parts must call reindex before the next lookup. Edits to the package's own XML parse the part,
 * change the tree and store the bytes again, so no tree outlives the call. Failures leave their
 * message in m_errorString through fail.
 */
#include "formats/ooxml/Package.h"

#include "formats/ooxml/PartName.h"
#include "formats/ooxml/Xml.h"
#include "formats/ooxml/ZipIo.h"
#include "platform/FileWrites.h"

#include <QDir>
#include <QSaveFile>

namespace ooxml {

namespace {

constexpr QLatin1String kContentTypesName("[Content_Types].xml");
const char kContentTypesNamespace[] = "http://schemas.openxmlformats.org/package/2006/content-types";
const char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr qint64 kChunk = 64 * 1024;

// Parts are stored without the leading slash that PartName carries in the content-type list:
// "/word/document.xml" becomes "word/document.xml". One slash at most is removed.
QString normalised(const QString &name) { return name.startsWith(QLatin1Char('/')) ? name.mid(1) : name; }

QString extensionOf(const QString &name)
{
    // The folder is cut off first so that a dot in it does not count: "a.b/c" has no extension,
    // and "word/_rels/document.xml.rels" has "rels".
    const QString file = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot + 1);
}

// A missing attribute gives an empty string, because a null pugixml attribute has an empty value.
QString text(const pugi::xml_attribute &attribute) { return QString::fromUtf8(attribute.value()); }

// Element children of node with the given local name, whatever their prefix.
QList<pugi::xml_node> elements(const pugi::xml_node &node, const QString &name)
{
    // The matches are gathered before the caller sees any of them, so callers can remove a node
    // while looping over the result.
    QList<pugi::xml_node> found;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && localName(child) == name)
            found << child;
    return found;
}

// A new child element named like its parent's namespace prefix says.
pugi::xml_node appendElement(pugi::xml_node parent, const char *name)
{
    // Under "ct:Types" a new "Override" becomes "ct:Override". Under a parent without a prefix it
    // stays plain and falls into the same default namespace.
    const QByteArray parentName(parent.name());
    const qsizetype colon = parentName.indexOf(':');
    const QByteArray qualified = (colon < 0 ? QByteArray() : parentName.left(colon + 1)) + name;
    return parent.append_child(qualified.constData());
}

void setAttribute(pugi::xml_node node, const char *name, const QString &value)
{
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(value.toUtf8().constData());
}

QString defaultIn(const pugi::xml_node &types, const QString &extension)
{
    // The first matching entry wins. An empty result stands both for no entry and for an entry
    // without a type, and callers treat the two alike.
    const QString key = partKey(extension);
    for (const pugi::xml_node &d : elements(types, QStringLiteral("Default")))
        if (partKey(text(d.attribute("Extension"))) == key)
            return text(d.attribute("ContentType"));
    return QString();
}

// Removes the content-type overrides of a part; true when there were any.
bool removeOverrides(pugi::xml_node types, const QString &part)
{
    const QString key = partKey(part);
    // In the loop remove_child stands before the ||, so it still runs after an earlier removal has
    // set the flag; the other order would leave later duplicates in place.
    bool removed = false;
    for (const pugi::xml_node &o : elements(types, QStringLiteral("Override")))
        if (partKey(normalised(text(o.attribute("PartName")))) == key)
            removed = types.remove_child(o) || removed;
    return removed;
}

// The number of an id of the form "rId" and digits, as this package writes them; 0 otherwise.
qint64 relationshipNumber(const QString &id)
{
    // The length limit leaves at most 15 digits, so the conversion cannot overflow and one more
    // than the result still fits. "rId12" gives 12 and "RID7" gives 7, while "rId" and "rId1a"
    // give 0 and so do not influence the next id.
    if (!id.startsWith(QLatin1String("rId"), Qt::CaseInsensitive) || id.size() == 3 || id.size() > 18)
        return 0;
    bool digits = true;
    for (const QChar c : QStringView(id).mid(3))
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return digits ? id.mid(3).toLongLong() : 0;
}

QByteArray emptyContentTypes()
{
    pugi::xml_document doc;
    pugi::xml_node types = doc.append_child("Types");
    types.append_attribute("xmlns") = kContentTypesNamespace;
    // With these two defaults, relationships parts and plain XML parts need no override of their
    // own in a new package.
    for (const auto &[extension, type] : {std::pair{"rels", kRelationshipsContentType}, {"xml", kXmlContentType}}) {
        pugi::xml_node d = types.append_child("Default");
        d.append_attribute("Extension") = extension;
        d.append_attribute("ContentType") = type;
    }
    return xmlBytes(doc);
}

} // namespace

// A package holds a content-type list from the start. takeParts refuses a package without one and
// removePart refuses to delete it, so save and editContentTypes can use its index without testing
// for -1.
Package::Package() { storePart(kContentTypesName, emptyContentTypes()); }

// --- reading and writing ---------------------------------------------------------------

bool Package::open(QIODevice *device)
{
    if (!device || !device->isOpen() || !device->isReadable())
        return fail(QStringLiteral("无法读取文档：设备没有打开供读取。"));
    const qint64 cap = m_limits.maxPackageSize;
    const QString tooLarge = QStringLiteral("文档超出限度，不予打开：文件大于 %1 字节").arg(cap);
    // This refuses a large file before reading it. A sequential device has no usable size, so for
    // that one the loop below has to notice.
    if (!device->isSequential() && device->size() - device->pos() > cap)
        return fail(tooLarge);
    // Read no further than the cap, whatever the device claims.
    QByteArray bytes;
    for (;;) {
        const qsizetype at = bytes.size();
        // Asks for up to one byte more than the cap, since that extra byte is what shows the data
        // to be too long. With a cap of 100000 the first read asks for 65536 bytes and the next,
        // after a full read, for 34465. The loop goes on only while the size is within the cap, so
        // the request is at least 1.
        bytes.resize(at + qsizetype(qMin(kChunk, cap + 1 - at)));
        const qint64 n = device->read(bytes.data() + at, bytes.size() - at);
        if (n < 0)
            return fail(QStringLiteral("无法读取文档：%1").arg(device->errorString()));
        // Cuts off the part of the buffer that the read did not fill; otherwise padding would end
        // up between the chunks.
        bytes.resize(at + qsizetype(n));
        if (n == 0)
            break;
        if (bytes.size() > cap)
            return fail(tooLarge);
    }
    return open(bytes);
}

bool Package::open(const QByteArray &bytes)
{
    // Checked here as well because callers can hand over bytes without going through a device.
    if (bytes.size() > m_limits.maxPackageSize)
        return fail(QStringLiteral("文档超出限度，不予打开：文件大于 %1 字节").arg(m_limits.maxPackageSize));
    if (bytes.isEmpty())
        return fail(QStringLiteral("文档已损坏：文件是空的。"));
    QList<detail::ZipEntry> entries;
    QString why;
    if (!detail::readZip(bytes, m_limits, &entries, &why))
        return fail(why);

    QList<Part> parts;
    parts.reserve(entries.size());
    for (detail::ZipEntry &entry : entries) {
        const QString name = QString::fromUtf8(entry.name);
        // Decoding puts U+FFFD in place of invalid bytes, so a name that does not encode back to
        // the same bytes was not valid UTF-8. Without this test, two different broken names could
        // turn into the same text.
        if (name.toUtf8() != entry.name)
            return fail(QStringLiteral("文档已损坏：有部件名不是有效的 UTF-8 文字。"));
        parts.append({name, std::move(entry.data)});
    }
    return takeParts(std::move(parts));
}

// Checks a package read from outside and, when it passes, makes it this package.
bool Package::takeParts(QList<Part> parts)
{
    // Maps each key to the spelling first seen, which lets the message tell an exact duplicate
    // from names that share a key but are spelled differently.
    QHash<QString, QString> seen;
    for (const Part &part : parts) {
        const QString problem = partNameProblem(part.name);
        if (!problem.isEmpty())
            return fail(QStringLiteral("文档已损坏：部件名“%1”%2。").arg(part.name, problem));
        const QString key = partKey(part.name);
        const auto earlier = seen.constFind(key);
        if (earlier != seen.cend()) {
            return fail(*earlier == part.name
                            ? QStringLiteral("文档已损坏：部件“%1”出现了两次。").arg(part.name)
                            : QStringLiteral("文档已损坏：部件名“%1”与“%2”只有大小写不同。").arg(part.name, *earlier));
        }
        seen.insert(key, part.name);
    }
    if (!seen.contains(partKey(kContentTypesName)))
        return fail(QStringLiteral("文档已损坏：缺少内容类型清单“%1”。").arg(kContentTypesName));
    // The content-type list and relationships parts are parsed now, so a broken one stops the
    // opening instead of failing at some later lookup.
    for (const Part &part : parts) {
        QString why;
        if (!checkXmlPart(part.name, part.data, &why))
            return fail(QStringLiteral("文档已损坏：部件“%1”无法读取：%2。").arg(part.name, why));
    }
    // This is the first change to the held parts; a failure before it leaves the previous package
    // in place.
    m_parts = std::move(parts);
    reindex();
    return true;
}

bool Package::save(QIODevice *device)
{
    if (!device || !device->isOpen() || !device->isWritable())
        return fail(QStringLiteral("无法写入文档：设备没有打开供写入。"));
    // The content-type list goes first, where readers that stream a package look for it.
    QList<detail::ZipEntry> entries;
    const qsizetype types = indexOf(kContentTypesName);
    entries.append({m_parts[types].name.toUtf8(), m_parts[types].data});
    for (qsizetype i = 0; i < m_parts.size(); ++i)
        if (i != types)
            entries.append({m_parts[i].name.toUtf8(), m_parts[i].data});
    // The archive is built completely in memory before anything is written, so a failure in
    // writeZip leaves the device untouched.
    QByteArray zip;
    QString why;
    if (!detail::writeZip(entries, &zip, &why))
        return fail(why);
    for (qsizetype at = 0; at < zip.size(); at += kChunk) {
        const qint64 length = qMin<qint64>(kChunk, zip.size() - at);
        if (!platform::writeAll(*device, zip.constData() + at, length)) {
            const QString reason = device->errorString();
            return fail(
                QStringLiteral("无法写入文档：%1").arg(reason.isEmpty() ? QStringLiteral("写入不完整") : reason));
        }
    }
    return true;
}

bool Package::saveToFile(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // before that keeps an existing document as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法保存文档“%1”：%2").arg(shown, file.errorString()));
    if (!save(&file)) {
        // The file's own error is preferred; without one, the message that save just left is used.
        // It is copied here because the fail below overwrites m_errorString with the longer text.
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : m_errorString;
        file.cancelWriting();
        return fail(QStringLiteral("无法保存文档“%1”：%2").arg(shown, why));
    }
    // Flushing comes before commit so that an error here can still cancel the replacement.
    if (!platform::flushAll(file)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("无法保存文档“%1”：%2").arg(shown, why));
    }
    if (!file.commit())
        return fail(QStringLiteral("无法保存文档“%1”：%2").arg(shown, file.errorString()));
    return true;
}

// --- parts -----------------------------------------------------------------------------

QStringList Package::partNames() const
{
    QStringList names;
    names.reserve(m_parts.size());
    for (const Part &part : m_parts)
        names << part.name;
    return names;
}

bool Package::hasPart(const QString &name) const { return indexOf(name) >= 0; }

QByteArray Package::partData(const QString &name) const
{
    // A missing part and an empty one both give an empty array; hasPart tells them apart.
    const qsizetype index = indexOf(name);
    return index < 0 ? QByteArray() : m_parts[index].data;
}

QString Package::contentType(const QString &name) const
{
    const qsizetype index = indexOf(name);
    pugi::xml_document doc;
    if (index < 0 || !readXml(kContentTypesName, doc))
        return QString();
    // An override for the exact part takes precedence over the default for its extension, so the
    // overrides are searched first.
    const QString key = partKey(m_parts[index].name);
    const pugi::xml_node types = doc.document_element();
    for (const pugi::xml_node &o : elements(types, QStringLiteral("Override")))
        if (partKey(normalised(text(o.attribute("PartName")))) == key)
            return text(o.attribute("ContentType"));
    return defaultIn(types, extensionOf(m_parts[index].name));
}

bool Package::replacePart(const QString &name, const QByteArray &data)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return fail(QStringLiteral("没有部件“%1”。").arg(name));
    QString why;
    // Checked before the assignment, so rejected data leaves the old bytes in place. The name,
    // position and content type of the part do not change.
    if (!checkXmlPart(m_parts[index].name, data, &why))
        return fail(QStringLiteral("部件“%1”不可用：%2。").arg(m_parts[index].name, why));
    m_parts[index].data = data;
    return true;
}

bool Package::addPart(const QString &name, const QByteArray &data, const QString &contentType)
{
    const QString part = normalised(name);
    const QString problem = partNameProblem(part);
    if (!problem.isEmpty())
        return fail(QStringLiteral("部件名“%1”不可用：%2。").arg(name, problem));
    if (hasPart(part))
        return fail(QStringLiteral("已有部件“%1”。").arg(m_parts[indexOf(part)].name));
    QString why;
    if (!checkXmlPart(part, data, &why))
        return fail(QStringLiteral("部件“%1”不可用：%2。").arg(part, why));
    // This copy is only read, to learn the default for the extension before anything changes;
    // editContentTypes parses its own.
    pugi::xml_document types;
    if (!readXml(kContentTypesName, types))
        return false;
    const QString byExtension = defaultIn(types.document_element(), extensionOf(part));
    if (contentType.isEmpty() && byExtension.isEmpty())
        return fail(QStringLiteral("部件“%1”没有内容类型。").arg(part));
    if (!editContentTypes([&](pugi::xml_node types) {
            // An override left behind for a part of that name would otherwise win.
            bool changed = removeOverrides(types, part);
            // An override is written only where the default does not already say the same. If
            // "xml" defaults to application/xml, adding "a.xml" with that type or with none writes
            // no override, while another type does.
            if (contentType.isEmpty() || contentType == byExtension)
                return changed;
            pugi::xml_node o = appendElement(types, "Override");
            setAttribute(o, "PartName", QLatin1Char('/') + part);
            setAttribute(o, "ContentType", contentType);
            return true;
        }))
        return false;
    // Stored last, after the checks and the content-type edit, so a failure on the way adds no
    // part.
    storePart(part, data);
    return true;
}

bool Package::removePart(const QString &name)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return fail(QStringLiteral("没有部件“%1”。").arg(name));
    // Copied because the erase below moves the elements that m_parts[index] refers to.
    const QString part = m_parts[index].name;
    const QString key = partKey(part);
    if (key == partKey(kContentTypesName))
        return fail(QStringLiteral("内容类型清单不能删除。"));
    // The relationships part that belongs to the removed part goes with it, as it would have no
    // source left.
    const QString ownRelationships = partKey(relationshipsPartName(part));
    m_parts.erase(std::remove_if(m_parts.begin(), m_parts.end(),
                                 [&](const Part &p) {
                                     const QString k = partKey(p.name);
                                     return k == key || k == ownRelationships;
                                 }),
                  m_parts.end());
    // Must run before the edits below: erasing shifts the later parts, and those edits find their
    // parts through m_index.
    reindex();

    editContentTypes([&](pugi::xml_node types) { return removeOverrides(types, part); });
    // Relationships of other parts, and of the package itself, may still point at the removed
    // part, so each relationships part is searched.
    for (const QString &relsPart : partNames()) {
        if (!isRelationshipsPart(relsPart))
            continue;
        const QString source = relationshipsSource(relsPart);
        editRelationships(source, [&](pugi::xml_node rels) {
            bool changed = false;
            for (pugi::xml_node &r : elements(rels, QStringLiteral("Relationship"))) {
                // An external target is a URI and not a part name, so it must not be compared with
                // one.
                if (text(r.attribute("TargetMode")) == QLatin1String("External"))
                    continue;
                // Targets may be written relative to their source, so each is resolved to a part
                // name before its key is compared.
                if (partKey(resolveTarget(source, text(r.attribute("Target")))) == key)
                    changed = rels.remove_child(r) || changed;
            }
            return changed;
        });
    }
    return true;
}

bool Package::setDefaultContentType(const QString &extension, const QString &contentType)
{
    // The extension is expected without its dot: "png" passes and ".png" is refused.
    if (extension.isEmpty() || extension.contains(QLatin1Char('.')) || extension.contains(QLatin1Char('/')) ||
        contentType.isEmpty())
        return fail(QStringLiteral("扩展名“%1”或内容类型“%2”不可用。").arg(extension, contentType));
    return editContentTypes([&](pugi::xml_node types) {
        const QString key = partKey(extension);
        for (pugi::xml_node &d : elements(types, QStringLiteral("Default"))) {
            // An existing default is changed in place, so setting the same extension twice does
            // not list it twice.
            if (partKey(text(d.attribute("Extension"))) == key) {
                setAttribute(d, "ContentType", contentType);
                return true;
            }
        }
        // Defaults are kept ahead of the overrides, as they are usually listed.
        const QList<pugi::xml_node> overrides = elements(types, QStringLiteral("Override"));
        // appendElement adds at the end, so the new node is then moved ahead of the first
        // override, if there is one.
        pugi::xml_node d = appendElement(types, "Default");
        if (!overrides.isEmpty())
            types.insert_move_before(d, overrides.first());
        setAttribute(d, "Extension", extension);
        setAttribute(d, "ContentType", contentType);
        return true;
    });
}

QString Package::uniquePartName(const QString &stem, const QString &suffix) const
{
    // Takes the lowest free number, so gaps are filled: with image1.png and image3.png present,
    // stem "image" and suffix ".png" give image2.png. The name is not reserved; a second call
    // before the part is added returns the same one.
    for (qsizetype n = 1;; ++n) {
        const QString name = normalised(stem) + QString::number(n) + suffix;
        if (!hasPart(name))
            return name;
    }
}

// --- relationships ---------------------------------------------------------------------

QList<Relationship> Package::relationships(const QString &source) const
{
    // An empty source, or "/", stands for the package itself, which has relationships but is not a
    // part, so it skips the existence test.
    const QString from = normalised(source);
    if (!from.isEmpty() && !hasPart(from))
        return {};
    pugi::xml_document doc;
    const QString relsPart = relationshipsPartName(from);
    // Having no relationships part is normal and gives an empty list. One that cannot be read
    // gives the same list but also sets the error text.
    if (!hasPart(relsPart) || !readXml(relsPart, doc))
        return {};
    QList<Relationship> found;
    for (const pugi::xml_node &r : elements(doc.document_element(), QStringLiteral("Relationship")))
        found.append({text(r.attribute("Id")), text(r.attribute("Type")), text(r.attribute("Target")),
                      text(r.attribute("TargetMode")) == QLatin1String("External")});
    return found;
}

QString Package::addRelationship(const QString &source, const QString &type, const QString &targetPart)
{
    const qsizetype target = indexOf(targetPart);
    if (target < 0) {
        fail(QStringLiteral("没有部件“%1”。").arg(targetPart));
        return QString();
    }
    const QString from = normalised(source);
    if (!from.isEmpty() && !hasPart(from)) {
        fail(QStringLiteral("没有部件“%1”。").arg(source));
        return QString();
    }
    // The stored spelling is used instead of the caller's, so the name of a new relationships part
    // and the relative target follow the parts as they are actually named.
    const QString sourceName = from.isEmpty() ? QString() : m_parts[indexOf(from)].name;
    return addRelationshipTarget(sourceName, type, relativeTarget(sourceName, m_parts[target].name), false);
}

QString Package::addExternalRelationship(const QString &source, const QString &type, const QString &uri)
{
    const QString from = normalised(source);
    if (!from.isEmpty() && !hasPart(from)) {
        fail(QStringLiteral("没有部件“%1”。").arg(source));
        return QString();
    }
    if (uri.isEmpty()) {
        fail(QStringLiteral("外部关系没有目标。"));
        return QString();
    }
    // The target lies outside the package, so the URI is written as given instead of being looked
    // up and made relative.
    return addRelationshipTarget(from.isEmpty() ? QString() : m_parts[indexOf(from)].name, type, uri, true);
}

QString Package::addRelationshipTarget(const QString &source, const QString &type, const QString &target, bool external)
{
    QString id;
    editRelationships(source, [&](pugi::xml_node rels) {
        // New ids go one above the highest number in use: "rId1", "rId7" and "abc" lead to "rId8",
        // and an empty list to "rId1". Gaps are not filled.
        qint64 highest = 0;
        for (const pugi::xml_node &r : elements(rels, QStringLiteral("Relationship")))
            highest = qMax(highest, relationshipNumber(text(r.attribute("Id"))));
        id = QStringLiteral("rId%1").arg(highest + 1);
        pugi::xml_node r = appendElement(rels, "Relationship");
        setAttribute(r, "Id", id);
        setAttribute(r, "Type", type);
        setAttribute(r, "Target", target);
        if (external)
            setAttribute(r, "TargetMode", QStringLiteral("External"));
        return true;
    });
    return id;
}

bool Package::removeRelationship(const QString &source, const QString &id)
{
    bool found = false;
    // When the source has no relationships part the edit sees an empty list and reports no change,
    // so nothing is created and the call ends in the message below.
    if (!editRelationships(normalised(source), [&](pugi::xml_node rels) {
            for (pugi::xml_node &r : elements(rels, QStringLiteral("Relationship")))
                if (text(r.attribute("Id")) == id)
                    found = rels.remove_child(r) || found;
            return found;
        }))
        return false;
    // An unreadable part has already returned with its own message, so this one speaks only of an
    // id that was not found.
    return found ||
           fail(QStringLiteral("“%1”没有关系“%2”。").arg(source.isEmpty() ? QStringLiteral("文档") : source, id));
}

QString Package::targetPart(const QString &source, const QString &id) const
{
    const QString from = normalised(source);
    for (const Relationship &r : relationships(from)) {
        if (r.id != id)
            continue;
        // An external relationship is given -1 without a lookup, so its URI cannot be taken for a
        // part name. The result uses the stored spelling of the part.
        const qsizetype index = r.external ? -1 : indexOf(resolveTarget(from, r.target));
        return index < 0 ? QString() : m_parts[index].name;
    }
    return QString();
}

QString Package::relatedPart(const QString &source, const QString &type) const
{
    const QString from = normalised(source);
    for (const Relationship &r : relationships(from)) {
        // The first internal relationship of the type decides. If its target is not in the package
        // the result is empty, and later ones are not tried.
        if (r.type != type || r.external)
            continue;
        const qsizetype index = indexOf(resolveTarget(from, r.target));
        return index < 0 ? QString() : m_parts[index].name;
    }
    return QString();
}

QString Package::addRelatedPart(const QString &source, const QString &type, const QString &name, const QByteArray &data,
                                const QString &contentType)
{
    // Adding a part changes the content-type list as well as the part list, and both live in
    // m_parts, so this one copy can undo everything. QList shares its data until a change, which
    // keeps the copy cheap.
    const QList<Part> before = m_parts;
    QString id;
    if (addPart(name, data, contentType))
        id = addRelationship(source, type, name);
    if (id.isEmpty()) {
        m_parts = before;
        // The index is not part of the copy and may still list the part that was just taken back.
        reindex();
    }
    return id;
}

// --- XML -------------------------------------------------------------------------------

bool Package::readXml(const QString &name, pugi::xml_document &doc) const
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return fail(QStringLiteral("没有部件“%1”。").arg(name));
    QString why;
    if (!parseXml(m_parts[index].data, doc, &why))
        return fail(QStringLiteral("部件“%1”无法读取：%2。").arg(m_parts[index].name, why));
    return true;
}

// Since this goes through replacePart, the part must already exist, and a content-type list or
// relationships part with the wrong root element is refused.
bool Package::writeXml(const QString &name, const pugi::xml_document &doc) { return replacePart(name, xmlBytes(doc)); }

// --- internals -------------------------------------------------------------------------

qsizetype Package::indexOf(const QString &name) const { return m_index.value(partKey(normalised(name)), -1); }

void Package::reindex()
{
    // Rebuilt from nothing because removing or swapping parts can change any position. Appending
    // needs no rebuild, as storePart adds its single entry.
    m_index.clear();
    for (qsizetype i = 0; i < m_parts.size(); ++i)
        m_index.insert(partKey(m_parts[i].name), i);
}

bool Package::fail(const QString &text) const
{
    // Returns false so that callers can report and leave in one statement. Nothing here clears the
    // text on success, so it describes the last failure and not necessarily the last call.
    m_errorString = text;
    return false;
}

void Package::storePart(const QString &name, const QByteArray &data)
{
    // Makes no checks of its own. A second part with the same key would take over the index entry
    // and hide the first, so callers make sure that the name is free.
    m_parts.append({name, data});
    m_index.insert(partKey(name), m_parts.size() - 1);
}

// The package's own parts are read whenever a part is looked up, so they are checked
// whenever they come in.
bool Package::checkXmlPart(const QString &name, const QByteArray &data, QString *why) const
{
    // Other parts pass unparsed, whatever their bytes, so pictures and ordinary document XML are
    // accepted as they are.
    const bool types = partKey(name) == partKey(kContentTypesName);
    if (!types && !isRelationshipsPart(name))
        return true;
    pugi::xml_document doc;
    if (!parseXml(data, doc, why))
        return false;
    const QString root = types ? QStringLiteral("Types") : QStringLiteral("Relationships");
    // The local name is compared, so a root with a prefix, such as "ct:Types", passes too.
    if (localName(doc.document_element()) != root) {
        *why = QStringLiteral("根元素不是 %1").arg(root);
        return false;
    }
    return true;
}

bool Package::editContentTypes(const std::function<bool(pugi::xml_node types)> &edit)
{
    pugi::xml_document doc;
    if (!readXml(kContentTypesName, doc))
        return false;
    // The callback returns whether it changed the tree. If it did not, the stored bytes stay
    // exactly as they were instead of being written out anew. The call itself succeeds either way.
    if (edit(doc.document_element()))
        m_parts[indexOf(kContentTypesName)].data = xmlBytes(doc);
    return true;
}

bool Package::editRelationships(const QString &source, const std::function<bool(pugi::xml_node rels)> &edit)
{
    const QString relsPart = relationshipsPartName(source);
    pugi::xml_document doc;
    const bool exists = hasPart(relsPart);
    if (exists && !readXml(relsPart, doc))
        return false;
    // A missing part starts as an empty list in memory only. It reaches the package below if the
    // edit reports a change, so an edit that finds nothing to do leaves no empty part behind.
    if (!exists) {
        pugi::xml_node rels = doc.append_child("Relationships");
        rels.append_attribute("xmlns") = kRelationshipsNamespace;
    }
    if (!edit(doc.document_element()))
        return true;
    if (exists) {
        m_parts[indexOf(relsPart)].data = xmlBytes(doc);
        return true;
    }
    // A new relationships part needs its content type, which packages give by extension.
    pugi::xml_document types;
    if (!readXml(kContentTypesName, types))
        return false;
    // This tree only answers whether "rels" has a default; setDefaultContentType parses and stores
    // the list itself. It runs before the new part is stored, so a failure here adds no
    // relationships part.
    if (defaultIn(types.document_element(), QStringLiteral("rels")).isEmpty() &&
        !setDefaultContentType(QStringLiteral("rels"), QString::fromLatin1(kRelationshipsContentType)))
        return false;
    storePart(relsPart, xmlBytes(doc));
    return true;
}

} // namespace ooxml
