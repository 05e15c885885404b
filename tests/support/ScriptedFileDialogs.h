#pragma once
// Scripted file dialogs and input boxes: a test names the answers in advance, in
// order; every dialog asked for is recorded. A dialog nobody expected fails the
// test and is answered with Cancel; an expected one never asked for fails the
// test when the object goes. Installed for the lifetime of the object.

#include "PlatformPrinters.h"
#include "platform/FileDialog.h"

#include <QList>
#include <QString>

#include <optional>

class ScriptedFileDialogs : public platform::FileDialogService {
public:
    // The user's Cancel, in place of a path or text: expectOpenFile(ScriptedFileDialogs::cancel).
    static constexpr std::nullopt_t cancel = std::nullopt;

    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;

    ScriptedFileDialogs &expectOpenFile(const std::optional<QString> &path);
    ScriptedFileDialogs &expectSaveFile(const std::optional<QString> &path);
    ScriptedFileDialogs &expectFolder(const std::optional<QString> &path);
    // An input box answered with `text` (which may be empty) or cancelled.
    ScriptedFileDialogs &expectInput(const std::optional<QString> &text);

    std::optional<QString> ask(const platform::FileDialogRequest &request) override;

    const QList<platform::FileDialogRequest> &requests() const { return m_requests; }
    // The one dialog asked for; fails the test unless exactly one was.
    platform::FileDialogRequest only() const;
    bool allAnswered() const { return m_next == m_script.size(); }

private:
    struct Step {
        platform::FileDialogKind kind;
        std::optional<QString> answer;
    };
    ScriptedFileDialogs &expect(platform::FileDialogKind kind, const std::optional<QString> &answer);

    QList<Step> m_script;
    qsizetype m_next = 0;
    QList<platform::FileDialogRequest> m_requests;
    platform::FileDialogService *m_previous = nullptr;
};
