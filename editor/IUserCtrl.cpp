#include "editor/Dossora.h"

#include "editor/frmPersonWh.h"

#include "platform/AccessKeys.h"
#include "platform/ModalDialog.h"

#include <QPointer>

namespace dossora {

namespace {

// The one editor window, created at its first use and reused by every opening.
frmPersonWh &sharedWindow()
{
    static QPointer<frmPersonWh> window;
    if (!window)
        window = new frmPersonWh;
    return *window;
}

} // namespace

bool IUserCtrl::ShowPersonWh()
{
    // A program that hosts the editor without installing the access keys still gets
    // them in the editor: "保存(&S)" is pressed by Alt+S, never typed into a field.
    platform::installAccessKeys();
    frmPersonWh &window = sharedWindow();
    window.WhConn = Connection();
    window.personID = personID();
    window.PersonType = PersonType();
    window.PhotoPath = PhotoPath();
    window.OperationType = OperationType();
    window.IsSaved = false;
    // Loading throws on failure: the caller gets the text, nothing is shown.
    window.load();
    platform::showModal(window);
    return window.IsSaved;
}

} // namespace dossora
