#pragma once
// This installation's own unit: its row in the unit table, read and written in
// one place, and the status line that the main window shows for it.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace quendal {

// The level code and the unit code of this installation's unit.
inline const QString kUserUnitLevCod = QStringLiteral("001");
inline const QString kUserUnitCode = QStringLiteral("001000000000000");

// The unit's values as stored; Null stays an invalid QVariant.
struct UserUnit {
    bool exists = false; // false: the table has no row for the unit
    QString code;        // trimmed
    QString name;        // trimmed
    QVariant address;
    QVariant postalCode;
    QVariant phone;
    QVariant person;
};

// Reads the unit's row (the first whose level code is "001"). Throws DbError.
UserUnit readUserUnit(const QSqlDatabase &db);
// Replaces the unit's row as a whole, in one transaction: a failure keeps the
// row as it was. Throws DbError.
void writeUserUnit(const QSqlDatabase &db, const UserUnit &unit);

// "推选单位:name  地址:…  电话:…  联系人:…": the name as given, the other parts
// through GetFieldStr mode 0 (an empty part shows as one blank).
QString UnitStatusLine(const UserUnit &unit);
QString UnitStatusLine(const QString &name, const QVariant &address, const QVariant &phone, const QVariant &person);

} // namespace quendal

Q_DECLARE_METATYPE(quendal::UserUnit)
