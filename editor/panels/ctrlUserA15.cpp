// Planned work: several records per candidate. The long text stands third in
// the collection, so the fill and the save's messages reach it before the
// two fields above it in the tab order.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

PanelSpec ctrlUserA15Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A15");
    spec.designTwips = QSize(12825, 10005);
    spec.keyPreview = false;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    addFields(spec, {
                        {"A1501", "项目名称", T, 0, {1200, 600, 3690, 375}, {240, 720, 720, 180}},
                        {"A1502", "任务来源", T, 1, {6240, 600, 2265, 375}, {5160, 675, 720, 180}},
                        {"A1504", "意义", ControlKind::MultiLine, 5, {1200, 1560, 7305, 975}, {240, 1680, 360, 180}},
                        {"A1503", "技术路线", T, 2, {1200, 1080, 3690, 375}, {240, 1200, 720, 180}},
                        // Enter here saves before 意义 is reached.
                        {"A1505", "合作者", T, 3, {6240, 1080, 2235, 375}, {5160, 1200, 540, 180}, "", "", "End"},
                    });
    spec.controls << label("Title", QStringLiteral("近期从事或拟从事的主要业务工作"), {120, 0, 4215, 255}, QString(),
                           true);
    spec.controls << label("labOpt", QString(), {4440, 0, 2610, 270});
    spec.controls << control("Line1", ControlKind::Line, {120, 360, 12360, 30});
    spec.controls << control("DGItems", ControlKind::Grid, {270, 2760, 8865, 5895});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {150, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace",
                           QStringLiteral(" 包括科研课题、技术开发项目、论著等") + QString(54, u' ') +
                               QStringLiteral("加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {135, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
