/*
 * Reads and replaces the one row of the unit table that describes this installation's unit, and
 * formats its values for the status line. Reading selects by level code, while writing deletes and
 * inserts by the fixed unit code.
 */
#include "core/shell/UserUnit.h"

#include "core/common/PublicFunction.h"
#include "platform/Db.h"

namespace quendal {

UserUnit readUserUnit(const QSqlDatabase &db)
{
    const platform::db::RowSet rs =
        platform::db::query(db,
                            QStringLiteral("select DmCod,DmCpt,Address,PostalCode,PhoneCode,PersonName"
                                           " from KDTB76 where DmLevCod = ? order by DmCod"),
                            {kUserUnitLevCod});
    UserUnit unit;
    // With no row the struct goes back with exists false and its other fields empty; callers tell
    // this case by exists, not by an exception.
    if (rs.eof())
        return unit;
    unit.exists = true;
    unit.code = trimSpaces(rs.text(QStringLiteral("DmCod")));
    unit.name = trimSpaces(rs.text(QStringLiteral("DmCpt")));
    unit.address = rs.value(QStringLiteral("Address"));
    unit.postalCode = rs.value(QStringLiteral("PostalCode"));
    unit.phone = rs.value(QStringLiteral("PhoneCode"));
    unit.person = rs.value(QStringLiteral("PersonName"));
    return unit;
}

void writeUserUnit(const QSqlDatabase &db, const UserUnit &unit)
{
    // Without the transaction, a failed insert after the delete would leave the table with no row
    // for the unit. The row is stored under kUserUnitCode, whatever unit.code and unit.exists
    // hold.
    platform::db::Transaction transaction(db);
    platform::db::exec(db, QStringLiteral("delete from KDTB76 where DmCod = ?"), {kUserUnitCode});
    platform::db::exec(
        db,
        QStringLiteral("insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address,PostalCode,PhoneCode,"
                       "PersonName) values (?,?,?,?,?,?,?)"),
        {kUserUnitCode, unit.name, kUserUnitLevCod, unit.address, unit.postalCode, unit.phone, unit.person});
    transaction.commit();
}

QString UnitStatusLine(const UserUnit &unit)
{
    return UnitStatusLine(unit.name, unit.address, unit.phone, unit.person);
}

QString UnitStatusLine(const QString &name, const QVariant &address, const QVariant &phone, const QVariant &person)
{
    // The name is not trimmed here; readUserUnit has already done that for the units it returns.
    return QStringLiteral("推选单位:") + name + QStringLiteral("  地址:") +
           GetFieldStr(address, FieldStrMode::Trimmed) + QStringLiteral("  电话:") +
           GetFieldStr(phone, FieldStrMode::Trimmed) + QStringLiteral("  联系人:") +
           GetFieldStr(person, FieldStrMode::Trimmed);
}

} // namespace quendal
