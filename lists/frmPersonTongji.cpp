/*
 * Shows counts of people by work-unit category and nature in two groups, and opens the list of
 * people behind a count on a double click. One cell index links a caption, a label, a number from
 * countUnitCategories and a query from unitCategoryDrillDown, so these have to keep the same
 * order. Numbers are fetched only when cmdTongji is clicked; a double click reads the number back
 * from the label's own text.
 */
#include "lists/frmPersonTongji.h"

#include "core/common/PublicProcess.h"
#include "core/shell/AppState.h"
#include "lists/CountLabel.h"
#include "lists/StatisticsEngine.h"
#include "lists/frmPersonReQuery.h"
#include "platform/FailureBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Icon;
using platform::showFailure;

namespace quendal {

namespace {

const QString kCaption = QStringLiteral("人员统计报表(按人员所在单位类别和单位性质)");

// captionLabel is read as Latin-1 and becomes an object name; caption is decoded as UTF-8.
struct CellSpec {
    const char *captionLabel;
    const char *caption;
};
// In the counting order of StatisticsEngine::kUnitCategoryLabels.
const CellSpec kCells[] = {
    {"LabelJG", "机关"},
    {"LabelSY", "事业"},
    {"LabelQY", "企业"},
    {"Labelzj", "Velmar单位 (人数)"},
    {"Labeljs", "中央在Nivra单位(人数)"},
    {"Labelfg", "非公经济单位 (人数)"},
    {"Label8", "双管单位 (人数)"},
};

} // namespace

frmPersonTongji::frmPersonTongji(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmPersonTongji"));
    setWindowTitle(kCaption);

    auto *left = new QGroupBox(QStringLiteral("单位类别"), this);
    auto *right = new QGroupBox(QStringLiteral("单位性质"), this);
    auto *leftGrid = new QGridLayout(left);
    auto *rightGrid = new QGridLayout(right);
    // kCells needs at least kUnitCategoryCells entries, since this loop indexes it without a
    // check.
    for (int i = 0; i < StatisticsEngine::kUnitCategoryCells; ++i) {
        // The first three cells go left and the rest go right with rows starting again at 0: i = 4
        // lands on the right in row 1.
        QWidget *group = i < 3 ? left : right;
        QGridLayout *grid = i < 3 ? leftGrid : rightGrid;
        const int row = i < 3 ? i : i - 3;
        const QString caption = QString::fromUtf8(kCells[i].caption);
        auto *label = new QLabel(caption, group);
        label->setObjectName(QLatin1String(kCells[i].captionLabel));
        auto *count = new CountLabel(QLatin1String(StatisticsEngine::kUnitCategoryLabels[i]), caption, group);
        count->setAutoFillBackground(true);
        count->setBackgroundRole(QPalette::ToolTipBase);
        grid->addWidget(label, row, 0);
        grid->addWidget(count, row, 1);
        m_ui.counts << count;
        // i is captured by value, so each label reports its own position, which is also its index
        // in m_ui.counts.
        connect(count, &CountLabel::doubleClicked, this, [this, i] { cellDoubleClicked(i); });
    }
    m_ui.cmdTongji = new QPushButton(QStringLiteral("统计(&T)"), this);
    m_ui.cmdTongji->setObjectName(QStringLiteral("cmdTongji"));
    m_ui.cmdExit = new QPushButton(QStringLiteral("返回(&X)"), this);
    m_ui.cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *groups = new QHBoxLayout;
    groups->addWidget(left);
    groups->addWidget(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ui.cmdTongji);
    buttons->addWidget(m_ui.cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    connect(m_ui.cmdTongji, &QPushButton::clicked, this, &frmPersonTongji::cmdTongji_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &frmPersonTongji::cmdExit_Click);
}

frmPersonTongji::~frmPersonTongji() = default;

void frmPersonTongji::LoadForm()
{
    // Cleared on each load, so that an earlier failure does not outlast a later success.
    IsLoadError = false;
    try {
        CenterForm(this, true);
    } catch (const std::exception &e) {
        IsLoadError = true;
        showFailure(e, kCaption);
    }
}

void frmPersonTongji::cmdTongji_Click()
{
    // If the count throws, the assignment below does not happen and these zeros overwrite any
    // earlier figures.
    QVector<int> counts(StatisticsEngine::kUnitCategoryCells, 0);
    try {
        counts = StatisticsEngine::countUnitCategories(m_state.DbConn());
    } catch (const std::exception &e) {
        // The count's own failure: its text once, no icon, every cell 0.
        showFailure(e, QString(), Icon::None);
    }
    for (int i = 0; i < m_ui.counts.size(); ++i)
        m_ui.counts[i]->setText(QString::number(counts[i]));
}

void frmPersonTongji::cellDoubleClicked(int cell)
{
    try {
        // Text that is not a number converts to 0, so such a cell opens nothing, just like a count
        // of 0.
        if (cell < 0 || cell >= m_ui.counts.size() || m_ui.counts[cell]->text().trimmed().toLongLong() == 0)
            return;
        const ReQuery query = StatisticsEngine::unitCategoryDrillDown(cell);
        // The list window is handed m_state rather than the query, so both parts are stored before
        // it is shown.
        m_state.ReQuerySql = query.sql;
        m_state.ReQueryValues = query.values;
        // Created on first use and reused afterwards; as its parent, this widget deletes it.
        if (!m_reQuery)
            m_reQuery = new frmPersonReQuery(m_state, this);
        // Makes the child a window of its own instead of a part of this widget's surface.
        m_reQuery->setWindowFlag(Qt::Dialog);
        m_reQuery->showModalList();
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("数据反查"));
    }
}

void frmPersonTongji::cmdExit_Click() { close(); }

} // namespace quendal
