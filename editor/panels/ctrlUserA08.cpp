// The professional achievements led or taken part in: several rows per
// candidate. The role (tab 6) comes after the co-authors (tab 4).
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Lists the fields row by row as they stand on the panel, so A0806 precedes A0805: both boxes have
// top 2400, the co-authors on the left and the role on the right.
PanelSpec ctrlUserA08Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A08");
    // At 15 twips to a pixel (96 dpi) this is 902 by 627 pixels.
    spec.designTwips = QSize(13530, 9405);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Continue;

    const auto T = ControlKind::Text;
    // No field takes tab number 5; the numbers go from 4 to 6.
    addFields(spec, {
                        {"A0801", "成果（项目）名称", T, 0, {1680, 585, 3795, 375}, {240, 720, 1440, 180}},
                        {"A0802",
                         "完成时间",
                         ControlKind::Masked,
                         1,
                         {6720, 600, 1980, 345},
                         {5760, 720, 720, 180},
                         "####年##月",
                         "yyyy年mm月"},
                        {"A0803", "创新性成果", T, 2, {1680, 1200, 7050, 375}, {240, 1320, 900, 180}},
                        {"A0804", "经济或社会效益", T, 3, {1680, 1800, 7050, 375}, {240, 1920, 1260, 180}},
                        {"A0806", "合作者", T, 4, {1680, 2400, 3825, 375}, {240, 2520, 540, 180}},
                        {"A0805", "角色", T, 6, {6720, 2400, 2040, 375}, {5880, 2520, 360, 180}},
                    });
    spec.controls << label("Title", QStringLiteral("主持或参加完成和专业成果"), {240, 0, 3615, 255}, QString(), true);
    spec.controls << label("labOpt", QString(), {3840, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {120, 360, 12360, 30});
    // The grid starts below the last field row, which ends at 2400 + 375 = 2775, and ends at 3000
    // + 5655 = 8655, level with the bottom of Frm2 (5400 + 3255). A new field row means moving the
    // top down and cutting the height by the same amount.
    spec.controls << control("DGItems", ControlKind::Grid, {240, 3000, 8940, 5655});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {150, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    // The adjacent literals join into one string without breaks between them; lines break only at
    // each \n. Longer wording has to fit the label's 2940 by 2715 twips inside Frm2.
    spec.controls << label(
        "LabInterFace",
        QString(4, u' ') +
            QStringLiteral("主持或参加完成开拓性或创新性的专业成果，包括具有创新性或开拓性的科研课题；"
                           "新技术、新方法的开发、应用、引进、推广项目；重大工程的规划、设计、研制、建造、"
                           "运行和管理项目；以及新产品研制、发明创造（专利）、论著等项目； "
                           "\n加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
        {135, 375, 2940, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
