/*
 * Opens a .docx package, edits its main document as an XML tree and writes it back. Everything
 * about the open document lives in State, which openPackage() builds completely before it replaces
 * the old one. Edits look up the bookmark through findForEdit(), change the tree and set changed;
 * save(), saveToFile() and package() call sync() first, so that the package holds the current
 * tree. Pictures also add a part and a relationship to the package at once, and are rolled back
 * there when the drawing cannot be placed.
 */
#include "formats/docx/WordDocument.h"

#include "formats/docx/BookmarkRange.h"
#include "formats/docx/InlinePicture.h"
#include "formats/docx/TableFill.h"
#include "formats/docx/WordXml.h"
#include "formats/ooxml/PartName.h"
#include "formats/ooxml/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <optional>

namespace docx {

namespace {

constexpr char kImageRelationship[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The parts besides the main document whose drawings share its numbering of drawing ids.
bool sharesDrawingIds(const QString &relationshipType)
{
    // Only the end of the type is compared, so the transitional and the strict form of the
    // relationship namespace both match.
    for (const char *kind : {"/header", "/footer", "/footnotes", "/endnotes", "/comments"})
        if (relationshipType.endsWith(QLatin1String(kind)))
            return true;
    return false;
}

// Keeps the closing slash: "word/document.xml" gives "word/". Without a slash lastIndexOf() is -1,
// the length becomes 0 and the result is empty.
QString folderOf(const QString &part) { return part.left(part.lastIndexOf(QLatin1Char('/')) + 1); }

// The attribute of node whose local name is local, whatever its prefix.
const char *attributeByLocalName(const pugi::xml_node &node, const char *local)
{
    // A null node has no attributes and so gives the empty string too; pictures() relies on that
    // for a drawing without a blip.
    for (const pugi::xml_attribute &a : node.attributes()) {
        const char *colon = std::strchr(a.name(), ':');
        if (std::strcmp(colon ? colon + 1 : a.name(), local) == 0)
            return a.value();
    }
    return "";
}

// Drawing elements belong to other namespaces than the text, so pictures() matches them by local
// name under whatever prefix the document declares.
bool hasLocalName(const pugi::xml_node &node, const char *local)
{
    if (node.type() != pugi::node_element)
        return false;
    const char *colon = std::strchr(node.name(), ':');
    return std::strcmp(colon ? colon + 1 : node.name(), local) == 0;
}

} // namespace

// The open document. body and the nodes in a cached range are handles into doc and are valid only
// while doc lives, so they are kept together and replaced together.
struct WordDocument::State {
    ooxml::Package package;
    QString mainPart;
    pugi::xml_document doc;
    detail::Wml w;
    pugi::xml_node body;
    quint32 lastDrawingId = 0;
    // Set after an edit to doc, which the package does not see until sync() has written it there.
    bool changed = false;

    // The main document goes back into the package only when it changed, so that an
    // untouched document is written back byte for byte.
    void sync()
    {
        if (changed && package.writeXml(mainPart, doc))
            changed = false;
    }

    // The last bookmark looked up, kept until the document is next edited: a caller asks
    // whether a bookmark is there before writing to it, and each look-up walks the whole
    // document.
    struct LastLookup {
        QString name;
        detail::Lookup result = detail::Lookup::Missing;
        detail::BookmarkRange range;
        QString why;
    };
    // Mutable because const readers such as hasBookmark() fill it. A missing bookmark is
    // remembered as well, so asking again for the same name costs no second walk.
    mutable std::optional<LastLookup> last;

    detail::Lookup find(const QString &name, detail::BookmarkRange *range, QString *why) const
    {
        // Names are compared exactly here although bookmarks are found without regard to case;
        // another spelling merely causes a new look-up.
        if (!last || last->name != name) {
            LastLookup found{name};
            found.result = detail::findBookmark(w, body, name, &found.range, &found.why);
            last = std::move(found);
        }
        *range = last->range;
        *why = last->why;
        return last->result;
    }

    // The look-up for an edit, after which the document's nodes may be other ones.
    detail::Lookup findToEdit(const QString &name, detail::BookmarkRange *range, QString *why)
    {
        const detail::Lookup result = find(name, range, why);
        // find() has already copied the range to the caller, so the cache can be dropped before
        // the edit starts and no later call gets handles to removed nodes.
        last.reset();
        return result;
    }
};

// Constructor and destructor are defined here because unique_ptr needs the complete State, which
// the header only declares.
WordDocument::WordDocument() = default;
WordDocument::~WordDocument() = default;

// Always returns false, so a caller can set the reason and leave in one statement. The text stays
// until the next failure replaces it; success does not clear it.
bool WordDocument::fail(const QString &text)
{
    m_errorString = text;
    return false;
}

// The bookmark an editing operation works on; false, with the reason set, when there is none to edit.
bool WordDocument::findForEdit(const QString &name, detail::BookmarkRange *range)
{
    if (!m_state)
        return fail(QStringLiteral("没有打开的文档。"));
    QString why;
    // Copies the bookmark's ends to range and drops the cached look-up, so each edit has to come
    // through here, not through find().
    switch (m_state->findToEdit(name, range, &why)) {
    case detail::Lookup::Missing: return fail(QStringLiteral("没有书签“%1”。").arg(name));
    case detail::Lookup::Broken: return fail(QStringLiteral("文档已损坏：%1。").arg(why));
    case detail::Lookup::Found: break;
    }
    return true;
}

bool WordDocument::open(QIODevice *device)
{
    // Read into a local package, so a failure leaves the open document untouched. The limits have
    // to be set before open(), which does the reading.
    ooxml::Package package;
    package.setLimits(m_limits);
    if (!package.open(device))
        return fail(package.errorString());
    return openPackage(std::move(package));
}

bool WordDocument::open(const QByteArray &bytes)
{
    ooxml::Package package;
    package.setLimits(m_limits);
    if (!package.open(bytes))
        return fail(package.errorString());
    return openPackage(std::move(package));
}

bool WordDocument::openFile(const QString &path)
{
    // Reading a pipe or a device would wait for a writer that may never come.
    if (const QFileInfo info(path); info.exists() && !info.isFile())
        return fail(QStringLiteral("无法打开文档“%1”：不是普通文件。").arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文档“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // open() has left its reason in m_errorString, which is wrapped here with the path. Both
    // values go into one arg() call, so a "%2" within the path is not taken for a placeholder.
    if (!open(&file))
        return fail(QStringLiteral("无法打开文档“%1”：%2").arg(QDir::toNativeSeparators(path), m_errorString));
    return true;
}

bool WordDocument::openPackage(ooxml::Package package)
{
    // Built aside and moved into m_state only at the very end; each early return discards it and
    // keeps the previous document.
    auto state = std::make_unique<State>();
    state->package = std::move(package);
    state->mainPart = state->package.relatedPart(QString(), QString::fromLatin1(ooxml::kOfficeDocumentRelationship));
    if (state->mainPart.isEmpty())
        return fail(QStringLiteral("文档已损坏：找不到主文档部件。"));
    if (!state->package.readXml(state->mainPart, state->doc))
        return fail(QStringLiteral("文档已损坏：%1").arg(state->package.errorString()));
    const pugi::xml_node root = state->doc.document_element();
    // bind() has to come first, since is() and child() look names up through w; the || chain
    // guarantees that order.
    if (!state->w.bind(root) || !state->w.is(root, "document") || !state->w.child(root, "body"))
        return fail(QStringLiteral("文档已损坏：“%1”不是文字处理文档的正文。").arg(state->mainPart));
    state->body = state->w.child(root, "body");

    // Finds the highest drawing id in use, so that new pictures get unused ones. With 7 as the
    // highest in the main document and 12 in a header, the next picture gets 13.
    state->lastDrawingId = detail::highestDrawingId(root);
    for (const ooxml::Relationship &r : state->package.relationships(state->mainPart)) {
        // An external relationship points outside the package, so there is no part to read.
        if (r.external || !sharesDrawingIds(r.type))
            continue;
        pugi::xml_document other;
        const QString part = state->package.targetPart(state->mainPart, r.id);
        if (!part.isEmpty() && state->package.readXml(part, other))
            state->lastDrawingId = qMax(state->lastDrawingId, detail::highestDrawingId(other));
    }
    m_state = std::move(state);
    return true;
}

bool WordDocument::isOpen() const { return bool(m_state); }

bool WordDocument::save(QIODevice *device)
{
    if (!m_state)
        return fail(QStringLiteral("没有打开的文档。"));
    m_state->sync();
    if (!m_state->package.save(device))
        return fail(m_state->package.errorString());
    return true;
}

bool WordDocument::saveToFile(const QString &path)
{
    if (!m_state)
        return fail(QStringLiteral("没有打开的文档。"));
    m_state->sync();
    if (!m_state->package.saveToFile(path))
        return fail(m_state->package.errorString());
    return true;
}

const ooxml::Package &WordDocument::package() const
{
    // Gives callers a valid reference when nothing is open. Otherwise the reference points into
    // State and ends with it, when another document is opened or this object is destroyed.
    static const ooxml::Package empty;
    if (!m_state)
        return empty;
    m_state->sync();
    return m_state->package;
}

bool WordDocument::hasBookmark(const QString &name) const
{
    detail::BookmarkRange range;
    QString why;
    // A broken bookmark counts as present, so a caller that asks first still gets the damage
    // reported by the edit instead of skipping it silently.
    return m_state && m_state->find(name, &range, &why) != detail::Lookup::Missing;
}

QStringList WordDocument::bookmarkNames() const
{
    return m_state ? detail::bookmarkNames(m_state->w, m_state->body) : QStringList();
}

bool WordDocument::setBookmarkText(const QString &name, const QString &text)
{
    detail::BookmarkRange range;
    if (!findForEdit(name, &range))
        return false;
    const detail::Wml &w = m_state->w;
    QString why;
    // replaceRange() deals with the old content and the bookmark's ends and hands over the run to
    // fill; the lambda only adds the text.
    if (!detail::replaceRange(
            w, range, [&](pugi::xml_node run) { detail::appendText(w, run, text); }, &why))
        return fail(QStringLiteral("书签“%1”%2，无法写入文字。").arg(name, why));
    m_state->changed = true;
    return true;
}

bool WordDocument::setBookmarkPicture(const QString &name, const QByteArray &image)
{
    detail::BookmarkRange range;
    if (!findForEdit(name, &range))
        return false;
    detail::ImageInfo info;
    QString why;
    // The bytes are checked before the package is touched, so a refusal here needs no rollback.
    if (!detail::probeImage(image, &info, &why))
        return fail(QStringLiteral("书签“%1”处不能放入图片：%2。").arg(name, why));

    State &s = *m_state;
    // The steps below add a content type, a part and a relationship before the drawing can refer
    // to them. If a later step fails, restore() puts this copy back, so no unused picture part
    // remains.
    const ooxml::Package before = s.package;
    const auto restore = [&](const QString &text) {
        s.package = before;
        return fail(text);
    };
    // For "word/document.xml" and a PNG the name starts with "word/media/image" and ends in
    // ".png".
    const QString part = s.package.uniquePartName(folderOf(s.mainPart) + QStringLiteral("media/image"),
                                                  QLatin1Char('.') + info.extension);
    if (!s.package.setDefaultContentType(info.extension, info.contentType))
        return restore(s.package.errorString());
    const QString relationship =
        s.package.addRelatedPart(s.mainPart, QString::fromLatin1(kImageRelationship), part, image, QString());
    if (relationship.isEmpty())
        return restore(s.package.errorString());
    // The id is only taken provisionally; lastDrawingId moves on once the drawing is in place, so
    // a failed attempt uses up no number.
    const quint32 id = s.lastDrawingId + 1;
    // Measured before replaceRange() changes the tree, while range.start still stands where the
    // bookmark was found.
    const detail::Extent extent = detail::fitPicture(s.w, info, range.start, s.body);
    const pugi::xml_node root = s.doc.document_element();
    const QString shapeName = QStringLiteral("图片 %1").arg(id);
    if (!detail::replaceRange(
            s.w, range,
            [&](pugi::xml_node run) {
                detail::appendInlinePicture(s.w, run, root, relationship, id, shapeName, extent);
            },
            &why))
        return restore(QStringLiteral("书签“%1”%2，无法放入图片。").arg(name, why));
    s.lastDrawingId = id;
    s.changed = true;
    return true;
}

bool WordDocument::isPicture(const QByteArray &image)
{
    detail::ImageInfo info;
    QString why;
    // Uses the same probe as setBookmarkPicture(), so both accept the same bytes; size and reason
    // are discarded.
    return detail::probeImage(image, &info, &why);
}

bool WordDocument::fillTable(const QString &name, const QList<QStringList> &records, int templateRows)
{
    detail::BookmarkRange range;
    if (!findForEdit(name, &range))
        return false;
    detail::CellPosition position;
    QString why;
    // The cell is settled before anything is written, so a bookmark outside a cell leaves the
    // table as it was.
    if (!detail::cellOf(m_state->w, range, &position, &why))
        return fail(QStringLiteral("书签“%1”%2，无法填表。").arg(name, why));
    detail::fillRows(m_state->w, position, records, templateRows);
    // An empty list of records writes nothing and must not mark the document changed, but an
    // earlier unsaved change has to stay marked.
    m_state->changed = m_state->changed || !records.isEmpty();
    return true;
}

QStringList WordDocument::paragraphs() const
{
    QStringList texts;
    if (!m_state)
        return texts;
    const detail::Wml &w = m_state->w;
    // The first node past the body ends the walk, which would otherwise run on into whatever
    // follows the body; null when nothing does.
    const pugi::xml_node stop = detail::nextAfter(m_state->body);
    for (pugi::xml_node n = m_state->body.first_child(); n && n != stop;) {
        if (w.is(n, "p")) {
            QString text;
            detail::collectText(w, n, text);
            texts << text;
            // Goes past the whole paragraph, so one nested in it, as in a text box, gets no entry
            // of its own. Tables are entered by the other branch, so the paragraphs of their cells
            // are listed.
            n = detail::nextAfter(n);
        } else {
            n = detail::nextInOrder(n);
        }
    }
    return texts;
}

QString WordDocument::text() const { return paragraphs().join(QLatin1Char('\n')); }

QString WordDocument::bookmarkText(const QString &name) const
{
    detail::BookmarkRange range;
    QString why;
    // A broken bookmark gives a null string just like a missing one.
    if (!m_state || m_state->find(name, &range, &why) != detail::Lookup::Found)
        return QString();
    return detail::rangeText(m_state->w, range);
}

QList<QStringList> WordDocument::tableCells(const QString &name) const
{
    detail::BookmarkRange range;
    detail::CellPosition position;
    QString why;
    if (!m_state || m_state->find(name, &range, &why) != detail::Lookup::Found ||
        !detail::cellOf(m_state->w, range, &position, &why))
        return {};
    return detail::cellTexts(m_state->w, position);
}

QList<Picture> WordDocument::pictures(const QString &bookmark) const
{
    QList<Picture> found;
    if (!m_state)
        return found;
    // An empty name means the whole body; otherwise the walk runs from the bookmark's start to its
    // end, both taken from the look-up.
    pugi::xml_node from = m_state->body;
    pugi::xml_node stop = detail::nextAfter(m_state->body);
    if (!bookmark.isEmpty()) {
        detail::BookmarkRange range;
        QString why;
        if (m_state->find(bookmark, &range, &why) != detail::Lookup::Found)
            return found;
        from = range.start;
        stop = range.end;
    }
    for (pugi::xml_node n = detail::nextInOrder(from); n && n != stop;) {
        // Takes floating drawings (anchor) as well as inline ones.
        if (!hasLocalName(n, "inline") && !hasLocalName(n, "anchor")) {
            n = detail::nextInOrder(n);
            continue;
        }
        Picture picture;
        // Size and id are read from direct children only, so elements of the same name deeper in
        // the drawing do not overwrite them.
        for (const pugi::xml_node &c : n.children()) {
            if (hasLocalName(c, "extent")) {
                picture.widthEmu = c.attribute("cx").as_llong();
                picture.heightEmu = c.attribute("cy").as_llong();
            } else if (hasLocalName(c, "docPr")) {
                picture.drawingId = c.attribute("id").as_uint();
            }
        }
        // The blip sits deeper in the drawing, so the whole subtree is searched. Its embed
        // attribute is a relationship id of the main document, not a part name. A drawing without
        // one, such as a chart, is still listed, with its size and an empty part.
        const pugi::xml_node blip = n.find_node([](const pugi::xml_node &c) { return hasLocalName(c, "blip"); });
        const QString id = QString::fromUtf8(attributeByLocalName(blip, "embed"));
        picture.part = id.isEmpty() ? QString() : m_state->package.targetPart(m_state->mainPart, id);
        picture.data = m_state->package.partData(picture.part);
        found << picture;
        // Continues after the drawing, so that nothing inside it is reported as another picture.
        n = detail::nextAfter(n);
    }
    return found;
}

} // namespace docx
