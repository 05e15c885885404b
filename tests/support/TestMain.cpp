// Test programs run offscreen with instant waits; every test gets a QApplication.
// A message box, file dialog, input box or modal dialog that no test scripted
// fails the test at once instead of waiting for a click that never comes.
#include "PlatformPrinters.h"
#include "platform/AccessKeys.h"
#include "platform/Events.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace {

class UnscriptedMessages : public platform::MessageService {
public:
    platform::Answer show(const platform::MessageRequest &r) override
    {
        ADD_FAILURE() << "unscripted message box: " << testing::PrintToString(r);
        return platform::escapeAnswer(r.buttons);
    }
};

class UnscriptedDialogs : public platform::FileDialogService {
public:
    std::optional<QString> ask(const platform::FileDialogRequest &r) override
    {
        ADD_FAILURE() << "unscripted dialog: " << testing::PrintToString(r);
        return std::nullopt;
    }
};

int unscriptedDialog(QDialog &dialog)
{
    ADD_FAILURE() << "unscripted modal dialog: " << dialog.objectName().toStdString();
    dialog.reject();
    return QDialog::Rejected;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::setInstantWaits(true);
    // Access keys as in the program: Alt+letter presses a caption's button, or types nothing.
    platform::installAccessKeys();
    UnscriptedMessages unscripted;
    platform::setMessageService(&unscripted);
    UnscriptedDialogs unscriptedDialogs;
    platform::setFileDialogService(&unscriptedDialogs);
    platform::setModalHook(unscriptedDialog);
    const int result = RUN_ALL_TESTS();
    platform::setModalHook({});
    platform::setFileDialogService(nullptr);
    platform::setMessageService(nullptr);
    return result;
}
