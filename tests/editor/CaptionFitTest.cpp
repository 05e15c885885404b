// Captions show whole: every label of every shipped panel holds its text, as
// designed and once the metadata's captions (bold where required) are in; a
// caption keeps its design place where its text fits, and otherwise widens
// into free room or wraps and grows.
#include "editor/CaptionFit.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "editor/InfoSetPanel.h"
#include "editor/PanelRegistry.h"
#include "platform/Db.h"
#include "tests/editor/EditorTestData.h"
#include "tests/editor/FakeEditorHost.h"
#include "tests/editor/PanelFixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;

namespace {

// About a million pixels: wider than any caption, yet small enough for QRect's int arithmetic.
constexpr int kUnbounded = 1 << 20;

// Why the label cuts its text; empty when the whole text shows.
std::string cutOf(const QLabel &label)
{
    const QString text = label.text();
    if (text.isEmpty())
        return {};
    const QRect room = label.contentsRect();
    const QFontMetrics metrics(label.font());
    // The text is measured the way the label lays it out. Unwrapped text gets unlimited width, so
    // its natural width comes back; wrapped text is held to the label's width, so that a lack of
    // room shows up as height.
    const int flags = int(label.alignment()) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, label.wordWrap() ? room.width() : kUnbounded, kUnbounded), flags, text);
    const std::string what = label.objectName().toStdString() + " \"" + text.toStdString() + "\" ";
    if (needed.width() > room.width())
        return what + "needs width " + std::to_string(needed.width()) + ", has " + std::to_string(room.width());
    if (needed.height() > room.height())
        return what + "needs height " + std::to_string(needed.height()) + ", has " + std::to_string(room.height());
    // A label can be big enough for its text and still be clipped by its parent. Its geometry is
    // in the parent's coordinates, so the parent's rect is the right frame to compare with.
    if (const QWidget *parent = label.parentWidget(); parent && !parent->rect().contains(label.geometry()))
        return what + "reaches out of " + parent->objectName().toStdString();
    return {};
}

void expectEveryLabelWhole(const QWidget &panel, const char *when)
{
    // findChildren also returns labels nested in inner containers. Comparing with an empty string
    // makes a failure print the reason.
    for (const QLabel *label : panel.findChildren<QLabel *>())
        EXPECT_EQ(cutOf(*label), std::string()) << panel.objectName().toStdString() << ", " << when;
}

} // namespace

TEST(CaptionFit, EveryLabelOfEveryPanelShowsItsWholeTextAsDesignedAndFilled)
{
    restoreBuiltInPanelSpecs();
    TestHome home;
    addCandidate(home.db(), kPerson, "张三");
    FakeEditorHost host(home.db());
    const QList<PanelSpec> specs = builtInPanelSpecs();
    // Pins the number of panels, so that a shortened list cannot pass by leaving the loop little
    // to check.
    ASSERT_EQ(specs.size(), 16);
    for (const PanelSpec &spec : specs) {
        SCOPED_TRACE(spec.table.toStdString());
        host.setKey = spec.table;
        std::unique_ptr<InfoSetPanel> panel = createPanel(QStringLiteral("ctrlUser") + spec.table, host);
        ASSERT_NE(panel, nullptr);
        expectEveryLabelWhole(*panel, "as designed");

        const QString order =
            platform::db::scalar(home.db(), "select orderfield from S_InfoTable where TblName = ?", {spec.table})
                .toString();
        // Property set means a single record, so the value is negated; a missing row or Null reads
        // as false and counts as several. B01 is filled as a single record whatever Property says.
        const bool several =
            !platform::db::scalar(home.db(), "select Property from S_InfoTable where TblName = ?", {spec.table})
                 .toBool();
        // Without an order field the name is built from the table: A10 gives A1099.
        fillAndShow(*panel, home.db(), spec.table, kPerson, several && spec.table != "B01",
                    order.isEmpty() ? spec.table + "99" : order);
        expectEveryLabelWhole(*panel, "filled from the metadata");
    }
}

TEST(CaptionFit, ACaptionKeepsItsPlaceWhereItFitsAndOtherwiseWidensOrWraps)
{
    QWidget parent;
    parent.resize(600, 300);
    auto *label = new QLabel(&parent);
    auto *box = new QLineEdit(&parent);
    const QFontMetrics metrics(label->font());
    // Widths are counted in glyphs and heights in measured lines, so the cases hold for whatever
    // font the machine has.
    const int ch = metrics.horizontalAdvance(QStringLiteral("中"));
    const int line = metrics.boundingRect(QRect(0, 0, kUnbounded, kUnbounded), 0, QStringLiteral("中")).height();
    const QString four = QStringLiteral("完成时间");
    const QString eight = QStringLiteral("对成果的简要评价");

    struct Case {
        const char *name;
        QString text;
        QRect design;
        int boxLeft; // -1: no box on the row
        bool wraps;
        QRect expected; // width 0: not checked
    };
    // A single line grows evenly around its design: with a line of 18, y becomes 40 - (18 - 12) /
    // 2 = 37. Eight glyphs fit before a box at nine, but must wrap before one at four.
    const QList<Case> cases = {
        {"fits its design", four, {16, 40, 4 * ch, 12}, 16 + 4 * ch, false, {16, 40 - (line - 12) / 2, 4 * ch, line}},
        {"widens into free room",
         eight,
         {16, 40, 4 * ch, 12},
         16 + 9 * ch,
         false,
         {16, 40 - (line - 12) / 2, 8 * ch, line}},
        {"widens to the edge without a box",
         eight,
         {16, 40, 4 * ch, 12},
         -1,
         false,
         {16, 40 - (line - 12) / 2, 8 * ch, line}},
        {"wraps where its box stands", eight, {16, 40, 4 * ch, 12}, 16 + 4 * ch, true, {16, 0, 4 * ch, 0}},
        {"several lines designed: wraps downwards",
         eight + eight,
         {16, 40, 5 * ch, 2 * line},
         16 + 5 * ch,
         true,
         {16, 40, 5 * ch, 0}},
        {"empty text keeps the design", QString(), {16, 40, 4 * ch, 12}, 16 + 4 * ch, false, {16, 40, 4 * ch, 12}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One label serves all cases, so the wrapping set by the case before has to be undone.
        label->setWordWrap(false);
        label->setText(c.text);
        box->setVisible(c.boxLeft >= 0);
        // A box 25 high that starts 6 above a caption 12 high shares its middle: 34 + 12.5 against
        // 40 + 6.
        if (c.boxLeft >= 0)
            box->setGeometry(c.boxLeft, c.design.y() - 6, 200, 25);
        fitCaption(*label, c.design);
        const QRect got = label->geometry();
        EXPECT_EQ(label->wordWrap(), c.wraps);
        EXPECT_EQ(cutOf(*label), std::string());
        EXPECT_EQ(got.x(), c.expected.x());
        EXPECT_EQ(got.width(), c.expected.width());
        // Wrapped cases give height 0, as the number of lines depends on the font; their vertical
        // place is checked by the rules below. x and width are compared in every case.
        if (c.expected.height() > 0) {
            EXPECT_EQ(got.y(), c.expected.y());
            EXPECT_EQ(got.height(), c.expected.height());
        }
        if (c.boxLeft >= 0)
            EXPECT_LE(got.x() + got.width(), c.boxLeft) << "runs into its box";
        // A caption designed lower than one line stays centred on its design when it wraps; the
        // tolerance of 1 absorbs integer halving.
        if (c.wraps && c.design.height() < line)
            EXPECT_NEAR(got.center().y(), c.design.center().y(), 1) << "no longer level with its box";
        if (c.wraps && c.design.height() >= line)
            EXPECT_EQ(got.y(), c.design.y()) << "a label of several lines keeps its top";
    }
}
