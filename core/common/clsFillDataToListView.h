#pragma once
// Fills a list view (ListView.h) from a query's rows and a column table: one
// column per table row, each cell through GetFieldStr in its column's mode,
// each row keyed by a chosen field.

#include "core/common/CodeNames.h"
#include "platform/Db.h"

#include <QString>
#include <QVector>

#include <memory>

namespace quendal {

class ListView;

// One column of a list: caption, field shown, GetFieldStr mode, and width in
// units of 720 twips (1.5 = 1080 twips; 0 hides the column). With `names` the
// field holds a code and the column shows the code's name in its mode, as a left
// join on the code table would give it (Null for a code without one).
struct ListColumn {
    QString caption;
    QString field;
    int mode = 0;
    double width = 1;
    std::shared_ptr<const CodeNames> names = {};
};
using ListColumns = QVector<ListColumn>;

class clsFillDataToListView {
public:
    // Removes all columns and rows and builds the columns: keys "K1", "K2", ...,
    // the first left-aligned, the others centred. The list's sort settings stay.
    static void SetLstColumnHeaders(ListView *lv, const ListColumns &columns);

    // The columns, then one row per record from the first: key = the key
    // field's value, first cell = the first column's field as it is, further
    // cells through GetFieldStr. A failure (unknown field, duplicate or null
    // key) stops the filling and is shown under "填充 ListView 控件"; what was
    // built stays. The rows are read to their end. Rows with check boxes come
    // unticked; a sorted list sorts the new rows by its column and order.
    static void FillLstvData(platform::db::RowSet &rs, ListView *lv, const ListColumns &columns,
                             const QString &keyField);
    // The same straight from a query, row by row, without a copy of its result.
    static void FillLstvData(platform::db::Cursor &rows, ListView *lv, const ListColumns &columns,
                             const QString &keyField);
    // The same, with the running number 1, 2, 3, ... as the first cell.
    static void FillLstvData1(platform::db::RowSet &rs, ListView *lv, const ListColumns &columns,
                              const QString &keyField);
    // FillLstvData1 for a list that may be long: the first `firstRows` rows go
    // in now, the rest while the program is idle (ListView::setPendingRows), the
    // list keeping the query till its end. A failure on the way is shown once
    // the rows before it are in.
    static void FillLstvData1Idle(std::unique_ptr<platform::db::Cursor> rows, ListView *lv, const ListColumns &columns,
                                  const QString &keyField, int firstRows);

    // Selects (and makes current, without scrolling) the first row whose key
    // matches without regard to case, unselecting the rest; its position from
    // 1, or 0 when no row matches. Rows still to come are added until the row
    // is in.
    static int SetSelectRowInlv(ListView *lv, const QString &key);
};

} // namespace quendal
