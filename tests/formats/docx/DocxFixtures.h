#pragma once
// Small .docx documents built in the tests with the package layer, and what the tests read
// back from them.

#include "formats/docx/WordDocument.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <ostream>
#include <pugixml.hpp>

void PrintTo(const QString &text, std::ostream *os);

namespace fixtures {

inline constexpr char kMainPart[] = "word/document.xml";
inline constexpr char kImageRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// The page's text is 11906 - 2 * 1800 twips wide.
inline constexpr qint64 kPageTextTwips = 8306;
// The header's picture already uses this drawing id.
inline constexpr quint32 kHeaderDrawingId = 7;

// Body XML: a paragraph, a run (with optional run properties), bookmark ends.
QString p(const QString &content, const QString &pPr = QString());
QString r(const QString &text, const QString &rPr = QString());
QString start(int id, const QString &name);
QString end(int id);

// A document whose body holds body (the w prefix is bound) followed by the section's
// properties, with styles, a header holding a picture and document properties.
QByteArray docxBytes(const QString &body);
std::unique_ptr<docx::WordDocument> open(const QByteArray &bytes);
std::unique_ptr<docx::WordDocument> openBody(const QString &body);

// The document as save() writes it.
QByteArray saved(docx::WordDocument &document);
// The document's main part as it would be saved now, parsed.
void mainXml(const docx::WordDocument &document, pugi::xml_document &xml);
// How many elements with that qualified name the main part holds.
int countElements(const docx::WordDocument &document, const char *name);
// The names of the run properties of the run whose text is text ("w:b w:i"); "<none>"
// when no run shows exactly that text.
QString runFormatting(const docx::WordDocument &document, const QString &text);

// Pictures that record their resolution in dots per inch.
QByteArray jpeg(int width, int height, int dpi = 96);
QByteArray png(int width, int height, int dpi = 96);

} // namespace fixtures
