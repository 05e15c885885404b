#include "core/common/CodeNames.h"

#include "core/common/cError.h"
#include "platform/Db.h"

#include <QRegularExpression>

namespace quendal {

namespace {

char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u;
}

} // namespace

size_t CodeNames::FoldedHash::operator()(QStringView code) const noexcept
{
    size_t h = 14695981039346656037ull;
    for (QChar c : code)
        h = (h ^ folded(c)) * 1099511628211ull;
    return h;
}

bool CodeNames::FoldedEqual::operator()(QStringView a, QStringView b) const noexcept
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

CodeNames CodeNames::read(const QSqlDatabase &db, const QString &table)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch())
        throw RunError(ErrInvalidCall, QStringLiteral("代码表名无效：%1").arg(table));
    platform::db::Cursor rows(db, QStringLiteral("select DmCod, DmCpt from ") + table);
    struct Row {
        QString code;
        std::optional<QString> name;
    };
    std::vector<Row> read;
    while (rows.next()) {
        const QVariant code = rows.value(0);
        // A row without a code matches no candidate's code, as in the join.
        if (!code.isValid() || code.isNull())
            continue;
        const QVariant name = rows.value(1);
        read.push_back({code.toString(), name.isValid() && !name.isNull() ? std::optional<QString>(name.toString())
                                                                          : std::nullopt});
    }
    CodeNames names;
    // The texts first, in their final place: the lookup keeps views into them.
    names.m_texts.reserve(read.size() * 2);
    for (const Row &r : read) {
        names.m_texts.push_back(r.code);
        names.m_texts.push_back(r.name.value_or(QString()));
    }
    for (size_t i = 0; i < read.size(); ++i) {
        const QStringView code(names.m_texts[2 * i]);
        const std::optional<QStringView> name =
            read[i].name ? std::optional<QStringView>(names.m_texts[2 * i + 1]) : std::nullopt;
        // The first of two codes that match alike, as a table keyed without case holds only one.
        names.m_byCode.emplace(code, name);
    }
    return names;
}

std::optional<QStringView> CodeNames::name(std::optional<QStringView> code) const
{
    if (!code)
        return std::nullopt;
    const auto it = m_byCode.find(*code);
    return it == m_byCode.end() ? std::nullopt : it->second;
}

} // namespace quendal
