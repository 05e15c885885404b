#pragma once
// Small helpers that keep the panel specs as tables: a value field with its
// caption label, labels and other controls.

#include "editor/PanelSpec.h"

namespace dossora::specs {

// Where a caption label stands: left and top, and its size where the layout
// gives one (0 lets the label reach to its box).
struct CaptionPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Field {
    const char *column;
    const char *caption;
    ControlKind kind;
    int tabIndex;
    QRect box;    // left, top, width, height of the value control
    CaptionPlace label;
    const char *mask = "";
    const char *format = "";
    const char *tag = "";
};

// Appends the value control and its caption label of each field, in the order given.
void addFields(PanelSpec &spec, const QList<Field> &fields, const QString &frame = QString());

ControlSpec label(const char *name, const QString &caption, QRect twips, const QString &frame = QString(),
                  bool bold = false);
ControlSpec control(const char *name, ControlKind kind, QRect twips, const QString &caption = QString(),
                    int tabIndex = -1);

} // namespace dossora::specs
