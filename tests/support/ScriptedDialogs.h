#pragma once
// Modal dialogs answered by the test, in order: each step names the dialog it
// expects (its object name) and drives it through its controls as it stands
// shown. A dialog the steps leave open is closed as by its close box; an
// unexpected dialog fails the test, and so does an expected one never shown.
// Installed for the lifetime of the object.

#include "platform/ModalDialog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

class ScriptedDialogs {
public:
    using Drive = std::function<void(QDialog &)>;

    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    ScriptedDialogs &expect(const QString &objectName, Drive drive = {});

    QStringList shown; // object names of the dialogs shown, in order

private:
    int run(QDialog &dialog);

    struct Step {
        QString objectName;
        Drive drive;
    };
    QList<Step> m_steps;
    qsizetype m_next = 0;
    platform::ModalHook m_previous;
};
