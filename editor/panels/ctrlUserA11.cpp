// Achievements in the candidate's field: several records per candidate, at most five.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Describes three short fields and one long text. The evaluation has its caption above the box
// (1515 against 1785), where the other fields have theirs on the left, so its box can take nearly
// the full width.
PanelSpec ctrlUserA11Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A11");
    spec.designTwips = QSize(13500, 9390);
    spec.keyPreview = false;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    // The tab numbers are 0, 1, 2 and 4. In A1103 the two empty strings keep the mask and format
    // places, so that "End" is read as the ninth value.
    addFields(
        spec,
        {
            {"A1101", "成果名称", T, 0, {1200, 435, 6825, 345}, {240, 600, 720, 180}},
            {"A1102",
             "完成年份",
             ControlKind::Masked,
             1,
             {1200, 960, 1815, 345},
             {240, 1080, 720, 180},
             "####",
             "####"},
            // Enter here saves before the evaluation below is reached.
            {"A1103", "主要完成人", T, 2, {4680, 960, 3345, 345}, {3480, 1080, 900, 180}, "", "", "End"},
            {"A1104", "对成果的简要评价", ControlKind::MultiLine, 4, {1185, 1785, 6900, 825}, {240, 1515, 1440, 180}},
        });
    // The limit of five is plain wording here and again in the help text (不超过五项); no setting in
    // this spec holds the number, so a new limit means changing both texts.
    spec.controls << label("Title", QStringLiteral("对专业领域成果的介绍(限5项)"), {165, 0, 3120, 270}, QString(),
                           true);
    spec.controls << label("labOpt", QString(), {3360, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {45, 315, 12510, 30});
    // The evaluation ends at 1785 + 825 = 2610, which puts the grid 345 twips below it.
    spec.controls << control("DGItems", ControlKind::Grid, {180, 2955, 8940, 5655});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {150, 420, 2970, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace",
                           QStringLiteral("\n候选人对近两年国内外本专业领域具有创新性和较大影响力成果的介绍，"
                                          "不超过五项") +
                               QString(38, u' ') +
                               QStringLiteral("加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {120, 375, 2955, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
