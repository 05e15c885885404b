#pragma once
// The review tables written into their workbook templates: the comprehensive table
// (SyndicColligateToExcel) and the group table (SyndicGroupToExcel).
//
// The template in the program folder is opened as a copy and never written. The ticked
// rows of the list, in the order the list shows them, fill the template's data row and
// rows inserted below it, one after another without gaps; the template's spare row goes
// and whatever the template holds below it follows the table. Each row takes the height its
// texts need; a text longer than the tallest row shows is cut to what it shows and ends in
// "…", the database and the documents keeping it whole. The workbook is saved to a
// new file in the documents folder, "<table>[_<group>]_<time stamp>.xlsx", and opened
// with the desktop's program.
//
// Any failure shows its text (critical icon) under the table's title; then nothing is
// saved and nothing is opened. The caller is not told.

#include <QList>
#include <QString>
#include <QStringList>

namespace quendal {

class ListView;

struct AppState;

// What tells the two tables apart.
struct ReviewTableSpec {
    QString templateFile; // in the program folder
    QString outputName;   // the first part of the output's file name
    QString errorTitle;
    int firstDataRow = 0;      // the template's data row; the spare row follows it
    bool groupCaption = false; // the group's caption goes into row 2, column 2
};

const ReviewTableSpec &comprehensiveReviewTable();
const ReviewTableSpec &groupReviewTable();

// The cell texts of the ticked rows of a list, in the order shown, each blank-trimmed.
QList<QStringList> tickedReviewRows(const ListView *lv);

// Fills the table with the rows (their cells from column 1 on) and hands the new file to
// the desktop. The file written, or empty after a failure (shown already).
QString writeReviewTable(const AppState &state, const ReviewTableSpec &spec, const QString &caption,
                         const QList<QStringList> &rows);

void SyndicColligateToExcel(const AppState &state, const ListView *lvPerson);
void SyndicGroupToExcel(const AppState &state, const QString &groupCaption, const ListView *lvPerson);

} // namespace quendal
