#include "ScriptedFileDialogs.h"

#include <gtest/gtest.h>

using platform::FileDialogKind;

ScriptedFileDialogs::ScriptedFileDialogs() : m_previous(platform::setFileDialogService(this)) {}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    platform::setFileDialogService(m_previous);
    if (m_next < m_script.size())
        ADD_FAILURE() << "an expected dialog was not shown: " << testing::PrintToString(m_script[m_next].kind) << " ("
                      << m_script.size() - m_next << " of " << m_script.size() << " not shown)";
}

ScriptedFileDialogs &ScriptedFileDialogs::expect(FileDialogKind kind, const std::optional<QString> &answer)
{
    m_script.append({kind, answer});
    return *this;
}

ScriptedFileDialogs &ScriptedFileDialogs::expectOpenFile(const std::optional<QString> &path)
{
    return expect(FileDialogKind::OpenFile, path);
}

ScriptedFileDialogs &ScriptedFileDialogs::expectSaveFile(const std::optional<QString> &path)
{
    return expect(FileDialogKind::SaveFile, path);
}

ScriptedFileDialogs &ScriptedFileDialogs::expectFolder(const std::optional<QString> &path)
{
    return expect(FileDialogKind::Folder, path);
}

ScriptedFileDialogs &ScriptedFileDialogs::expectInput(const std::optional<QString> &text)
{
    return expect(FileDialogKind::Input, text);
}

std::optional<QString> ScriptedFileDialogs::ask(const platform::FileDialogRequest &request)
{
    m_requests.append(request);
    if (m_next < m_script.size() && m_script[m_next].kind == request.kind)
        return m_script[m_next++].answer;
    ADD_FAILURE() << "unexpected dialog: " << testing::PrintToString(request) << "; next expected: "
                  << (m_next < m_script.size() ? testing::PrintToString(m_script[m_next].kind) : "none");
    return std::nullopt;
}

platform::FileDialogRequest ScriptedFileDialogs::only() const
{
    EXPECT_EQ(m_requests.size(), 1);
    return m_requests.isEmpty() ? platform::FileDialogRequest{} : m_requests.first();
}
