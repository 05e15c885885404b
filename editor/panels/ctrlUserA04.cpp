// The main part-time posts: at most five per candidate (the set's row limit),
// listed in the grid; no field saves on Enter.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Shared text: a change here also shows in the granted patents panel. The limit of five is written
// into it as plain words.
QString partTimePostsHelpText()
{
    return QStringLiteral("限五项，国内外社会兼职、学术团体任职情况") + QString(17, u' ') +
           QStringLiteral("\n加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n");
}

// The spec itself sets no row limit. Five appears only in the title and the help text, so both
// have to be edited when the set's limit changes.
PanelSpec ctrlUserA04Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A04");
    spec.designTwips = QSize(12705, 9300);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    const auto M = ControlKind::Masked;
    // No row carries the End tag, which is what keeps Enter from saving here. Every caption gives
    // its own width and height, so the fallback sizes of addFields() are not used. Tab number 3 is
    // unused.
    addFields(
        spec,
        {
            {"A0401", "起始年月", M, 0, {1680, 480, 2385, 345}, {360, 570, 720, 180}, "####年##月", "yyyy年mm月"},
            {"A0402", "截止时间", M, 1, {5160, 480, 2625, 345}, {4200, 600, 720, 180}, "####年##月", "yyyy年mm月"},
            {"A0403", "任职单位名称", T, 2, {1680, 1080, 6075, 375}, {360, 1170, 1320, 180}},
            {"A0404", "职务名称", T, 4, {1680, 1620, 6060, 375}, {360, 1710, 960, 180}},
        });
    spec.controls << label("Title", QStringLiteral("主要兼职(限5项，国内外社会兼职、学术团体任职情况)"),
                           {240, 0, 5895, 255}, QString(), true);
    spec.controls << label("labOpt", QString(), {6240, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {120, 360, 12360, 30});
    // The last row ends at 1620 + 375 = 1995, leaving 240 twips above the grid.
    spec.controls << control("DGItems", ControlKind::Grid, {240, 2235, 8820, 6450});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3225, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3225, 3255}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace", partTimePostsHelpText(), {120, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
