#pragma once
// LibreOffice as a baseline: one headless run converting files to another format,
// timed from its start.

#include "bench/Timing.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace bench {

// The LibreOffice program, empty when it is not installed.
inline QString officeProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

struct OfficeRun {
    bool ok = false;
    double us = 0; // the whole run, its start-up included
    QString error;
};

struct OfficeConversion {
    QString format;      // "pdf", "xlsx"
    QString inputFilter; // --infilter's value, when the inputs need one
    QString profile;     // a user profile kept between runs; when empty, each run makes a new one
};

// One headless run of `office` converting `inputs` as `conversion` says into `outDir`,
// emptied first; fails unless every input gave its output. Without a kept profile,
// the run sets up a new one inside `outDir`, and that start-up is part of its time.
inline OfficeRun convertWithOffice(const QString &office, const OfficeConversion &conversion,
                                   const QStringList &inputs, const QString &outDir)
{
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    const QString profile =
        conversion.profile.isEmpty() ? QDir(outDir).filePath(QStringLiteral("profile")) : conversion.profile;
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), conversion.format};
    if (!conversion.inputFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + conversion.inputFilter;
    arguments << QStringLiteral("--outdir") << outDir;
    arguments += inputs;
    QProcess process;
    QElapsedTimer t;
    t.start();
    process.start(office, arguments);
    if (!process.waitForFinished(900000))
        return {false, 0, QStringLiteral("LibreOffice did not finish")};
    const double us = double(t.nsecsElapsed()) / 1000.0;
    const QString stderrText = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {false, us, QStringLiteral("LibreOffice failed: ") + stderrText};
    qsizetype written = 0;
    for (const QString &input : inputs)
        if (QFileInfo::exists(QDir(outDir).filePath(QFileInfo(input).completeBaseName() + u'.' + conversion.format)))
            ++written;
    if (written != inputs.size())
        return {false, us,
                QStringLiteral("%1 of %2 files converted: %3").arg(written).arg(inputs.size()).arg(stderrText)};
    return {true, us, {}};
}

} // namespace bench
