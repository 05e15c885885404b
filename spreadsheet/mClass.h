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
// The template is only ever read. The protection password is a setting of the component:
// QSettings(UserScope, "Quendal", "Tabulor"), key "Protect/Password". There is no built-in
// password; when the setting is empty the sheet is protected without one. The password is
// stored in the workbook only as a salted SHA-512 hash and is never logged. Sheet
// protection only asks the office program to refuse edits; it is no security.

#include "TabulorError.h"
#include "TabulorExport.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace platform::db {
class RowSet;
}

namespace tabulor {

class TABULOR_EXPORT mClass {
public:
    // Where the protection password setting lives.
    static constexpr const char *kSettingsOrganization = "Quendal";
    static constexpr const char *kSettingsApplication = "Tabulor";
    static constexpr const char *kPasswordKey = "Protect/Password";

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

    // The new file Release writes. A file that exists already, a template included, is
    // never written over.
    void setOutputFile(const QString &path);
    QString outputFile() const;
    // Protects the sheet in use when IsProtect, writes the workbook to outputFile() and
    // opens it with the desktop's program. Throws when it cannot protect or save (no
    // output file, the file exists, the folder is not writable), leaving no file. When
    // the desktop cannot open the file, the file stays and the result says so. Runs once:
    // later calls, and any call after QUIT, do nothing and return an empty result.
    [[nodiscard]] ReleaseResult Release();
    // The same, writing to outputFile.
    [[nodiscard]] ReleaseResult Release(const QString &outputFile);
    bool isReleased() const;

private:
    struct Session;
    std::unique_ptr<Session> d;
};

} // namespace tabulor
