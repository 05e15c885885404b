// Main achievements, contributions and conduct: one record per candidate, one
// long text under a fixed note instead of a caption.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Makes no addFields call: the single field and its note are added directly, so the control's name
// has to be spelled out with table, column and _v.
PanelSpec ctrlUserA12Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A12");
    spec.designTwips = QSize(13065, 10005);
    spec.keyPreview = false;
    spec.moveQuestion = MoveQuestion::Continue;
    spec.gridVisible = false;

    // The box fills the space between the note, which ends at 480 + 495 = 975, and the bottom of
    // Frm2: 1080 + 7575 = 8655. The 1000-character limit is only wording in the note below; no
    // argument here carries it.
    spec.controls << control("A12_A1201_v", ControlKind::MultiLine, {240, 1080, 8895, 7575}, QString(), 1);
    // A note, not a caption: the fill never touches it.
    spec.controls << label("A12_A1201_cc",
                           QStringLiteral("限1000字以内，说明在专业工作中的成就和贡献，以及个人在所承担科研课题、"
                                          "技术项目中发挥作用情况和解决的主要技术难题，取得的系统性、创造性成果，"
                                          "对科学技术发展的影响及经济效益或社会效益分析等。"),
                           {360, 480, 8775, 495});
    spec.controls << label("Title", QStringLiteral("候选人主要成就、贡献及学风道德情况"), {240, 0, 4200, 270},
                           QString(), true);
    spec.controls << label("labOpt", QString(), {4680, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {0, 360, 12510, 30});
    // With gridVisible false the grid needs no room among the fields. It is still described, as a
    // small rectangle below the text box, from 9120 to 9780 within the design height of 10005.
    spec.controls << control("DGItems", ControlKind::Grid, {480, 9120, 1425, 660});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 360, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    // The help repeats most of the note above the text box but leaves out the length limit, so a
    // change of wording usually concerns both.
    spec.controls << label("LabInterFace",
                           QStringLiteral("\n说明在专业工作中的成就和贡献，以及个人在所承担科研课题、技术项目中"
                                          "发挥作用情况和解决的主要技术难题，取得的系统性、创造性成果，"
                                          "对科学技术发展的影响及经济效益或社会效益分析等") +
                               QString(52, u' ') +
                               QStringLiteral("加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {120, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
