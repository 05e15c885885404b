/*
 * Turns the bytes of a part into a pugixml tree and back. parseXml accepts a tree only after
 * checking the parser's status, the absence of a DOCTYPE node and the presence of a root element;
 * xmlBytes writes the top-level nodes behind a fixed declaration. Whitespace between elements and
 * the original declaration do not survive the round trip.
 */
#include "formats/ooxml/Xml.h"

namespace ooxml {

namespace {

class ByteWriter : public pugi::xml_writer {
public:
    explicit ByteWriter(QByteArray &out) : m_out(out) {}
    void write(const void *data, size_t size) override
    {
        m_out.append(static_cast<const char *>(data), qsizetype(size));
    }

private:
    QByteArray &m_out;
};

// Comments and processing instructions are not in parse_default; without their flags, reading and
// rewriting a part would lose them.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single | pugi::parse_pi | pugi::parse_comments;

} // namespace

bool parseXml(const QByteArray &bytes, pugi::xml_document &doc, QString *error)
{
    // Each refusal empties doc, so a caller never sees a partly parsed tree.
    const auto fail = [&](const QString &why) {
        doc.reset();
        if (error)
            *error = why;
        return false;
    };
    // The declaration is not kept: xmlBytes writes its own.
    const pugi::xml_parse_result result = doc.load_buffer(bytes.constData(), size_t(bytes.size()), kParseOptions);
    if (result.status == pugi::status_bad_doctype)
        return fail(QStringLiteral("含有文档类型声明（DOCTYPE），不予读取"));
    if (!result)
        return fail(QStringLiteral("XML 格式错误：%1（第 %2 字节）")
                        .arg(QString::fromUtf8(result.description()))
                        .arg(qint64(result.offset)));
    // Parsed as a node, so that it is refused instead of silently skipped with its entities.
    const pugi::xml_node doctype =
        doc.find_node([](const pugi::xml_node &n) { return n.type() == pugi::node_doctype; });
    if (doctype)
        return fail(QStringLiteral("含有文档类型声明（DOCTYPE），不予读取"));
    if (!doc.document_element())
        return fail(QStringLiteral("XML 没有根元素"));
    return true;
}

QByteArray xmlBytes(const pugi::xml_document &doc)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    ByteWriter writer(out);
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        // A declaration node in the tree would otherwise put a second declaration into the output.
        if (node.type() == pugi::node_declaration)
            continue;
        node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    }
    return out;
}

QString localName(const pugi::xml_node &node)
{
    const QString name = QString::fromUtf8(node.name());
    // Without a colon indexOf gives -1, so mid starts at 0 and returns the whole name.
    return name.mid(name.indexOf(QLatin1Char(':')) + 1);
}

} // namespace ooxml
