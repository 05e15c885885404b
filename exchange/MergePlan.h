#pragma once
// An unpacked data package read and checked in full before the merge writes
// anything: the package came from outside, so every id, column, key, level code
// and value is checked here, and the rows come out converted to the receiving
// columns' kinds, ready to be bound. A package that fails any check is refused
// whole, with a message naming the file, row and column where it can.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace quendal {

// The rows of one receiving table, in package file order.
struct MergeTable {
    QString table;
    QStringList columns; // receiving column names, as the table spells them
    QVector<QVector<QVariant>> rows;
    int orderColumn = -1; // A0199: filled with the next order number at the merge
};

struct MergePhoto {
    QString id;
    QString path; // the package's photo file
};

class MergePlan {
public:
    enum Part { Persons = 1, Units = 2, Photos = 4 };

    // The largest photo accepted from a package: well above what the editor
    // stores, far below what could fill the disk.
    static constexpr qint64 MaxPhotoBytes = qint64(4) << 20;

    // Reads and checks what the given parts need. False when the package is
    // refused: refusalText() says why (empty when there is nothing to say, as for
    // an empty folder or a refusal already shown).
    bool load(const QSqlDatabase &db, const QString &folder, const QStringList &ids, const QString &target, int parts);

    QString refusalText() const { return m_refusal; }
    QString refusalTitle() const { return m_refusalTitle; }

    // Upper-case ids of the selected candidates, without repeats.
    const QStringList &ids() const { return m_ids; }
    const QString &target() const { return m_target; }
    // The candidates' rows, A01 first, then the other sets in list order.
    const QVector<MergeTable> &sets() const { return m_sets; }
    // The units to store (re-based), and for each its unit code.
    const MergeTable &units() const { return m_units; }
    const QStringList &unitCodes() const { return m_unitCodes; }
    // True when the package has no unit at all.
    bool noUnits() const { return m_noUnits; }
    const QVector<MergePhoto> &photos() const { return m_photos; }

private:
    bool refuse(const QString &text, const QString &title);

    QString m_refusal;
    QString m_refusalTitle;
    QStringList m_ids;
    QString m_target;
    QVector<MergeTable> m_sets;
    MergeTable m_units;
    QStringList m_unitCodes;
    bool m_noUnits = false;
    QVector<MergePhoto> m_photos;
};

// True for a level code of one to five groups of three characters 0-9/A-Z.
bool isLevelCode(const QString &code);

} // namespace quendal
