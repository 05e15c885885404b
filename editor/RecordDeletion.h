#pragma once
// Deleting the record open in a panel, without widgets: the candidate with all
// its sets for the basic record, else the one record, the rest of a set with
// several records numbered 1..n again. One transaction: a failure leaves every
// row as it was.

#include "editor/DossoraExport.h"
#include "editor/cWhInfo.h"

#include <QSqlDatabase>

namespace dossora {

// Throws platform::db::DbError or FieldModelError (a table or column the
// database lacks) after rolling back.
DOSSORA_EXPORT void DeleteRecord(const QSqlDatabase &db, const cWhInfo &info);

} // namespace dossora
