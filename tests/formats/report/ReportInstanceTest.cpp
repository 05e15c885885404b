/*
 * Checks how a page made from a layout is addressed by names and filled, and how the layout
 * builder refuses faulty layouts. The page tests take instances of the sample layout, reach a
 * control through its section, change it and read the change back. Wrong uses run through a helper
 * that catches the ReportError and returns its message, which must name the offender. The
 * builder's faults form a table, each row run as a test of its own.
 */
#include "formats/report/ReportError.h"
#include "formats/report/ReportInstance.h"
#include "formats/report/ReportLayoutBuilder.h"
#include "tests/formats/report/QtPrinters.h"
#include "tests/formats/report/ReportFixtures.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>

using namespace report;
using reportfixtures::pictureFile;
using reportfixtures::sampleLayout;

namespace {

// The message of the ReportError the call throws; fails the test when it throws none.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ReportError &e) {
        return e.message();
    }
    // This failure does not end the test: the empty string returned next goes on to the caller,
    // whose check for a name in it fails too. An exception of another type is not caught here.
    ADD_FAILURE() << "no ReportError thrown";
    return {};
}

TEST(ReportInstance, FindsSectionsAndControlsWithoutRegardToCase)
{
    ReportInstance page(sampleLayout());
    const std::pair<const char *, const char *> spellings[] = {
        {"Section1", "LblName"}, {"section1", "lblname"}, {"SECTION1", "LBLNAME"}, {"sEcTiOn1", "LbLnAmE"}};
    int n = 0;
    for (const auto &[section, control] : spellings) {
        // Each spelling writes a new caption, 张三1 to 张三4, so one that reached no control would
        // leave the previous caption and fail the comparison.
        const QString caption = QStringLiteral("张三%1").arg(++n);
        page.section(QLatin1String(section)).control(QLatin1String(control)).setCaption(caption);
        EXPECT_EQ(page.section(QStringLiteral("Section1")).control(QStringLiteral("LblName")).caption(), caption);
    }
}

TEST(ReportInstance, UnknownNamesThrowNamingThem)
{
    ReportInstance page(sampleLayout());
    EXPECT_TRUE(errorOf([&] { page.section(QStringLiteral("Section9")); }).contains(QStringLiteral("Section9")));
    EXPECT_TRUE(errorOf([&] { page.section(QStringLiteral("Section1")).control(QStringLiteral("LblNone")); })
                    .contains(QStringLiteral("LblNone")));
    // A control is found in its own section only.
    EXPECT_TRUE(errorOf([&] { page.section(QStringLiteral("Section3")).control(QStringLiteral("LblName")); })
                    .contains(QStringLiteral("LblName")));
}

TEST(ReportInstance, PropertiesBelongToTheirKindOfControl)
{
    // Captions are refused by a line and an image, a picture by a label; the message must name the
    // control.
    ReportInstance page(sampleLayout());
    auto header = page.section(QStringLiteral("Section2"));
    auto detail = page.section(QStringLiteral("Section1"));
    EXPECT_TRUE(errorOf([&] { header.control(QStringLiteral("Line1")).setCaption(QStringLiteral("x")); })
                    .contains(QStringLiteral("Line1")));
    EXPECT_TRUE(errorOf([&] { detail.control(QStringLiteral("ImgPhoto")).caption(); }).contains(QStringLiteral("ImgPhoto")));
    EXPECT_TRUE(errorOf([&] { detail.control(QStringLiteral("LblName")).setPicture(QImage(2, 2, QImage::Format_RGB32)); })
                    .contains(QStringLiteral("LblName")));

    // Every kind can be hidden.
    for (const char *name : {"LblName", "Shape1", "ImgPhoto"}) {
        auto control = detail.control(QLatin1String(name));
        EXPECT_TRUE(control.isVisible());
        control.setVisible(false);
        // Looked up anew, so the hidden state must be kept in the page and not just in the handle
        // that set it.
        EXPECT_FALSE(detail.control(QLatin1String(name)).isVisible());
    }
}

TEST(ReportInstance, PictureComesFromFileBytesOrStaysAsItWas)
{
    ReportInstance page(sampleLayout());
    // Looked up in lower case, while the error below must give the name as the layout spells it,
    // "ImgPhoto".
    auto photo = page.section(QStringLiteral("Section1")).control(QStringLiteral("imgphoto"));
    EXPECT_FALSE(photo.hasPicture());

    photo.setPicture(pictureFile(30, 40, Qt::red));
    EXPECT_TRUE(photo.hasPicture());
    // Bytes no reader takes: the error names the control, the picture stays.
    EXPECT_TRUE(errorOf([&] { photo.setPicture(QByteArray("not a picture")); }).contains(QStringLiteral("ImgPhoto")));
    EXPECT_TRUE(photo.hasPicture());
    // Empty bytes are no error, unlike unreadable ones: they take the picture away.
    photo.setPicture(QByteArray());
    EXPECT_FALSE(photo.hasPicture());
    // The call is given no format, so PNG must be recognised from the bytes as JPG was. It also
    // leaves a picture for the null image below to remove.
    photo.setPicture(pictureFile(3, 3, Qt::blue, "PNG"));
    EXPECT_TRUE(photo.hasPicture());
    photo.setPicture(QImage());
    EXPECT_FALSE(photo.hasPicture());
}

// Pages made from one layout are filled independently and leave the layout as it was.
TEST(ReportInstance, InstancesOfOneLayoutAreIndependent)
{
    const ReportLayout layout = sampleLayout();
    ReportInstance first(layout);
    ReportInstance second(layout);
    // The two pages change different properties, so a change that leaked from one to the other
    // would show in the checks below.
    first.section(QStringLiteral("Section1")).control(QStringLiteral("LblName")).setCaption(QStringLiteral("甲"));
    first.section(QStringLiteral("Section1")).control(QStringLiteral("ImgPhoto")).setPicture(pictureFile(4, 4, Qt::red));
    second.section(QStringLiteral("Section1")).control(QStringLiteral("LblName")).setVisible(false);

    EXPECT_EQ(second.section(QStringLiteral("Section1")).control(QStringLiteral("LblName")).caption(), QString());
    EXPECT_FALSE(second.section(QStringLiteral("Section1")).control(QStringLiteral("ImgPhoto")).hasPicture());
    EXPECT_TRUE(first.section(QStringLiteral("Section1")).control(QStringLiteral("LblName")).isVisible());
    // The second section is Section1, after the page header, and its first control is LblName.
    const ReportControl &original = layout.sections.at(1).controls.at(0);
    EXPECT_EQ(original.caption, QString());
    EXPECT_TRUE(original.visible);
    EXPECT_FALSE(original.picture);

    // The moved-to page must still find its controls by name and keep what was filled in; first is
    // not used after this.
    ReportInstance moved(std::move(first));
    EXPECT_EQ(moved.section(QStringLiteral("Section1")).control(QStringLiteral("LblName")).caption(), QStringLiteral("甲"));
}

// One row of the table: write puts the fault into a builder but leaves the call of build() to the
// test.
struct LayoutFault {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    std::function<void(ReportLayoutBuilder &)> write;
    const char *named; // what the message must name
};

class LayoutFaults : public testing::TestWithParam<LayoutFault> {};

TEST_P(LayoutFaults, BuildThrowsNamingTheFault)
{
    ReportLayoutBuilder builder(QStringLiteral("RptBad"), QStringLiteral("坏"));
    // Outside errorOf(), so a builder call that threw at once would fail the test: the faults must
    // be held back until build().
    GetParam().write(builder);
    EXPECT_TRUE(errorOf([&] { builder.build(); }).contains(QString::fromUtf8(GetParam().named)));
}

// Ends at 100, inside the 500-high sections below, so a row that uses it has no fault of position
// or size besides its own.
const QRect Small(0, 0, 100, 100);

// A control without a name cannot be named in the message, so the last row expects its section's
// name instead.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutFaults,
    testing::Values(
        LayoutFault{"ControlBeforeAnySection",
                    [](ReportLayoutBuilder &b) {
                        // A valid section follows, so the misplaced label is the only fault.
                        b.label("LblLost", "x", Small).section("Section1", ReportSectionKind::Detail, 500);
                    },
                    "LblLost"},
        LayoutFault{"SectionNameRepeatedInOtherCase",
                    [](ReportLayoutBuilder &b) {
                        // The comparison heeds case, so the message must give the second spelling,
                        // not "Section1".
                        b.section("Section1", ReportSectionKind::Detail, 500)
                            .section("SECTION1", ReportSectionKind::PageFooter, 500);
                    },
                    "SECTION1"},
        LayoutFault{"ControlNameRepeatedAcrossSections",
                    [](ReportLayoutBuilder &b) {
                        // Names must be unique over the whole layout and across kinds of control,
                        // although a lookup goes through one section: here a box repeats a label's
                        // name.
                        b.section("Section2", ReportSectionKind::PageHeader, 500)
                            .label("LblA", "x", Small)
                            .section("Section1", ReportSectionKind::Detail, 500)
                            .box("lbla", Small);
                    },
                    "lbla"},
        LayoutFault{"LabelBelowItsSection",
                    [](ReportLayoutBuilder &b) {
                        // Starts inside the section but ends at 450 + 100 = 550, past 500.
                        b.section("Section1", ReportSectionKind::Detail, 500).label("LblLow", "x", {0, 450, 100, 100});
                    },
                    "LblLow"},
        LayoutFault{"LineBelowItsSection",
                    [](ReportLayoutBuilder &b) {
                        // The second end point is at 501, one past the section's height.
                        b.section("Section1", ReportSectionKind::Detail, 500).line("LineLow", {0, 0, 100, 501});
                    },
                    "LineLow"},
        LayoutFault{"NegativeSize",
                    [](ReportLayoutBuilder &b) {
                        b.section("Section1", ReportSectionKind::Detail, 500).box("ShapeBack", {0, 0, -5, 10});
                    },
                    "ShapeBack"},
        LayoutFault{"UnnamedControl",
                    [](ReportLayoutBuilder &b) { b.section("Section1", ReportSectionKind::Detail, 500).box("", Small); },
                    "Section1"}),
    [](const testing::TestParamInfo<LayoutFault> &info) { return std::string(info.param.name); });

} // namespace
