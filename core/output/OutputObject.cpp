#include "core/output/OutputObject.h"

#include "core/output/clsPrintGoOn.h"

#include "platform/CandidateId.h"
#include "platform/Db.h"
#include "platform/Events.h"
#include "platform/MessageBox.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quendal {

OutputObject::~OutputObject() = default;

QStringList OutputObject::idsOfList(const QString &list)
{
    const QString text = list.trimmed();
    QStringList ids;
    if (text.isEmpty())
        return ids;
    const auto bad = [&](const QString &why) {
        return platform::db::DbError(QStringLiteral("候选人列表不合法（%1）：%2").arg(why, text.left(80)));
    };
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        throw bad(QStringLiteral("缺少括号"));
    const QString inner = text.mid(1, text.size() - 2).trimmed();
    qsizetype i = 0;
    while (i < inner.size()) {
        if (inner.at(i) != QLatin1Char('\''))
            throw bad(QStringLiteral("缺少引号"));
        QString id;
        ++i;
        for (;;) {
            if (i >= inner.size())
                throw bad(QStringLiteral("引号未结束"));
            if (inner.at(i) == QLatin1Char('\'')) {
                if (i + 1 < inner.size() && inner.at(i + 1) == QLatin1Char('\'')) {
                    id += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            id += inner.at(i++);
        }
        if (!platform::isCandidateId(id))
            throw bad(QStringLiteral("编号“%1”").arg(id.left(40)));
        ids << id;
        while (i < inner.size() && inner.at(i).isSpace())
            ++i;
        if (i < inner.size()) {
            if (inner.at(i) != QLatin1Char(','))
                throw bad(QStringLiteral("缺少逗号"));
            ++i;
            while (i < inner.size() && inner.at(i).isSpace())
                ++i;
            if (i >= inner.size())
                throw bad(QStringLiteral("多余的逗号"));
        }
    }
    return ids;
}

QStringList OutputObject::storedInOrder(const QSqlDatabase &db, const QStringList &ids)
{
    QStringList ordered;
    if (ids.isEmpty())
        return ordered;
    // One bound JSON array instead of one value per id: the statement takes any number of them.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact);
    auto rs = platform::db::query(db,
                                  QStringLiteral("SELECT A00 FROM A01 WHERE A00 IN (SELECT value FROM json_each(?)) "
                                                 "ORDER BY A0199, A00"),
                                  {QString::fromUtf8(json)});
    for (; !rs.eof(); rs.moveNext())
        ordered << rs.text(QStringLiteral("A00"));
    return ordered;
}

bool DocumentOutput::PrinterOut()
{
    try {
        const QStringList ids = storedInOrder(m_db, idsOfList(m_a00Lst));
        if (ids.isEmpty()) {
            platform::msgBox(QStringLiteral("没有信息输出！"), platform::Buttons::Ok, platform::Icon::Information,
                             m_clsName);
            return true;
        }
        clsPrintGoOn goOn;
        goOn.setClsTitle(QStringLiteral("是否继续浏览下一条信息？"));
        for (qsizetype i = 0; i < ids.size(); ++i) {
            m_currentA00 = ids.at(i);
            produceDocument(m_currentA00);
            platform::processEvents();
            if (m_stopRequested)
                break;
            if (i + 1 < ids.size() && !goOn.blnGoOn())
                break;
            if (m_stopRequested)
                break;
        }
    } catch (const std::exception &) {
        platform::msgBox(loopErrorText(), platform::Buttons::Ok, platform::Icon::Information, m_clsName);
        return false;
    }
    return true;
}

} // namespace quendal
