/*
 * Builds the fixed geometry of the list page from tables of positions in twips and leaves the
 * changing captions to be set later by control name. build() lays the column heads into the page
 * header and then generates the grid row by row, with both bands drawing their vertical rules from
 * one border table. RptPersonListOut01() keeps the finished layout for its callers.
 * clsPersonListOut makes a fresh ReportInstance from it for each page and looks the controls up by
 * the names composed here, so a name changed on one side must change on the other.
 */
#include "lists/RptPersonListOut01.h"

#include "formats/report/ReportLayoutBuilder.h"

#include <array>

namespace quendal {

namespace {

using report::ReportFont;
using report::ReportLayoutBuilder;
using report::ReportSectionKind;

// Equals the last entry of ColumnBorders, so the horizontal rules end exactly at the right border;
// change the two together.
constexpr int PageWidth = 14220;
// The column borders, shared by the header's heads and the grid below them.
constexpr std::array<int, 9> ColumnBorders = {0, 615, 1725, 2415, 3660, 4350, 7130, 11600, 14220};
// Tops of the cells, indexed by row - 1. Each cell must end above the rule of its row in RowRules:
// row 1 runs from 160 to 850 with its rule at 950, row 8 from 6810 to 7500 with its rule at 7605.
constexpr std::array<int, 8> RowTops = {160, 1135, 2090, 3000, 3955, 4910, 5860, 6810};
constexpr std::array<int, 8> RowRules = {950, 1900, 2850, 3800, 4750, 5700, 6650, 7605};
constexpr int RowHeight = 690;

const ReportFont Song105{QStringLiteral("宋体"), 10.5, false};
const ReportFont Head{QStringLiteral("华文中宋"), 11.25, true};

// A column's text box, which has to lie between two neighbouring ColumnBorders: A0101 spans 720 to
// 1665 between the borders 615 and 1725. The field is also the middle part of the control's name.
struct GridColumn {
    const char *field;
    int left;
    int width;
    Qt::Alignment alignment;
};

// The seven filled columns of a row; 备注 stays empty.
constexpr std::array<GridColumn, 7> GridColumns = {{
    {"A0199", 105, 435, Qt::AlignHCenter},
    {"A0101", 720, 945, Qt::AlignHCenter},
    {"A0102", 1845, 480, Qt::AlignHCenter},
    {"A0105", 2505, 1065, Qt::AlignHCenter},
    {"A0104", 3765, 480, Qt::AlignHCenter},
    {"A0112", 4470, 2505, Qt::AlignLeft},
    {"A0115", 7290, 4155, Qt::AlignLeft},
}};

// The remark labels of six rows: nothing fills them.
constexpr std::array<QPoint, 6> RemarkPlaces = {
    {{11715, 30}, {11790, 1005}, {11715, 1965}, {11790, 2895}, {11715, 3915}, {11790, 6675}}};

report::ReportLayout build()
{
    ReportLayoutBuilder b(QStringLiteral("RptPersonListOut01"), QStringLiteral("人员一览表"));
    b.orientation(report::ReportOrientation::Landscape).paper(report::ReportPaper::A4).defaultFont(Song105);

    b.section(QStringLiteral("Section2"), ReportSectionKind::PageHeader, 1710)
        .label(QStringLiteral("Label2"), QStringLiteral("Arvesh人才候选人推荐人选情况一览表"), {3657, 0, 8010, 405},
               {QStringLiteral("宋体"), 18, true})
        .label(QStringLiteral("Label3"), QStringLiteral("推荐单位:"), {150, 765, 1290, 300},
               {QStringLiteral("宋体"), 12, true})
        .label(QStringLiteral("lblUnitNme"), QString(), {1485, 765, 4095, 315}, Song105)
        .label(QStringLiteral("lblPage"), QStringLiteral("第   页"), {11640, 780, 1020, 240}, Song105, Qt::AlignHCenter)
        .label(QStringLiteral("lblPages"), QStringLiteral("共   页"), {12960, 780, 1110, 240}, Song105,
               Qt::AlignHCenter)
        .label(QStringLiteral("Label6"), QStringLiteral("序号"), {15, 1245, 555, 360}, Head, Qt::AlignHCenter)
        .label(QStringLiteral("Label7"), QStringLiteral("姓名"), {810, 1245, 735, 300}, Head, Qt::AlignHCenter)
        .label(QStringLiteral("Label9"), QStringLiteral("性别"), {1755, 1245, 600, 345}, Head, Qt::AlignHCenter)
        .label(QStringLiteral("Label11"), QStringLiteral("政治面目"), {2520, 1245, 1005, 330}, Head, Qt::AlignHCenter)
        .label(QStringLiteral("Label10"), QStringLiteral("年龄"), {3720, 1245, 615, 330}, Head, Qt::AlignHCenter)
        .label(QStringLiteral("Label13"), QStringLiteral("技术职务"), {5190, 1245, 1020, 330}, Head, Qt::AlignHCenter)
        .label(QStringLiteral("Label1"), QStringLiteral("工作单位及职务"), {8310, 1230, 1965, 330}, Head,
               Qt::AlignHCenter)
        .label(QStringLiteral("Label19"), QStringLiteral("备注"), {11805, 1245, 2220, 300}, Head, Qt::AlignHCenter)
        .line(QStringLiteral("LineHeadTop"), {0, 1125, PageWidth, 1125})
        .line(QStringLiteral("LineHeadBottom"), {0, 1695, PageWidth, 1695});
    // These lines run down to 1710, the full height of the header band, so that they meet the
    // grid's column lines, which start at 0 in the band below.
    for (size_t c = 0; c < ColumnBorders.size(); ++c)
        b.line(QStringLiteral("LineHead%1").arg(c + 1), {ColumnBorders[c], 1125, ColumnBorders[c], 1710});

    b.section(QStringLiteral("Section1"), ReportSectionKind::Detail, 7950);
    for (int row = 1; row <= PersonListRowsPerPage; ++row) {
        for (const GridColumn &column : GridColumns) {
            // RowTops has eight entries; raising PersonListRowsPerPage without extending it would
            // read past its end.
            int top = RowTops[row - 1];
            if (row == 7 && qstrcmp(column.field, "A0112") == 0)
                top = 5820;
            const int height = qstrcmp(column.field, "A0199") == 0 ? 705 : RowHeight;
            // Column A0101 in row 3 becomes lblA0101_3, the name under which setRow() fills it.
            const QString name = QStringLiteral("lbl%1_%2").arg(QLatin1String(column.field)).arg(row);
            const QRect rect{column.left, top, column.width, height};
            // A name stays on one line while it can.
            if (qstrcmp(column.field, "A0101") == 0)
                b.nameLabel(name, rect, Song105, column.alignment);
            else
                b.label(name, QString(), rect, Song105, column.alignment);
        }
    }
    for (size_t r = 0; r < RemarkPlaces.size(); ++r)
        b.label(QStringLiteral("lblBeizhu_%1").arg(r + 1), QString(),
                {RemarkPlaces[r].x(), RemarkPlaces[r].y(), 2100, RowHeight}, Song105);
    for (size_t r = 0; r < RowRules.size(); ++r)
        b.line(QStringLiteral("LineRow%1").arg(r + 1), {0, RowRules[r], PageWidth, RowRules[r]});
    for (size_t c = 0; c < ColumnBorders.size(); ++c)
        b.line(QStringLiteral("LineColumn%1").arg(c + 1), {ColumnBorders[c], 0, ColumnBorders[c], 7600});

    b.section(QStringLiteral("Section3"), ReportSectionKind::PageFooter, 495);
    return b.build();
}

} // namespace

const report::ReportLayout &RptPersonListOut01()
{
    // Built on the first call, when the namespace-level fonts that build() uses are normally
    // constructed already; a call from another file's static initialiser would lose that
    // guarantee. The reference stays valid until the program ends.
    static const report::ReportLayout layout = build();
    return layout;
}

} // namespace quendal
