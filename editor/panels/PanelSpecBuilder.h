#pragma once
// Small helpers that keep the panel specs as tables: a value field with its
// caption label, labels and other controls.

#include "editor/PanelSpec.h"

namespace dossora::specs {

struct Field {
    const char *column;
    const char *caption;
    ControlKind kind;
    int tabIndex;
    QRect box;    // left, top, width, height of the value control
    QPoint label; // left, top of the caption label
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
