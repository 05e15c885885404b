#include "core/common/clsFillDataToListView.h"

#include "core/common/ElidedTextToolTip.h"
#include "core/common/ListView.h"
#include "core/common/PublicFunction.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "platform/FailureBox.h"

#include <QHeaderView>
#include <QSet>
#include <QSignalBlocker>

namespace quendal {

namespace {

const QString kFillTitle = QStringLiteral("填充 ListView 控件");

// The rows a list is filled from: a row set walked from its first row, or a
// query stepped through.
class FillSource {
public:
    virtual ~FillSource() = default;
    // To the first row at the first call, then on; false at the end.
    virtual bool next() = 0;
    // A field's column, or -1.
    virtual int fieldIndex(const QString &field) const = 0;
    virtual QVariant value(int index) const = 0;
    // Fails with the source's own error for an unknown field.
    virtual QVariant value(const QString &field) const = 0;
};

class RowSetSource : public FillSource {
public:
    explicit RowSetSource(platform::db::RowSet &rs) : m_rs(rs) {}
    bool next() override
    {
        if (m_started)
            m_rs.moveNext();
        else
            m_rs.moveFirst();
        m_started = true;
        return !m_rs.eof();
    }
    int fieldIndex(const QString &field) const override
    {
        const QStringList names = m_rs.fieldNames();
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant value(int index) const override { return m_rs.value(index); }
    QVariant value(const QString &field) const override { return m_rs.value(field); }

private:
    platform::db::RowSet &m_rs;
    bool m_started = false;
};

class CursorSource : public FillSource {
public:
    explicit CursorSource(platform::db::Cursor &rows) : m_rows(rows) {}
    bool next() override { return m_rows.next(); }
    int fieldIndex(const QString &field) const override { return m_rows.fieldIndex(field); }
    QVariant value(int index) const override { return m_rows.value(index); }
    QVariant value(const QString &field) const override { return m_rows.value(field); }

private:
    platform::db::Cursor &m_rows;
};

// Rebuilds the list's columns and rows with its drawing and signals held, and
// keeps its sort settings: the rebuilt rows come back in the order the user
// chose. The widths are set once the rows are in, also after a failure.
class Rebuild {
public:
    Rebuild(ListView *lv, const ListColumns &columns)
        : m_lv(lv), m_columns(columns), m_blocker(lv), m_sorting(lv->isSortingEnabled()),
          m_sortColumn(lv->header()->sortIndicatorSection()), m_sortOrder(lv->header()->sortIndicatorOrder())
    {
        m_lv->setUpdatesEnabled(false);
        if (m_sorting)
            m_lv->setSortingEnabled(false);
        m_lv->setRootIsDecorated(false);
        m_lv->header()->setStretchLastSection(false);
        // Columns keep their widths; a text they cut shows whole in a tooltip.
        ElidedTextToolTip::install(m_lv);
        QStringList captions;
        for (const ListColumn &c : columns)
            captions << c.caption;
        m_lv->listModel()->beginFill(captions);
    }
    ~Rebuild()
    {
        m_lv->listModel()->endFill();
        for (int i = 0; i < m_columns.size(); ++i) {
            const int width = twipsToPixels(m_columns[i].width * 720);
            m_lv->setColumnHidden(i, width <= 0);
            if (width > 0)
                m_lv->setColumnWidth(i, width);
        }
        if (m_sortColumn >= 0 && m_sortColumn < m_lv->columnCount())
            m_lv->header()->setSortIndicator(m_sortColumn, m_sortOrder);
        if (m_sorting)
            m_lv->setSortingEnabled(true);
        m_lv->setUpdatesEnabled(true);
        m_lv->viewport()->update();
    }
    Rebuild(const Rebuild &) = delete;
    Rebuild &operator=(const Rebuild &) = delete;

private:
    ListView *m_lv;
    const ListColumns &m_columns;
    QSignalBlocker m_blocker;
    bool m_sorting;
    int m_sortColumn;
    Qt::SortOrder m_sortOrder;
};

// The rows into the model. Fields are looked up once; an unknown one fails at
// its first cell, after the cells before it.
void fillRows(FillSource &source, ListModel &model, const ListColumns &columns, const QString &keyField,
              bool runningNumber)
{
    QVector<int> fields;
    for (const ListColumn &c : columns)
        fields << source.fieldIndex(c.field);
    const int keyIndex = source.fieldIndex(keyField);
    const auto valueOf = [&](int index, const QString &field) {
        return index >= 0 ? source.value(index) : source.value(field);
    };
    QSet<QString> keys;
    for (int number = 1; source.next(); ++number) {
        const QVariant keyValue = valueOf(keyIndex, keyField);
        if (!keyValue.isValid() || keyValue.isNull())
            throw RunError(ErrTypeMismatch);
        const QString key = keyValue.toString();
        const QString upper = key.toUpper();
        if (keys.contains(upper))
            throw RunError(ErrKeyNotUnique);
        keys.insert(upper);

        model.appendRow(key);
        model.appendCell(runningNumber ? QString::number(number) : valueOf(fields[0], columns[0].field).toString());
        for (int i = 1; i < columns.size(); ++i)
            model.appendCell(GetFieldStr(valueOf(fields[i], columns[i].field), columns[i].mode));
    }
}

void fill(FillSource &source, ListView *lv, const ListColumns &columns, const QString &keyField, bool runningNumber)
{
    try {
        const Rebuild rebuild(lv, columns);
        if (columns.isEmpty())
            return;
        fillRows(source, *lv->listModel(), columns, keyField, runningNumber);
    } catch (const std::exception &e) {
        platform::showFailure(e, kFillTitle);
    }
}

} // namespace

void clsFillDataToListView::SetLstColumnHeaders(ListView *lv, const ListColumns &columns)
{
    const Rebuild rebuild(lv, columns);
}

void clsFillDataToListView::FillLstvData(platform::db::RowSet &rs, ListView *lv, const ListColumns &columns,
                                         const QString &keyField)
{
    RowSetSource source(rs);
    fill(source, lv, columns, keyField, false);
}

void clsFillDataToListView::FillLstvData(platform::db::Cursor &rows, ListView *lv, const ListColumns &columns,
                                         const QString &keyField)
{
    CursorSource source(rows);
    fill(source, lv, columns, keyField, false);
}

void clsFillDataToListView::FillLstvData1(platform::db::RowSet &rs, ListView *lv, const ListColumns &columns,
                                          const QString &keyField)
{
    RowSetSource source(rs);
    fill(source, lv, columns, keyField, true);
}

void clsFillDataToListView::FillLstvData1(platform::db::Cursor &rows, ListView *lv, const ListColumns &columns,
                                          const QString &keyField)
{
    CursorSource source(rows);
    fill(source, lv, columns, keyField, true);
}

int clsFillDataToListView::SetSelectRowInlv(ListView *lv, const QString &key)
{
    lv->clearSelection();
    const int row = lv->listModel()->findKey(key);
    if (row < 0)
        return 0;
    lv->selectRow(row, false);
    return row + 1;
}

} // namespace quendal
