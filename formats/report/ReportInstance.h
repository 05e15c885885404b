#pragma once
// One printed page of a layout: a copy of the layout whose labels, visibility and picture
// the caller fills before rendering. Sections and controls are found by name without
// regard to case; a name the layout lacks throws ReportError naming it.
//
//   ReportInstance page(layout);
//   page.section("section2").control("LBLUNITNME").setCaption("x");

#include "formats/report/ReportLayout.h"

#include <QByteArray>

class QImage;

namespace report {

class ReportInstance {
public:
    class Control {
    public:
        QString name() const { return m_control->name; }
        ReportControlKind kind() const { return m_control->kind; }

        // Labels only; other controls throw ReportError.
        QString caption() const;
        // keptTail: the characters at the caption's end that stay whole should the text be cut
        // (see ReportControl::keptTail).
        void setCaption(const QString &caption, qsizetype keptTail = 0);

        bool isVisible() const { return m_control->visible; }
        void setVisible(bool visible) { m_control->visible = visible; }

        // Images only; other controls throw ReportError. An empty picture clears the control.
        void setPicture(const QImage &picture);
        // The bytes of a picture file (JPEG, PNG, BMP); bytes no reader takes throw ReportError
        // and leave the picture as it was. Empty bytes clear the control.
        void setPicture(const QByteArray &fileBytes);
        bool hasPicture() const;

    private:
        friend class ReportInstance;
        explicit Control(ReportControl *control) : m_control(control) {}
        ReportControl *m_control;
    };

    class Section {
    public:
        QString name() const { return m_section->name; }
        // Throws ReportError when the section holds no control of that name.
        Control control(const QString &name) const;

    private:
        friend class ReportInstance;
        explicit Section(ReportSection *section) : m_section(section) {}
        ReportSection *m_section;
    };

    explicit ReportInstance(const ReportLayout &layout);
    // Sections and controls handed out point into this instance: it moves, but never copies.
    ReportInstance(const ReportInstance &) = delete;
    ReportInstance &operator=(const ReportInstance &) = delete;
    ReportInstance(ReportInstance &&) = default;
    ReportInstance &operator=(ReportInstance &&) = default;

    QString caption() const { return m_page.caption; }
    // Throws ReportError when the layout has no section of that name.
    Section section(const QString &name);
    // The page as filled so far, for the renderer.
    const ReportLayout &page() const { return m_page; }

private:
    ReportLayout m_page;
};

} // namespace report
