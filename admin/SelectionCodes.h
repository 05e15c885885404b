#pragma once
// Selection codes (A01.A0137): "QX", the year's digits from the third on and
// the candidate's position in order of A0199, three digits at least.

#include <QSqlDatabase>
#include <QString>

namespace quendal {

// The code of the candidate at `position` (1-based) for the year as typed.
QString selectionCode(const QString &year, int position);

// Numbers every candidate in order of A0199 and writes their codes in one
// transaction: all of them, or on failure none (thrown as
// platform::db::DbError). Returns how many candidates were numbered.
int generateSelectionCodes(const QSqlDatabase &db, const QString &year);

} // namespace quendal
