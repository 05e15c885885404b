// Granted patents: several records per candidate. The tab order starts at the
// granting country, below the patent's name, and the collection order is a
// third order again, which the fill and the save's messages follow.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

PanelSpec ctrlUserA21Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A21");
    spec.designTwips = QSize(12705, 9300);
    spec.keyPreview = false;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    addFields(spec, {
                        {"A2113", "排名", T, 17, {1440, 3000, 2100, 375}, {240, 3120, 360, 180}},
                        {"A2112", "专利所有者", T, 15, {5400, 2520, 2100, 375}, {3840, 2550, 900, 180}},
                        {"A2104", "专利类别", T, 14, {1440, 1320, 2115, 375}, {240, 1440, 720, 180}},
                        {"A2101", "专利名称", T, 13, {1440, 720, 6075, 375}, {240, 810, 720, 180}},
                        {"A2107", "专利保护期", T, 5, {1440, 1920, 6075, 375}, {240, 2010, 900, 180}},
                        {"A2111", "授权国家", T, 4, {1440, 2460, 2100, 375}, {240, 2520, 720, 180}},
                    });
    spec.controls << label("Title", QStringLiteral("已授权专利情况（按重要性填写近五年主要专利）"),
                           {120, 240, 5175, 255}, QString(), true);
    spec.controls << label("labOpt", QString(), {5280, 240, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {0, 600, 12360, 30});
    spec.controls << control("DGItems", ControlKind::Grid, {120, 3795, 8820, 5130});
    spec.controls << control("Frm1", ControlKind::Frame, {9240, 720, 3225, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9240, 5640, 3225, 3255}, QStringLiteral("界面说明"));
    // The same help text as the part-time posts.
    spec.controls << label("LabInterFace", partTimePostsHelpText(), {120, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
