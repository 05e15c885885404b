// The important academic conferences attended: several rows per candidate.
// The conference name (tab 1) comes before the organiser (tab 3).
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Builds the whole description afresh on each call and hands it back by value: settings for the
// panel, then the input fields through addFields, then the title, line, grid and help frames one
// by one.
PanelSpec ctrlUserA06Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A06");
    // Twips run 1440 to the inch, 15 to a pixel at 96 dpi, so this design area is 896 by 642
    // pixels.
    spec.designTwips = QSize(13440, 9630);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    // The tab numbers are 0, 1, 3, 4 and 5; no field here takes 2. The mask and the date format of
    // A0601 keep four year digits and two month digits in the same places, so change them
    // together.
    addFields(spec, {
                        {"A0601",
                         "时间",
                         ControlKind::Masked,
                         0,
                         {1200, 480, 2505, 345},
                         {240, 570, 360, 180},
                         "####年##月",
                         "yyyy年mm月"},
                        {"A0603", "会议名称", T, 1, {4800, 480, 3945, 375}, {3960, 570, 720, 180}},
                        {"A0602", "主办单位", T, 3, {1200, 960, 7545, 375}, {240, 1080, 720, 180}},
                        {"A0604", "会议地点", T, 4, {1200, 1440, 7545, 375}, {240, 1560, 720, 180}},
                        {"A0605", "论文题目", T, 5, {1200, 1920, 7545, 375}, {240, 2040, 720, 180}},
                    });
    spec.controls << label("Title", QStringLiteral("参加重要学术会议情况"), {240, 0, 3135, 375}, QString(), true);
    spec.controls << label("labOpt", QString(), {3360, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {120, 360, 12675, 30});
    spec.controls << control("DGItems", ControlKind::Grid, {195, 2520, 8940, 6135});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    // The last argument puts the label inside Frm1, and its rectangle counts from the frame's
    // corner: 150 + 2955 = 3105 fits the frame's width of 3255.
    spec.controls << label("labExplain", QString(), {150, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace",
                           QStringLiteral("\n有论文宣读或收入论文集") + QString(34, u' ') +
                               QStringLiteral("加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {135, 375, 2985, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
