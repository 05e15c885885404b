#include "admin/frmPersonOrder.h"

#include "admin/PersonOrder.h"
#include "core/common/FillFlxFromArray.h"
#include "core/common/PublicFunction.h"
#include "core/common/PublicProcess.h"
#include "core/common/SubWindowActivation.h"
#include "core/common/TextGrid.h"
#include "core/shell/AppState.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

namespace quendal {

using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

namespace {

const QString kCaption = QStringLiteral("人员排序");

// The style's arrow for a move button. The style decodes its images anew for
// every icon it gives, most of the cost of opening this window on a short
// list, so the application keeps the arrows once decoded (with itself, so
// that they go before the window system does).
QIcon arrowIcon(const QWidget *window, QStyle::StandardPixmap arrow)
{
    const QString holderName = QStringLiteral("frmPersonOrderArrows");
    QObject *app = QCoreApplication::instance();
    QObject *holder = app->findChild<QObject *>(holderName, Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new QObject(app);
        holder->setObjectName(holderName);
    }
    const QByteArray key = QByteArray::number(int(arrow));
    QVariant icon = holder->property(key.constData());
    if (!icon.isValid()) {
        icon = QVariant::fromValue(window->style()->standardIcon(arrow));
        holder->setProperty(key.constData(), icon);
    }
    return icon.value<QIcon>();
}

} // namespace

frmPersonOrder::frmPersonOrder(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmPersonOrder"));
    setWindowTitle(kCaption);
    // The activation step belongs to the workspace's activation of this window
    // alone: a message box or dialog closing over it must not move the selection.
    new SubWindowActivation(this, [this] { Form_Activate(); });

    FlexGrdPerson = new TextGrid(this);
    FlexGrdPerson->setObjectName(QStringLiteral("FlexGrdPerson"));
    cmdUp = new QPushButton(this);
    cmdUp->setObjectName(QStringLiteral("cmdUp"));
    cmdUp->setIcon(arrowIcon(this, QStyle::SP_ArrowUp));
    cmdUp->setToolTip(QStringLiteral("上移"));
    cmdDown = new QPushButton(this);
    cmdDown->setObjectName(QStringLiteral("cmdDown"));
    cmdDown->setIcon(arrowIcon(this, QStyle::SP_ArrowDown));
    cmdDown->setToolTip(QStringLiteral("下移"));
    for (QPushButton *b : {cmdUp, cmdDown})
        b->setIconSize(QSize(32, 32));
    CmdSave = new QPushButton(QStringLiteral("保存"), this);
    CmdSave->setObjectName(QStringLiteral("CmdSave"));
    cmdExit = new QPushButton(QStringLiteral("退出"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUp);
    buttons->addWidget(cmdDown);
    buttons->addStretch();
    buttons->addWidget(CmdSave);
    buttons->addWidget(cmdExit);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(FlexGrdPerson, 1);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(cmdUp, &QPushButton::clicked, this, &frmPersonOrder::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &frmPersonOrder::cmdDown_Click);
    connect(CmdSave, &QPushButton::clicked, this, &frmPersonOrder::CmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmPersonOrder::cmdExit_Click);
    // The buttons follow the grid's current row however it moves, by mouse or keys.
    connect(FlexGrdPerson, &TextGrid::currentCellChanged, this, &frmPersonOrder::FlexGrdPerson_Click);
    connect(FlexGrdPerson, &TextGrid::cellClicked, this, &frmPersonOrder::FlexGrdPerson_Click);
}

void frmPersonOrder::LoadForm()
{
    IsLoadError = false;
    try {
        FillFlxFromArray::FillGridtitle(FlexGrdPerson, {{QStringLiteral("序号"), 1},
                                                        {QStringLiteral("姓名"), 2},
                                                        {QStringLiteral("性别"), 1},
                                                        {QStringLiteral("出生日期"), 2},
                                                        {QStringLiteral("工作单位"), 4},
                                                        {QStringLiteral("人员代码"), 0},
                                                        {QStringLiteral("原有序号"), 0},
                                                        {QStringLiteral("新的序号"), 0}});
        loadPersons();
        // No candidate is chosen until the window is activated or clicked.
        updateButtons();
        CenterForm(this, true);
    } catch (const std::exception &e) {
        IsLoadError = true;
        showFailure(e, kCaption);
    }
}

void frmPersonOrder::loadPersons()
{
    // Filling moves the grid's current cell row by row; the window's own
    // current row stays unchosen until the user or the activation picks one.
    const QSignalBlocker quiet(FlexGrdPerson);
    FlexGrdPerson->setUpdatesEnabled(false);
    try {
        FlexGrdPerson->setRowCount(0);
        // The query is stepped straight into the grid, without a row set or a
        // copy of the rows in between.
        platform::db::Cursor q(m_state.DbConn(), kPersonOrderSql);
        GridRowAppender rows(FlexGrdPerson);
        // The values are read as texts and decoded into buffers that serve
        // every row: the grid keeps its own copy of each text.
        QString buffer, made;
        while (q.next()) {
            // Columns of the query: A0199, A00, A0101, A0115, A0104, A0102. Each
            // value is shown as GetFieldStr mode 0 gives it; the order numbers
            // take mode 1 first (an empty number reads "0").
            rows.next();
            int column = 1;
            for (int field : {2, 5, 4, 3, 1})
                rows.set(column++, GetFieldStrView(q.text(field, buffer), FieldStrMode::Trimmed, made));
            const QStringView number = GetFieldStrView(
                GetFieldStrView(q.text(0, buffer), FieldStrMode::ZeroIfBlank, made), FieldStrMode::Trimmed, made);
            rows.set(kOldNumberColumn, number);
            rows.set(kPositionNumberColumn, number);
        }
    } catch (const std::exception &e) {
        // A list cut short by a failure is not one to order: the grid stays empty.
        FlexGrdPerson->setRowCount(0);
        showFailure(e, kCaption);
    }
    FlexGrdPerson->setUpdatesEnabled(true);
}

void frmPersonOrder::Form_Activate()
{
    try {
        if (flxRows(FlexGrdPerson) > 1) {
            flxSetRow(FlexGrdPerson, 1);
            FlexGrdPerson->setCurrentCell(0, 0);
            FlexGrdPerson->clearSelection();
            FlexGrdPerson->selectCells(0, 0, kOldNumberColumn);
            m_currentRow = 1;
            updateButtons();
            FlexGrdPerson->setFocus();
        } else {
            updateButtons();
            cmdExit->setFocus();
        }
    } catch (const std::exception &e) {
        showFailure(e, kCaption);
    }
}

void frmPersonOrder::FlexGrdPerson_Click()
{
    m_currentRow = flxRow(FlexGrdPerson);
    updateButtons();
}

void frmPersonOrder::updateButtons()
{
    const int r = m_currentRow;
    const int rows = flxRows(FlexGrdPerson);
    struct State {
        bool up, down, save;
    };
    std::optional<State> s;
    if (r == 0)
        s = State{false, false, false};
    else if (r == 1 && rows > 2)
        s = State{false, true, true};
    else if (r == 1 && rows == 2)
        s = State{false, false, true};
    else if (r == rows - 1)
        s = State{true, false, true};
    else if (r > 1 && r < rows - 1)
        s = State{true, true, true};
    if (!s)
        return;
    cmdUp->setEnabled(s->up);
    cmdDown->setEnabled(s->down);
    CmdSave->setEnabled(s->save);
}

void frmPersonOrder::cmdUp_Click()
{
    FillFlxFromArray::FlxCurRowUp(FlexGrdPerson, true, kPositionNumberColumn);
    FlexGrdPerson_Click();
}

void frmPersonOrder::cmdDown_Click()
{
    FillFlxFromArray::FlxCurRowDown(FlexGrdPerson, true, kPositionNumberColumn);
    FlexGrdPerson_Click();
}

void frmPersonOrder::CmdSave_Click()
{
    try {
        const int rows = flxRows(FlexGrdPerson);
        QVector<OrderRow> order;
        order.reserve(rows - 1);
        for (int r = 1; r < rows; ++r)
            order.append({trimSpaces(flxText(FlexGrdPerson, r, kIdColumn)),
                          orderNumberValue(flxText(FlexGrdPerson, r, kOldNumberColumn)),
                          orderNumberValue(flxText(FlexGrdPerson, r, kPositionNumberColumn))});
        writeOrderChanges(m_state.DbConn(), orderChanges(order));
        // What is stored now is the base of the next save, so moving a
        // candidate back and saving again writes it back.
        for (int r = 1; r < rows; ++r)
            flxSetText(FlexGrdPerson, r, kOldNumberColumn, flxText(FlexGrdPerson, r, kPositionNumberColumn));
        msgBox(QStringLiteral("保存成功！"), Buttons::Ok, Icon::Information, kCaption);
    } catch (const std::exception &e) {
        platform::showWriteFailure({QStringLiteral("人员顺序没有保存"), true}, e, kCaption);
    }
}

void frmPersonOrder::cmdExit_Click() { close(); }

} // namespace quendal
