#pragma once
// LibreOffice converting files as a reader of our outputs: headless, with a profile of
// the test's own (never the user's, never shared with another run).

#include <QString>
#include <QStringList>

// The office program on the PATH; empty when it is not installed.
QString officeProgram();

struct OfficeConversion {
    bool finished = false; // false: it was still running at the time limit, and was ended
    int exitCode = -1;
    QString log;           // its error output
    QStringList outputs;   // per source, the file it was to write into the folder (which may be missing)

    bool ok() const { return finished && exitCode == 0; }
};

// Converts the sources in one run into outDir with the filter ("pdf", "xlsx",
// "csv:Text - txt - csv (StarCalc):44,34,76"); the profile is made in profileDir,
// in outDir when that is empty.
OfficeConversion convertWithOffice(const QStringList &sources, const QString &filter, const QString &outDir,
                                   int timeoutMs = 600000, const QString &profileDir = QString());
