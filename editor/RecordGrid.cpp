/*
 * Builds one query from the set's metadata, fills an item model with its rows and keeps the
 * current row behind a guard. load() stores the query and the candidate, so fill() can run again
 * without the metadata; load() therefore has to come first. Rows are identified by rowid, kept on
 * column 0, because positions and record numbers change when records are renumbered. Changes of
 * row made in the view reach GuardedSelection, which hands them to moveTo(); m_inMove marks the
 * grid's own moves and reloads, which pass without asking.
 */
#include "editor/RecordGrid.h"

#include "editor/DateCodec.h"
#include "editor/SqlNames.h"

#include "platform/CleanText.h"
#include "platform/Db.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

namespace dossora {

namespace {

// Widths in the metadata are in twips, 1440 to the inch, so 15 make a pixel at 96 dpi. The
// division drops the remainder: 2000 gives 133 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kKeyRole = Qt::UserRole + 1;   // the row's rowid, on column 0
constexpr int kValueRole = Qt::UserRole + 2; // the stored value behind a shown text

// An empty codeTable shows the stored value itself, and an empty style leaves the text
// unformatted.
struct GridField {
    QString name;
    QString caption;
    QString codeTable;
    QString style;
    int widthTwips = 2000;
};

} // namespace

// Routes every change of the current row through the grid's guarded move.
class GuardedSelection : public QItemSelectionModel {
public:
    GuardedSelection(QAbstractItemModel *model, RecordGrid *grid) : QItemSelectionModel(model), m_grid(grid) {}

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        // Another row is left to moveTo(), which comes back here with m_inMove set once the move
        // is accepted. A new column in the same row and an invalid index go straight on.
        if (!m_grid->m_inMove && index.isValid() && index.row() != currentIndex().row()) {
            m_grid->moveTo(index.row());
            return;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        // The view also selects apart from setting the current index, so a selection touching
        // another row is dropped; otherwise the highlight could leave a row whose move was
        // refused. During a move it must pass, because the base class selects the new row before
        // it changes currentIndex().
        if (!m_grid->m_inMove)
            for (const QModelIndex &index : selection.indexes())
                if (index.row() != currentIndex().row())
                    return;
        QItemSelectionModel::select(selection, command);
    }
    using QItemSelectionModel::select;

private:
    RecordGrid *m_grid;
};

RecordGrid::RecordGrid(QWidget *parent) : QTableView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    // setModel() has created a default selection model, and setSelectionModel() does not delete
    // the one it replaces.
    QItemSelectionModel *old = selectionModel();
    setSelectionModel(new GuardedSelection(m_model, this));
    delete old;
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void RecordGrid::load(const QSqlDatabase &db, const QString &table, const QString &personID, const QString &orderField)
{
    m_db = db;
    m_table = table;
    m_personID = personID;
    m_orderField = orderField;

    const SqlNames names(db, table);
    const platform::db::RowSet rows = platform::db::query(
        db,
        QStringLiteral("select ItemName, ItemDesc, ifnull(CodeTable,'') as CodeTable, ifnull(Style,'') as Style, "
                       "ifnull(FldWidth,2000) as FldWidth from S_InfoItem where TblName = ? and ItemName <> 'A00' "
                       "and ifnull(ItemName,'') <> '' and ifnull(ItemDesc,'') <> '' order by FldOrder"),
        {table});
    QList<GridField> fields;
    for (int r = 0; r < rows.recordCount(); ++r)
        fields.append({rows.at(r, 0).toString(), rows.at(r, 1).toString(), rows.at(r, 2).toString(),
                       rows.at(r, 3).toString(), rows.at(r, 4).toInt()});

    // The rowid comes first, so field i is result column i + 1.
    QStringList columns{QStringLiteral("t.rowid")};
    QString from = names.quotedTable() + QStringLiteral(" t");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString column = QStringLiteral("t.") + names.quotedColumn(fields[i].name);
        if (fields[i].codeTable.isEmpty()) {
            columns << column;
            continue;
        }
        // The alias carries the field's index, so two fields may use the same code table: field 2
        // joins as c2 and shows c2.DmCpt. The left join keeps a record whose code has no caption.
        const SqlNames codes(db, fields[i].codeTable);
        const QString alias = QStringLiteral("c%1").arg(i);
        columns << alias + u'.' + codes.quotedColumn(QStringLiteral("DmCpt"));
        from += QStringLiteral(" left join %1 %2 on %3 = %2.%4")
                    .arg(codes.quotedTable(), alias, column, codes.quotedColumn(QStringLiteral("DmCod")));
    }
    const QString numberColumn = table + QStringLiteral("99");
    m_numberColumnName = names.hasColumn(numberColumn) ? names.quotedColumn(numberColumn) : QString();
    QStringList order;
    if (!orderField.isEmpty())
        order << names.orderBy(orderField);
    if (!m_numberColumnName.isEmpty())
        order << QStringLiteral("t.") + m_numberColumnName;
    m_sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + from +
            QStringLiteral(" where t.") + names.quotedColumn(QStringLiteral("A00")) + QStringLiteral(" = ?") +
            (order.isEmpty() ? QString() : QStringLiteral(" order by ") + order.join(QStringLiteral(", ")));

    m_model->clear();
    QStringList headers;
    for (const GridField &f : std::as_const(fields))
        headers << f.caption;
    m_model->setColumnCount(int(fields.size()));
    m_model->setHorizontalHeaderLabels(headers);
    QStringList styles;
    for (const GridField &f : std::as_const(fields))
        styles << f.style;
    m_model->setProperty("styles", styles);

    // The record number's column is the one captioned as the metadata captions {T}99.
    const QVariant caption = platform::db::scalar(
        db,
        QStringLiteral("select ItemDesc from S_InfoItem where ifnull(ItemDesc,'') <> '' and TblName = ? and "
                       "ItemName = ?"),
        {table, numberColumn});
    // Without such a caption, or when no shown column bears it, this is -1 and recordNumber()
    // returns an invalid value.
    m_numberColumn = caption.isValid() ? int(headers.indexOf(caption.toString())) : -1;

    fill();
    for (qsizetype i = 0; i < fields.size(); ++i)
        setColumnWidth(int(i), fields[i].widthTwips / kTwipsPerPixel);
}

void RecordGrid::fill()
{
    const QStringList styles = m_model->property("styles").toStringList();
    m_model->removeRows(0, m_model->rowCount());
    const platform::db::RowSet rs = platform::db::query(m_db, m_sql, {m_personID});
    for (int r = 0; r < rs.recordCount(); ++r) {
        QList<QStandardItem *> cells;
        for (int c = 1; c < rs.fieldCount(); ++c) {
            const QVariant value = rs.at(r, c);
            QString shown = value.toString();
            const QString style = styles.value(c - 1);
            if (!style.isEmpty()) {
                const QDate date = DateCodec::fromIso(shown);
                if (date.isValid())
                    shown = DateCodec::format(date, style);
            }
            // A row is one line tall: a text of several lines shows them on that
            // line, and its tooltip shows them as stored.
            auto *cell = new QStandardItem(platform::oneLine(shown));
            if (cell->text() != shown)
                cell->setToolTip(platform::withLineFeeds(shown));
            // recordNumber() reads this value, not the shown text.
            cell->setData(value, kValueRole);
            cells << cell;
        }
        // With no fields to show, an empty item still gives the row a place for its key.
        if (cells.isEmpty())
            cells << new QStandardItem;
        cells.first()->setData(rs.at(r, 0), kKeyRole);
        m_model->appendRow(cells);
    }
}

int RecordGrid::rowCount() const { return m_model->rowCount(); }

int RecordGrid::currentRow() const { return selectionModel()->currentIndex().row(); }

qint64 RecordGrid::keyOfRow(int row) const { return m_model->index(row, 0).data(kKeyRole).toLongLong(); }

int RecordGrid::rowOfKey(qint64 key) const
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (keyOfRow(r) == key)
            return r;
    return -1;
}

void RecordGrid::moveTo(int row, bool ask)
{
    if (m_inMove || row < 0 || row >= m_model->rowCount())
        return;
    // The key is taken before asking, because m_willMove may save and reload, which can put the
    // wanted record on another row: asked for as row 3, it may now be row 2. If the record is
    // gone, the move ends without a report.
    m_pendingKey = keyOfRow(row);
    if (ask && m_willMove && !m_willMove())
        return;
    const int target = rowOfKey(m_pendingKey);
    if (target < 0)
        return;
    m_inMove = true;
    selectionModel()->setCurrentIndex(m_model->index(target, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Cleared before the report, so that the callback may itself move the row.
    m_inMove = false;
    if (m_moveComplete)
        m_moveComplete();
}

void RecordGrid::reloadKeepingTarget()
{
    // Refilling removes the rows and with them the current index, so the record is found again by
    // its key. When that key is gone, as after a save that inserted the record again under a new
    // rowid, no row is made current here.
    const qint64 current = currentRow() >= 0 ? keyOfRow(currentRow()) : -1;
    m_inMove = true;
    fill();
    const int row = rowOfKey(current);
    if (row >= 0)
        selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_inMove = false;
}

QVariant RecordGrid::recordNumber() const
{
    if (m_numberColumn < 0 || currentRow() < 0)
        return QVariant();
    return m_model->index(currentRow(), m_numberColumn).data(kValueRole);
}

int RecordGrid::nextRecordNumber() const
{
    // The number comes from the database, not from the loaded rows: a largest number of 4 gives 5,
    // and a candidate without records gets 1.
    if (m_numberColumnName.isEmpty())
        return 1;
    const SqlNames names(m_db, m_table);
    return platform::db::scalar(
               m_db,
               QStringLiteral("select ifnull(max(%1),0) + 1 from %2 where %3 = ?")
                   .arg(m_numberColumnName, names.quotedTable(), names.quotedColumn(QStringLiteral("A00"))),
               {m_personID})
        .toInt();
}

} // namespace dossora
