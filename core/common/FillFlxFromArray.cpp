#include "core/common/FillFlxFromArray.h"

#include "core/common/ElidedTextToolTip.h"
#include "core/common/PublicFunction.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "platform/FailureBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace quendal {

namespace {

constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

QTableWidgetItem *cell(QTableWidget *grid, int row, int column)
{
    if (row < 1 || row >= flxRows(grid) || column < 0 || column >= grid->columnCount())
        throw RunError(ErrSubscript);
    QTableWidgetItem *item = grid->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row - 1, column, item);
    }
    return item;
}

} // namespace

int flxRows(const QTableWidget *grid) { return grid->rowCount() + 1; }

int flxCols(const QTableWidget *grid) { return grid->columnCount(); }

int flxRow(const QTableWidget *grid) { return grid->currentRow() + 1; }

void flxSetRow(QTableWidget *grid, int row) { grid->setCurrentCell(row - 1, std::max(grid->currentColumn(), 0)); }

QString flxText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = row == 0 ? grid->horizontalHeaderItem(column) : grid->item(row - 1, column);
    return item ? item->text() : QString();
}

void flxSetText(QTableWidget *grid, int row, int column, const QString &text)
{
    cell(grid, row, column)->setText(text);
}

void FillFlxFromArray::FillGridtitle(QTableWidget *grid, const QVector<GridTitle> &titles)
{
    grid->setUpdatesEnabled(false);
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(int(titles.size()));

    QFont font = grid->font();
    font.setPointSize(10);
    grid->setFont(font);
    grid->verticalHeader()->hide();
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    grid->setPalette(palette);
    grid->setShowGrid(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Columns keep their widths; a text they cut shows whole in a tooltip.
    ElidedTextToolTip::install(grid);

    for (int c = 0; c < titles.size(); ++c) {
        const int width = twipsToPixels(std::nearbyint(titles[c].width * 720));
        grid->setColumnHidden(c, width <= 0);
        if (width > 0)
            grid->setColumnWidth(c, width);
        auto *title = new QTableWidgetItem(titles[c].title);
        title->setTextAlignment(kCentred);
        grid->setHorizontalHeaderItem(c, title);
    }
    grid->setUpdatesEnabled(true);
    grid->viewport()->update();
}

void FillFlxFromArray::FillGrid(QTableWidget *grid, const QVariantList &values)
{
    const int row = flxRows(grid);
    grid->setRowCount(grid->rowCount() + 1);
    // The cells are written first and the row made current once: moving the
    // current cell along every column made long lists slow to fill.
    const int columns = grid->columnCount();
    int last = 0;
    flxSetText(grid, row, 0, QString::number(row));
    for (int i = 1; i <= values.size(); ++i) {
        if (i >= columns) {
            grid->setCurrentCell(row - 1, last);
            ReportError(QStringLiteral("FillControl:"), RunError(ErrSubscript));
            grid->viewport()->update();
            return;
        }
        auto *item = new QTableWidgetItem(GetFieldStr(values[i - 1], FieldStrMode::Trimmed));
        item->setTextAlignment(kCentred);
        grid->setItem(row - 1, i, item);
        last = i;
    }
    grid->setCurrentCell(row - 1, last);
    grid->viewport()->update();
}

void FillFlxFromArray::FillGrid(QTableWidget *grid, const QVector<QVariantList> &rows)
{
    const int columns = grid->columnCount();
    const bool fit = std::all_of(rows.cbegin(), rows.cend(),
                                 [columns](const QVariantList &values) { return values.size() < columns; });
    // A sorted grid moves rows as their cells arrive: only the one-by-one fill
    // says where they end.
    if (!fit || grid->isSortingEnabled()) {
        for (const QVariantList &values : rows)
            FillGrid(grid, values);
        return;
    }
    if (rows.isEmpty())
        return;

    const int first = grid->rowCount();
    grid->setRowCount(first + int(rows.size()));
    {
        // Every new cell would tell the view on its own; the view hears of the
        // new rows' cells once, below.
        const QSignalBlocker quiet(grid->model());
        // Each cell starts as a copy of one centred cell: the copies share its
        // roles until their text is set, one allocation where building every
        // cell role by role took two.
        QTableWidgetItem centred(QString{});
        centred.setTextAlignment(kCentred);
        // A cell whose text equals that of the last cell written to its left
        // or above is a copy of that cell and shares its text: long lists
        // repeat sexes and numbers.
        struct Written {
            const QTableWidgetItem *item = nullptr;
            QString text;
        };
        std::vector<Written> last(columns);
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantList &values = rows[r];
            grid->setItem(first + r, 0, new QTableWidgetItem(QString::number(first + r + 1)));
            for (int i = 1; i <= values.size(); ++i) {
                QString text = GetFieldStr(values[i - 1], FieldStrMode::Trimmed);
                const Written *same = i > 1 && text == last[i - 1].text      ? &last[i - 1]
                                      : last[i].item && text == last[i].text ? &last[i]
                                                                             : nullptr;
                QTableWidgetItem *item = new QTableWidgetItem(same ? *same->item : centred);
                if (!same)
                    item->setText(text);
                grid->setItem(first + r, i, item);
                last[i] = {item, std::move(text)};
            }
        }
    }
    QAbstractItemModel *model = grid->model();
    emit model->dataChanged(model->index(first, 0), model->index(grid->rowCount() - 1, columns - 1));
    grid->setCurrentCell(grid->rowCount() - 1, int(rows.last().size()));
    grid->viewport()->update();
}

void FillFlxFromArray::FlxCurRowUp(QTableWidget *grid, bool renumber, int fixedColumn)
{
    const int row = flxRow(grid);
    if (flxRows(grid) < 3 || row <= 1)
        return;
    swapRows(grid, row, row - 1, renumber, fixedColumn);
}

void FillFlxFromArray::FlxCurRowDown(QTableWidget *grid, bool renumber, int fixedColumn)
{
    const int row = flxRow(grid);
    if (flxRows(grid) < 3 || row < 1 || row >= flxRows(grid) - 1)
        return;
    swapRows(grid, row, row + 1, renumber, fixedColumn);
}

void FillFlxFromArray::swapRows(QTableWidget *grid, int row, int other, bool renumber, int fixedColumn)
{
    try {
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (c == fixedColumn)
                continue;
            const QString text = flxText(grid, row, c);
            flxSetText(grid, row, c, flxText(grid, other, c));
            flxSetText(grid, other, c, text);
        }
        if (renumber) {
            flxSetText(grid, row, 0, QString::number(row));
            flxSetText(grid, other, 0, QString::number(other));
        }
        grid->viewport()->update();
        flxSetRow(grid, other);
    } catch (const std::exception &e) {
        platform::showFailure(e);
    }
}

} // namespace quendal
