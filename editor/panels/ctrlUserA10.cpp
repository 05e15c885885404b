// The papers and books: several rows per candidate. The remarks' caption label
// is Label5, which the fill leaves alone (no "_c" ending), so it keeps its
// design caption in normal weight; the grid stays hidden until the rows are bound.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Takes six fields through addFields and adds the seventh, A1007, by hand, because its caption
// label carries a name of its own.
PanelSpec ctrlUserA10Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A10");
    spec.designTwips = QSize(14385, 9915);
    spec.keyPreview = true;
    spec.moveQuestion = MoveQuestion::Continue;
    spec.gridVisible = false;

    const auto T = ControlKind::Text;
    // Tab numbers start at 1 here. A1005 is listed before A1004 to follow the row from left to
    // right: role 3, co-authors 4, rank 5.
    addFields(spec, {
                        {"A1001", "名称", T, 1, {1200, 600, 4905, 375}, {240, 660, 360, 180}},
                        {"A1002",
                         "发表年份",
                         ControlKind::Masked,
                         2,
                         {7200, 600, 1335, 360},
                         {6240, 720, 720, 180},
                         "####",
                         "####"},
                        {"A1003", "角色", T, 3, {1200, 1080, 1425, 375}, {240, 1200, 360, 180}},
                        {"A1005", "主要合作者", T, 4, {3840, 1080, 2265, 375}, {2760, 1200, 900, 180}},
                        {"A1004", "排名", T, 5, {7200, 1080, 1305, 375}, {6240, 1200, 360, 180}},
                        {"A1006", "出版机构", T, 6, {1200, 1560, 7305, 375}, {240, 1680, 720, 180}},
                    });
    // Outside addFields the name is written out in full: table A10, column A1007, then _v. A
    // change to the table or column has to be made in this string too. Tab 7 carries on from the
    // publisher's 6.
    spec.controls << control("A10_A1007_v", ControlKind::MultiLine, {1200, 2040, 7305, 735}, QString(), 7);
    // A name ending in _c would hand this label to the fill. The help text below tells the user
    // that bold captions are required, so normal weight shows the remarks as optional.
    spec.controls << label("Label5", QStringLiteral("情况说明"), {240, 2160, 720, 180});
    spec.controls << label("Title", QStringLiteral("论文和著作目录"), {240, 0, 2415, 255}, QString(), true);
    spec.controls << label("labOpt", QString(), {2760, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {240, 360, 13200, 30});
    // The remarks box is 735 high and ends at 2040 + 735 = 2775, which leaves 300 twips above the
    // grid.
    spec.controls << control("DGItems", ControlKind::Grid, {270, 3075, 8865, 5610});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 360, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    spec.controls << label(
        "LabInterFace",
        QString(4, u' ') +
            QStringLiteral("填写在国内一级学报，省、部级一级以上刊物和国外较著名的刊物发表的论文，正式出版的专著"
                           "并包括重要总结、技术报告、设计方案、研究报告等。") +
            QString(6, u' ') + QStringLiteral("\n 加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
        {120, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
