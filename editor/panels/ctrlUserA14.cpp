// The candidate's view of the field: one record per candidate, one long text
// under a fixed note instead of a caption.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Describes a panel with one field, added directly under its full name instead of through
// addFields.
PanelSpec ctrlUserA14Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A14");
    spec.designTwips = QSize(13125, 10005);
    spec.keyPreview = false;
    spec.moveQuestion = MoveQuestion::Continue;
    spec.gridVisible = false;

    // Tab number 8 has no lower numbers before it here, since this is the only field with one. The
    // box starts at 1080, below the note's end at 720 + 255 = 975.
    spec.controls << control("A14_A1401_v", ControlKind::MultiLine, {240, 1080, 8895, 7575}, QString(), 8);
    // The name ends in _cc, not _c, which keeps this fixed text apart from the captions that the
    // fill sets.
    spec.controls << label("A14_A1401_cc",
                           QStringLiteral("概要介绍，限500字以内。包括对科研方向以及技术开发和应用推广等工作的看法。"),
                           {360, 720, 8535, 255});
    spec.controls << label("Title", QStringLiteral("候选人对所从事领域的现状和发展趋势的认识"), {240, 0, 4920, 270},
                           QString(), true);
    spec.controls << label("labOpt", QString(), {5280, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {0, 360, 12510, 30});
    // Lies below the text box, which ends at 8655, and stays hidden through gridVisible.
    spec.controls << control("DGItems", ControlKind::Grid, {720, 9120, 1425, 660});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {150, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    // The 500-character limit is written both here and in the note above the box; keep the two
    // texts in step.
    spec.controls << label("LabInterFace",
                           QStringLiteral("\n候选人对所从事专业领域的现状及发展趋势的认识。概要介绍,限500字以内。"
                                          "包括对科研方向以及技术开发和应用推广等工作的看法") +
                               QString(52, u' ') +
                               QStringLiteral("加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {135, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
