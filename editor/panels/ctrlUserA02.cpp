// The study history: several records per candidate, listed in the grid.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Moving off an edited record uses the Save question, as in the basic record, whereas the work
// history, part-time posts and visits use Continue.
PanelSpec ctrlUserA02Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A02");
    spec.designTwips = QSize(12870, 9855);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Save;

    spec.controls << label("Title", QStringLiteral("主要学习经历（从中专、大专或大学填起）"), {75, 0, 4500, 270},
                           QString(), true);
    spec.controls << label("labOpt", QString(), {4920, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {15, 360, 12600, 30});
    const auto T = ControlKind::Text;
    const auto M = ControlKind::Masked;
    // No frame is passed, so these places count from the panel's corner. No caption has a size
    // either: the first gets 1320 - 300 - 60 = 960 by the default 240. Tab numbers need not be
    // consecutive, and 4 is unused. The End tag sits on the last field, the degree.
    addFields(spec, {
                        {"A0201", "起始年月", M, 0, {1320, 705, 2400, 345}, {300, 780}, "####年##月", "yyyy年mm月"},
                        {"A0201A", "截止年月", M, 1, {5400, 720, 2280, 345}, {4200, 840}, "####年##月", "yyyy年mm月"},
                        {"A0202", "就读院校", T, 2, {1320, 1260, 6345, 390}, {300, 1365}},
                        {"A0203", "专业", T, 3, {1320, 1860, 2370, 375}, {300, 1950}},
                        {"A0204", "学位", T, 5, {5400, 1860, 2295, 375}, {4200, 1920}, "", "", "End"},
                    });
    // Starts below the last field row, which ends at 1860 + 375 = 2235, and stops at 315 + 8580 =
    // 8895, short of the help frames at 9360. A further field row would need the grid moved down.
    spec.controls << control("DGItems", ControlKind::Grid, {315, 2505, 8580, 6150});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3225, 3225}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace",
                           QStringLiteral("\n从中专、大专或大学填起，包括国外学习经历") + QString(44, u' ') +
                               QStringLiteral("加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {120, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
