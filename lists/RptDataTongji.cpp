/*
 * Builds the layout of a statistics sheet from constant tables and later writes the figures into
 * it. The layout function draws three ruled blocks, each with headings over one row of values, and
 * gives every value label its own name as a first caption. The filler then finds the labels by
 * name and replaces those captions from three text lists, through a table that pairs label, list
 * and position. Section and control names tie the two steps together and must agree in both.
 */
#include "lists/RptDataTongji.h"

#include "core/common/PublicFunction.h"
#include "formats/report/ReportInstance.h"
#include "formats/report/ReportLayoutBuilder.h"

#include <iterator>
#include <span>

namespace quendal {

namespace {

// Headings are fixed captions: a zero-width space marks where a heading may break between its
// words (a blank or "、" does so too), so that no word is broken.
#define WB "\u200b"

// The rules above each row of headings and under it.
constexpr int kBlock1Top = 540, kSexTop = 1020, kEducationTop = 975, kBlock1HeadingsBottom = 1620;

// heading and value are the names of two labels; the caption is UTF-8 text. The value's rectangle
// is given outright, while headingRoom works out the heading's from the rules around it.
struct Cell {
    const char *heading;
    const char *caption;
    int ruleAbove; // the heading stands between this rule and the one under the headings
    const char *value;
    QRect valueRect;
};

// Block 1: the whole overview in one heading row, a cell between each two of its verticals.
const Cell kBlock1[] = {
    {"Label1", "总数", kBlock1Top, "Label15", {120, 1935, 465, 405}},
    {"Label2", "中共" WB "党员", kBlock1Top, "Label16", {675, 1935, 465, 405}},
    {"Label3", "男", kSexTop, "Label17", {1380, 1935, 540, 405}},
    {"Label4", "女", kSexTop, "Label18", {2115, 1935, 750, 405}},
    {"Label5", "Oskel人数", kBlock1Top, "Label19", {3060, 1935, 645, 420}},
    {"Label6", "特贴" WB "人数", kBlock1Top, "Label20", {4050, 1935, 555, 405}},
    {"Label7", "人才" WB "工程" WB "人数", kBlock1Top, "Label21", {4710, 1935, 750, 405}},
    {"Label8", "优青" WB "人数", kBlock1Top, "Label22", {5655, 1935, 750, 405}},
    {"lblshr", "中专" WB "及以下", kEducationTop, "Label100", {6615, 1935, 1035, 435}},
    {"Label9", "大专", kEducationTop, "Label23", {7890, 1935, 885, 405}},
    {"Label10", "大学", kEducationTop, "Label24", {9135, 1935, 735, 405}},
    {"lblshz", "研究生", kEducationTop, "Label101", {10140, 1935, 900, 435}},
    {"Label11", "<40", kEducationTop, "Label25", {11205, 1935, 540, 405}},
    {"Label12", "40--50", kEducationTop, "Label26", {11910, 1920, 885, 405}},
    {"Label13", "50--60", kEducationTop, "Label27", {12900, 1935, 825, 405}},
    {"Label14", ">60", kEducationTop, "Label28", {13830, 1935, 570, 405}},
};

// Carries no vertical positions: rowBlock gives all values of a block one top and a height of 390,
// and all its headings the same two rules.
struct RowCell {
    const char *heading;
    const char *caption;
    const char *value;
    int valueLeft, valueWidth;
};

// Block 2: a heading in each cell between two verticals.
const RowCell kBlock2[] = {
    {"Label31", "人文" WB "社会" WB "科学", "Label44", 105, 825},
    {"Label32", "教育", "Label45", 1110, 810},
    {"Label33", "文化" WB "艺术", "Label46", 2070, 900},
    {"Label34", "新闻" WB "出版", "Label47", 3090, 855},
    {"Label35", "管理" WB "工程", "Label48", 4095, 870},
    {"Label36", "信息与" WB "电子" WB "工程", "Label49", 5130, 810},
    {"Label37", "土木、建筑" WB "工程", "Label50", 6105, 825},
    {"Label38", "农业" WB "水利与" WB "环境" WB "工程", "Label51", 7095, 1080},
    {"Label39", "医药" WB "卫生", "Label52", 8385, 615},
    {"Label40", "机械" WB "运载", "Label53", 9180, 765},
    {"Label41", "化工、冶金与" WB "材料", "Label54", 10080, 870},
    {"Label42", "工程" WB "技术" WB "综合", "Label55", 11130, 720},
    {"Label43", "自然" WB "科学" WB "研究", "Label56", 12090, 750},
    {"Label29", "其他", "Label85", 13005, 570},
    {"Label30", "总数", "Label86", 13710, 600},
};

// The total stands last here but comes first in the subject list: Label84 takes position 0, and
// Label71 to Label83 take 1 to 13.
const RowCell kBlock3[] = {
    {"Label57", "工科", "Label71", 60, 900},
    {"Label58", "农科", "Label72", 1065, 900},
    {"Label59", "林科", "Label73", 2100, 900},
    {"Label60", "医药", "Label74", 3195, 900},
    {"Label61", "师范", "Label75", 4335, 900},
    {"Label62", "文科", "Label76", 5430, 900},
    {"Label63", "理科", "Label77", 6630, 900},
    {"Label64", "财经类", "Label78", 7755, 900},
    {"Label65", "政法类", "Label79", 8850, 900},
    {"Label66", "体育类", "Label80", 10050, 900},
    {"Label67", "艺术类", "Label81", 11070, 750},
    {"Label68", "党政" WB "管理", "Label82", 11925, 900},
    {"Label69", "其他", "Label83", 12990, 690},
    {"Label70", "总数", "Label84", 13800, 600},
};

#undef WB

struct Vertical {
    int left;
    int from; // 0: from the block's top
};

// Cell i of kBlock1 lies between entries i and i + 1, so both tables keep the same order from left
// to right. The rules starting at 975 part only the columns under "按文化程度" and "按年龄" and leave
// those captions uncut.
const Vertical kBlock1Verticals[] = {{0, 0},     {630, 0},     {1230, 0},    {2055, 1050}, {2925, 0},   {3810, 0},
                                     {4635, 0},  {5535, 0},    {6465, 0},    {7800, 975},  {8895, 975}, {10020, 975},
                                     {11130, 0}, {11865, 975}, {12840, 975}, {13770, 975}, {14460, 0}};
const int kBlock2Verticals[] = {0,    1005, 2000,  3000,  4000,  5000,  6000,  7000,
                                8265, 9105, 10000, 11070, 12015, 12945, 13650, 14460};
const int kBlock3Verticals[] = {0,    1005, 2025,  3090,  4215,  5325,  6525, 7665,
                                8805, 9930, 10995, 11880, 12945, 13740, 14475};

constexpr int kRule = 15;
constexpr int kRight = 14475;

const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

// A heading keeps this far off its cell's rules, beside it and above and under it.
constexpr int kSideMargin = 60, kEndMargin = 30;

// The room for a heading in the cell between the verticals at left and right (each a rule of
// kRule from its left edge) and the rules at top and bottom.
QRect headingRoom(int left, int right, int top, int bottom)
{
    // QRect counts its bottom right point as inside, hence the two - 1. For "总数" in block 1 (0 to
    // 630 across, 540 to 1620 down) the room runs from 75 to 569 and from 585 to 1589, that is 495
    // by 1005.
    return QRect(QPoint(left + kRule + kSideMargin, top + kRule + kEndMargin),
                 QPoint(right - kSideMargin - 1, bottom - kEndMargin - 1));
}

void horizontal(report::ReportLayoutBuilder &b, const QString &name, int top, int left = 0, int width = kRight + kRule)
{
    b.box(name, {left, top, width, kRule});
}

} // namespace

// Each entry names a label, a list (0 overview, 1 sector, 2 subject) and a position in it. The
// positions follow the lists, not the sheet: the party members stand second on the sheet but are
// text 9 of the overview. Labels are found by name, so the order of the entries is free; with
// fewer than 45 the rest would have a null label.
const StatSheetValue kStatSheetValues[45] = {
    {"Label15", 0, 0},  {"Label16", 0, 9},   {"Label17", 0, 10}, {"Label18", 0, 11},  {"Label19", 0, 1},
    {"Label20", 0, 2},  {"Label21", 0, 3},   {"Label22", 0, 4},  {"Label100", 0, 12}, {"Label23", 0, 13},
    {"Label24", 0, 14}, {"Label101", 0, 15}, {"Label25", 0, 5},  {"Label26", 0, 6},   {"Label27", 0, 7},
    {"Label28", 0, 8},  {"Label44", 1, 0},   {"Label45", 1, 1},  {"Label46", 1, 2},   {"Label47", 1, 3},
    {"Label48", 1, 4},  {"Label49", 1, 5},   {"Label50", 1, 6},  {"Label51", 1, 7},   {"Label52", 1, 8},
    {"Label53", 1, 9},  {"Label54", 1, 10},  {"Label55", 1, 11}, {"Label56", 1, 12},  {"Label85", 1, 13},
    {"Label86", 1, 14}, {"Label71", 2, 1},   {"Label72", 2, 2},  {"Label73", 2, 3},   {"Label74", 2, 4},
    {"Label75", 2, 5},  {"Label76", 2, 6},   {"Label77", 2, 7},  {"Label78", 2, 8},   {"Label79", 2, 9},
    {"Label80", 2, 10}, {"Label81", 2, 11},  {"Label82", 2, 12}, {"Label83", 2, 13},  {"Label84", 2, 0},
};

// Labels and boxes go into the section opened last, so the order of the calls decides where a
// control lands.
report::ReportLayout RptDataTongji()
{
    using report::ReportSectionKind;
    const report::ReportFont plain{QStringLiteral("宋体"), 9, false};
    const report::ReportFont title{QStringLiteral("宋体"), 18, true};
    report::ReportLayoutBuilder b(QStringLiteral("RptDataTongji"), QStringLiteral("RptDataTongji"));
    b.orientation(report::ReportOrientation::Landscape).defaultFont(plain);

    b.section(QStringLiteral("Section2"), ReportSectionKind::PageHeader, 600);
    b.label(QStringLiteral("LblHead"), QStringLiteral("LblHead"), {3630, 0, 7605, 600}, title, kCentred);

    b.section(QStringLiteral("Section1"), ReportSectionKind::Detail, 7785);
    b.label(QStringLiteral("Label89"), QStringLiteral("推荐单位："), {180, 165, 1440, 300}, plain);
    b.label(QStringLiteral("LblDanWei"), QStringLiteral("LblDanWei"), {1470, 165, 5625, 300}, plain);

    // Block 1.
    b.label(QStringLiteral("LblOldSection"), QStringLiteral("按性别"), {1380, 645, 1440, 330}, plain, kCentred);
    b.label(QStringLiteral("Label87"), QStringLiteral("按文化程度"), {7320, 615, 3000, 300}, plain, kCentred);
    b.label(QStringLiteral("Label88"), QStringLiteral("按年龄"), {11400, 630, 3000, 300}, plain, kCentred);
    // The loop reads entry i + 1 for a cell's right side, so n cells need n + 1 verticals: here 16
    // and 17.
    static_assert(std::size(kBlock1) + 1 == std::size(kBlock1Verticals));
    for (size_t i = 0; i < std::size(kBlock1); ++i) {
        const Cell &c = kBlock1[i];
        b.headingLabel(QLatin1String(c.heading), QString::fromUtf8(c.caption),
                       headingRoom(kBlock1Verticals[i].left, kBlock1Verticals[i + 1].left, c.ruleAbove,
                                   kBlock1HeadingsBottom),
                       plain, kCentred);
        b.label(QLatin1String(c.value), QLatin1String(c.value), c.valueRect, plain, kCentred);
    }
    // One counter runs through the whole sheet, shared by reference with rowBlock, so no name
    // comes twice: block 1 uses Shape1 to Shape22, block 2 goes on to Shape41 and block 3 to
    // Shape59. A rule added in between shifts the later names.
    int rule = 0;
    auto ruleName = [&rule] { return QStringLiteral("Shape%1").arg(++rule); };
    for (int top : {kBlock1Top, kBlock1HeadingsBottom, 2430})
        horizontal(b, ruleName(), top);
    // Ends at the outer edge of the vertical at 2925: 1230 + 1710 = 2925 + 15. The rule after it
    // reaches 14475, the outer edge of the vertical at 14460, in the same way.
    horizontal(b, ruleName(), kSexTop, 1230, 1710);
    horizontal(b, ruleName(), kEducationTop, 6465, 8010);
    for (const Vertical &v : kBlock1Verticals) {
        const int from = v.from ? v.from : kBlock1Top;
        // 2445 is the lower edge of the bottom rule (2430 + 15), so a vertical from 975 is 1470
        // high and closes the corner.
        b.box(ruleName(), {v.left, from, kRule, 2445 - from});
    }

    // A block of one heading row over one value row: ruled above, between and below, its columns ruled from the top
    // rule down through the bottom one.
    const auto rowBlock = [&](std::span<const RowCell> cells, int valueTop, const int(&rules)[3],
                              std::span<const int> verticals) {
        // Unlike block 1's, this check runs only in debug builds, so a new column needs its
        // vertical added in the same step.
        Q_ASSERT(cells.size() + 1 == verticals.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            const RowCell &c = cells[i];
            b.headingLabel(QLatin1String(c.heading), QString::fromUtf8(c.caption),
                           headingRoom(verticals[i], verticals[i + 1], rules[0], rules[1]), plain, kCentred);
            b.label(QLatin1String(c.value), QLatin1String(c.value), {c.valueLeft, valueTop, c.valueWidth, 390}, plain,
                    kCentred);
        }
        for (int top : rules)
            horizontal(b, ruleName(), top);
        for (int left : verticals)
            b.box(ruleName(), {left, rules[0], kRule, rules[2] + kRule - rules[0]});
    };

    // Block 2: the sectors.
    b.label(QStringLiteral("LblSubHead1"), QStringLiteral("按行业"), {6465, 2790, 1350, 315}, plain, kCentred);
    rowBlock(kBlock2, 4455, {3510, 4200, 5025}, kBlock2Verticals);

    // Block 3: the subjects.
    b.label(QStringLiteral("LblSubHead2"), QStringLiteral("按学科"), {6465, 5460, 1170, 330}, plain, kCentred);
    // The values, 390 high from 7080, end at 7470 and stay clear of the bottom rule at 7530; a
    // changed top must keep that room.
    rowBlock(kBlock3, 7080, {6165, 6780, 7530}, kBlock3Verticals);

    b.section(QStringLiteral("Section3"), ReportSectionKind::PageFooter, 0);
    return b.build();
}

void fillRptDataTongji(report::ReportInstance &page, const StatSheetCaptions &captions)
{
    QString unit = trimSpaces(captions.unitText);
    // Only the part after the first "|" is shown: "012|农学院" becomes "农学院", and a text without a
    // bar stays whole.
    const qsizetype bar = unit.indexOf(u'|');
    if (bar >= 0)
        unit = unit.mid(bar + 1);
    page.section(QStringLiteral("Section2"))
        .control(QStringLiteral("LblHead"))
        .setCaption(QStringLiteral("Arvesh专家候选人情况统计表"));
    report::ReportInstance::Section detail = page.section(QStringLiteral("Section1"));
    detail.control(QStringLiteral("LblDanWei")).setCaption(unit);
    // The order is that of the list numbers in kStatSheetValues, which index this array.
    const QStringList *tabs[] = {&captions.overview, &captions.sector, &captions.subject};
    // value() gives an empty text for a position past the end, so a short or empty list leaves
    // blank cells instead of failing. The list number has no such check and must be 0, 1 or 2.
    for (const StatSheetValue &v : kStatSheetValues)
        detail.control(QLatin1String(v.label)).setCaption(tabs[v.tab]->value(v.cell));
}

} // namespace quendal
