// Visits, further study and training: several rows per candidate. The role
// (tab 4) comes before the place (tab 5) although it stands to its right.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// The only one of these panels with a multi-line field, which takes the height the other panels
// give to their grids.
PanelSpec ctrlUserA05Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A05");
    spec.designTwips = QSize(13080, 9150);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    const auto M = ControlKind::Masked;
    // Tab numbers start at 1 and run without a gap in the order of the rows. The last field has no
    // End tag, so it is not marked for saving on Enter. All captions bring their own sizes.
    addFields(
        spec,
        {
            {"A0501", "起始年月", M, 1, {1440, 600, 2505, 345}, {240, 690, 720, 180}, "####年##月", "yyyy年mm月"},
            {"A0502", "截止年月", M, 2, {5160, 600, 2745, 345}, {4080, 720, 720, 180}, "####年##月", "yyyy年mm月"},
            {"A0503", "访问机构名称", T, 3, {1440, 1080, 2475, 375}, {240, 1170, 1080, 180}},
            {"A0506", "身份", T, 4, {5160, 1080, 2715, 375}, {4200, 1200, 360, 180}},
            {"A0504", "地点", T, 5, {1440, 1680, 6420, 375}, {240, 1710, 360, 180}},
            {"A0505", "有关内容", ControlKind::MultiLine, 6, {1440, 2160, 6420, 975}, {240, 2250, 720, 180}},
        });
    spec.controls << label("Title", QStringLiteral("国内外访问、进修、培训经历"), {120, 0, 3735, 255}, QString(), true);
    spec.controls << label("labOpt", QString(), {3960, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {120, 360, 13440, 30});
    // The content box ends at 2160 + 975 = 3135, so the grid begins at 3375. It closes at 3375 +
    // 5280 = 8655, level with the lower help frame at 5400 + 3255; making the box taller means
    // moving the grid's top and cutting its height by the same amount.
    spec.controls << control("DGItems", ControlKind::Grid, {240, 3375, 8820, 5280});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3225, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace", QStringLiteral("\n加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {120, 360, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
