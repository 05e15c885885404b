#pragma once
// The package merge's steps one part at a time, private to the exchange library
// (exchange/*.cpp and tests/exchange include it): the candidates, their photos
// and the units, each with the checks and messages MergePackage
// (exchange/PackageMerge.h) gives them when it does all three in one
// transaction; and two look-ups of the package and the database.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quendal {

struct AppState;

// The selected candidates' rows of every set this installation lists: their old
// rows go, the package's rows come in with new order numbers after the largest
// (in the package's A01 row order), their units re-based under the target. Ids
// are compared upper-cased. True when every set was merged; false after a
// message (none for a folder without files), with the database as it was.
bool PersonDataImport(const AppState &state, const QString &folder, const QStringList &ids, const QString &target);

// Copies the selected candidates' photos into the photo folder, replacing older
// ones; each is written beside its place and renamed into it. Without a photo
// folder nothing is copied and the result is true. False after a message.
bool PersonPhotoImport(const AppState &state, const QString &folder, const QStringList &ids);

// The package's units, re-based under the target, each replacing the unit of
// the same code; the clerk is asked first when that would rename units here. A
// package without any unit is accepted only under "001". False after a message
// or a "no", with the database as it was.
bool UnitDataImport(const AppState &state, const QString &folder, const QString &target);

// The level code of a unit in the package's unit file; "" when there is none,
// after a message when the file is missing or unreadable.
QString GetPackUnitLevCod(const QString &unitCode, const QString &unitFile);

// The largest order number (A0199) of the candidates; 0 when there is none.
qint64 GetMaxPersonOrder(const QSqlDatabase &db);

} // namespace quendal
