#pragma once
// Output objects: an output window creates one per command, gives it the
// output's name, the unit caption, the ticked candidates and the connection,
// and asks it once for PrinterOut.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quendal {

class OutputObject {
public:
    virtual ~OutputObject();

    // The output's name: the title of every box the object shows.
    void setClsName(const QString &name) { m_clsName = name; }
    QString ClsName() const { return m_clsName; }
    // The caption of the unit chosen in the window (may be empty).
    void setUnitNme(const QString &caption) { m_unitNme = caption; }
    QString UnitNme() const { return m_unitNme; }
    // The ticked candidates as the id-list text of GetSqlInList: "('id1','id2')".
    void setA00Lst(const QString &list) { m_a00Lst = list; }
    QString A00Lst() const { return m_a00Lst; }
    void setDbsConnection(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase DbsConnection() const { return m_db; }

    // Produces the output; true unless an error occurred.
    virtual bool PrinterOut() = 0;

    // The ids of an id-list text, in its order. The text travels between
    // windows, so it is parsed, not trusted: DbError (platform/Db.h) for a
    // text that is not such a list or an id that is not a candidate id.
    // "" and "()" give no id.
    static QStringList idsOfList(const QString &list);

    // The listed candidates that are still stored, in order-number order. The
    // ids are bound as one value, so any number of them fits. DbError on failure.
    static QStringList storedInOrder(const QSqlDatabase &db, const QStringList &ids);

protected:
    QString m_clsName;
    QString m_unitNme;
    QString m_a00Lst;
    QSqlDatabase m_db;
};

// The outputs that make one document per candidate: the candidates in order,
// one document each, and between two documents the question whether to go on.
class DocumentOutput : public OutputObject {
public:
    bool PrinterOut() override;

    // Asked by the window while the output runs (it is being closed): no further
    // document after the current one, and no further question.
    void requestStop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }

    // The candidate whose document is being made.
    QString currentA00() const { return m_currentA00; }

protected:
    // Makes one candidate's document, reporting its own failures; the result
    // does not stop the loop.
    virtual bool produceDocument(const QString &a00) = 0;
    // The message of an error in the loop, shown under ClsName.
    virtual QString loopErrorText() const = 0;

    QString m_currentA00;

private:
    bool m_stopRequested = false;
};

} // namespace quendal
