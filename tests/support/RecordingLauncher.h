#pragma once
// Records what the program would open or start instead of doing it.

#include "platform/Launcher.h"

#include <QStringList>

class RecordingLauncher : public platform::Launcher {
public:
    RecordingLauncher();
    ~RecordingLauncher() override;

    bool openFile(const QString &path) override;
    bool openUrl(const QUrl &url) override;
    bool startProcess(const QString &program, const QStringList &arguments) override;

    QStringList opened;  // files and URLs
    QStringList started; // "program arg1 arg2"
    bool startSucceeds = true;
};
