#pragma once
// What an open Workbook holds; shared with Worksheet, not part of the public interface.

#include "formats/xlsx/CellArea.h"
#include "formats/xlsx/SharedStrings.h"
#include "formats/xlsx/Styles.h"
#include "formats/xlsx/Workbook.h"
#include "formats/xlsx/Worksheet.h"

#include "formats/ooxml/Package.h"

#include <QList>
#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace xlsx {

struct Workbook::State {
    ooxml::Package package;
    QString workbookPart;
    pugi::xml_document workbook;
    bool workbookChanged = false;
    struct SheetEntry {
        QString name;
        QString part;
        std::unique_ptr<Worksheet> sheet; // null for a chart or dialog sheet
    };
    std::vector<SheetEntry> sheets;
    SharedStrings strings;
    QString stringsPart; // empty when the workbook has none yet
    Styles styles;
    QString stylesPart;
};

// Rows copied by Worksheet::copyRows, with their original numbers.
struct Workbook::RowBuffer {
    pugi::xml_document rows;
    int first = 0;
    int count = 0;
    QList<CellArea> merges;
};

} // namespace xlsx
