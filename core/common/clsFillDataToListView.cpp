#include "core/common/clsFillDataToListView.h"

#include "core/common/ElidedTextToolTip.h"
#include "core/common/ListView.h"
#include "core/common/PublicFunction.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "platform/FailureBox.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QSet>
#include <QSignalBlocker>

#include <optional>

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
    // A value as text (nullopt for Null), made in `buffer` where it has to be.
    virtual std::optional<QStringView> text(int index, QString &buffer) const
    {
        const QVariant v = value(index);
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        buffer = v.toString();
        return QStringView(buffer);
    }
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
    int fieldIndex(const QString &field) const override { return m_rs.fieldIndex(field); }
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
    std::optional<QStringView> text(int index, QString &buffer) const override { return m_rows.text(index, buffer); }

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
        // The rows an earlier fill still had to come go with it.
        m_lv->dropPendingRows();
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

// The keys a fill has added, to refuse a key twice without regard to case (keys
// compare as their upper-case texts do).
class AddedKeys {
public:
    // Whether `key` is not among them yet; then it is taken.
    bool addIfNew(QStringView key)
    {
        const qsizetype before = m_upper.size();
        m_upper.insert(key.toString().toUpper());
        return m_upper.size() > before;
    }

private:
    QSet<QString> m_upper;
};

// Adds a source's rows to a model. Fields are looked up once; an unknown one
// fails at its first cell, after the cells before it.
class RowFiller {
public:
    RowFiller(FillSource &source, const ListColumns &columns, const QString &keyField, bool runningNumber)
        : m_source(source), m_columns(columns), m_keyField(keyField), m_runningNumber(runningNumber)
    {
        for (const ListColumn &c : columns)
            m_fields << source.fieldIndex(c.field);
        m_keyIndex = source.fieldIndex(keyField);
        m_buffers.resize(columns.size());
    }

    // Adds up to `maxRows` rows (no limit when negative), stopping once about
    // `budgetMs` milliseconds are spent (no limit when negative); whether rows
    // may be left. Throws on a failure, with the rows before it added.
    bool addRows(ListModel &model, int maxRows, int budgetMs)
    {
        QElapsedTimer spent;
        spent.start();
        for (int added = 0;; ++added) {
            if (maxRows >= 0 && added >= maxRows)
                return true;
            // The clock is read now and then: a row takes a few microseconds.
            if (budgetMs >= 0 && added % 32 == 31 && spent.elapsed() >= budgetMs)
                return true;
            if (!m_source.next())
                return false;
            addRow(model);
        }
    }

private:
    // A column's field as text, or the name of its code for a column of names. Each
    // column has a buffer of its own, kept from row to row: no text is allocated for
    // a cell that a view can show.
    std::optional<QStringView> fieldText(int column)
    {
        const int index = m_fields[column];
        if (index < 0)
            m_source.value(m_columns[column].field); // fails as an unknown field does
        const std::optional<QStringView> text = m_source.text(index, m_buffers[column]);
        const ListColumn &c = m_columns[column];
        return c.names ? c.names->name(text) : text;
    }

    void addRow(ListModel &model)
    {
        ++m_number;
        if (m_keyIndex < 0)
            m_source.value(m_keyField); // fails as an unknown field does
        const std::optional<QStringView> key = m_source.text(m_keyIndex, m_keyBuffer);
        if (!key)
            throw RunError(ErrTypeMismatch);
        if (!m_keys.addIfNew(*key))
            throw RunError(ErrKeyNotUnique);

        model.appendRow(*key);
        if (m_runningNumber)
            model.appendCell(QString::number(m_number));
        else
            model.appendCell(fieldText(0).value_or(QStringView()));
        for (int i = 1; i < m_columns.size(); ++i)
            model.appendCell(GetFieldStrView(fieldText(i), m_columns[i].mode, m_made));
    }

    FillSource &m_source;
    const ListColumns m_columns;
    const QString m_keyField;
    const bool m_runningNumber;
    QVector<int> m_fields;
    QVector<QString> m_buffers; // per column
    QString m_keyBuffer;
    QString m_made;             // a cell's text made by its mode
    int m_keyIndex = -1;
    int m_number = 0;
    AddedKeys m_keys;
};

void fill(FillSource &source, ListView *lv, const ListColumns &columns, const QString &keyField, bool runningNumber)
{
    try {
        const Rebuild rebuild(lv, columns);
        if (columns.isEmpty())
            return;
        RowFiller(source, columns, keyField, runningNumber).addRows(*lv->listModel(), -1, -1);
    } catch (const std::exception &e) {
        platform::showFailure(e, kFillTitle);
    }
}

// The rows a long fill makes room for at its start; a longer list grows as it fills.
constexpr int kReservedRows = 32768;

// A query whose first rows are in a list and the rest to come while the
// program is idle. A failure on the way keeps the rows before it and is shown
// at the end, once.
class IdleFill : public PendingRows {
public:
    IdleFill(std::unique_ptr<platform::db::Cursor> rows, ListView *lv, const ListColumns &columns,
             const QString &keyField, bool runningNumber)
        : m_rows(std::move(rows)), m_source(*m_rows), m_lv(lv)
    {
        m_filler.emplace(m_source, columns, keyField, runningNumber);
    }

    // The first rows, with the list rebuilt around them; whether rows may be left.
    bool addFirst(const ListColumns &columns, int firstRows)
    {
        try {
            bool more = false;
            {
                const Rebuild rebuild(m_lv, columns);
                if (columns.isEmpty())
                    return false;
                more = m_filler->addRows(*m_lv->listModel(), firstRows, -1);
            }
            if (more)
                m_lv->listModel()->reserveRows(kReservedRows);
            return more;
        } catch (const std::exception &e) {
            platform::showFailure(e, kFillTitle);
            return false;
        }
    }

    bool addSome(int budgetMs, bool show) override
    {
        bool more = false;
        try {
            more = m_filler->addRows(*m_lv->listModel(), -1, budgetMs);
        } catch (const std::exception &) {
            m_failure = std::current_exception();
        }
        if (show || !more)
            m_lv->listModel()->showAddedRows();
        return more;
    }

    void finish() override
    {
        // The keys seen and the query go; their memory stays with the program for the
        // next list rather than going back to the system, which would have each list
        // fault its pages in anew (costly on a virtual machine). (The model's buffers
        // stay as they grew: the room they have beyond their rows was never written,
        // and so takes no memory.)
        m_filler.reset();
        m_rows.reset();
        if (!m_failure)
            return;
        try {
            std::rethrow_exception(m_failure);
        } catch (const std::exception &e) {
            platform::showFailure(e, kFillTitle);
        }
    }

private:
    std::unique_ptr<platform::db::Cursor> m_rows;
    CursorSource m_source;
    std::optional<RowFiller> m_filler;
    ListView *m_lv;
    std::exception_ptr m_failure;
};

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

void clsFillDataToListView::FillLstvData1Idle(std::unique_ptr<platform::db::Cursor> rows, ListView *lv,
                                              const ListColumns &columns, const QString &keyField, int firstRows)
{
    auto fill = std::make_unique<IdleFill>(std::move(rows), lv, columns, keyField, true);
    if (fill->addFirst(columns, firstRows))
        lv->setPendingRows(std::move(fill));
}

void clsFillDataToListView::FillLstvData1(platform::db::RowSet &rs, ListView *lv, const ListColumns &columns,
                                          const QString &keyField)
{
    RowSetSource source(rs);
    fill(source, lv, columns, keyField, true);
}

int clsFillDataToListView::SetSelectRowInlv(ListView *lv, const QString &key)
{
    lv->clearSelection();
    int row = -1;
    // Rows still to come are added until the key's row is in.
    lv->addRowsUntil([&] { return (row = lv->listModel()->findKey(key)) >= 0; });
    if (row < 0)
        return 0;
    lv->selectRow(row, false);
    return row + 1;
}

} // namespace quendal
