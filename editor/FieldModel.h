#pragma once
// The loaders of the field model: the fields of an information set from
// S_InfoItem, empty or with the values of one stored record. They show nothing:
// a failing query, a metadata name the database lacks or a duplicate field
// throws (platform::db::DbError or FieldModelError) to the caller.

#include "editor/DossoraExport.h"
#include "editor/cFieldItems.h"

#include <QSqlDatabase>
#include <QString>

namespace dossora {

// The fields of the set, in the order the database returns them, keyed
// tblname + "_" + ItemName; values empty.
DOSSORA_EXPORT cFieldItems GetFieldItems(const QSqlDatabase &db, const QString &TabId);

// The fields with the values of the candidate's record numbered id ({T}99), or of
// the first record returned when id < 1. Dmcod holds the stored value (a date
// column as a QDate, Null as empty text) and Dmcpt the code's caption. Without a
// record the items come back without values.
DOSSORA_EXPORT cFieldItems GetFieldItemsValue(const QSqlDatabase &db, const QString &TabId, const QString &personID,
                                              qint16 id);

} // namespace dossora
