/*
 * Describes the whole menu as one table of rows, from which the main window builds its actions and
 * learns how to open each feature. Small helpers fill a row per kind: top menu, separator, command
 * or window. buildTable lists the rows in the order they appear on screen, and MenuTable builds
 * the list once and keeps it. findMenuRow searches it by name through an index of pointers, which
 * rely on the table never changing.
 */
#include "core/shell/MenuTable.h"

#include <QHash>

namespace quendal {

namespace {

using K = WindowKind;

// Takes name before menu, while separator, command and opens take the menu first and swap the two
// when calling this. Names are read as Latin-1, so they must stay plain ASCII; captions come as
// QString because they hold Chinese text.
MenuRow row(const char *name, const char *menu, MenuRowKind kind, const QString &caption, EditionRules editions)
{
    MenuRow r;
    r.name = QLatin1String(name);
    r.menu = QLatin1String(menu);
    r.kind = kind;
    r.caption = caption;
    r.editions = editions;
    return r;
}

MenuRow topMenu(const char *name, const QString &caption, EditionRules editions = {})
{
    // A top menu belongs to no other menu, so its menu name is empty.
    return row(name, "", MenuRowKind::TopMenu, caption, editions);
}

MenuRow separator(const char *menu, const char *name, EditionRules editions = {})
{
    return row(name, menu, MenuRowKind::Separator, QString(), editions);
}

// An item the main window handles itself.
MenuRow command(const char *menu, const char *name, const QString &caption, EditionRules editions = {})
{
    return row(name, menu, MenuRowKind::Item, caption, editions);
}

// An item that opens a feature window.
MenuRow opens(const char *menu, const char *name, const QString &caption, const char *windowClass, WindowKind kind,
              const QString &failureTitle, bool yieldAgain = false, EditionRules editions = {})
{
    // Starts from a plain item and adds the window data. A row that skips this step keeps the
    // default window kind, and the main window treats None as a command.
    MenuRow r = row(name, menu, MenuRowKind::Item, caption, editions);
    r.windowClass = QLatin1String(windowClass);
    r.window = kind;
    r.failure.title = failureTitle;
    // Only openWindow reads this flag, so it has no effect on Modal and Browser rows.
    r.yieldAgain = yieldAgain;
    return r;
}

const EditionRules kAlwaysHidden{.hiddenAlways = true};
// Shared by the two review tables and the separator above them, so that the three disappear
// together. Any one of the conditions is enough to hide them.
const EditionRules kReviewTable{.hiddenForUnitKind2 = true, .hiddenOutsideRunMode1 = true, .hiddenForUnitKind3 = true};

// Row order matters twice: it is the order on screen, and a top menu must come before the rows
// that name it. Names must be unique, because the main window's actions and the index below are
// keyed by them.
std::vector<MenuRow> buildTable()
{
    std::vector<MenuRow> t;
    t.push_back(topMenu("MnuSystem", QStringLiteral("系统管理(&S)")));
    // Outside run mode NominatingUnit this item is hidden; for the unit kind SectorGroup it stays
    // but takes the second caption.
    t.push_back(opens("MnuSystem", "MnuUserUnitSet", QStringLiteral("本级单位设置(&U)"), "frmUserUnitSet", K::Modal,
                      QStringLiteral("本级单位设置"), false,
                      {.hiddenOutsideRunMode1 = true, .captionForUnitKind3 = QStringLiteral("本级界别设置")}));
    MenuRow browseOption = opens("MnuSystem", "MnuBrowseOption", QStringLiteral("人员查询模式设置(&Q)"),
                                 "dlgBrowseOption", K::Modal, QString());
    // Replaces the whole failure record: a fixed text with an information icon instead of the
    // error's own words, and no title of its own.
    browseOption.failure = {QString(), QStringLiteral("查看选项设置出错！"), platform::Icon::Information};
    t.push_back(browseOption);
    // A command without a handler in the main window; being hidden always, it cannot be chosen.
    t.push_back(command("MnuSystem", "MnuUserUnitSet1", QStringLiteral("下级单位设置(&D)"), kAlwaysHidden));
    t.push_back(opens("MnuSystem", "mnuCreateCode", QStringLiteral("生成入选代码(&C)"), "frmCreateCode", K::Modal,
                      QStringLiteral("生成入选代码")));
    t.push_back(separator("MnuSystem", "Line1"));
    t.push_back(command("MnuSystem", "MnuSystemExit", QStringLiteral("退出(&X)")));

    t.push_back(topMenu("MnuInfoManage", QStringLiteral("信息管理(&M)")));
    // The only Browser row. It opens without closing other windows, unlike the Child and TopLevel
    // rows.
    t.push_back(opens("MnuInfoManage", "MnuDataEdit", QStringLiteral("人员维护(&N)"), "frmPersonWh", K::Browser,
                      QStringLiteral("信息维护")));
    t.push_back(opens("MnuInfoManage", "MnuPersonOrder", QStringLiteral("人员排序(&O)"), "frmPersonOrder", K::Child,
                      QStringLiteral("信息维护")));
    t.push_back(separator("MnuInfoManage", "Line2"));
    t.push_back(opens("MnuInfoManage", "MnuUnitCodEdit", QStringLiteral("归口单位关系调整"), "frmUnitCodEdit", K::Child,
                      QStringLiteral("信息维护"), false, {.hiddenForUnitKind3 = true}));
    // Hidden by the same rule as the item above it; otherwise this line and Line2 would stand
    // directly together.
    t.push_back(separator("MnuInfoManage", "Line21", {.hiddenForUnitKind3 = true}));
    t.push_back(opens("MnuInfoManage", "MnuDataEmport", QStringLiteral("数据上报(&E)"), "frmDataEmport", K::Child,
                      QStringLiteral("数据上报、导出")));
    t.push_back(opens("MnuInfoManage", "MnuDataImport", QStringLiteral("数据接收(&I)"), "frmDataImport", K::Child,
                      QStringLiteral("数据上报、导出"), false, {.hiddenOutsideRunMode1 = true}));

    t.push_back(topMenu("MnuPrintOunt", QStringLiteral("打印输出(&R)")));
    t.push_back(opens("MnuPrintOunt", "MnuPersonApplyOut", QStringLiteral("推荐书输出(&L)"), "frmPersonApplyOut",
                      K::Child, QStringLiteral("推荐书输出"), true));
    t.push_back(opens("MnuPrintOunt", "MnuPersonListOut", QStringLiteral("推荐人选情况一览表输出(&R)"),
                      "frmPersonListOut", K::Child, QStringLiteral("一览表输出"), true));
    t.push_back(separator("MnuPrintOunt", "Line3"));
    // TopLevel opens a separate window outside the workspace, which the main window tracks in its
    // own list.
    t.push_back(opens("MnuPrintOunt", "mnuHXRCGSJHZB", QStringLiteral("候选人成果事迹汇总表"), "frmPersonHZReport",
                      K::TopLevel, QStringLiteral("候选人成果事迹汇总表输出"), true));
    t.push_back(opens("MnuPrintOunt", "MnuDataTongji", QStringLiteral("候选人情况统计表(&T)"), "frmDataTongji",
                      K::Child, QStringLiteral("数据统计")));
    t.push_back(opens("MnuPrintOunt", "MnuPersonTongji", QStringLiteral("候选人数统计表(按单位性质)"),
                      "frmPersonTongji", K::Child, QStringLiteral("数据统计")));
    t.push_back(separator("MnuPrintOunt", "Line4", kReviewTable));
    t.push_back(opens("MnuPrintOunt", "MnuPingShenBiao", QStringLiteral("综合评审表输出"), "frmPingShen", K::TopLevel,
                      QStringLiteral("综合评审表输出"), true, kReviewTable));
    t.push_back(opens("MnuPrintOunt", "MnuFenZuPS", QStringLiteral("分组评审表输出"), "frmFenZuPS", K::TopLevel,
                      QStringLiteral("分组评审表输出"), true, kReviewTable));

    // A top menu without rows of its own, hidden in every edition.
    t.push_back(topMenu("MnuExit", QStringLiteral("退出(&X)"), kAlwaysHidden));

    t.push_back(topMenu("MnuHelpAbout", QStringLiteral("帮助(&O)")));
    t.push_back(command("MnuHelpAbout", "MnuHelp", QStringLiteral("帮助主题(&H)")));
    t.push_back(command("MnuHelpAbout", "MnuAbout", QStringLiteral("关于Arvesh人才推选系统(&A)")));
    return t;
}

} // namespace

const std::vector<MenuRow> &MenuTable()
{
    // Built at the first call and const from then on, so references and pointers to its rows stay
    // valid until the program exits.
    static const std::vector<MenuRow> table = buildTable();
    return table;
}

const MenuRow *findMenuRow(const QString &name)
{
    static const QHash<QString, const MenuRow *> index = [] {
        QHash<QString, const MenuRow *> byName;
        for (const MenuRow &row : MenuTable())
            byName.insert(row.name, &row);
        return byName;
    }();
    // An unknown name gives nullptr, which callers have to check.
    return index.value(name);
}

void reportProgramFault(const QString &what)
{
    // In a debug build the assertion stops the program here. In a release build it compiles to
    // nothing, so the user sees the message and the caller continues with its fallback.
    Q_ASSERT_X(false, "quendal", qPrintable(what));
    platform::msgBox(QStringLiteral("程序内部错误：") + what, platform::Buttons::Ok, platform::Icon::Critical);
}

} // namespace quendal
