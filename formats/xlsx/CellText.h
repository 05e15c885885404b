#pragma once
// Cell texts as a workbook stores them. XML cannot carry most control characters and
// turns CR LF into LF, so such characters are written as "_xHHHH_"; an underscore that
// would read as the start of such an escape is itself escaped ("_x005F_"). Reading
// undoes both, so every text of at most kMaxCellText characters comes back exactly.

#include <QString>

namespace xlsx {

// The longest text a cell holds.
inline constexpr int kMaxCellText = 32767;

QString encodeCellText(const QString &text);
// A number as a cell's value stores it: the shortest text that reads back the same double.
QString numberText(double value);
QString decodeCellText(const QString &stored);
// Whether a stored text needs xml:space="preserve" to keep its edge blanks.
bool needsSpacePreserved(const QString &stored);

// How the workbooks' Song face sets text. Each of its characters is narrow, half an em
// wide, or wide, a whole em: the characters below U+0370 (Latin, digits, Latin-1 signs)
// and the half-width forms are narrow; everything else (CJK, full-width forms, and the
// quotes, dashes and ellipsis of Chinese text) is wide. Widths are counted in "units" of
// half an em of the text's own size. A sheet's column width counts digits of its Normal
// font, so a column holds as many units of Normal-sized text as its width says.
bool isWideCharacter(char32_t c);

// The width in character units a column needs to show text whole, as the sheet's
// width attribute counts them: the longest line counts, and the result includes the
// cell's padding. 0 for empty text.
double columnWidthFor(const QString &text);
// The units the longest line of text takes.
int longestLineUnits(const QString &text);

// The lines text takes when it wraps in a room of that many units, as the office suites set
// it: a line takes characters until the next no longer fits (blanks at its end hang over the
// edge). Chinese text then breaks before that character, though never before closing
// punctuation or after opening punctuation; Latin text breaks at the last place before it
// where Latin text may break (after a blank, a hyphen, "?" or a slash, not inside a word, a
// number or a run of letters and signs such as a link's), and a path after a blank goes down
// whole. Where no such place is on the line, it is cut at the edge: a run longer than a line
// starts on a line of its own and fills whole lines. Each line break of the text starts a
// line; at least 1.
int wrappedLineCount(const QString &text, double room);
// text cut to what maxLines (at least 1) such lines show, its last line ending in "…";
// text itself when it takes no more lines.
QString textCutToLines(const QString &text, double room, int maxLines);
// wrappedLineCount and textCutToLines from one layout, for a text shown in at most maxLines
// (at least 1): the lines it takes when they are no more, else maxLines + 1 with *cut set to
// what textCutToLines gives.
int wrappedLinesUpTo(const QString &text, double room, int maxLines, QString *cut);

// The largest size, from size down to smallest in half points, at which text sets in a column
// of that many points with no word (a run no line may break inside, see wrappedLineCount) broken but for a word wider than the column even at the
// smallest size, which is broken at any size. size itself when nothing smaller helps.
double sizeKeepingWordsWhole(const QString &text, double columnPoints, double size, double smallest);

// The distance from one line to the next, in ems of the text's size.
inline constexpr double kLinePitchEm = 1.06;
// The room a cell keeps free inside its column, in points.
inline constexpr double kCellPaddingPoints = 2.0;
// What a row needs above and below its lines, in points.
inline constexpr double kRowMarginPoints = 3.0;

} // namespace xlsx
