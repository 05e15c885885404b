#pragma once
// The names of a code table's codes (DmCod -> DmCpt), read once, for a list that
// shows each code's name: a lookup per cell costs far less than joining the code
// table for every row. A code matches as a join on the code column matches it: its
// ASCII letters without regard to case, everything else exactly.

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <optional>
#include <unordered_map>
#include <vector>

namespace quendal {

class CodeNames {
public:
    CodeNames() = default;
    CodeNames(CodeNames &&) = default;
    CodeNames &operator=(CodeNames &&) = default;
    // The lookup points into the texts: a copy would point into the original's.
    CodeNames(const CodeNames &) = delete;
    CodeNames &operator=(const CodeNames &) = delete;

    // Every code of `table`, a code table of the database. Throws DbError when it
    // cannot be read and RunError for a name that is no plain table name.
    static CodeNames read(const QSqlDatabase &db, const QString &table);

    // The name of `code`; nullopt, as the join's Null, for a Null code, a code the
    // table does not hold, or a code without a name. The view holds while this does.
    std::optional<QStringView> name(std::optional<QStringView> code) const;
    int size() const { return int(m_byCode.size()); }

private:
    struct FoldedHash {
        size_t operator()(QStringView code) const noexcept;
    };
    struct FoldedEqual {
        bool operator()(QStringView a, QStringView b) const noexcept;
    };
    std::vector<QString> m_texts; // the codes and names the lookup points into
    std::unordered_map<QStringView, std::optional<QStringView>, FoldedHash, FoldedEqual> m_byCode;
};

} // namespace quendal
