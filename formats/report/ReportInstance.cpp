/*
 * Fills in one copy of a report layout through small handles. section() finds a section in the
 * copy, control() finds a control in that section, and the setters write straight through the
 * handle's pointer into the page that the renderer gets. The handles own nothing, so they are
 * usable only while the page's lists stay in place.
 */
#include "formats/report/ReportInstance.h"

#include "formats/report/ReportError.h"

#include <QImage>

namespace report {

namespace {

void requireKind(const ReportControl &c, ReportControlKind kind, const char *property)
{
    if (c.kind != kind)
        throw ReportError(QStringLiteral("控件“%1”没有 %2 属性").arg(c.name, QLatin1String(property)));
}

} // namespace

QString ReportInstance::Control::caption() const
{
    requireKind(*m_control, ReportControlKind::Label, "Caption");
    return m_control->caption;
}

void ReportInstance::Control::setCaption(const QString &caption, qsizetype keptTail)
{
    requireKind(*m_control, ReportControlKind::Label, "Caption");
    m_control->caption = caption;
    // Clamped to the caption's length: for a caption of 5 characters, 8 becomes 5 and -1 becomes
    // 0.
    m_control->keptTail = qBound<qsizetype>(0, keptTail, caption.size());
}

void ReportInstance::Control::setPicture(const QImage &picture)
{
    requireKind(*m_control, ReportControlKind::Image, "Picture");
    if (picture.isNull())
        m_control->picture.reset();
    else
        m_control->picture = std::make_shared<const QImage>(picture);
}

void ReportInstance::Control::setPicture(const QByteArray &fileBytes)
{
    requireKind(*m_control, ReportControlKind::Image, "Picture");
    if (fileBytes.isEmpty()) {
        m_control->picture.reset();
        return;
    }
    QImage picture = QImage::fromData(fileBytes);
    // Decoding is checked before the assignment, which is what keeps the former picture when this
    // throws.
    if (picture.isNull())
        throw ReportError(QStringLiteral("控件“%1”的图片无法读取").arg(m_control->name));
    m_control->picture = std::make_shared<const QImage>(std::move(picture));
}

bool ReportInstance::Control::hasPicture() const
{
    return m_control->picture && !m_control->picture->isNull();
}

ReportInstance::Control ReportInstance::Section::control(const QString &name) const
{
    // The first match wins should two names differ only in case.
    for (ReportControl &c : m_section->controls) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return Control(&c);
    }
    throw ReportError(QStringLiteral("节“%1”中没有名为“%2”的控件").arg(m_section->name, name));
}

ReportInstance::ReportInstance(const ReportLayout &layout) : m_page(layout) {}

ReportInstance::Section ReportInstance::section(const QString &name)
{
    for (ReportSection &s : m_page.sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return Section(&s);
    }
    throw ReportError(QStringLiteral("报表“%1”中没有名为“%2”的节").arg(m_page.name, name));
}

} // namespace report
