// The professional awards: several rows per candidate. Four fields save on
// Enter, the first of them already fourth in tab order; the award level is the
// last field in tab order.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Describes an entry panel whose tab order and layout differ: the award level (A0910) sits in the
// second row beside the approving body, yet its tab number 23 puts it after the last row.
PanelSpec ctrlUserA09Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A09");
    spec.designTwips = QSize(12840, 9480);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    // Entries are read by position. The two empty strings before "End" hold the places of the mask
    // and the format, which A0907 fills with "####"; without them "End" would land in the mask's
    // place. From A0904 (tab 2) the order goes on to A0905 (tab 3), not to A0910 on its right.
    addFields(
        spec,
        {
            {"A0901", "成果名称", T, 0, {1200, 600, 3690, 375}, {240, 720, 720, 180}},
            {"A0902", "奖励名称", T, 1, {6240, 600, 2265, 375}, {5160, 675, 720, 180}},
            {"A0904", "批准机关", T, 2, {1200, 1080, 3705, 375}, {240, 1155, 930, 180}},
            {"A0905", "排名", T, 3, {1200, 1560, 1725, 375}, {240, 1680, 360, 180}, "", "", "End"},
            {"A0906", "等级", T, 4, {3840, 1560, 1965, 375}, {3120, 1680, 360, 180}, "", "", "End"},
            {"A0907", "年 份", ControlKind::Masked, 5, {6960, 1560, 1575, 360}, {6120, 1680, 450, 180}, "####", "####"},
            {"A0908", "证书编号", T, 7, {1200, 2040, 3645, 375}, {240, 2160, 780, 180}, "", "", "End"},
            {"A0909", "主要合作者", T, 8, {6240, 2040, 2325, 375}, {5160, 2160, 900, 180}, "", "", "End"},
            {"A0910", "奖励级别", T, 23, {6240, 1080, 2265, 375}, {5160, 1155, 720, 180}},
        });
    spec.controls << label("Title", QStringLiteral("专业获奖信息"), {120, 0, 2295, 255}, QString(), true);
    spec.controls << label("labOpt", QString(), {2400, 0, 2610, 270});
    spec.controls << control("Line1", ControlKind::Line, {120, 360, 12480, 30});
    // The last field row ends at 2040 + 375 = 2415, so 225 twips stay free above the grid.
    spec.controls << control("DGItems", ControlKind::Grid, {255, 2640, 8940, 6000});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    // The break before the line on bold captions comes from the \n, not from the 25 spaces ahead
    // of it.
    spec.controls << label(
        "LabInterFace",
        QString(4, u' ') +
            QStringLiteral("限填近五年自然科学类所获国家三大奖，省、部级一、二、三等奖以及社会科学类所获国家及省、"
                           "部级奖项") +
            QString(25, u' ') + QStringLiteral("\n加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
        {120, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
