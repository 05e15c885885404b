#pragma once
// Read access to one code table (DmCod, DmCpt, DmHnd, DmAttr) and its rows in
// S_CodeTableDefine and S_CodeLevDefine, for the code picker. No widgets.
//
// A code table's name comes from the metadata. It enters a statement only
// after open() has found a table of that name in the database with the columns
// DmCod and DmCpt; DmHnd and DmAttr may be missing and then read as Null.

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace dossora {

struct CodeEntry {
    QString code;            // DmCod
    QString caption;         // DmCpt
    QString shorthand;       // DmHnd, the pinyin shorthand; empty when it has none
    bool selectable = false; // DmAttr: a missing value counts as not selectable

    bool operator==(const CodeEntry &) const = default;
};

class CodeTable {
public:
    // The table named `name` (compared without regard to case); nullopt when
    // the database has no such table or it lacks DmCod or DmCpt.
    static std::optional<CodeTable> open(const QSqlDatabase &db, const QString &name);

    // codtbldsc of the table's S_CodeTableDefine row; nullopt without a row or
    // when the description is Null. Works for any name: the name is a bound value.
    static std::optional<QString> description(const QSqlDatabase &db, const QString &name);
    // The Bit of each S_CodeLevDefine row of the table, in ascending LevelNum.
    static QList<int> levelLengths(const QSqlDatabase &db, const QString &name);

    QString name() const { return m_name; }

    // The codes with a non-empty code and caption whose code has exactly
    // `length` characters, in ascending code.
    QList<CodeEntry> codesOfLength(int length) const;

    // The selectable codes with a non-empty code and caption whose caption or
    // shorthand holds the typed characters in this order, with anything before,
    // between and after them (case-insensitively), in ascending code. Typed
    // wildcard characters match only themselves. DbError when the query fails.
    QList<CodeEntry> search(const QString &typed) const;

    // The LIKE pattern for typed text: "ab" gives "%a%b%", with "\" escaping
    // "%", "_" and "\" themselves.
    static QString searchPattern(const QString &typed);

private:
    CodeTable(const QSqlDatabase &db, const QString &name, bool hasShorthand, bool hasAttr);
    QString selectList() const;
    QList<CodeEntry> read(const QString &where, const QVariantList &params) const;

    QSqlDatabase m_db;
    QString m_name; // the name as the database spells it
    bool m_hasShorthand = false;
    bool m_hasAttr = false;
};

} // namespace dossora
