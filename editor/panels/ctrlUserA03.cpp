// The work history: several posts per candidate, listed in the grid; Enter in
// the post saves the record.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Key preview is on, as in the other panels with a visible grid.
PanelSpec ctrlUserA03Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A03");
    spec.designTwips = QSize(13905, 9255);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    const auto M = ControlKind::Masked;
    // The End tag marks the post as the field where Enter saves, so it belongs on the last tab
    // stop: a new field after it would have to take the tag over. The title column A0304 comes
    // before A0303 because the rows follow the screen from left to right. Only the end month
    // leaves its caption size open, which gives 5520 - 4440 - 60 = 1020 by 240.
    addFields(spec,
              {
                  {"A0301", "起始年月", M, 0, {1680, 720, 2520, 345}, {600, 795, 855, 180}, "####年##月", "yyyy年mm月"},
                  {"A0301A", "截止年月", M, 1, {5520, 720, 2625, 345}, {4440, 795}, "####年##月", "yyyy年mm月"},
                  {"A0302", "工作单位", T, 2, {1680, 1215, 6495, 375}, {600, 1320, 720, 180}},
                  {"A0304", "职称", T, 3, {1680, 1800, 2475, 375}, {720, 1920, 360, 180}},
                  {"A0303", "行政职务", T, 5, {5520, 1800, 2580, 375}, {4440, 1920, 885, 180}, "", "", "End"},
              });
    spec.controls << label("Title", QStringLiteral("工作经历"), {240, 0, 1980, 255}, QString(), true);
    spec.controls << label("labOpt", QString(), {3360, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {0, 360, 13350, 30});
    // The field rows end at 1800 + 375 = 2175, so 330 twips stay free above the grid.
    spec.controls << control("DGItems", ControlKind::Grid, {210, 2505, 8805, 6135});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 480, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace",
                           QStringLiteral("包括国内外经历") + QString(15, u' ') +
                               QStringLiteral("\n加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {120, 360, 3015, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
