// Talent training: one record per candidate, four counts and a long summary.
// The tab order runs across the two rows of counts, not down the columns.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

PanelSpec ctrlUserA13Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A13");
    spec.designTwips = QSize(13170, 10005);
    spec.keyPreview = false;
    spec.moveQuestion = MoveQuestion::Continue;
    spec.gridVisible = false;

    const auto T = ControlKind::Text;
    addFields(spec, {
                        {"A1302", "硕士数量", T, 1, {1320, 600, 1455, 375}, {240, 720, 735, 255}},
                        {"A1303", "专业技术骨干数量", T, 2, {4680, 600, 1695, 375}, {3000, 720, 1455, 255}},
                        {"A1301", "博士数量", T, 3, {1320, 1200, 1455, 375}, {240, 1320, 735, 255}},
                        {"A1304", "其他人员数量", T, 4, {4680, 1200, 1695, 375}, {3000, 1320, 1215, 255}},
                    });
    spec.controls << control("A13_A1305_v", ControlKind::MultiLine, {240, 2280, 8895, 6375}, QString(), 5);
    // The summary has a fixed note in place of a caption.
    spec.controls << label("A13_A1305_cc",
                           QStringLiteral("培养人才情况概述及今后人才培养和创新团队建设的设想（限300字）"),
                           {360, 1920, 5895, 255});
    spec.controls << label("Title", QStringLiteral("培养人才情况"), {240, 0, 1440, 270}, QString(), true);
    spec.controls << label("labOpt", QString(), {1920, 0, 2730, 270});
    spec.controls << control("Line1", ControlKind::Line, {0, 360, 12510, 30});
    spec.controls << control("DGItems", ControlKind::Grid, {720, 9000, 1425, 660});
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 480, 3255, 4740}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {150, 420, 2955, 4215}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 5400, 3255, 3255}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace", QStringLiteral("\n加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {135, 375, 3000, 2715}, QStringLiteral("Frm2"));
    return spec;
}

} // namespace dossora
