#pragma once
// The names of a code table's codes (DmCod -> DmCpt), read once, for a list that
// shows each code's name: a lookup per cell costs far less than joining the code
// table for every row. A code matches as a join on the code column matches it: its
// ASCII letters without regard to case, everything else exactly.

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <optional>

namespace quendal {

class CodeNames {
public:
    // Every code of `table`, a code table of the database. Throws DbError when it
    // cannot be read and RunError for a name that is no plain table name.
    static CodeNames read(const QSqlDatabase &db, const QString &table);

    // The name of `code`; nullopt, as the join's Null, for a Null code, a code the
    // table does not hold, or a code without a name. The view holds while this does.
    std::optional<QStringView> name(std::optional<QStringView> code) const;
    int size() const { return int(m_byCode.size()); }

private:
    // By the code with its ASCII letters in lower case.
    QHash<QString, std::optional<QString>> m_byCode;
};

} // namespace quendal
