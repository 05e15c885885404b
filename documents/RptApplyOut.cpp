/*
 * Builds one page of the recommendation form in code: captions, ruled lines, boxes and empty named
 * labels for data. RptApplyOut picks the page function, which creates a Sheet, opens a section,
 * draws into it at fixed twip positions and returns the built layout. Sheet hands each item to a
 * ReportLayoutBuilder and gives running names to captions, lines and boxes, while callers name the
 * data labels. The order of calls matters: a section takes what is drawn after it, with y counted
 * from its own top.
 */
#include "documents/RptApplyOut.h"

#include "formats/report/ReportError.h"
#include "formats/report/ReportLayoutBuilder.h"

#include <QList>

namespace quendal {

namespace {

using report::ReportFont;
using report::ReportLayout;
using report::ReportSectionKind;

// The printable width of A4 portrait between margins of 720 twips, rounded down.
constexpr int W = 10400;
// Data labels keep off the grid lines.
constexpr int Inset = 60;

// Sizes are in points. These objects are built at program start, so no static object in another
// source file may call RptApplyOut from its constructor: the fonts might not exist yet.
const ReportFont Body{QStringLiteral("宋体"), 10.5, false};
const ReportFont Small{QStringLiteral("宋体"), 9, false};
const ReportFont Bold{QStringLiteral("宋体"), 10.5, true};
const ReportFont Heading{QStringLiteral("宋体"), 12, true};
const ReportFont Large{QStringLiteral("宋体"), 16, false};
const ReportFont Title{QStringLiteral("华文中宋"), 26, true};
const ReportFont Subtitle{QStringLiteral("华文中宋"), 22, true};

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Centre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment TopLeft = Qt::AlignLeft | Qt::AlignTop;

const QString DateLine = QStringLiteral("年　　月　　日");

// One column of a table: its heading, the prefix of its row labels and its width.
struct Column {
    QString heading;
    QString prefix;
    // The widths of a table's columns must add up to W: the frame is drawn to W whatever they are,
    // and no line closes the last column. The first table of page 2 has 1900 + 3700 + 2700 + 2100
    // = 10400.
    int width;
    // Applies to the data cells only; tableHead() centres the headings.
    Qt::Alignment alignment = Left;
};

// Half as much is taken off above and below as at the sides: a cell of 1900 by 400 leaves 1780 by
// 340 for the text.
QRect inset(const QRect &r) { return r.adjusted(Inset, Inset / 2, -Inset, -Inset / 2); }

// A page being drawn: static captions, lines and boxes get running names, data labels the
// names of their columns.
class Sheet {
public:
    // The page number is padded to three digits, so page 2 is named RptApplyOut002 and page 10
    // RptApplyOut010.
    Sheet(int page, const QString &caption)
        : m_builder(QStringLiteral("RptApplyOut%1").arg(page, 3, 10, QLatin1Char('0')), caption)
    {
        m_builder.defaultFont(Body);
    }

    // The heights of one page's sections add up to 14800 at most in this form, which is the
    // cover's single section.
    void section(const char *name, ReportSectionKind kind, int height)
    {
        m_builder.section(QLatin1String(name), kind, height);
    }

    // The rectangle is used as given, so a caption inside a ruled cell needs inset() from the
    // caller. The running number depends on the order of calls: an added caption renames the later
    // ones on the page.
    void text(const QString &caption, const QRect &r, const ReportFont &font = Body, Qt::Alignment alignment = Left)
    {
        m_builder.label(QStringLiteral("Label%1").arg(++m_labels), caption, r, font, alignment);
    }

    // A caption written down a narrow column, one character a line.
    void verticalText(const QString &caption, const QRect &r) { text(caption, r, Bold, Centre); }

    // The label starts empty and keeps the name it is given, without touching the running numbers.
    // Unlike text(), this insets the cell itself, so callers pass the full cell.
    void field(const QString &name, const QRect &cell, Qt::Alignment alignment = Left, const ReportFont &font = Body)
    {
        m_builder.label(name, QString(), inset(cell), font, alignment);
    }

    // The candidate's name: it shrinks on one line and then wraps within its cell.
    void nameField(const QString &name, const QRect &cell, Qt::Alignment alignment, const ReportFont &font)
    {
        m_builder.nameLabel(name, inset(cell), font, alignment);
    }

    void hline(int x1, int x2, int y) { m_builder.line(QStringLiteral("Line%1").arg(++m_lines), QLine(x1, y, x2, y)); }
    void vline(int x, int y1, int y2) { m_builder.line(QStringLiteral("Line%1").arg(++m_lines), QLine(x, y1, x, y2)); }
    void frame(const QRect &r) { m_builder.box(QStringLiteral("Shape%1").arg(++m_boxes), r); }

    // A numbered heading ("四、") and its text, the text at the first tab stop.
    void heading(const QString &number, const QString &caption, int top, const ReportFont &font = Heading)
    {
        text(number, QRect(0, top, 900, 450), font);
        text(caption, QRect(900, top, W - 900, 450), font);
    }

    void tableHead(int top, const QList<Column> &columns, int height)
    {
        frame(QRect(0, top, W, height));
        int x = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0)
                vline(x, top, top + height);
            text(columns.at(c).heading, inset(QRect(x, top, columns.at(c).width, height)), Small, Centre);
            x += columns.at(c).width;
        }
    }

    // The rows 1..rows of a table under its heading; the labels are prefix + row number.
    int tableRows(int top, const QList<Column> &columns, int rows, int rowHeight)
    {
        // Row r starts at top + (r - 1) * rowHeight. With top 7400, five rows of 400 and the
        // prefix LblA0201_, the label LblA0201_1 is in the row at 7400, LblA0201_5 in the row at
        // 9000, and 9400 is returned as the bottom.
        const int bottom = top + rows * rowHeight;
        frame(QRect(0, top, W, rows * rowHeight));
        // Only the lines between rows are needed, four for five rows; the frame has the top and
        // bottom ones.
        for (int r = 1; r < rows; ++r)
            hline(0, W, top + r * rowHeight);
        int x = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const Column &column = columns.at(c);
            if (c > 0)
                vline(x, top, bottom);
            for (int r = 1; r <= rows; ++r)
                field(column.prefix + QString::number(r), QRect(x, top + (r - 1) * rowHeight, column.width, rowHeight),
                      column.alignment, Small);
            x += column.width;
        }
        return bottom;
    }

    // Returns the y of the table's lower edge, so that the caller can go on below it; pages with
    // fixed positions ignore it.
    int table(int top, const QList<Column> &columns, int headHeight, int rows, int rowHeight)
    {
        tableHead(top, columns, headHeight);
        return tableRows(top + headHeight, columns, rows, rowHeight);
    }

    // The page number as a fixed caption, centred at the foot of the page.
    void pageFooter(int page)
    {
        // This opens a section of its own, so it must be the last drawing call of a page: anything
        // drawn later would land in the footer. The number is plain text, and has to match the one
        // given to the Sheet.
        section("Section3", ReportSectionKind::PageFooter, 500);
        m_builder.label(QStringLiteral("LblPageNo"), QString::number(page), QRect(0, 100, W, 350), Small, Centre);
    }

    void image(const char *name, const QRect &r) { m_builder.image(QLatin1String(name), r); }

    ReportLayout build() const { return m_builder.build(); }

private:
    report::ReportLayoutBuilder m_builder;
    int m_labels = 0;
    int m_lines = 0;
    int m_boxes = 0;
};

ReportLayout cover()
{
    Sheet s(1, QStringLiteral("推荐书--首页"));
    s.section("Section1", ReportSectionKind::Detail, 14800);
    s.text(QStringLiteral("VelmarArvesh的"), QRect(0, 1800, W, 900), Title, Centre);
    s.text(QStringLiteral("科学、技术、管理人才"), QRect(0, 2800, W, 900), Title, Centre);
    s.text(QStringLiteral("候选人推荐书"), QRect(0, 4300, W, 900), Subtitle, Centre);
    const struct {
        const char *caption;
        const char *label;
    } fields[] = {{"姓　　名：", "LblA0101"}, {"提名单位：", "LblA0115"}, {"推荐部门：", "LblB0101"}};
    // The values stand at 7600, 8600 and 9600; each underline runs along the bottom of its
    // 600-high cell, at 8200, 9200 and 10200.
    int y = 7600;
    for (const auto &f : fields) {
        s.text(QString::fromUtf8(f.caption), QRect(1700, y, 2000, 600), Large, Right);
        const QString label = QLatin1String(f.label);
        if (label == QLatin1String("LblA0101"))
            s.nameField(label, QRect(3700, y, 5000, 600), Centre, Large);
        else
            s.field(label, QRect(3700, y, 5000, 600), Centre, Large);
        s.hline(3700, 8700, y + 600);
        y += 1000;
    }
    s.text(QStringLiteral("VelmarArvesh人才评选办公室印制"), QRect(0, 13600, W, 600), Large, Centre);
    return s.build();
}

// Draws the grid of the basic record with the photo in its corner, then two tables placed by a
// running y. The grid takes 16 * 400 = 6400, so the first table's title is at 6600 and its head at
// 7000; it ends at 9400, and the second ends at 12400, just within the section's 12500.
ReportLayout basicData()
{
    Sheet s(2, QStringLiteral("推荐书--2"));
    s.section("Section2", ReportSectionKind::PageHeader, 700);
    s.text(QStringLiteral("一、基本情况"), QRect(0, 100, W, 500), Heading);
    s.section("Section1", ReportSectionKind::Detail, 12500);

    // The basic record: one or two captioned values a row; the first five rows leave the
    // top right corner to the photo.
    struct Cell {
        const char *caption;
        const char *column;
    };
    // The position in this list decides the place in the grid: the first five rows are kept left
    // of the photo, so a row inserted among them pushes the fifth out to the full width. A row
    // with a single cell gives its value everything after the caption, 10400 - 1300 = 9100 below
    // the photo.
    const QList<QList<Cell>> rows = {
        {{"姓名", "A0101"}, {"性别", "A0102"}},
        {{"民族", "A0103"}, {"出生日期", "A0104"}},
        {{"籍贯", "A0114"}, {"党派", "A0105"}},
        {{"文化程度", "A0106"}, {"学位", "A0107"}},
        {{"毕业时间", "A0108"}, {"所学专业", "A0109"}},
        {{"毕业院校", "A0140"}},
        {{"参加工作时间", "A0116"}, {"专业技术职务", "A0112"}},
        {{"工作单位", "A0115"}},
        {{"职务", "A0113"}, {"从事专业", "A0110"}},
        {{"通讯地址", "A0121"}, {"邮编", "A0117"}},
        {{"办公电话", "A0118"}, {"手机号码", "A0119"}},
        {{"E-Mail", "A0120"}, {"专业分类", "A0122"}},
        {{"单位类别", "A0123"}, {"单位性质", "A0124"}},
        {{"单位隶属", "A0125"}, {"人才工程年份", "A0130"}},
        {{"博导年份", "A0126"}, {"优青年份", "A0129"}},
        {{"特贴年份", "A0128"}, {"Oskel年份", "A0127"}},
    };
    constexpr int RowHeight = 400;
    constexpr int CaptionWidth = 1300;
    constexpr int PhotoLeft = 7800;
    constexpr int PhotoRows = 5;
    const int gridHeight = int(rows.size()) * RowHeight;
    s.frame(QRect(0, 0, W, gridHeight));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int y = int(r) * RowHeight;
        const int right = r < PhotoRows ? PhotoLeft : W;
        // The line above the row with index 5 still stops at the photo, hence <= here but < for
        // the row's width: it lies level with the photo's lower edge, whose own part is drawn
        // after the loop. Lines further down run the full width.
        if (r > 0)
            s.hline(0, r <= PhotoRows ? PhotoLeft : W, y);
        // Two cells share 7800 beside the photo, 3900 each with 2600 for the value; further down
        // they share 10400, 5200 each with 3900 for the value. A row needs at least one cell, or
        // this divides by zero.
        const int cellWidth = right / int(rows.at(r).size());
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            const int x = int(c) * cellWidth;
            const Cell &cell = rows.at(r).at(c);
            if (c > 0)
                s.vline(x, y, y + RowHeight);
            s.vline(x + CaptionWidth, y, y + RowHeight);
            s.text(QString::fromUtf8(cell.caption), inset(QRect(x, y, CaptionWidth, RowHeight)), Small, Centre);
            const QString label = QStringLiteral("Lbl") + QLatin1String(cell.column);
            const QRect valueCell(x + CaptionWidth, y, cellWidth - CaptionWidth, RowHeight);
            if (label == QLatin1String("LblA0101"))
                s.nameField(label, valueCell, Left, Small);
            else
                s.field(label, valueCell, Left, Small);
        }
    }
    // Closes the photo's corner: the rest of the line at y = 2000, and the edge at x = 7800 that
    // also ends the first five rows.
    s.hline(PhotoLeft, W, PhotoRows * RowHeight);
    s.vline(PhotoLeft, 0, PhotoRows * RowHeight);
    s.image("imgPhoto", inset(QRect(PhotoLeft, 0, W - PhotoLeft, PhotoRows * RowHeight)));

    int y = gridHeight + 200;
    s.text(QStringLiteral("主要学习经历"), QRect(0, y, 1600, 400), Bold);
    s.text(QStringLiteral("(从中专、大专或大学填起，包括国外学习经历)"), QRect(1600, y, W - 1600, 400), Small);
    y = s.table(y + 400,
                {{QStringLiteral("起止年月"), QStringLiteral("LblA0201_"), 1900},
                 {QStringLiteral("就读院校（系）"), QStringLiteral("LblA0202_"), 3700},
                 {QStringLiteral("专业"), QStringLiteral("LblA0203_"), 2700},
                 {QStringLiteral("学位"), QStringLiteral("LblA0204_"), 2100}},
                400, 5, 400);
    y += 200;
    s.text(QStringLiteral("主要专业技术工作经历"), QRect(0, y, 2400, 400), Bold);
    s.text(QStringLiteral("(包括国内外经历)"), QRect(2400, y, W - 2400, 400), Small);
    s.table(y + 400,
            {{QStringLiteral("起止年月"), QStringLiteral("LblA0301_"), 1900},
             {QStringLiteral("工作单位"), QStringLiteral("LblA0302_"), 3700},
             {QStringLiteral("职务"), QStringLiteral("LblA0303_"), 2700},
             {QStringLiteral("职称"), QStringLiteral("LblA0304_"), 2100}},
            400, 5, 400);
    s.pageFooter(2);
    return s.build();
}

// The three tables stand at fixed positions and end at 3100, 8300 and 12450, ahead of the next
// titles at 3400 and 8600 and the section's end at 12600. A change to a row count or height means
// moving what follows by hand.
ReportLayout postsVisitsConferences()
{
    Sheet s(3, QStringLiteral("推荐书--3"));
    s.section("Section1", ReportSectionKind::Detail, 12600);
    s.text(QStringLiteral("主要兼职"), QRect(0, 0, 1400, 400), Bold);
    s.text(QStringLiteral("（限五项，国内外社会兼职、学术团体任职情况）"), QRect(1400, 0, W - 1400, 400), Small);
    s.table(400,
            {{QStringLiteral("起止年月"), QStringLiteral("LblA0401_"), 2000},
             {QStringLiteral("兼职单位名称"), QStringLiteral("LblA0403_"), 5400},
             {QStringLiteral("职务"), QStringLiteral("LblA0404_"), 3000}},
            450, 5, 450);
    s.text(QStringLiteral("国内外访问、进修、培训经历"), QRect(0, 3400, W, 400), Bold);
    s.table(
        3800,
        {{QStringLiteral("起止年月"), QStringLiteral("LblA0501_"), 1700},
         {QStringLiteral("访问（进修、培训）机构名称"), QStringLiteral("LblA0503_"), 2500},
         {QStringLiteral("地点"), QStringLiteral("LblA0504_"), 1200},
         {QStringLiteral("有关内容\r\n（从事的专业技术工作和取得的创新性成果）"), QStringLiteral("LblA0505_"), 3300},
         {QStringLiteral("身份\r\n（高级访问学者、研修、合作研究、培训、其他）"), QStringLiteral("LblA0506_"), 1700}},
        1000, 5, 700);
    s.text(QStringLiteral("参加国内外重要学术会议情况"), QRect(0, 8600, 3600, 400), Bold);
    s.text(QStringLiteral("（有论文宣读或收入论文集）"), QRect(3600, 8600, W - 3600, 400), Small);
    s.table(9000,
            {{QStringLiteral("时间"), QStringLiteral("LblA0601_"), 1200},
             {QStringLiteral("会议主办单位"), QStringLiteral("LblA0602_"), 2300},
             {QStringLiteral("名称"), QStringLiteral("LblA0603_"), 2500},
             {QStringLiteral("地点"), QStringLiteral("LblA0604_"), 1300},
             {QStringLiteral("论文题目"), QStringLiteral("LblA0605_"), 3100}},
            450, 5, 600);
    s.pageFooter(3);
    return s.build();
}

// One box fills the whole detail section and holds a single data label, whose text starts at the
// top left, so that a short text does not float in the middle.
ReportLayout achievements()
{
    Sheet s(4, QStringLiteral("推荐书--4"));
    s.section("Section2", ReportSectionKind::PageHeader, 1300);
    s.text(QStringLiteral("二、候选人主要成就、贡献及学风道德情况"), QRect(0, 100, W, 450), Heading);
    s.text(QStringLiteral("（限1000字。主要介绍候选人在本专业领域取得的主要成就、作出的突出贡献，"
                          "以及学风和职业道德情况）"),
           QRect(0, 600, W, 650), Small, TopLeft);
    s.section("Section1", ReportSectionKind::Detail, 12800);
    s.frame(QRect(0, 0, W, 12800));
    s.field(QStringLiteral("LblA1201"), QRect(0, 60, W, 12700), TopLeft);
    s.pageFooter(4);
    return s.build();
}

ReportLayout awards()
{
    // The head of this table is drawn in the page header and its rows in the detail section, so
    // both must use this one list for the column lines to meet. The head ends at the header's
    // bottom, 1600 + 700 = 2300, and the rows start at 0 and fill their section, 8 * 1450 = 11600,
    // which leaves no gap between the two.
    const QList<Column> columns = {
        {QStringLiteral("序号"), QStringLiteral("LblA0999_"), 500, Centre},
        {QStringLiteral("成果（项目）名称"), QStringLiteral("LblA0901_"), 2000},
        {QStringLiteral("类别名称"), QStringLiteral("LblA0902_"), 1200},
        {QStringLiteral("等级"), QStringLiteral("LblA0906_"), 700, Centre},
        {QStringLiteral("排名"), QStringLiteral("LblA0905_"), 600, Centre},
        {QStringLiteral("年份"), QStringLiteral("LblA0907_"), 700, Centre},
        {QStringLiteral("证书号"), QStringLiteral("LblA0908_"), 1300},
        {QStringLiteral("批准机关"), QStringLiteral("LblA0904_"), 1500},
        {QStringLiteral("主要合作者"), QStringLiteral("LblA0909_"), 1900},
    };
    Sheet s(5, QStringLiteral("推荐书--5"));
    s.section("Section2", ReportSectionKind::PageHeader, 2300);
    s.text(QStringLiteral("三、反映主要成就和贡献的有代表性的获奖成果、科研项目、论文和著作目录"),
           QRect(0, 100, W, 450), Heading);
    s.text(QStringLiteral("（一）专业获奖信息"), QRect(0, 600, W, 400), Bold);
    s.text(QStringLiteral(
               "（限填近五年自然科学类所获国家三大奖，省、部级一、二、三等奖以及社会科学类所获国家、省、部级奖项）"),
           QRect(0, 1000, W, 560), Small, TopLeft);
    s.tableHead(1600, columns, 700);
    s.section("Section1", ReportSectionKind::Detail, 11600);
    s.tableRows(0, columns, 8, 1450);
    s.pageFooter(5);
    return s.build();
}

ReportLayout achievementsAndPapers()
{
    Sheet s(6, QStringLiteral("推荐书--6"));
    s.section("Section2", ReportSectionKind::PageHeader, 1000);
    s.heading(QStringLiteral("（二）"), QStringLiteral("主持或参加完成开拓性或创新性的专业成果"), 100, Bold);
    s.text(QStringLiteral("（角色：主持、骨干、参加）"), QRect(0, 550, W, 400), Small);
    s.section("Section1", ReportSectionKind::Detail, 12300);
    s.table(0,
            {{QStringLiteral("序号"), QStringLiteral("LblA0899_"), 500, Centre},
             {QStringLiteral("成果（项目）名称"), QStringLiteral("LblA0801_"), 2100},
             {QStringLiteral("完成时间"), QStringLiteral("LblA0802_"), 1000, Centre},
             {QStringLiteral("解决的问题"), QStringLiteral("LblA0803_"), 2000},
             {QStringLiteral("效益及意义"), QStringLiteral("LblA0804_"), 2000},
             {QStringLiteral("角色"), QStringLiteral("LblA0805_"), 800, Centre},
             {QStringLiteral("合作者"), QStringLiteral("LblA0806_"), 2000}},
            600, 6, 850);
    // heading() is not used here, as its caption would run to the right margin; this one stops at
    // 3300 so that the note fits beside it.
    s.text(QStringLiteral("（三）"), QRect(0, 6000, 900, 450), Bold);
    s.text(QStringLiteral("论文和著作目录"), QRect(900, 6000, 2400, 450), Bold);
    s.text(QStringLiteral("（限填有代表性的论文、著作、报告等）"), QRect(3300, 6000, W - 3300, 450), Small);
    s.table(6500,
            {{QStringLiteral("序号"), QStringLiteral("LblA1099_"), 500, Centre},
             {QStringLiteral("名称"), QStringLiteral("LblA1001_"), 2200},
             {QStringLiteral("发表年份"), QStringLiteral("LblA1002_"), 900, Centre},
             {QStringLiteral("角色"), QStringLiteral("LblA1003_"), 800, Centre},
             {QStringLiteral("排名"), QStringLiteral("LblA1004_"), 600, Centre},
             {QStringLiteral("主要合作者"), QStringLiteral("LblA1005_"), 1600},
             {QStringLiteral("出版(发表)机构"), QStringLiteral("LblA1006_"), 1800},
             {QStringLiteral("有关情况说明"), QStringLiteral("LblA1007_"), 2000}},
            600, 6, 850);
    s.pageFooter(6);
    return s.build();
}

// The table ends at 500 + 500 + 5 * 1100 = 6500, ahead of the second heading at 6800. The grid of
// counts ends at 7300 + 2 * 450 = 8200, exactly where the last box begins.
ReportLayout fieldAndTraining()
{
    Sheet s(7, QStringLiteral("推荐书--7"));
    s.section("Section1", ReportSectionKind::Detail, 13600);
    s.heading(QStringLiteral("四、"), QStringLiteral("候选人对近两年国内外本专业领域具有创新性和较大影响力成果的介绍"),
              0);
    s.table(500,
            {{QStringLiteral("序号"), QStringLiteral("LblA1199_"), 500, Centre},
             {QStringLiteral("成果名称"), QStringLiteral("LblA1101_"), 2600},
             {QStringLiteral("完成年份"), QStringLiteral("LblA1102_"), 1000, Centre},
             {QStringLiteral("主要完成人"), QStringLiteral("LblA1103_"), 2000},
             {QStringLiteral("候选人对成果的简要评价"), QStringLiteral("LblA1104_"), 4300}},
            500, 5, 1100);
    s.heading(QStringLiteral("五、"), QStringLiteral("候选人培养人才情况"), 6800);
    // The four counts: a row of headings and the row "数量（人）".
    constexpr int Top = 7300;
    constexpr int Row = 450;
    s.frame(QRect(0, Top, W, 2 * Row));
    s.hline(0, W, Top + Row);
    s.text(QStringLiteral("类别"), inset(QRect(0, Top, 1600, Row)), Small, Centre);
    s.text(QStringLiteral("数量（人）"), inset(QRect(0, Top + Row, 1600, Row)), Small, Centre);
    const struct {
        const char *caption;
        const char *label;
    } counts[] = {{"博士", "LblA1301"}, {"硕士", "LblA1302"}, {"专业技术骨干", "LblA1303"}, {"其他", "LblA1304"}};
    // The row captions take 1600 and the four counts fill the rest: 1600 + 4 * 2200 = 10400. A
    // fifth entry would run past the frame unless the widths shrink.
    int x = 1600;
    for (const auto &c : counts) {
        s.vline(x, Top, Top + 2 * Row);
        s.text(QString::fromUtf8(c.caption), inset(QRect(x, Top, 2200, Row)), Small, Centre);
        s.field(QLatin1String(c.label), QRect(x, Top + Row, 2200, Row), Centre, Small);
        x += 2200;
    }
    s.frame(QRect(0, 8200, W, 5300));
    s.text(QStringLiteral("培养人才情况概述及今后人才培养和创新团队建设的设想"), inset(QRect(0, 8200, 7000, 450)),
           Bold);
    s.text(QStringLiteral("（限300字）"), inset(QRect(7000, 8200, W - 7000, 450)), Small);
    s.field(QStringLiteral("LblA1305"), QRect(0, 8650, W, 4800), TopLeft);
    s.pageFooter(7);
    return s.build();
}

// The text box ends at 6500 and the table at 7700 + 500 + 3 * 1300 = 12100, which leaves 12600 to
// 13800 for signature and date, within the section's 13900.
ReportLayout viewAndPlans()
{
    Sheet s(8, QStringLiteral("推荐书--8"));
    s.section("Section1", ReportSectionKind::Detail, 13900);
    s.heading(QStringLiteral("六、"), QStringLiteral("候选人对所从事专业领域的现状及发展趋势的认识"), 0);
    s.text(QStringLiteral("（限500字）"), QRect(900, 450, W - 900, 400), Small);
    s.frame(QRect(0, 900, W, 5600));
    s.field(QStringLiteral("LblA1401"), QRect(0, 960, W, 5500), TopLeft);
    s.heading(QStringLiteral("七、"), QStringLiteral("候选人近期从事或拟从事的主要业务工作"), 6800);
    s.text(QStringLiteral("(包括科研课题、技术开发项目、论著等)"), QRect(900, 7250, W - 900, 400), Small);
    s.table(7700,
            {{QStringLiteral("序号"), QStringLiteral("LblA1599_"), 500, Centre},
             {QStringLiteral("项目名称"), QStringLiteral("LblA1501_"), 2200},
             {QStringLiteral("任务来源"), QStringLiteral("LblA1502_"), 1400},
             {QStringLiteral("技术路线"), QStringLiteral("LblA1503_"), 2400},
             {QStringLiteral("意义"), QStringLiteral("LblA1504_"), 2200},
             {QStringLiteral("合作者"), QStringLiteral("LblA1505_"), 1700}},
            500, 3, 1300);
    s.text(QStringLiteral("以上各项所填内容，请候选人确认签字："), QRect(0, 12600, 6000, 450));
    s.hline(6000, 9400, 13000);
    s.text(DateLine, QRect(6500, 13350, W - 6500, 450), Body, Right);
    s.pageFooter(8);
    return s.build();
}

// Three boxes lie edge to edge, 0 to 8500, 8500 to 10300 and 10300 to 14100, and fill the section.
// Each has a narrow caption column on the left, a data label, and below it the places for stamp
// and date; if one box changes height, the positions after it must move along.
ReportLayout opinions()
{
    Sheet s(9, QStringLiteral("推荐书--9"));
    s.section("Section1", ReportSectionKind::Detail, 14100);
    constexpr int CaptionWidth = 700;
    constexpr int TextLeft = 800;
    const int textWidth = W - TextLeft - 100;

    // The nominating unit's evaluation: up to 32 lines.
    s.frame(QRect(0, 0, W, 8500));
    s.vline(CaptionWidth, 0, 8500);
    // A full-width character of 10.5 points is 210 twips wide, so two of them, 420, do not fit
    // into 400 and the caption breaks after each one. The 400 stands centred in the column of 700,
    // with 150 on both sides.
    s.verticalText(QStringLiteral("提名单位对候选人主要业绩和贡献的概要评价"), QRect(150, 100, 400, 8300));
    // Less the inset the label is 7440 high, which gives each of the 32 lines about 232 twips,
    // against a font size of 180.
    s.field(QStringLiteral("LblB0102"), QRect(TextLeft, 40, textWidth, 7500), TopLeft, Small);
    s.text(QStringLiteral("提名单位盖章及负责人签名（盖章）："), QRect(TextLeft, 7600, 6000, 400), Small);
    s.text(DateLine, QRect(6800, 8030, 3400, 400), Small, Right);

    // The bureau-level box stays empty for a stamp and handwriting.
    s.frame(QRect(0, 8500, W, 1800));
    s.vline(CaptionWidth, 8500, 10300);
    s.verticalText(QStringLiteral("局级单位意见"), QRect(150, 8550, 400, 1700));
    // This name differs from LblB0103 in the box below, so the two labels stay separate and text
    // meant for that one does not belong here.
    s.field(QStringLiteral("LblB0103ddd"), QRect(TextLeft, 8540, textWidth, 900), TopLeft, Small);
    s.text(QStringLiteral("（盖章）"), QRect(6800, 9450, 3400, 400), Small, Right);
    s.text(DateLine, QRect(6800, 9850, 3400, 400), Small, Right);

    // The recommending department's opinion: up to 11 lines.
    s.frame(QRect(0, 10300, W, 3800));
    s.vline(CaptionWidth, 10300, 14100);
    s.verticalText(QStringLiteral("推荐部门意见"), QRect(150, 10350, 400, 3700));
    s.field(QStringLiteral("LblB0103"), QRect(TextLeft, 10340, textWidth, 2750), TopLeft, Small);
    s.text(QStringLiteral("（盖章）"), QRect(6800, 13180, 3400, 400), Small, Right);
    s.text(DateLine, QRect(6800, 13620, 3400, 400), Small, Right);
    s.pageFooter(9);
    return s.build();
}

ReportLayout reviewPanel()
{
    Sheet s(10, QStringLiteral("推荐书--10"));
    s.section("Section1", ReportSectionKind::Detail, 13300);
    s.text(QStringLiteral("评选委员会分组评审意见"), QRect(0, 0, W, 600), Heading, Centre);
    const struct {
        const char *caption;
        int height;
    } boxes[] = {{"对候选人主要成就和贡献的评价", 4200},
                 {"是否同意评选该候选人", 1400},
                 {"对候选人今后工作的建议", 3000},
                 {"参加评审专家签名", 3800}};
    // The boxes follow one another from 700 and end at 4900, 6300, 9300 and 13100. The choice line
    // and the signature lines below use 4900 and 9300 as plain numbers, so a changed height needs
    // those changed as well.
    int y = 700;
    for (const auto &b : boxes) {
        s.frame(QRect(0, y, W, b.height));
        s.text(QString::fromUtf8(b.caption), inset(QRect(0, y, W, 450)), Bold);
        y += b.height;
    }
    s.text(QStringLiteral("同意（　）　　　　不同意（　）"), QRect(1000, 4900 + 600, 6000, 450));
    // Lines for the experts' signatures.
    for (int line = 1; line <= 5; ++line)
        s.hline(400, W - 400, 9300 + 500 + line * 550);
    // The last signature line is at 9300 + 500 + 5 * 550 = 12550; the date goes under it and ends
    // at 13050, inside the box.
    s.text(DateLine, QRect(6800, 12600, 3400, 450), Body, Right);
    s.pageFooter(10);
    return s.build();
}

} // namespace

report::ReportLayout RptApplyOut(int page)
{
    switch (page) {
    case 1: return cover();
    case 2: return basicData();
    case 3: return postsVisitsConferences();
    case 4: return achievements();
    case 5: return awards();
    case 6: return achievementsAndPapers();
    case 7: return fieldAndTraining();
    case 8: return viewAndPlans();
    case 9: return opinions();
    case 10: return reviewPanel();
    // Page 0, 11 or a negative number ends here, with the number in the message.
    default: throw report::ReportError(QStringLiteral("推荐书没有第%1页").arg(page));
    }
}

} // namespace quendal
