#pragma once
// One control of an information-set panel as the save walks it: no widget, only
// what the panel shows. The panel engine builds a list of these in the order in
// which it holds its controls and hands it to the save engine.

#include "editor/DossoraExport.h"

#include <QChar>
#include <QString>
#include <Qt>

namespace dossora {

struct DOSSORA_EXPORT FieldControl {
    enum class Kind { SingleLineText, MultiLineText, Masked, CheckBox, Other };

    QString name; // as the panel names it, e.g. "A02_A0201_v"
    Kind kind = Kind::Other;
    QString text; // as shown; a masked box's displayText(), prompts and literals included
    QString mask; // masked box: one "#" per digit, e.g. "####年##月##日"
    QChar promptChar = QLatin1Char('_');
    Qt::CheckState checkState = Qt::Unchecked;

    // A value control's name ends in "_v" (exact case); the rest is its field key.
    bool isValueControl() const { return name.endsWith(QLatin1String("_v")); }
    QString fieldKey() const { return name.chopped(2); }
    bool isTextBox() const { return kind == Kind::SingleLineText || kind == Kind::MultiLineText; }

    // The masked box's text when nothing is typed: the mask with every "#" a prompt character.
    QString emptyPicture() const;
    // A masked box counts as filled when its text is neither empty nor its empty picture.
    bool isFilled() const { return !text.isEmpty() && text != emptyPicture(); }

    // The Qt input mask for a mask of this form: "#" becomes a required digit, every
    // other character a literal, and the prompt character the blank.
    static QString qtInputMask(const QString &vbMask, QChar promptChar = QLatin1Char('_'));
};

} // namespace dossora
