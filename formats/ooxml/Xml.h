#pragma once
// Reading and writing the XML of a part. Reading never expands an entity the document
// declares: a document type declaration, the only place to declare one, is refused.
// Writing gives UTF-8 with the usual declaration and adds no indentation.

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

namespace ooxml {

// Parses bytes (any encoding the declaration or a byte order mark names) into doc.
// False, with the reason in error, for malformed XML, a document type declaration or
// no root element. The five predefined entities and character references are read as
// usual. Text made only of blanks is kept where it is an element's only content, since
// a blank in a text run is content; blanks between elements are dropped.
bool parseXml(const QByteArray &bytes, pugi::xml_document &doc, QString *error = nullptr);

// The document as a part stores it.
QByteArray xmlBytes(const pugi::xml_document &doc);

// The name of an element without its namespace prefix ("t" for "w:t").
QString localName(const pugi::xml_node &node);

} // namespace ooxml
