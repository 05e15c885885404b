#pragma once
// A spreadsheet workbook held in memory: opened from bytes or a device, or started new
// with one empty sheet. Sheets are reached by their number in workbook order; the cell
// formats, shared texts and defined names (print area, print titles) are the workbook's.
//
// A workbook from outside is untrusted: the package caps of ooxml::Package apply, and a
// file that is damaged or is no workbook is refused with a text. Saving writes every
// part nobody changed byte for byte, drops the calculation chain (row moves would make it
// wrong; readers rebuild it) and never leaves a half-written file.

#include "formats/xlsx/CellAlignment.h"
#include "formats/xlsx/CellArea.h"
#include "formats/xlsx/Worksheet.h"

#include "formats/ooxml/PackageLimits.h"

#include <QString>
#include <memory>

class QIODevice;

namespace ooxml {
class Package;
}

namespace xlsx {

class Styles;

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Caps for the next open.
    void setLimits(const ooxml::PackageLimits &limits) { m_limits = limits; }

    // Reads a workbook. On failure the workbook keeps what it held and errorString()
    // says why: missing, damaged, too large, or not a workbook.
    bool open(const QByteArray &bytes);
    bool open(QIODevice *device);
    // The same for a file; the text of a failure names it.
    bool openFile(const QString &path);
    // Replaces whatever is open with a new workbook of one empty sheet, "Sheet1".
    void createNew();
    bool isOpen() const;

    int sheetCount() const;
    QString sheetName(int number) const;
    // The worksheet at that 1-based position; nullptr (with errorString()) when there is
    // none or it is a chart sheet.
    Worksheet *sheet(int number);
    // The sheet shown when the workbook opens.
    int activeSheet() const;
    bool setActiveSheet(int number);

    // Cell formats derived from xf (see Styles), -1 when xf does not exist.
    int textFormatStyle(int xf);
    int alignedStyle(int xf, const CellAlignment &alignment);
    int numberFormatId(int xf) const;
    CellAlignment cellAlignment(int xf) const;
    // The alignment of the Normal style, which every cell without its own follows.
    void setNormalAlignment(const CellAlignment &alignment);
    CellAlignment normalAlignment() const;
    // The size in points of the Normal style's font, whose digits count column widths, and
    // of a cell format's font.
    double normalFontSize() const;
    double fontSize(int xf) const;

    // A defined name's formula text, local to a sheet (1-based) or, with 0, the
    // workbook's; empty when there is none.
    QString definedName(const QString &name, int sheetNumber = 0) const;
    bool setDefinedName(const QString &name, int sheetNumber, const QString &formula);
    bool setPrintArea(int sheetNumber, const CellArea &area);
    bool setPrintTitleRows(int sheetNumber, int firstRow, int lastRow);

    // Writes the workbook; false with errorString() when any step fails.
    bool save(QIODevice *device) const;
    // Writes beside path, then renames: a failed save keeps an earlier file as it was.
    bool saveToFile(const QString &path) const;

    QString errorString() const { return m_error; }

private:
    friend class Worksheet;
    struct State;
    struct RowBuffer;

    bool fail(const QString &text) const;
    bool load(std::unique_ptr<State> &state);
    bool prepareOutput(ooxml::Package &out) const;
    void markWorkbookChanged();
    RowBuffer &rowBuffer();
    void shiftDefinedNames(int sheetNumber, const QString &sheetName, int row, int delta);

    std::unique_ptr<State> m_state;
    std::unique_ptr<RowBuffer> m_rowBuffer;
    ooxml::PackageLimits m_limits;
    mutable QString m_error;
};

} // namespace xlsx
