#pragma once
// Workbooks built by hand for the workbook tests, and the parts of saved workbooks read
// back without the library under test.

#include "ZipParts.h"
#include "formats/xlsx/Workbook.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <pugixml.hpp>

void PrintTo(const QString &text, std::ostream *os);

namespace xlsxfixtures {

using ziptest::RawPart;
using ziptest::unzip;
using ziptest::zipOf;

// What a hand-built workbook holds. Sheet bodies are the children of <worksheet>; the
// extra parts come with their content-type overrides and relationships.
struct WorkbookSource {
    struct Sheet {
        QString name;
        QByteArray body;
        QByteArray relationships; // Relationship elements of the sheet
    };
    QList<Sheet> sheets;
    QStringList sharedStrings;        // plain items
    QByteArray styles;                // a whole styles part; a small default when empty
    QByteArray definedNames;          // definedName elements
    QByteArray workbookRelationships; // further Relationship elements of the workbook
    QList<RawPart> extraParts;
    QList<std::pair<QString, QString>> extraOverrides; // "/part", content type
    int activeTab = 0;
};

QList<RawPart> workbookParts(const WorkbookSource &source);
QByteArray workbookBytes(const WorkbookSource &source);
// The same with the bytes of one part replaced, for parts the source cannot describe.
QByteArray workbookBytesWith(const WorkbookSource &source, const QByteArray &part, const QByteArray &data);

// The sheet used by the row tests: title in A1, data in rows 4 to 6 (row 4 formatted,
// 20 points high), a footer merged over A7:C7 with a page break above it, print titles
// rows 1 to 3, a print area A1:C7, a name over B4:B6, and a second sheet; a calculation
// chain, printer settings and a custom XML part written by hand.
WorkbookSource dataSheetSource();
// Bytes of an unknown binary part and of the custom XML part in dataSheetSource.
QByteArray printerSettingsBytes();
QByteArray customXmlBytes();

// Saves to memory, failing the test when saving fails.
QByteArray saved(const xlsx::Workbook &book);
std::unique_ptr<xlsx::Workbook> opened(const QByteArray &bytes);
// A part of a zip, empty when missing.
QByteArray partOf(const QByteArray &zip, const QString &name);
bool hasPart(const QByteArray &zip, const QString &name);
// The local names of the element children of a part's root, in order.
QStringList rootChildren(const QByteArray &zip, const QString &part);
// A part parsed, for attribute checks. The part owns its document, and its nodes are
// reached only through a named part: a node of a temporary part would point into memory
// freed at the end of the statement, so `xmlOf(...).root()` does not compile.
class XmlPart
{
public:
    XmlPart(const QByteArray &zip, const QString &part);
    XmlPart(const XmlPart &) = delete;
    XmlPart &operator=(const XmlPart &) = delete;

    // The root element.
    pugi::xml_node root() const & { return m_document.document_element(); }
    pugi::xml_node root() const && = delete;

private:
    pugi::xml_document m_document;
};
XmlPart xmlOf(const QByteArray &zip, const QString &part);

} // namespace xlsxfixtures
