#include "core/common/clsFillDataToListView.h"

#include "core/common/ElidedTextToolTip.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/PublicFunction.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "platform/FailureBox.h"

#include <QHeaderView>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace quendal {

namespace {

const QString kFillTitle = QStringLiteral("填充 ListView 控件");

Qt::Alignment columnAlignment(int column)
{
    return (column == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}

// Holds the list's drawing and its signals while it is rebuilt, and keeps its
// sort settings: the rebuilt rows come back in the order the user chose.
class Rebuild {
public:
    explicit Rebuild(QTreeWidget *lv)
        : m_lv(lv), m_blocker(lv), m_sorting(lv->isSortingEnabled()),
          m_sortColumn(lv->header()->sortIndicatorSection()), m_sortOrder(lv->header()->sortIndicatorOrder())
    {
        m_lv->setUpdatesEnabled(false);
        if (m_sorting)
            m_lv->setSortingEnabled(false);
    }
    ~Rebuild()
    {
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
    QTreeWidget *m_lv;
    QSignalBlocker m_blocker;
    bool m_sorting;
    int m_sortColumn;
    Qt::SortOrder m_sortOrder;
};

void buildColumns(QTreeWidget *lv, const ListColumns &columns)
{
    lv->clear();
    lv->setColumnCount(0);
    lv->setRootIsDecorated(false);
    lv->header()->setStretchLastSection(false);
    // Columns keep their widths; a text they cut shows whole in a tooltip.
    ElidedTextToolTip::install(lv);
    lv->setColumnCount(int(columns.size()));
    QTreeWidgetItem *header = lv->headerItem();
    for (int i = 0; i < columns.size(); ++i) {
        const ListColumn &c = columns[i];
        header->setText(i, c.caption);
        header->setData(i, ListKeyRole, QStringLiteral("K%1").arg(i + 1));
        header->setTextAlignment(i, columnAlignment(i));
        // A click on another column sorts it ascending whatever the last order was.
        header->setData(i, Qt::InitialSortOrderRole, int(Qt::AscendingOrder));
        const int width = twipsToPixels(c.width * 720);
        lv->setColumnHidden(i, width <= 0);
        if (width > 0)
            lv->setColumnWidth(i, width);
    }
}

} // namespace

void clsFillDataToListView::SetLstColumnHeaders(QTreeWidget *lv, const ListColumns &columns)
{
    const Rebuild rebuild(lv);
    buildColumns(lv, columns);
}

void clsFillDataToListView::FillLstvData(platform::db::RowSet &rs, QTreeWidget *lv, const ListColumns &columns,
                                         const QString &keyField)
{
    fill(rs, lv, columns, keyField, false);
}

void clsFillDataToListView::FillLstvData1(platform::db::RowSet &rs, QTreeWidget *lv, const ListColumns &columns,
                                          const QString &keyField)
{
    fill(rs, lv, columns, keyField, true);
}

void clsFillDataToListView::fill(platform::db::RowSet &rs, QTreeWidget *lv, const ListColumns &columns,
                                 const QString &keyField, bool runningNumber)
{
    const Rebuild rebuild(lv);
    try {
        buildColumns(lv, columns);
        if (rs.recordCount() == 0 || columns.isEmpty())
            return;
        const bool checkBoxes = listHasCheckBoxes(lv);
        QSet<QString> keys;
        int number = 1;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++number) {
            const QVariant keyValue = rs.value(keyField);
            if (!keyValue.isValid() || keyValue.isNull())
                throw RunError(ErrTypeMismatch);
            const QString key = keyValue.toString();
            if (keys.contains(key.toUpper()))
                throw RunError(ErrKeyNotUnique);
            keys.insert(key.toUpper());

            auto *item = new QTreeWidgetItem;
            setListItemKey(item, key);
            if (checkBoxes)
                setListItemChecked(item, false);
            lv->addTopLevelItem(item);
            item->setText(0, runningNumber ? QString::number(number) : rs.value(columns[0].field).toString());
            item->setTextAlignment(0, columnAlignment(0));
            for (int i = 1; i < columns.size(); ++i) {
                item->setText(i, GetFieldStr(rs.value(columns[i].field), columns[i].mode));
                item->setTextAlignment(i, columnAlignment(i));
            }
        }
    } catch (const std::exception &e) {
        platform::showFailure(e, kFillTitle);
    }
}

int clsFillDataToListView::SetSelectRowInlv(QTreeWidget *lv, const QString &key)
{
    lv->clearSelection();
    const QString wanted = key.toUpper();
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lv->topLevelItem(i);
        if (listItemKey(item).toUpper() != wanted)
            continue;
        const bool autoScroll = lv->hasAutoScroll();
        lv->setAutoScroll(false);
        lv->setCurrentItem(item);
        item->setSelected(true);
        lv->setAutoScroll(autoScroll);
        return i + 1;
    }
    return 0;
}

} // namespace quendal
