#pragma once
// The component's module-level state behind IUserCtrl: the connection every
// query of the component runs on, and the drawing of new candidate ids.

#include "editor/Dossora.h"

#include <QSqlDatabase>
#include <QString>

namespace dossora {

// The connection of the component; an unopened one until ShowPersonWh sets it.
DOSSORA_EXPORT QSqlDatabase WhConn();
DOSSORA_EXPORT void setWhConn(const QSqlDatabase &db);

// A new candidate id drawn through S_GUID on WhConn. Throws DbError when a
// statement fails or the table gives no id.
DOSSORA_EXPORT QString GetNewGuid();

} // namespace dossora
