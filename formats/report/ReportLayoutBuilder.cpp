/*
 * Collects a report layout through chained calls and hands out a checked copy of it. The calls
 * that add a control fill in a ReportControl and pass it to control(), which appends it to the
 * section added last, so a section has to come before its controls. A control that has no section
 * is dropped and its message kept in m_fault, so the chain runs on. The other checks wait for
 * build(), which walks sections and controls in order and throws at the first fault.
 */
#include "formats/report/ReportLayoutBuilder.h"

#include "formats/report/ReportError.h"

#include <QSet>

namespace report {

namespace {

// The extent of a control in its section, for the height check.
int bottomOf(const ReportControl &c)
{
    // A line's ends are in c.line, not c.rect, and it may run upwards, so the lower end is
    // whichever y is larger.
    if (c.kind == ReportControlKind::Line)
        return qMax(c.line.y1(), c.line.y2());
    // Not QRect::bottom(), which is one less: a box at 0 with height 6000 ends at 6000 and just
    // fits a section of 6000.
    return c.rect.y() + c.rect.height();
}

int topOf(const ReportControl &c)
{
    if (c.kind == ReportControlKind::Line)
        return qMin(c.line.y1(), c.line.y2());
    return c.rect.y();
}

} // namespace

ReportLayoutBuilder::ReportLayoutBuilder(const QString &name, const QString &caption)
{
    m_layout.name = name;
    m_layout.caption = caption;
}

ReportLayoutBuilder &ReportLayoutBuilder::orientation(ReportOrientation orientation)
{
    m_layout.orientation = orientation;
    return *this;
}

ReportLayoutBuilder &ReportLayoutBuilder::paper(ReportPaper paper)
{
    m_layout.paper = paper;
    return *this;
}

ReportLayoutBuilder &ReportLayoutBuilder::defaultFont(const ReportFont &font)
{
    // Labels copy this font as they are added, so a change reaches only the labels that follow.
    m_defaultFont = font;
    return *this;
}

ReportLayoutBuilder &ReportLayoutBuilder::section(const QString &name, ReportSectionKind kind, int heightTwips)
{
    m_layout.sections.append(ReportSection{.name = name, .kind = kind, .height = heightTwips, .controls = {}});
    return *this;
}

ReportLayoutBuilder &ReportLayoutBuilder::label(const QString &name, const QString &caption, const QRect &rect)
{
    return label(name, caption, rect, m_defaultFont);
}

ReportLayoutBuilder &ReportLayoutBuilder::label(const QString &name, const QString &caption, const QRect &rect,
                                                const ReportFont &font, Qt::Alignment alignment, bool wordWrap)
{
    return control(labelControl(name, caption, rect, font, alignment, wordWrap));
}

ReportLayoutBuilder &ReportLayoutBuilder::nameLabel(const QString &name, const QRect &rect, const ReportFont &font,
                                                    Qt::Alignment alignment)
{
    // Wrapping is on as the fallback for a name too long for one line even at the smallest size.
    ReportControl c = labelControl(name, QString(), rect, font, alignment, true);
    c.overflow = LabelOverflow::Name;
    return control(c);
}

ReportLayoutBuilder &ReportLayoutBuilder::headingLabel(const QString &name, const QString &caption, const QRect &rect,
                                                       const ReportFont &font, Qt::Alignment alignment)
{
    ReportControl c = labelControl(name, caption, rect, font, alignment, true);
    c.breaks = LabelBreaks::Words;
    return control(c);
}

// Touches no builder state, so callers can still adjust overflow or breaks before control() stores
// the copy.
ReportControl ReportLayoutBuilder::labelControl(const QString &name, const QString &caption, const QRect &rect,
                                                const ReportFont &font, Qt::Alignment alignment, bool wordWrap)
{
    ReportControl c;
    c.kind = ReportControlKind::Label;
    c.name = name;
    c.caption = caption;
    c.rect = rect;
    c.font = font;
    // A horizontal alignment alone means the top of the rectangle, as labels print.
    c.alignment = (alignment & Qt::AlignVertical_Mask) ? alignment : (alignment | Qt::AlignTop);
    // A vertical flag alone gets the left edge: Qt::AlignBottom becomes AlignBottom | AlignLeft.
    if (!(c.alignment & Qt::AlignHorizontal_Mask))
        c.alignment |= Qt::AlignLeft;
    c.wordWrap = wordWrap;
    return c;
}

ReportLayoutBuilder &ReportLayoutBuilder::line(const QString &name, const QLine &line, int penTwips)
{
    ReportControl c;
    c.kind = ReportControlKind::Line;
    c.name = name;
    c.line = line;
    c.penTwips = penTwips;
    return control(c);
}

ReportLayoutBuilder &ReportLayoutBuilder::box(const QString &name, const QRect &rect, int penTwips)
{
    ReportControl c;
    c.kind = ReportControlKind::Box;
    c.name = name;
    c.rect = rect;
    c.penTwips = penTwips;
    return control(c);
}

ReportLayoutBuilder &ReportLayoutBuilder::image(const QString &name, const QRect &rect, ImageFit fit)
{
    ReportControl c;
    c.kind = ReportControlKind::Image;
    c.name = name;
    c.rect = rect;
    c.fit = fit;
    return control(c);
}

ReportLayoutBuilder &ReportLayoutBuilder::control(const ReportControl &control)
{
    if (m_layout.sections.isEmpty()) {
        // Later stray controls leave the first message in place.
        if (m_fault.isEmpty())
            m_fault = QStringLiteral("报表“%1”的控件“%2”不在任何节中").arg(m_layout.name, control.name);
        return *this;
    }
    m_layout.sections.last().controls.append(control);
    return *this;
}

// Returns a copy, so the builder can be extended and built again; a recorded m_fault is not
// cleared, and every later build() throws it too.
ReportLayout ReportLayoutBuilder::build() const
{
    // Checked before the walk, which cannot find a control that was stored in no section.
    if (!m_fault.isEmpty())
        throw ReportError(m_fault);
    const QString &report = m_layout.name;
    // Two sets, so a section and a control may share a name.
    QSet<QString> sectionNames;
    QSet<QString> controlNames;
    for (const ReportSection &s : m_layout.sections) {
        if (s.name.isEmpty())
            throw ReportError(QStringLiteral("报表“%1”有未命名的节").arg(report));
        // Folding case makes "Section1" and "SECTION1" a repeat.
        if (sectionNames.contains(s.name.toCaseFolded()))
            throw ReportError(QStringLiteral("报表“%1”中的节名“%2”重复").arg(report, s.name));
        sectionNames.insert(s.name.toCaseFolded());
        if (s.height < 0)
            throw ReportError(QStringLiteral("报表“%1”的节“%2”高度为负").arg(report, s.name));
        for (const ReportControl &c : s.controls) {
            if (c.name.isEmpty())
                throw ReportError(QStringLiteral("报表“%1”的节“%2”有未命名的控件").arg(report, s.name));
            // Control names are unique across the whole report, so that a name says which.
            if (controlNames.contains(c.name.toCaseFolded()))
                throw ReportError(QStringLiteral("报表“%1”中的控件名“%2”重复").arg(report, c.name));
            controlNames.insert(c.name.toCaseFolded());
            // Zero sizes pass. This has to precede the extent check, which a negative height could
            // slip through: y 500 with height -200 gives a bottom of 300.
            if (c.kind != ReportControlKind::Line && (c.rect.width() < 0 || c.rect.height() < 0))
                throw ReportError(QStringLiteral("报表“%1”的控件“%2”大小为负").arg(report, c.name));
            // Touching the edge is allowed: in a section of 1200, a line at y 1200 passes and one
            // at 1201 throws.
            if (topOf(c) < 0 || bottomOf(c) > s.height)
                throw ReportError(
                    QStringLiteral("报表“%1”的控件“%2”超出节“%3”的高度").arg(report, c.name, s.name));
        }
    }
    return m_layout;
}

} // namespace report
