#pragma once
// One call per common dialog: open a file, save a file, choose a folder, and the
// one-line input box. Captions and filters are passed through exactly as given
// (filters in Qt's form, "图片文件 (*.jpg *.bmp)", several joined by ";;").
// Every dialog goes through the current FileDialogService, which tests replace
// to script the answers and to read what was asked.

#include "platform/PlatformExport.h"

#include <QString>

#include <optional>

namespace platform {

enum class FileDialogKind { OpenFile, SaveFile, Folder, Input };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::OpenFile;
    QString title;       // for the input box already resolved: never empty when a service sees it
    QString folder;      // the folder the dialog starts in; empty: the dialog's own choice
    QString filter;      // open and save only
    QString defaultText; // save: the proposed file name; input: the text the box starts with
    QString prompt;      // input only

    bool operator==(const FileDialogRequest &) const = default;
};

class PLATFORM_EXPORT FileDialogService {
public:
    virtual ~FileDialogService();
    // The chosen path, folder or typed text; nullopt when the user cancelled.
    virtual std::optional<QString> ask(const FileDialogRequest &request) = 0;
};

// The chosen file or folder; empty text when the user cancelled. The save
// dialog does not ask about an existing file: its caller does.
PLATFORM_EXPORT QString askOpenFile(const QString &title, const QString &folder = QString(),
                                    const QString &filter = QString());
PLATFORM_EXPORT QString askSaveFile(const QString &title, const QString &folder = QString(),
                                    const QString &filter = QString(), const QString &defaultName = QString());
PLATFORM_EXPORT QString askFolder(const QString &title, const QString &folder = QString());

// The typed text, which may be empty; nullopt when the user cancelled, so that
// callers can tell an emptied box from Cancel. An empty title stands for the
// application title, as for message boxes.
PLATFORM_EXPORT std::optional<QString> inputBox(const QString &prompt, const QString &title = QString(),
                                                const QString &defaultText = QString());

// Installs a service (tests); nullptr restores the real dialogs. The caller keeps
// ownership. Returns the service installed before (nullptr: the real dialogs).
PLATFORM_EXPORT FileDialogService *setFileDialogService(FileDialogService *service);

} // namespace platform
