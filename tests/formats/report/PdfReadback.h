#pragma once
// What poppler's tools read back from a PDF: its text, its words with their boxes in
// points from the page's top-left corner, its page size and its fonts.

#include <QString>
#include <QStringList>
#include <QVector>

struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// True when pdftotext, pdfinfo and pdffonts are installed.
bool havePopplerTools();

// pdftotext's reading of the file (-raw: in drawing order, one line per printed line).
QString pdfText(const QString &path);
// The words of the first page.
QVector<PdfWord> pdfWords(const QString &path);
// The first word with this text; a word with empty text when there is none.
PdfWord pdfWord(const QVector<PdfWord> &words, const QString &text);
// pdfinfo's "Page size" line, e.g. "841.89 x 595.276 pts (A4)".
QString pdfPageSize(const QString &path);
// The names of the fonts the file embeds.
QStringList pdfFonts(const QString &path);

// What is wrong with the text as a reading of a Chinese page: code points of the Kangxi and
// CJK radicals (U+2E80 to U+2FDF), tabs. Empty when nothing is.
QString unreadableParts(const QString &text);
