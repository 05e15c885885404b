#include "platform/ModalDialog.h"

#include "platform/ActivationReturn.h"

#include <QDialog>

namespace platform {

namespace {
ModalHook &hook()
{
    static ModalHook h;
    return h;
}
} // namespace

int showModal(QDialog &dialog)
{
    if (hook())
        return hook()(dialog);
    const ActivationReturn giveBack;
    return dialog.exec();
}

ModalHook setModalHook(ModalHook h)
{
    ModalHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace platform
