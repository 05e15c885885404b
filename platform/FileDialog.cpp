/*
 * Turns each dialog call into a FileDialogRequest and hands it to one service: the installed one,
 * or the widget dialogs when none is installed. The service is looked up anew for each request, so
 * a replacement takes effect with the next call. The three path functions turn a cancelled request
 * into an empty text, while inputBox passes the nullopt on.
 */
#include "platform/FileDialog.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace platform {

namespace {

// Not owned: nothing here deletes it, so whoever installs a service must put another or nullptr in
// its place before destroying it.
FileDialogService *g_service = nullptr;

class WidgetFileDialogService : public FileDialogService {
public:
    std::optional<QString> ask(const FileDialogRequest &r) override
    {
        // Null when no window of the program is active; the dialog then opens without a parent.
        QWidget *parent = QApplication::activeWindow();
        QString answer;
        switch (r.kind) {
        case FileDialogKind::OpenFile:
            answer = QFileDialog::getOpenFileName(parent, r.title, r.folder, r.filter);
            break;
        case FileDialogKind::SaveFile:
            // The caller asks about an existing file in its own words.
            answer = QFileDialog::getSaveFileName(parent, r.title, startPath(r), r.filter, nullptr,
                                                  QFileDialog::DontConfirmOverwrite);
            break;
        case FileDialogKind::Folder: answer = QFileDialog::getExistingDirectory(parent, r.title, r.folder); break;
        case FileDialogKind::Input: {
            bool ok = false;
            answer = QInputDialog::getText(parent, r.title, r.prompt, QLineEdit::Normal, r.defaultText, &ok);
            // Only ok tells Cancel from an emptied box. This case returns by itself because the
            // isEmpty test below would turn an empty text confirmed with OK into a cancel.
            if (!ok)
                return std::nullopt;
            return answer;
        }
        }
        // QFileDialog reports a cancel as an empty string.
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    }

private:
    // QFileDialog takes the proposed name as part of its start path.
    static QString startPath(const FileDialogRequest &r)
    {
        // With one of the two missing, the other is the whole start path. With both, "/data" and
        // "a.xls" give "/data/a.xls".
        if (r.defaultText.isEmpty() || r.folder.isEmpty())
            return r.defaultText.isEmpty() ? r.folder : r.defaultText;
        return QDir(r.folder).filePath(r.defaultText);
    }
};

std::optional<QString> ask(const FileDialogRequest &r)
{
    static WidgetFileDialogService widgets;
    return (g_service ? g_service : &widgets)->ask(r);
}

} // namespace

FileDialogService::~FileDialogService() = default;

QString askOpenFile(const QString &title, const QString &folder, const QString &filter)
{
    return ask({FileDialogKind::OpenFile, title, folder, filter, {}, {}}).value_or(QString());
}

QString askSaveFile(const QString &title, const QString &folder, const QString &filter, const QString &defaultName)
{
    return ask({FileDialogKind::SaveFile, title, folder, filter, defaultName, {}}).value_or(QString());
}

QString askFolder(const QString &title, const QString &folder)
{
    return ask({FileDialogKind::Folder, title, folder, {}, {}, {}}).value_or(QString());
}

std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    // Resolved before the request is built, so an installed service sees the same title as the
    // user would.
    const QString resolved = title.isEmpty() ? applicationTitle() : title;
    return ask({FileDialogKind::Input, resolved, {}, {}, defaultText, prompt});
}

FileDialogService *setFileDialogService(FileDialogService *service)
{
    FileDialogService *previous = g_service;
    g_service = service;
    return previous;
}

} // namespace platform
