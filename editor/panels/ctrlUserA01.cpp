// The basic record: one record per candidate, with the candidate's photo.
#include "editor/panels/BuiltInPanels.h"
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora {

using namespace specs;

// Differs from the other record panels here in having a photo, hiding the grid and leaving key
// preview off. The value fields sit in one large frame, with the photo and the two help frames in
// a column to its right.
PanelSpec ctrlUserA01Spec()
{
    PanelSpec spec;
    spec.table = QStringLiteral("A01");
    spec.designTwips = QSize(13200, 9540);
    spec.keyPreview = false;
    spec.moveQuestion = MoveQuestion::Save;
    spec.hasPhoto = true;
    spec.gridVisible = false;

    const QString frame = QStringLiteral("frmBasicInfo");
    // The frame is appended before the fields that name it. Their places count from its corner:
    // the name box at 1275, 480 stands at 120 + 1275 = 1395 and 480 + 480 = 960 on the panel.
    spec.controls << control("frmBasicInfo", ControlKind::Frame, {120, 480, 9015, 8175}, QStringLiteral("基本信息"));
    const auto T = ControlKind::Text;
    const auto M = ControlKind::Masked;
    // Each mask goes with the format below it, and both carry the same 年, 月 and 日 characters, so a
    // change to one has to be made in the other. The birth date takes a day; the graduation date
    // and the start of work stop at the month.
    const char *date = "####年##月##日";
    const char *dateFormat = "yyyy年mm月dd日";
    const char *month = "####年##月";
    const char *monthFormat = "yyyy年mm月";
    // Places inside the frame.
    auto in = [](int left, int top, int width, int height) { return QRect(left, top, width, height); };
    // Width 0 leaves the caption's width to addFields(), while 180 replaces its default height of
    // 240. For the start of work this gives 7200 - 5880 - 60 = 1260.
    auto at = [](int left, int top) { return CaptionPlace{left, top, 0, 180}; };
    // Row order sets only the order of the control list; the tab order comes from the number after
    // the kind. The tag is the last member of Field, so a row that sets one must also fill mask
    // and format, with empty strings if it has none.
    addFields(spec,
              {
                  {"A0101", "姓    名", T, 1, in(1275, 480, 1605, 345), at(165, 600), "", "", "Begin"},
                  {"A0102", "性   别", T, 2, in(4080, 480, 1740, 345), at(3045, 600)},
                  {"A0103", "民    族", T, 3, in(7200, 480, 1590, 345), at(6240, 600)},
                  {"A0114", "户籍所在地", T, 4, in(1275, 1090, 4550, 345), at(165, 1200)},
                  {"A0104", "出生日期", M, 5, in(7200, 1090, 1590, 345), at(6240, 1195), date, dateFormat},
                  {"A0105", "党    派", T, 6, in(1275, 2295, 1575, 345), at(165, 2400)},
                  {"A0106", "文化程度", T, 7, in(4080, 2295, 1740, 345), at(3045, 2400)},
                  {"A0107", "学    位", T, 8, in(7200, 2295, 1590, 345), at(6240, 2400)},
                  {"A0140", "毕业院校", T, 9, in(1275, 2910, 4550, 360), at(165, 3000)},
                  {"A0108", "毕业时间", M, 10, in(7200, 2910, 1590, 345), at(6000, 3000), month, monthFormat},
                  {"A0109", "所学专业", T, 11, in(1275, 3525, 1605, 345), at(165, 3615)},
                  {"A0110", "从事专业", T, 12, in(4080, 3525, 1740, 345), at(3045, 3615)},
                  {"A0116", "参加工作时间", M, 13, in(7200, 3525, 1590, 345), at(5880, 3615), month, monthFormat},
                  {"A0115", "工作单位", T, 14, in(1275, 4125, 4550, 345), at(165, 4245)},
                  {"A0113", "行政职务", T, 15, in(7200, 4125, 1590, 345), at(6240, 4245)},
                  {"A0121", "通讯地址", T, 16, in(1275, 4740, 4550, 345), at(165, 4815)},
                  {"A0117", "邮政编码", M, 17, in(7200, 4740, 1590, 345), at(6240, 4815), "######", "######"},
                  {"A0118", "办公电话", T, 18, in(1275, 5355, 1605, 345), at(165, 5430)},
                  {"A0119", "手机号码", T, 19, in(4080, 5355, 1740, 345), at(3045, 5430)},
                  {"A0120", "E-Mail", T, 20, in(7200, 5355, 1575, 345), at(6240, 5430)},
                  {"A0112", "专业技术职务", T, 21, in(1275, 5955, 4550, 345), at(165, 6030)},
                  {"A0122", "专业分类", T, 22, in(7200, 5955, 1605, 345), at(6240, 6030)},
                  {"A0123", "单位类别", T, 23, in(1275, 6570, 1590, 345), at(165, 6690)},
                  {"A0124", "单位性质", T, 24, in(4080, 6570, 1695, 345), at(3045, 6690)},
                  {"A0125", "单位隶属", T, 25, in(7200, 6570, 1590, 345), at(6240, 6690)},
                  {"A0128", "特贴年份", T, 26, in(4080, 7185, 1695, 345), at(3045, 7305)},
                  {"A0129", "优青年份", T, 27, in(7200, 7185, 1590, 345), at(6240, 7305)},
                  {"A0127", "Oskel年份", T, 28, in(1275, 7185, 1695, 345), at(165, 7305)},
                  // Third line of the frame, but the last stop of the tab order.
                  {"A0131", "身份证号", T, 65, in(1275, 1680, 4550, 345), at(165, 1785)},
              },
              frame);
    spec.controls << control("imgPerson", ControlKind::Image, {9360, 480, 1815, 2385});
    // Tab 64 puts the button after the fields numbered 1 to 28 and just before the identity number
    // at 65.
    spec.controls << control("cmdAddPhoto", ControlKind::Button, {11280, 2520, 1095, 330}, QStringLiteral("更新照片"),
                             64);
    spec.controls << control("Frm1", ControlKind::Frame, {9360, 3000, 3255, 2940}, QStringLiteral("填表说明"));
    spec.controls << label("labExplain", QString(), {120, 300, 3015, 2535}, QStringLiteral("Frm1"));
    spec.controls << control("Frm2", ControlKind::Frame, {9360, 6120, 3255, 2535}, QStringLiteral("界面说明"));
    spec.controls << label("LabInterFace",
                           QString(27, u' ') + QStringLiteral("加粗标题为必填项\n蓝色文本框可双击鼠标左键选择代码\n"),
                           {120, 360, 3000, 2115}, QStringLiteral("Frm2"));
    spec.controls << label("labOpt", QString(), {240, 0, 2730, 255});
    // The grid is listed although gridVisible is false. It has its own strip below the frames,
    // which end at 8655.
    spec.controls << control("DGItems", ControlKind::Grid, {360, 8760, 1425, 660});
    return spec;
}

} // namespace dossora
