#pragma once
// Rows that tests put into a program folder's database themselves.

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Candidate ids 00000001-0000-4000-8000-000000000000 and so on.
QString candidateId(int n);
// Inserts one row of a table, in the columns the map names.
void insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values);
// Adds candidate n with the A01 values given, A00 and A0199 set from n; gives its id.
QString addCandidateRow(const QSqlDatabase &db, int n, const QVariantMap &values);
