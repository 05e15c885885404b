#include "ScriptedDialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs()
{
    m_previous = platform::setModalHook([this](QDialog &dialog) { return run(dialog); });
}

ScriptedDialogs::~ScriptedDialogs()
{
    platform::setModalHook(std::move(m_previous));
    EXPECT_EQ(m_next, m_steps.size()) << "an expected dialog was not shown: "
                                      << (m_next < m_steps.size() ? m_steps[m_next].objectName.toStdString() : "");
}

ScriptedDialogs &ScriptedDialogs::expect(const QString &objectName, Drive drive)
{
    m_steps.append({objectName, std::move(drive)});
    return *this;
}

int ScriptedDialogs::run(QDialog &dialog)
{
    shown << dialog.objectName();
    dialog.show();
    if (m_next < m_steps.size() && m_steps[m_next].objectName == dialog.objectName()) {
        const Drive drive = m_steps[m_next++].drive;
        if (drive)
            drive(dialog);
    } else {
        ADD_FAILURE() << "unexpected dialog: " << dialog.objectName().toStdString();
    }
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}
