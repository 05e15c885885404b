/*
 * Turns compact field tables into the flat control list of a PanelSpec. Each field yields two
 * neighbouring entries named from table and column, such as A01_A0101_v for the value and
 * A01_A0101_c for its caption, so renaming either part renames both controls.
 */
#include "editor/panels/PanelSpecBuilder.h"

namespace dossora::specs {

namespace {
constexpr int kCaptionHeight = 240;
constexpr int kCaptionGap = 60;
} // namespace

void addFields(PanelSpec &spec, const QList<Field> &fields, const QString &frame)
{
    for (const Field &f : fields) {
        const QString base = spec.table + u'_' + QLatin1String(f.column);
        ControlSpec value;
        value.name = base + QStringLiteral("_v");
        value.kind = f.kind;
        value.twips = f.box;
        value.tabIndex = f.tabIndex;
        value.tag = QString::fromUtf8(f.tag);
        value.mask = QString::fromUtf8(f.mask);
        value.format = QString::fromUtf8(f.format);
        value.frame = frame;
        spec.controls << value;
        // A caption without a width ends 60 twips before its box, but is at least 600 wide. With
        // the label at 165 and the box at 1275 it gets 1275 - 165 - 60 = 1050.
        const int width = f.label.width > 0 ? f.label.width : qMax(f.box.left() - f.label.left - kCaptionGap, 600);
        const int height = f.label.height > 0 ? f.label.height : kCaptionHeight;
        spec.controls << label(qPrintable(base + QStringLiteral("_c")), QString::fromUtf8(f.caption),
                               QRect(f.label.left, f.label.top, width, height), frame);
    }
}

ControlSpec label(const char *name, const QString &caption, QRect twips, const QString &frame, bool bold)
{
    ControlSpec c;
    c.name = QString::fromUtf8(name);
    c.kind = ControlKind::Label;
    c.caption = caption;
    c.twips = twips;
    c.frame = frame;
    c.bold = bold;
    return c;
}

// The control is placed on the panel itself, as no frame is set; a tab index of -1 is passed on
// unchanged.
ControlSpec control(const char *name, ControlKind kind, QRect twips, const QString &caption, int tabIndex)
{
    ControlSpec c;
    c.name = QString::fromUtf8(name);
    c.kind = kind;
    c.twips = twips;
    c.caption = caption;
    c.tabIndex = tabIndex;
    return c;
}

} // namespace dossora::specs
