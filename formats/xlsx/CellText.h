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

// The width in character units a column needs to show text whole, as the sheet's
// width attribute counts them: wide (CJK, full-width) characters count as two, the
// longest line counts, and the result includes the cell's padding. 0 for empty text.
double columnWidthFor(const QString &text);
// The lines text takes when it wraps in a column of the given width (in the same units):
// lines break between words, anywhere between wide characters, and inside a word only
// when it is longer than a line. Each line break of the text starts a line; at least 1.
int wrappedLineCount(const QString &text, double columnWidth);
// Whether a character takes two columns in a fixed-width layout (CJK, full-width forms).
bool isWideCharacter(char32_t c);

} // namespace xlsx
