#include "core/common/CodeNames.h"

#include "core/common/cError.h"
#include "platform/Db.h"

#include <QRegularExpression>

namespace quendal {

namespace {

// The code as the lookup holds it: its ASCII capitals made small, as a join that
// compares codes without regard to case sees them.
QString folded(QStringView code)
{
    QString text = code.toString();
    for (QChar &c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    return text;
}

} // namespace

CodeNames CodeNames::read(const QSqlDatabase &db, const QString &table)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch())
        throw RunError(ErrInvalidCall, QStringLiteral("代码表名无效：%1").arg(table));
    platform::db::Cursor rows(db, QStringLiteral("select DmCod, DmCpt from ") + table);
    CodeNames names;
    while (rows.next()) {
        const QVariant code = rows.value(0);
        // A row without a code matches no candidate's code, as in the join.
        if (!code.isValid() || code.isNull())
            continue;
        const QString key = folded(code.toString());
        // The first of two codes that match alike, as a table keyed without case holds only one.
        if (names.m_byCode.contains(key))
            continue;
        const QVariant name = rows.value(1);
        names.m_byCode.insert(key, name.isValid() && !name.isNull() ? std::optional<QString>(name.toString())
                                                                     : std::nullopt);
    }
    return names;
}

std::optional<QStringView> CodeNames::name(std::optional<QStringView> code) const
{
    if (!code)
        return std::nullopt;
    const auto it = m_byCode.constFind(folded(*code));
    if (it == m_byCode.cend() || !*it)
        return std::nullopt;
    return QStringView(**it);
}

} // namespace quendal
