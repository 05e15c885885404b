#pragma once
// A workbook as a committee secretary receives it: turned into PDF by LibreOffice (a
// profile of the test's own) and read back page by page with poppler's tools.

#include "tests/formats/report/PdfReadback.h"

#include <QList>
#include <QString>

// True when soffice and poppler's tools are installed.
bool canPrintWorkbooks();

// The PDF LibreOffice makes of a workbook, in outDir; an empty text (and the log in *log)
// when the conversion fails.
QString printWorkbook(const QString &workbook, const QString &outDir, QString *log);

// The words of every page, page by page, in points from the page's top-left corner.
QList<QVector<PdfWord>> pdfPages(const QString &pdf);

// The size in points a word of Chinese characters is printed at: the faces the workbooks
// name set each in one em.
double printedSize(const PdfWord &word);

// The border of a cell format in a styles part, side by side: "thin thin thin thin" for a
// boxed cell.
QString borderSides(const QByteArray &styles, int xf);

// Runs a program to its end; false (with its error output in *log) when it fails or
// times out.
bool runProgram(const QString &program, const QStringList &arguments, QByteArray *out, QString *log);
