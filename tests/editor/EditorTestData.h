#pragma once
// Candidates and rows the editor's tests store in a fresh database.

#include "Db.h"

#include <QSqlDatabase>
#include <QString>

#include <ostream>

// Failed comparisons show texts, not bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace editortest {

inline const QString kPerson = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000AA01");
inline const QString kOther = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000BB02");

inline void addCandidate(const QSqlDatabase &db, const QString &id, const QString &name, int order = 1)
{
    platform::db::exec(db, QStringLiteral("insert into A01 (A00, A0101, A0199) values (?, ?, ?)"), {id, name, order});
}

inline void addStudy(const QSqlDatabase &db, const QString &id, int number, const QString &start,
                     const QString &school)
{
    platform::db::exec(db, QStringLiteral("insert into A02 (A00, A0299, A0201, A0202) values (?, ?, ?, ?)"),
                       {id, number, start, school});
}

} // namespace editortest
