/*
 * Runs the office program once for all sources and reports how the process ended and where its
 * outputs are expected.
 */
#include "OfficeConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QString officeProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

OfficeConversion convertWithOffice(const QStringList &sources, const QString &filter, const QString &outDir,
                                   int timeoutMs, const QString &profileDir)
{
    OfficeConversion result;
    const QString profile = QDir(profileDir.isEmpty() ? outDir : profileDir).filePath(QStringLiteral("lo-profile"));
    QProcess process;
    process.start(officeProgram(), QStringList{QStringLiteral("-env:UserInstallation=") +
                                                   QUrl::fromLocalFile(profile).toString(),
                                               QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                                               QStringLiteral("--outdir"), outDir} +
                                       sources);
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        // The second wait lets the killed process end, so that its status and error output can be
        // read below.
        process.waitForFinished();
    }
    // A killed or crashed run has no exit code of its own and gets -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.log = QString::fromLocal8Bit(process.readAllStandardError());
    // The filter's name before its options is the new file's extension.
    const QString extension = filter.section(QLatin1Char(':'), 0, 0);
    // The paths are worked out, not looked up: report.v2.docx with the filter "csv:Text" gives
    // report.v2.csv, as just the last suffix goes. Sources with the same base name get the same
    // path.
    for (const QString &source : sources)
        result.outputs << QDir(outDir).filePath(QFileInfo(source).completeBaseName() + u'.' + extension);
    return result;
}
