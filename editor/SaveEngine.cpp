/*
 * Turns the checked values of a panel into SQL and writes them in one transaction. Save() picks
 * one of four paths by set, kind of set and DealType; each runs SaveWalk over the controls, stops
 * with a message box if a rule is refused, and otherwise builds its statement from the walk's
 * entries. The walk and its box come before the transaction is opened, so none is held while the
 * user reads. Helpers report failures by throwing; the one catch in Save() shows them and returns
 * an empty Result, so values set on the way to a failure never reach the caller.
 */
#include "editor/SaveEngine.h"

#include "editor/FieldModelError.h"
#include "editor/SaveWalk.h"
#include "editor/SqlNames.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QStringList>

namespace dossora {

namespace db = platform::db;

namespace {

const QString kBasicTable = QStringLiteral("A01");

// A run-time error of the save: its text goes into the "信息保存" box.
class SaveFailure : public std::runtime_error {
public:
    // The text also goes to the base class, because Save() catches std::exception and takes this
    // error together with those of the database.
    explicit SaveFailure(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// For an insert, columns[i] belongs to values[i]. For an update, each column is a whole
// assignment, and one ending in "= NULL" has no value, so the lists may differ in length.
struct Statement {
    QStringList columns; // quoted
    QVariantList values;
};

// The walk's written columns, checked against the table and quoted; the columns
// the save fills itself are left to it.
Statement insertColumns(const SqlNames &table, const QList<ColumnEntry> &entries, const QStringList &reserved)
{
    Statement s;
    for (const ColumnEntry &e : entries) {
        // A field to be set to Null is left out, so the new row gets the column's default.
        // Reserved names are compared without case, as SQLite does, or a key column could be
        // listed twice.
        if (e.setNull || reserved.contains(e.column, Qt::CaseInsensitive))
            continue;
        s.columns.append(table.quotedColumn(e.column));
        s.values.append(e.value);
    }
    return s;
}

void insertRow(const QSqlDatabase &conn, const SqlNames &table, const Statement &s)
{
    // There must be one value per column. The callers put at least the key column in, so the list
    // is not empty.
    db::exec(conn,
             QStringLiteral("insert into %1 (%2) values %3")
                 .arg(table.quotedTable(), s.columns.join(QStringLiteral(", ")), db::placeholders(s.values.size())),
             s.values);
}

QString personName(const QSqlDatabase &conn, const QString &personID)
{
    return db::scalar(conn, QStringLiteral("select coalesce(A0101, '') from A01 where A00 = ?"), {personID}).toString();
}

bool showRefusal(const SaveWalk::Result &walk, SaveEngine::Result &result)
{
    // True means refused: the caller returns at once with saved still false and the control to
    // focus.
    if (walk.passed())
        return false;
    platform::msgBox(walk.messages, platform::Buttons::Ok, platform::Icon::None, SaveWalk::messageTitle());
    result.focusControl = walk.focusControl;
    return true;
}

SaveEngine::Result saveNewBasicRecord(const QSqlDatabase &conn, const SaveEngine::Request &request,
                                      const QList<FieldControl> &controls, const cFieldItems &items)
{
    SaveEngine::Result result;
    const SaveWalk::Result walk = SaveWalk::run(controls, items, SaveWalk::Mode::Insert, true);
    if (showRefusal(walk, result))
        return result;

    const SqlNames table(conn, kBasicTable);
    const QString personID = request.WhInfo.personID();
    db::Transaction transaction(conn);
    // The number runs over all candidates, not one: the first gets 1, and after a largest number
    // of 57 the next gets 58. It is read inside the transaction that stores it.
    const int next = db::scalar(conn, QStringLiteral("select coalesce(max(A0199), 0) from A01")).toInt() + 1;
    // 32767 itself is still given out. The exception leaves the function before commit(), so
    // nothing is stored.
    if (next > 32767)
        throw SaveFailure(QStringLiteral("候选人序号超出范围（最大32767）"));
    Statement s;
    s.columns = QStringList{table.quotedColumn(QStringLiteral("A00")), table.quotedColumn(QStringLiteral("A0136")),
                            table.quotedColumn(QStringLiteral("A0199"))};
    s.values = QVariantList{personID, request.PersonType, next};
    // These three are filled above, so a field of the panel with the same name cannot override
    // them.
    const Statement walked = insertColumns(table, walk.entries, {"A00", "A0136", "A0199"});
    s.columns += walked.columns;
    s.values += walked.values;
    insertRow(conn, table, s);
    // Read back before the commit, so a failure here undoes the insert as well.
    result.personName = personName(conn, personID);
    transaction.commit();
    result.saved = true;
    result.nameRead = true;
    result.orderNumber = next;
    return result;
}

SaveEngine::Result saveExistingBasicRecord(const QSqlDatabase &conn, const SaveEngine::Request &request,
                                           const QList<FieldControl> &controls, const cFieldItems &items)
{
    SaveEngine::Result result;
    const SaveWalk::Result walk = SaveWalk::run(controls, items, SaveWalk::Mode::Update, true);
    if (showRefusal(walk, result))
        return result;
    // A panel with nothing to write counts as saved, but nameRead stays false, and the empty
    // personName is then not the candidate's name.
    result.saved = true;
    if (walk.entries.isEmpty())
        return result;

    const SqlNames table(conn, kBasicTable);
    QStringList assignments;
    QVariantList values;
    // Values are added in the order of their question marks, and the candidate id for the where
    // clause comes last. Leaving quoting aside, A0101 with a text and A0104 set to Null give
    // "A0101 = ?, A0104 = NULL" with two values: the text and the id.
    for (const ColumnEntry &e : walk.entries) {
        if (e.column.compare(QLatin1String("A00"), Qt::CaseInsensitive) == 0)
            continue; // the key is never rewritten from a field
        if (e.setNull) {
            assignments.append(table.quotedColumn(e.column) + QStringLiteral(" = NULL"));
        } else {
            assignments.append(table.quotedColumn(e.column) + QStringLiteral(" = ?"));
            values.append(e.value);
        }
    }
    const QString personID = request.WhInfo.personID();
    db::Transaction transaction(conn);
    // When A00 was the sole entry there is nothing to set, and an update without assignments would
    // not be valid SQL.
    if (!assignments.isEmpty()) {
        values.append(personID);
        db::exec(conn,
                 QStringLiteral("update %1 set %2 where A00 = ?")
                     .arg(table.quotedTable(), assignments.join(QStringLiteral(", "))),
                 values);
    }
    result.personName = personName(conn, personID);
    transaction.commit();
    result.nameRead = true;
    return result;
}

// Numbers the candidate's records 1..n in the set's order (ties by the old
// number). Rows are found by their rowid, and first moved to numbers no record
// uses, so no step can clash with the set's unique (A00, number) key for any
// number of rows. Returns the new number of the row with the given rowid.
int renumber(const QSqlDatabase &conn, const SqlNames &table, const QString &numberColumn, const QString &orderField,
             const QString &personID, qlonglong writtenRowId)
{
    const QString number = table.quotedColumn(numberColumn);
    // Without an order field, the old numbers alone decide the order.
    const QString order = table.orderBy(orderField.isEmpty() ? numberColumn : orderField);
    const db::RowSet rows = db::query(
        conn,
        QStringLiteral("select rowid from %1 where A00 = ? order by %2, %3").arg(table.quotedTable(), order, number),
        {personID});
    // The order has to be read before this step, which overwrites the old numbers it depends on.
    // Negated rowids are distinct and stay clear of 1..n; giving the final numbers directly would
    // clash as soon as two records numbered 1 and 2 had to change places.
    db::exec(conn, QStringLiteral("update %1 set %2 = -rowid where A00 = ?").arg(table.quotedTable(), number),
             {personID});
    int writtenNumber = 0;
    // Rowids 12, 5 and 9 in the set's order get 1, 2 and 3; if 9 is the written row, 3 is
    // returned. The result stays 0 when the written row is not among the candidate's.
    for (int i = 0; i < rows.recordCount(); ++i) {
        const qlonglong rowId = rows.at(i, 0).toLongLong();
        db::exec(conn, QStringLiteral("update %1 set %2 = ? where rowid = ?").arg(table.quotedTable(), number),
                 {i + 1, rowId});
        if (rowId == writtenRowId)
            writtenNumber = i + 1;
    }
    return writtenNumber;
}

// The assignments of an update: the walk's columns but the key and the record number.
Statement updateColumns(const SqlNames &table, const QList<ColumnEntry> &entries, const QStringList &reserved)
{
    Statement s;
    for (const ColumnEntry &e : entries) {
        if (reserved.contains(e.column, Qt::CaseInsensitive))
            continue;
        // Unlike in an insert, Null has to be assigned explicitly, or a field the user emptied
        // would keep its stored value.
        if (e.setNull) {
            s.columns.append(table.quotedColumn(e.column) + QStringLiteral(" = NULL"));
        } else {
            s.columns.append(table.quotedColumn(e.column) + QStringLiteral(" = ?"));
            s.values.append(e.value);
        }
    }
    return s;
}

bool hasRow(const QSqlDatabase &conn, const SqlNames &table, const QString &personID)
{
    return db::scalar(conn, QStringLiteral("select count(*) from %1 where A00 = ?").arg(table.quotedTable()),
                      {personID})
               .toInt() > 0;
}

// A set with one record per candidate: the shown columns of the stored record
// are updated, so columns the panel does not show (filled by received
// packages) are kept; without a record one is inserted.
SaveEngine::Result saveSingleRecord(const QSqlDatabase &conn, const SaveEngine::Request &request,
                                    const QList<FieldControl> &controls, const cFieldItems &items)
{
    SaveEngine::Result result;
    const cWhInfo &info = request.WhInfo;
    const SqlNames table(conn, info.TabId());
    const QString personID = info.personID();
    // This first answer sets the mode of the walk, which has to run before the transaction.
    const bool stored = hasRow(conn, table, personID);
    const SaveWalk::Result walk =
        SaveWalk::run(controls, items, stored ? SaveWalk::Mode::Update : SaveWalk::Mode::Insert, false);
    if (showRefusal(walk, result))
        return result;

    db::Transaction transaction(conn);
    // Asked again inside the transaction, so the choice between update and insert rests on the
    // rows as they are now, not as they were before the walk.
    if (hasRow(conn, table, personID)) {
        Statement s = updateColumns(table, walk.entries, {"A00"});
        if (!s.columns.isEmpty()) {
            s.values.append(personID);
            db::exec(conn,
                     QStringLiteral("update %1 set %2 where A00 = ?")
                         .arg(table.quotedTable(), s.columns.join(QStringLiteral(", "))),
                     s.values);
        }
    } else {
        // A record is inserted even when the walk gives no columns; it then holds just the
        // candidate id.
        Statement s;
        s.columns.append(table.quotedColumn(QStringLiteral("A00")));
        s.values.append(personID);
        const Statement walked = insertColumns(table, walk.entries, {"A00"});
        s.columns += walked.columns;
        s.values += walked.values;
        insertRow(conn, table, s);
    }
    transaction.commit();
    result.saved = true;
    return result;
}

// A set with several records per candidate: the shown record is replaced and
// the candidate's records numbered again.
SaveEngine::Result saveSetRecord(const QSqlDatabase &conn, const SaveEngine::Request &request,
                                 const QList<FieldControl> &controls, const cFieldItems &items)
{
    SaveEngine::Result result;
    // Insert mode also for a stored record, because its row is deleted and written anew. The new
    // row holds the key, the number and the walk's columns; other columns are not carried over.
    const SaveWalk::Result walk = SaveWalk::run(controls, items, SaveWalk::Mode::Insert, false);
    if (showRefusal(walk, result))
        return result;

    const cWhInfo &info = request.WhInfo;
    const SqlNames table(conn, info.TabId());
    const QString numberColumn = info.TabId() + QStringLiteral("99");
    const QString personID = info.personID();
    const QString number = table.quotedColumn(numberColumn);

    db::Transaction transaction(conn);
    // For a record not stored yet this deletes nothing, and the save is a plain insert.
    db::exec(conn, QStringLiteral("delete from %1 where A00 = ? and %2 = ?").arg(table.quotedTable(), number),
             {personID, int(info.id())});
    Statement s;
    s.columns = QStringList{table.quotedColumn(QStringLiteral("A00")), number};
    // The row goes back under its old number, which keeps its place among records with an equal
    // order field until renumber() gives the final one.
    s.values = QVariantList{personID, int(info.id())};
    const Statement walked = insertColumns(table, walk.entries, {"A00", numberColumn});
    s.columns += walked.columns;
    s.values += walked.values;
    insertRow(conn, table, s);
    // Has to follow the insert on the same connection, before any other insert. The row is tracked
    // by rowid because renumber() may change its number; the rowid may differ from the deleted
    // row's, so a RecordGrid showing the set has to be read again.
    const qlonglong rowId = db::scalar(conn, QStringLiteral("select last_insert_rowid()")).toLongLong();
    result.recordNumber = renumber(conn, table, numberColumn, info.FldOrder(), personID, rowId);
    transaction.commit();
    result.saved = true;
    return result;
}

} // namespace

SaveEngine::Result SaveEngine::Save(const QSqlDatabase &db, const Request &request, const QList<FieldControl> &controls,
                                    const cFieldItems *fieldItems)
{
    try {
        // Checked inside the try, so a panel without fields ends in the same box as other
        // failures.
        if (!fieldItems)
            throw SaveFailure(QStringLiteral("信息集没有字段"));
        // Tested before IsMult(), so the basic table does not take the path of sets with several
        // records. DealType matters for this table alone, and a value other than DealNew means
        // update.
        const bool basic = request.WhInfo.TabId().compare(kBasicTable, Qt::CaseInsensitive) == 0;
        if (!basic)
            return request.WhInfo.IsMult() ? saveSetRecord(db, request, controls, *fieldItems)
                                           : saveSingleRecord(db, request, controls, *fieldItems);
        if (request.DealType == DealNew)
            return saveNewBasicRecord(db, request, controls, *fieldItems);
        return saveExistingBasicRecord(db, request, controls, *fieldItems);
    } catch (const std::exception &e) {
        // The transaction guard has rolled everything back by now.
        platform::showWriteFailure({QStringLiteral("信息没有保存"), true}, e, errorTitle(), platform::Icon::None);
    }
    return Result();
}

} // namespace dossora
