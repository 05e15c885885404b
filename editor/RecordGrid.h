#pragma once
// The grid of a panel whose set holds several records per candidate: the
// candidate's records with the fields the metadata lists for the grid (codes
// shown by their captions, dates in the field's style), in the set's order.
// Every move of the current row, by the mouse or by the panel, asks first and
// reports after, so a refused move never happens.

#include "editor/DossoraExport.h"

#include <QSqlDatabase>
#include <QTableView>
#include <QVariant>

#include <functional>

class QStandardItemModel;

namespace dossora {

class DOSSORA_EXPORT RecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget *parent = nullptr);

    // Asked before a move (false refuses it) and told after one.
    void setWillMove(std::function<bool()> willMove) { m_willMove = std::move(willMove); }
    void setMoveComplete(std::function<void()> moveComplete) { m_moveComplete = std::move(moveComplete); }

    // Reads the candidate's records of the set, ordered by the order field, then
    // the record number. Metadata names are checked against the database; a
    // failing query throws.
    void load(const QSqlDatabase &db, const QString &table, const QString &personID, const QString &orderField);

    int rowCount() const;
    int currentRow() const;
    // Moves to the row: asks first unless `ask` is false, then reports the move.
    void moveTo(int row, bool ask = true);
    // After a save renumbered the records: reads them again; a move under way
    // still goes to the record it was going to.
    void reloadKeepingTarget();

    // The record number of the current row, from the column the metadata
    // captions for it; invalid when the set has no such column.
    QVariant recordNumber() const;
    // One more than the candidate's largest record number.
    int nextRecordNumber() const;

private:
    friend class GuardedSelection;
    void fill();
    int rowOfKey(qint64 key) const;
    qint64 keyOfRow(int row) const;

    QStandardItemModel *m_model;
    std::function<bool()> m_willMove;
    std::function<void()> m_moveComplete;
    bool m_inMove = false;
    qint64 m_pendingKey = -1;

    QSqlDatabase m_db;
    QString m_table;
    QString m_personID;
    QString m_orderField;
    QString m_sql;
    int m_numberColumn = -1;
    QString m_numberColumnName; // quoted {T}99, empty when the table has none
};

} // namespace dossora
