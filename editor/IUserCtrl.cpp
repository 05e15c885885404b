#include "editor/IUserCtrl.h"

#include "editor/frmPersonWh.h"

#include "platform/CandidateId.h"
#include "platform/Db.h"
#include "platform/ModalDialog.h"

#include <QCoreApplication>
#include <QPointer>

namespace dossora {

namespace {

QSqlDatabase &connectionHolder()
{
    static QSqlDatabase conn;
    return conn;
}

// The one editor window, created at its first use and reused by every opening.
frmPersonWh &sharedWindow()
{
    static QPointer<frmPersonWh> window;
    if (!window)
        window = new frmPersonWh;
    return *window;
}

} // namespace

QSqlDatabase WhConn() { return connectionHolder(); }

void setWhConn(const QSqlDatabase &db) { connectionHolder() = db; }

QString GetNewGuid()
{
    const QString id = platform::drawCandidateId(WhConn());
    if (id.isEmpty())
        throw platform::db::DbError(QCoreApplication::translate("dossora", "未能从 S_GUID 取得新的人员Id号。"));
    return id;
}

bool IUserCtrl::ShowPersonWh()
{
    setWhConn(Connection());
    frmPersonWh &window = sharedWindow();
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
