#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using platform::FileDialogKind;

ScriptedDialogs::ScriptedDialogs() : m_previous(platform::setFileDialogService(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    platform::setFileDialogService(m_previous);
    if (m_next < m_script.size())
        ADD_FAILURE() << "an expected dialog was not shown: " << testing::PrintToString(m_script[m_next].kind)
                      << " (" << m_script.size() - m_next << " of " << m_script.size() << " not shown)";
}

ScriptedDialogs &ScriptedDialogs::expect(FileDialogKind kind, const std::optional<QString> &answer)
{
    m_script.append({kind, answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectOpenFile(const std::optional<QString> &path)
{
    return expect(FileDialogKind::OpenFile, path);
}

ScriptedDialogs &ScriptedDialogs::expectSaveFile(const std::optional<QString> &path)
{
    return expect(FileDialogKind::SaveFile, path);
}

ScriptedDialogs &ScriptedDialogs::expectFolder(const std::optional<QString> &path)
{
    return expect(FileDialogKind::Folder, path);
}

ScriptedDialogs &ScriptedDialogs::expectInput(const std::optional<QString> &text)
{
    return expect(FileDialogKind::Input, text);
}

std::optional<QString> ScriptedDialogs::ask(const platform::FileDialogRequest &request)
{
    m_requests.append(request);
    if (m_next < m_script.size() && m_script[m_next].kind == request.kind)
        return m_script[m_next++].answer;
    ADD_FAILURE() << "unexpected dialog: " << testing::PrintToString(request) << "; next expected: "
                  << (m_next < m_script.size() ? testing::PrintToString(m_script[m_next].kind) : "none");
    return std::nullopt;
}

platform::FileDialogRequest ScriptedDialogs::only() const
{
    EXPECT_EQ(m_requests.size(), 1);
    return m_requests.isEmpty() ? platform::FileDialogRequest{} : m_requests.first();
}
