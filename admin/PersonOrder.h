#pragma once
// The candidates' order numbers (A01.A0199) as the ordering window permutes
// them: which candidates a new order changes, and writing those changes.

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace quendal {

// One grid row of the ordering window: the candidate, the number it held when
// last loaded or saved, and the number that belongs to the row's position.
struct OrderRow {
    QString id;
    double oldNumber = 0;
    double positionNumber = 0;
};

struct OrderChange {
    QString id;
    double number = 0;

    bool operator==(const OrderChange &) const = default;
};

// The candidates whose number differs from their position's, in row order,
// each with its new number. Rows whose two numbers agree are left out, so
// moves that cancel out write nothing.
QVector<OrderChange> orderChanges(const QVector<OrderRow> &rows);

// An order number shown in the grid as a number: its leading numeric part,
// 0 for an empty text or one that starts with no number.
double orderNumberValue(const QString &text);

// Writes the changes in one transaction: all of them, or on failure none
// (the failure is thrown as platform::db::DbError).
void writeOrderChanges(const QSqlDatabase &db, const QVector<OrderChange> &changes);

// All candidates, whatever their unit or kind, in order of their numbers.
extern const QString kPersonOrderSql;

} // namespace quendal
