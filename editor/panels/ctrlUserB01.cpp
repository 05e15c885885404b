// The nominating unit's recommendation: one record per candidate, a department
// code and a long evaluation in which Enter breaks the line.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

PanelSpec ctrlUserB01Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("B01");
    spec.designTwips = QSize(15360, 9780);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Continue;
    spec.gridVisible = false;

    // The evaluation comes first: the fill and the save's messages follow this order, not the tab order.
    addFields(spec, {
                        {"B0102",
                         "提名单位对候选人主要业绩和贡献的概要评价",
                         ControlKind::MultiLine,
                         1,
                         {1680, 1440, 7035, 7215},
                         {240, 1440, 1320, 660}},
                        {"B0101", "归口推荐部门", ControlKind::Text, 0, {1680, 660, 6975, 375}, {240, 757, 1080, 180}},
                    });
    spec.controls << label("Title", QStringLiteral("单位推荐情况"), {240, 0, 1575, 255}, QString(), true);
    spec.controls << label("labOpt", QString(), {1800, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {120, 360, 14640, 30});
    spec.controls << control("DGItems", ControlKind::Grid, {60, 9090, 3225, 315});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {150, 420, 2985, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace", QStringLiteral("\n加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {135, 375, 3030, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
