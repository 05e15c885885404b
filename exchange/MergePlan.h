#pragma once
// An unpacked data package checked before the merge keeps anything of it: the
// package came from outside, so every id, column, key, level code and value is
// checked here, and the rows come out converted to the receiving columns' kinds,
// ready to be bound. A package that fails any check is refused whole. A value is
// held to the length and kind this installation declares for its field, the rule
// the export applies, so nothing comes in that could not be sent on; a refusal
// about a candidate's value names the candidate, the set and the field, with the
// file, row and column in the details.
//
// The sets' rows are far too many to hold: load() checks what can be checked
// without them (files, ids, the unit file in full, every set's columns, photos),
// and readSets() then streams each set's rows, checking and converting one row
// at a time and handing it to the caller. The caller writes the rows inside one
// transaction and rolls it back when readSets() refuses the package, so a
// refusal still leaves the database as it was.

#include "exchange/InfoCaptions.h"
#include "exchange/InfoTableList.h"
#include "formats/rowset/RowsetColumn.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace rowset {
class RowsetReader;
class RowsetStreamReader;
} // namespace rowset

namespace quendal {

class PackageFolder;
class RowPipe;

// The rows of one receiving table, in package file order.
struct MergeTable {
    QString table;
    QStringList columns; // receiving column names, as the table spells them
    QVector<QVector<QVariant>> rows;
    int orderColumn = -1; // A0199: filled with the next order number at the merge
};

// How the rows of one set's file become rows of its receiving table.
struct MergeSet {
    QString table;
    QString file;  // the entry's name
    QString entry; // the entry as the clerk knows it, for messages
    QString path;
    QStringList columns;  // receiving column names, as the table spells them
    int orderColumn = -1; // A0199: filled with the next order number at the merge

    // Private to the plan: how each receiving column is filled.
    struct Column {
        int from = -1; // package column; -1 for one the merge fills
        QString name;
        enum class Affinity { Text, Integer, Real } affinity = Affinity::Text;
        bool notNull = false;
        bool code = false; // a unit code or level code: stored upper-case
        rowset::RowsetColumn declared; // the length and kind a value must fit, as the export declares it
    };
    QVector<Column> fill;
    QStringList packageColumns; // the file's column names, as checked
    bool isA01 = false;
    int idAt = -1;         // package column of A00
    int nameAt = -1;       // package column of A0101, in A01
    int numberColumn = -1; // receiving column of the record number, for several-row sets
    int unitAt = -1;       // receiving column of A0115A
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

    // Reads and checks what the given parts need, short of the sets' rows. False
    // when the package is refused: refusalText() says why (empty when there is
    // nothing to say, as for an empty folder or a refusal already shown).
    // `packageName` is the package file's name, by which messages name its entries.
    bool load(const QSqlDatabase &db, const QString &folder, const QStringList &ids, const QString &target, int parts,
              const QString &packageName = QString());

    // Reads the sets' rows (A01 first), checks and converts each and hands it to
    // `row` with its set; `beginSet` is told of each set before its first row.
    // The order column is left for the caller. False when the package is refused
    // (refusalText()): rows already handed over must then be undone. A worker
    // thread reads and checks while the callbacks run on the calling thread, a
    // few hundred rows ahead at most; whatever the callbacks or the worker throw
    // goes through to the caller once the worker has stopped. The callbacks read
    // nothing of the plan that the worker writes (the refusal, the names).
    using SetStart = std::function<void(const MergeSet &)>;
    using RowSink = std::function<void(const MergeSet &, QVector<QVariant> &)>;
    bool readSets(const SetStart &beginSet, const RowSink &row);

    QString refusalText() const { return m_refusal; }
    QString refusalTitle() const { return m_refusalTitle; }
    // Where in the package the refused value is, for the box's details; often empty.
    QString refusalDetails() const { return m_refusalDetails; }

    // Upper-case ids of the selected candidates, without repeats.
    const QStringList &ids() const { return m_ids; }
    const QString &target() const { return m_target; }
    // The candidates' sets, A01 first, then the other sets in list order.
    const QVector<MergeSet> &sets() const { return m_sets; }
    // The units to store (re-based), and for each its unit code.
    const MergeTable &units() const { return m_units; }
    const QStringList &unitCodes() const { return m_unitCodes; }
    // True when the package has no unit at all.
    bool noUnits() const { return m_noUnits; }
    const QVector<MergePhoto> &photos() const { return m_photos; }

private:
    struct UnitColumns;

    bool refuse(const QString &text, const QString &title, const QString &details = QString());
    // The steps of load(), in the order it takes them; each false after refuse().
    bool checkFolder(const PackageFolder &package, const QString &title);
    bool takeTargetAndIds(const QString &target, const QStringList &ids, int parts, const QString &title);
    bool checkFilesPresent(const PackageFolder &package, const InfoTableList &list, int parts);
    bool planUnits(const QSqlDatabase &db, const PackageFolder &package, int parts);
    bool mapUnitColumns(const rowset::RowsetReader &reader, UnitColumns &columns, const QString &title);
    bool planUnitRow(const QVector<QVariant> &row, int r, const UnitColumns &columns, QSet<QString> &levels, int parts,
                     const QString &title);
    bool planSets(const QSqlDatabase &db, const PackageFolder &package, const InfoTableList &list);
    bool planPhotos(const PackageFolder &package);
    bool planSet(const QSqlDatabase &db, const QString &table, const QString &file, const QString &path, bool multiRow,
                 MergeSet &set);
    bool readSet(const MergeSet &set, const SetStart &beginSet, const RowSink &row);
    bool checkSetRows(const MergeSet &set, RowPipe &pipe);
    // The refusal of a set file its reader stopped in.
    bool refuseRead(const MergeSet &set, const rowset::RowsetStreamReader &reader);

    // Written by readSets()' reader thread too (through refuse()): read on the calling
    // thread only once readSets() has returned or thrown, when that thread has stopped.
    QString m_refusal;
    QString m_refusalTitle;
    QString m_refusalDetails;
    QString m_packageName;
    InfoCaptions m_captions;
    // The candidates' names from A01, by id, as it is read: written by readSets()' reader
    // thread alone while it runs.
    QHash<QString, QString> m_names;
    QStringList m_ids;
    QString m_target;
    QVector<MergeSet> m_sets;
    MergeTable m_units;
    QStringList m_unitCodes;
    QHash<QString, QString> m_unitLevels; // the package's DmCod -> DmLevCod, first row of a code wins
    bool m_noUnits = false;
    QVector<MergePhoto> m_photos;
};

// True for a level code of one to five groups of three characters 0-9/A-Z.
bool isLevelCode(const QString &code);

} // namespace quendal
