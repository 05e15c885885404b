#pragma once
// Breaks a long free text (a remark, an opinion) into lines for a fixed-width label of a
// printed report, and cuts the lines into blocks of given sizes so that a caller can put
// one block into each of several labels.
//
// Widths count in units: a character that takes two bytes in GBK counts 2, every other
// character 1; a character GBK cannot carry (a supplementary ideograph, say) counts 2 and a
// surrogate pair stays whole. U+007F is the marker of one unit of blank space: each
// paragraph starts with 4 markers and every blank becomes 2; the markers stay in the output
// (labels print them as half-width blanks). A line never starts with one of the 20
// break-blocking marks 、%，,.。;；）)《》？?：:“”!！: such a mark joins the line before.

#include <QString>
#include <QStringList>
#include <QVector>

namespace report {

// The text's lines at a width of `width` double-byte characters (under 1 acts as 1). Every
// line of `wrapped` ends with CR LF, except one that ends at a CR of the text itself: it
// ends with that CR and the next line begins with its LF. `lineCount` is the number of
// lines. The result holds one block per size in `blockSizes` that the text reaches (the
// last may be shorter); lines behind the sum of the sizes are in `wrapped` only. A text of
// any length wraps.
QStringList SplitTextToLines(const QString &text, int width, const QVector<int> &blockSizes, int &lineCount,
                             QString &wrapped);

} // namespace report
