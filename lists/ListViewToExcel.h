#pragma once
// Copies a list into a new workbook that opens in the desktop's spreadsheet program.

#include <QString>

namespace quendal {

class ListView;

// Writes the list's column captions into row 1 and one sheet row per list row in the
// order shown (after any sorting); every column goes, hidden and zero-width ones too.
// With onlyChecked just the ticked rows go, under a first column "序号" holding their
// running number 1, 2, 3 as a number. Every cell is text ("@"), so codes and dates keep
// their form; row texts lose their edge blanks, captions stay as they are. A1 is selected.
//
// On paper: A4 lying on its side, one page wide, the caption row repeated on every page,
// thin lines around every cell. A column fits its longest text up to about twenty Chinese
// characters; a longer text wraps in its cell and its row grows. Where the columns are
// still too wide for the page at 8 points, the widest give way, so that no text prints
// smaller.
//
// The workbook is saved as "<name>_<time stamp>.xlsx" in the documents folder (name is
// the list's window caption, such as "人员维护") and opened with the desktop's program;
// when the desktop cannot open it, a message names the file, which stays. Any failure
// shows its text with the critical icon under "输出到 EXCEL"; then no file is left and
// nothing is opened. The caller is told nothing. The busy cursor shows meanwhile.
void ListViewToExcel(ListView *lv, bool onlyChecked, const QString &name);

} // namespace quendal
