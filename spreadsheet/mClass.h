#pragma once
// mClass: one spreadsheet session. It opens a copy in memory of a template workbook (or
// starts a new one), writes and reads cells, inserts, deletes, copies and pastes rows,
// merges ranges and adds page breaks; its release protects the sheet in use when asked,
// writes the workbook to a new file and opens that file with the desktop's program.
//
// Two sheets are addressed: cell operations (AppandStr, AppandRecordSet, Addcell, readcell)
// go to the sheet in use, set by StartModel or StartCustom; row and range operations
// (addrow, Deleterow, CopyCell, PasteCell, NextPage, unitecell) go to the workbook's active
// sheet. StartModel makes its sheet both; StartCustom on an open workbook makes sheet 1 the
// sheet in use and leaves the active sheet as it was.
//
// Every operation that cannot be done throws TabulorError with a text for the user; what
// the operation did before the failing step stays done. After QUIT the session is over:
// every operation on the workbook throws, QUIT again and Release do nothing (nothing is
// saved or opened); IsProtect stays readable and settable.
//
// The template is only ever read. The protection password is a setting of the component
// (see TabulorSettings.h). There is no built-in password; when the setting is empty the
// sheet is protected without one. The password is stored in the workbook only as a salted
// SHA-512 hash and is never logged. Sheet protection only asks the office program to
// refuse edits; it is no security.
//
// The output is a new file: either one the caller names, or one made from an output name
// in the user's documents folder, "<name>_<yyyyMMdd-HHmmss>.xlsx" (" (2)" and so on when
// that is taken).

#include "spreadsheet/TabulorError.h"
#include "spreadsheet/TabulorExport.h"
#include "spreadsheet/TabulorSettings.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace platform::db {
class RowSet;
}

namespace tabulor {

class TABULOR_EXPORT mClass {
public:
    struct ReleaseResult {
        QString file;        // the workbook written; empty when nothing was saved
        bool opened = false; // whether the desktop's program took the file
    };

    mClass();
    // Runs Release when it has not run, ignoring its failure.
    ~mClass();
    mClass(const mClass &) = delete;
    mClass &operator=(const mClass &) = delete;

    // Writes the parts of m_str separated by "," or "，" into row m_Num from column 1 on,
    // each as Addcell does; an empty part empties its cell. A Null m_str throws.
    void AppandStr(int m_Num, const QVariant &m_str);
    // Writes the record set from its current row on into rows m_Num, m_Num + 1, ..., one
    // field per column, at most its record count of rows; it stops at the last row. A Null
    // or empty field leaves its cell untouched. Afterwards the workbook's Normal style is
    // centred. The record set is left after the last row written.
    void AppandRecordSet(int m_Num, platform::db::RowSet &m_Recordset);
    // Starts a new workbook when none is open; sheet 1 becomes the sheet in use.
    void StartCustom();
    // Opens a copy of the workbook file modelname (which stays as it is) in place of the
    // open one; sheet number becomes the sheet in use and the active sheet. A missing or
    // unreadable file, or no worksheet of that number, throws naming it; the open workbook
    // then stays open.
    void StartModel(const QString &modelname, int number);
    // Writes text into a cell of the sheet in use as typed input: in a cell formatted as
    // text ("@") it stays text; elsewhere a plain decimal integer becomes a number and
    // everything else stays text. An empty text empties the cell. Never a formula.
    void Addcell(int Row, int col, const QString &text);
    // Ends the session.
    void QUIT();
    // A cell of the sheet in use: a number as double, a text as QString, a boolean as bool;
    // a null QVariant for an empty cell.
    QVariant readcell(int Row, int col) const;

    // Inserts an empty row before Mrow; it takes the formats and height of the row above.
    // Merges, page breaks and print ranges below move with their rows.
    void addrow(int Mrow);
    // Inserts count empty rows before Mrow in one step, each taking the formats and height
    // of the row above, as count calls of addrow(Mrow) would; below, things move as there.
    void addrow(int Mrow, int count);
    // Empties the range s:e ("A1", "C3") and merges it.
    void unitecell(const QString &s, const QString &e);
    // A page break above row Row. Cloum is not used.
    void NextPage(int Row, int Cloum);
    // Deletes rows Srow to Erow; merges inside them go, the rows below move up.
    void Deleterow(int Srow, int Erow);
    // Whether Release protects the sheet in use; true at creation.
    bool IsProtect() const;
    void IsProtect(bool value);
    // Copies rows Srow to Erow (values, formats, heights, merges) into the session's own
    // buffer, never the system clipboard.
    void CopyCell(int Srow, int Erow);
    // Writes the copied rows over the rows from Row (a row number as text) on.
    void PasteCell(const QString &Row);

    // For a list copied into a new sheet: columns first to last of the sheet in use get
    // the text format "@", the cells already in them too, so that typed codes and dates
    // keep their form; cells written there later take it as well.
    void formatColumnsAsText(int first, int last);
    // Writes a number into a cell of the sheet in use, whatever the cell's format.
    void addNumber(int Row, int col, double value);
    // Fits every column of the sheet in use that holds a value to its longest text, at most
    // maxWidth wide (a longer text wraps when its format wraps). When the columns together
    // are too wide for the printed page's width at smallestPrintedSize points, the widest
    // give way, narrowed to one common width: printed one page wide, the sheet's
    // Normal-sized text then keeps at least that size. Call it after the page set-up.
    void fitColumns(double maxWidth, double smallestPrintedSize);
    // Gives rows first to last of the sheet in use the height their texts in columns 1 to
    // lastColumn take as the workbook's font sets them, wrapped at their column's width
    // where their format wraps; never lower than the row is. A text that needs more than
    // the tallest row keeps the tallest row; with cutOverflow it is cut to what that row
    // shows and ends in "…", else it stays whole and the row shows its beginning.
    void fitRowHeights(int first, int last, int lastColumn, bool cutOverflow);
    // Sets the texts of a column of the sheet in use, rows first to last, as small as keeps
    // their words whole at the column's width, but no smaller than smallest points; a word
    // wider than the column even then is broken at the text's own size.
    void keepWordsWhole(int first, int last, int column, double smallest);
    // Gives the cells of rows first to last, columns 1 to lastColumn, of the sheet in use
    // thin lines on every side; their texts wrap and sit in the middle of their rows.
    void boxTable(int first, int last, int lastColumn);
    // Prints the sheet in use on A4 paper lying on its side, scaled to one page wide and
    // running over as many pages down as it needs, with rows 1 to titleRows repeated at the
    // top of every page (none with 0).
    void printOnePageWide(int titleRows);
    // Makes a cell of the sheet in use its selected cell.
    void selectCell(int Row, int col);

    // The new file Release writes. A file that exists already, a template included, is
    // never written over. It wins over an output name.
    void setOutputFile(const QString &path);
    // After a release from an output name, the file it took.
    QString outputFile() const;
    // The name Release builds its file from in the documents folder ("人员维护" gives
    // "人员维护_20240305-140709.xlsx"); the folder is made when missing.
    void setOutputName(const QString &name);
    QString outputName() const;
    // Protects the sheet in use when IsProtect, writes the workbook to the output file
    // (or a new one from the output name) and opens it with the desktop's program. Throws
    // when it cannot protect or save (no output file or name, the file exists, the folder
    // is not writable), leaving no file. When the desktop cannot open the file, the file
    // stays and the result says so. Runs once: later calls, and any call after QUIT, do
    // nothing and return an empty result.
    [[nodiscard]] ReleaseResult Release();
    // The same, writing to outputFile.
    [[nodiscard]] ReleaseResult Release(const QString &outputFile);
    bool isReleased() const;

private:
    struct Session;
    std::unique_ptr<Session> d;
};

} // namespace tabulor
