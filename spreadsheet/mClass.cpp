/*
 * Fills one workbook in memory and releases it once as a new file. StartModel or StartCustom comes
 * first and sets the sheet in use, which the cell, column fitting and page setup methods address;
 * inserting, deleting, copying, pasting and merging rows or cells and adding page breaks go to the
 * workbook's active sheet instead. Rows and columns count from 1 and are checked before the sheet
 * is touched. A refusal by the workbook or sheet is raised as a TabulorError with its text. QUIT
 * drops the workbook unsaved, and the destructor releases what was not released.
 */
#include "spreadsheet/mClass.h"

#include "spreadsheet/CellInput.h"

#include "formats/xlsx/CellText.h"
#include "formats/xlsx/Styles.h"
#include "formats/xlsx/Workbook.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Launcher.h"
#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace tabulor {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void raise(const QString &text) { throw TabulorError(text); }

void checkCell(int row, int column)
{
    if (row < 1 || row > xlsx::kMaxRows || column < 1 || column > xlsx::kMaxColumns)
        raise(QStringLiteral("单元格（%1，%2）不在工作表范围内。").arg(row).arg(column));
}

void checkRow(int row)
{
    if (row < 1 || row > xlsx::kMaxRows)
        raise(QStringLiteral("第 %1 行不在工作表范围内。").arg(row));
}

const QString kWorkbookExtension = QStringLiteral(".xlsx");

// The documents folder, made when missing; throws when there is none.
QString documentsFolder(const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        raise(QStringLiteral("系统没有提供“我的文档”文件夹，工作簿“%1”没有保存。").arg(name));
    // mkpath also succeeds when the folder is already there, so no separate test is needed.
    if (!QDir().mkpath(folder))
        raise(QStringLiteral("无法创建文件夹“%1”，工作簿“%2”没有保存。").arg(shown(folder), name));
    return folder;
}

} // namespace

// The state behind one mClass. The accessors below check it and throw, so the methods that use
// them can work on the returned reference without a null check.
struct mClass::Session {
    // Null until a Start method succeeds, and again after QUIT.
    std::unique_ptr<xlsx::Workbook> book;
    int sheetInUse = 0; // 0 before StartModel or StartCustom
    // Read at Release, so it may be changed at any time before.
    bool protect = true;
    bool quit = false;
    // Set as soon as Release begins its work, even if that then fails.
    bool released = false;
    // Wins over outputName when both are given; after a named save it holds the path that was
    // taken.
    QString outputFile;
    QString outputName;

    void checkAlive() const
    {
        if (quit)
            raise(QStringLiteral("电子表格会话已经结束，不能再操作工作簿。"));
    }

    xlsx::Workbook &workbook() const
    {
        checkAlive();
        if (!book)
            raise(QStringLiteral("没有打开的工作簿。"));
        return *book;
    }

    // The sheet chosen by the last Start method, whichever sheet the workbook has active.
    xlsx::Worksheet &inUse() const
    {
        checkAlive();
        if (!book || sheetInUse == 0)
            raise(QStringLiteral("没有正在使用的工作表。"));
        xlsx::Worksheet *sheet = book->sheet(sheetInUse);
        if (!sheet)
            raise(book->errorString());
        return *sheet;
    }

    // StartModel makes its sheet both active and in use. StartCustom sets only the sheet in use,
    // so after it the two can differ.
    xlsx::Worksheet &active() const
    {
        xlsx::Workbook &b = workbook();
        xlsx::Worksheet *sheet = b.sheet(b.activeSheet());
        if (!sheet)
            raise(b.errorString());
        return *sheet;
    }

    // The value of typed text: the cell's "@" format keeps it text, a plain number becomes
    // a number, an empty text empties the cell. A value written into a formatted row or
    // column takes that format as its own, as typed input does, so that readers which look
    // only at the cell see it too.
    void write(int row, int column, const QString &text) const
    {
        checkCell(row, column);
        xlsx::Worksheet &sheet = inUse();
        const bool done = text.isEmpty() ? sheet.clearContents({row, column, row, column})
                                         : sheet.setTyped(row, column, text, [&](int xf) -> std::optional<double> {
                                               // In a cell without the text format "12" is stored
                                               // as the number 12 and "012" stays text; in a text
                                               // cell both stay text.
                                               if (book->numberFormatId(xf) == xlsx::kTextNumberFormat)
                                                   return std::nullopt;
                                               return plainDecimalNumber(text);
                                           });
        if (!done)
            raise(sheet.errorString());
    }
};

mClass::mClass() : d(std::make_unique<Session>()) {}

// An object that simply goes out of scope still saves its workbook and opens it, provided an
// output was given. Call QUIT first to discard the work.
mClass::~mClass()
{
    if (d->released)
        return;
    try {
        (void)Release();
    } catch (...) {
        // A destructor has nobody to tell; an explicit Release reports its failures.
    }
}

// Fills row m_Num from column 1. "a,,c" writes columns 1 and 3 and empties column 2, while "a,"
// leaves column 2 as it was. An empty text that is not Null writes nothing.
void mClass::AppandStr(int m_Num, const QVariant &m_str)
{
    d->checkAlive();
    if (!m_str.isValid() || m_str.isNull())
        raise(QStringLiteral("要写入的文字为空值（Null）。"));
    const QStringList parts = separatedParts(m_str.toString());
    for (qsizetype i = 0; i < parts.size(); ++i)
        d->write(m_Num, int(i + 1), parts[i]);
}

// Writes from the row set's current row onwards and moves it along without rewinding, so a second
// call needs the set repositioned. With m_Num 5 the third row read lands in sheet row 7.
void mClass::AppandRecordSet(int m_Num, platform::db::RowSet &m_Recordset)
{
    d->checkAlive();
    const int count = m_Recordset.recordCount();
    const int fields = m_Recordset.fieldCount();
    // The eof test covers a set that does not stand on its first row, where fewer rows remain than
    // recordCount says.
    for (int r = 0; r < count && !m_Recordset.eof(); ++r) {
        for (int j = 0; j < fields; ++j) {
            const QVariant value = m_Recordset.value(j);
            // A Null or empty field leaves the template's cell content alone, unlike an empty part
            // in AppandStr, which clears the cell.
            if (!value.isValid() || value.isNull())
                continue;
            const QString text = value.toString();
            if (!text.isEmpty())
                d->write(m_Num + r, j + 1, text);
        }
        m_Recordset.moveNext();
    }
    // Set on the workbook, not cell by cell. It is reached for an empty row set too, so a workbook
    // must be open even then.
    d->workbook().setNormalAlignment({QStringLiteral("center"), {}, false});
}

// Creates a workbook only when none is open; otherwise it keeps the open one with its contents and
// turns later writes to sheet 1.
void mClass::StartCustom()
{
    d->checkAlive();
    if (!d->book) {
        d->book = std::make_unique<xlsx::Workbook>();
        d->book->createNew();
    }
    if (!d->book->sheet(1))
        raise(d->book->errorString());
    d->sheetInUse = 1;
}

// The new book is prepared in a local variable and replaces the session's at the end. A file that
// cannot be opened or a sheet that does not exist therefore leaves the earlier workbook and sheet
// in use.
void mClass::StartModel(const QString &modelname, int number)
{
    d->checkAlive();
    // The file is read into memory and closed again: filling never touches the template.
    auto book = std::make_unique<xlsx::Workbook>();
    if (!book->openFile(modelname))
        raise(book->errorString());
    if (!book->sheet(number))
        raise(QStringLiteral("工作簿文件“%1”：%2").arg(shown(modelname), book->errorString()));
    if (!book->setActiveSheet(number))
        raise(book->errorString());
    // An earlier workbook in this session is dropped here without being saved.
    d->book = std::move(book);
    d->sheetInUse = number;
}

void mClass::Addcell(int Row, int col, const QString &text) { d->write(Row, col, text); }

// Ends the session for good: later cell and sheet calls throw, and Release returns an empty
// result. Repeated calls do nothing.
void mClass::QUIT()
{
    if (d->quit)
        return;
    d->quit = true;
    d->book.reset();
    d->sheetInUse = 0;
}

QVariant mClass::readcell(int Row, int col) const
{
    checkCell(Row, col);
    return d->inUse().cellValue(Row, col);
}

void mClass::addrow(int Mrow) { addrow(Mrow, 1); }

void mClass::addrow(int Mrow, int count)
{
    // Only the starting row is checked here; whether count rows fit is left to insertRows.
    checkRow(Mrow);
    xlsx::Worksheet &sheet = d->active();
    if (!sheet.insertRows(Mrow, count))
        raise(sheet.errorString());
}

// Takes two opposite corners in either order: "C5" and "A2" give rows 2 to 5 and columns 1 to 3.
void mClass::unitecell(const QString &s, const QString &e)
{
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    if (!xlsx::parseCellName(s.trimmed(), &firstRow, &firstColumn))
        raise(QStringLiteral("“%1”不是单元格。").arg(s));
    if (!xlsx::parseCellName(e.trimmed(), &lastRow, &lastColumn))
        raise(QStringLiteral("“%1”不是单元格。").arg(e));
    const xlsx::CellArea area{std::min(firstRow, lastRow), std::min(firstColumn, lastColumn),
                              std::max(firstRow, lastRow), std::max(firstColumn, lastColumn)};
    xlsx::Worksheet &sheet = d->active();
    // A single cell has nothing to merge with; it is only emptied.
    const bool single = area.firstRow == area.lastRow && area.firstColumn == area.lastColumn;
    const bool done = single ? sheet.clearContents(area) : sheet.mergeCells(area, true);
    if (!done)
        raise(sheet.errorString());
}

void mClass::NextPage(int Row, int Cloum)
{
    // The break depends on the row alone.
    Q_UNUSED(Cloum);
    checkRow(Row);
    xlsx::Worksheet &sheet = d->active();
    if (!sheet.addRowBreak(Row))
        raise(sheet.errorString());
}

void mClass::Deleterow(int Srow, int Erow)
{
    checkRow(Srow);
    checkRow(Erow);
    xlsx::Worksheet &sheet = d->active();
    // The ends may come in either order: (7, 5) deletes the same rows as (5, 7).
    if (!sheet.deleteRows(std::min(Srow, Erow), std::max(Srow, Erow)))
        raise(sheet.errorString());
}

bool mClass::IsProtect() const { return d->protect; }

void mClass::IsProtect(bool value) { d->protect = value; }

void mClass::CopyCell(int Srow, int Erow)
{
    checkRow(Srow);
    checkRow(Erow);
    xlsx::Worksheet &sheet = d->active();
    if (!sheet.copyRows(std::min(Srow, Erow), std::max(Srow, Erow)))
        raise(sheet.errorString());
}

void mClass::PasteCell(const QString &Row)
{
    bool ok = false;
    // Spaces around the number are accepted, so " 12 " is row 12; an empty text or "A3" leaves ok
    // false.
    const int row = Row.trimmed().toInt(&ok);
    if (!ok)
        raise(QStringLiteral("“%1”不是行号。").arg(Row));
    checkRow(row);
    xlsx::Worksheet &sheet = d->active();
    if (!sheet.pasteRows(row))
        raise(sheet.errorString());
}

// Call this before filling the columns: write decides between text and number when the value
// arrives, by the format the cell has then. Otherwise a code such as "12" is stored as a number.
void mClass::formatColumnsAsText(int first, int last)
{
    // Row 1 merely completes the cell address; the column is what is being checked.
    checkCell(1, first);
    checkCell(1, last);
    xlsx::Worksheet &sheet = d->inUse();
    for (int column = std::min(first, last); column <= std::max(first, last); ++column)
        if (!sheet.setColumnTextFormat(column))
            raise(sheet.errorString());
}

void mClass::addNumber(int Row, int col, double value)
{
    checkCell(Row, col);
    xlsx::Worksheet &sheet = d->inUse();
    // Passing the cell's present style back keeps its format. The value goes in as a number
    // directly, without the text format test that write makes.
    if (!sheet.setNumber(Row, col, value, sheet.cellStyle(Row, col)))
        raise(sheet.errorString());
}

// Limits single columns to maxWidth and, on a sheet set to print one page wide, the table as a
// whole, so that shrinking it to the page leaves the text at least smallestPrintedSize. Call
// printOnePageWide first, since the page setup and margins are read from the sheet here.
void mClass::fitColumns(double maxWidth, double smallestPrintedSize)
{
    xlsx::Worksheet &sheet = d->inUse();
    xlsx::Worksheet::ColumnFit fit;
    fit.maxWidth = maxWidth;
    const xlsx::PageSetup setup = sheet.pageSetup();
    if (setup.fitToPage && setup.fitToWidth == 1 && smallestPrintedSize > 0) {
        // A column unit is a digit of the Normal font, half an em: the page holds
        // width / (size / 2) units of that font at its own size. Readers scale by whole
        // percents and take a little off when they fit a long sheet; two percents more than
        // the smallest scale keep the text above the size.
        const double size = d->workbook().normalFontSize();
        const double percent = std::ceil(100.0 * smallestPrintedSize / size) + 2;
        // With a Normal font of 11 and a smallest size of 8, the scale is ceil(72.7) + 2 = 75
        // percent. A printable width of 780 then allows 780 / 0.75 / 5.5, about 189 units.
        fit.totalWidth = xlsx::printableWidth(setup, sheet.pageMargins()) / (percent / 100.0) / (size / 2);
    }
    if (!sheet.fitColumns(1, xlsx::kMaxColumns, fit))
        raise(sheet.errorString());
}

void mClass::fitRowHeights(int first, int last, int lastColumn, bool cutOverflow)
{
    // Checking the first cell of the top row and the last cell of the bottom row bounds the whole
    // block.
    checkCell(first, 1);
    checkCell(last, lastColumn);
    xlsx::Worksheet &sheet = d->inUse();
    if (!sheet.fitRowHeights(first, last, lastColumn, cutOverflow))
        raise(sheet.errorString());
}

void mClass::keepWordsWhole(int first, int last, int column, double smallest)
{
    checkCell(first, column);
    checkCell(last, column);
    xlsx::Worksheet &sheet = d->inUse();
    if (!sheet.keepWordsWhole(first, last, column, smallest))
        raise(sheet.errorString());
}

void mClass::boxTable(int first, int last, int lastColumn)
{
    checkCell(first, 1);
    checkCell(last, lastColumn);
    xlsx::Worksheet &sheet = d->inUse();
    if (!sheet.boxCells({first, 1, last, lastColumn}, {QString(), QStringLiteral("center"), true}))
        raise(sheet.errorString());
}

// Puts a new landscape A4 setup on the sheet in use in place of its own. A titleRows of 2 repeats
// rows 1 and 2 on the printed pages; 0 or less sets no title rows.
void mClass::printOnePageWide(int titleRows)
{
    xlsx::Worksheet &sheet = d->inUse();
    xlsx::PageSetup setup;
    setup.landscape = true;
    setup.fitToPage = true;
    setup.fitToWidth = 1;
    // Zero leaves the number of pages downwards open, so a long table is not squeezed onto one
    // page.
    setup.fitToHeight = 0;
    setup.paperSize = xlsx::kPaperA4;
    xlsx::PageMargins margins;
    margins.left = margins.right = 0.4;
    margins.top = margins.bottom = 0.6;
    // A wrong title row changes nothing.
    if (titleRows > 0)
        checkRow(titleRows);
    // The margins are tried only once the setup has been accepted, so the error raised belongs to
    // the step that failed.
    if (!sheet.setPageSetup(setup) || !sheet.setPageMargins(margins))
        raise(sheet.errorString());
    if (titleRows > 0) {
        xlsx::Workbook &book = d->workbook();
        // Print titles are set through the workbook, which needs the sheet's number; the range
        // always starts at row 1.
        if (!book.setPrintTitleRows(d->sheetInUse, 1, titleRows))
            raise(book.errorString());
    }
}

void mClass::selectCell(int Row, int col)
{
    checkCell(Row, col);
    xlsx::Worksheet &sheet = d->inUse();
    if (!sheet.setSelectedCell(Row, col))
        raise(sheet.errorString());
}

void mClass::setOutputFile(const QString &path) { d->outputFile = path; }

void mClass::setOutputName(const QString &name) { d->outputName = name; }

QString mClass::outputName() const { return d->outputName; }

QString mClass::outputFile() const { return d->outputFile; }

bool mClass::isReleased() const { return d->released; }

mClass::ReleaseResult mClass::Release(const QString &outputFile)
{
    setOutputFile(outputFile);
    return Release();
}

// Protects, saves and opens the workbook, in that order. It works once: a later call, or one after
// QUIT, returns an empty result without an error.
mClass::ReleaseResult mClass::Release()
{
    if (d->released || d->quit)
        return {};
    // Set before the steps that can throw, so the destructor does not try a failed release again.
    d->released = true;
    if (!d->book) {
        // Without a workbook there is nothing to save, but protection is on by default and then
        // counts as a request that cannot be met.
        if (d->protect)
            raise(QStringLiteral("没有正在使用的工作表，无法保护。"));
        return {};
    }

    if (d->outputFile.isEmpty() && d->outputName.isEmpty())
        raise(QStringLiteral("没有给出保存工作簿的文件。"));
    // Templates and earlier outputs exist already; neither is ever written over.
    if (!d->outputFile.isEmpty() && QFileInfo::exists(d->outputFile))
        raise(QStringLiteral("文件“%1”已经存在，工作簿没有保存。").arg(shown(d->outputFile)));

    // Must precede saving, or the file would lack the protection. It covers the sheet in use, not
    // the other sheets.
    if (d->protect) {
        xlsx::SheetProtection protection;
        protection.password = protectionPassword();
        protection.hash = xlsx::SheetProtection::Hash::Sha512;
        xlsx::Worksheet &sheet = d->inUse();
        if (!sheet.protect(protection))
            raise(sheet.errorString());
    }

    // The workbook is written whole beside its name and only then takes it; a name taken
    // meanwhile is never written over (a named output takes the next copy number).
    const platform::OutputWriter write = [&](QIODevice &out, QString *why) {
        // Hands the workbook's own reason back through why, so that it can appear in the messages
        // raised below.
        if (d->book->save(&out))
            return true;
        *why = d->book->errorString();
        return false;
    };
    QString why;
    QString path = d->outputFile;
    if (path.isEmpty()) {
        const QString folder = documentsFolder(d->outputName);
        // Returns the path actually taken, which may carry a copy number, or an empty one on
        // failure; outputFile() reports that path afterwards.
        path = platform::writeOutputFile(folder, d->outputName, QString(), platform::Clock::now(), kWorkbookExtension,
                                         write, &why);
        if (path.isEmpty())
            raise(QStringLiteral("工作簿“%1”没有保存到文件夹“%2”：%3").arg(d->outputName, shown(folder), why));
        d->outputFile = path;
    } else if (!platform::writeOutputFileAs(path, write, &why)) {
        raise(QStringLiteral("工作簿没有保存为“%1”：%2").arg(shown(path), why));
    }
    // The file is already saved here, so the result of opening it is returned beside the path and
    // not raised as a failure.
    return {path, platform::launcher().openFile(path)};
}

} // namespace tabulor
