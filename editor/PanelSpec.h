#pragma once
// The declarative description of one information-set panel: its title and help
// text, its design size, the behaviour flags in which sets differ, and its
// controls in collection order with their kinds, masks, tab order, tags and
// places in twips. A new set needs a spec, its tables and metadata rows, and
// the places that name the sets: editor/README.md lists them.

#include "editor/DossoraExport.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace dossora {

enum class ControlKind {
    Text,      // one-line text box
    MultiLine, // multi-line text box with a vertical scroll bar
    Masked,    // masked edit box
    Check,     // check box
    Label,     // caption or static text
    Frame,     // group box; the controls after it name it as their frame
    Image,     // the candidate's photo
    Button,    // the photo button
    Grid,      // the record grid DGItems
    Line,      // a horizontal rule
};

struct ControlSpec {
    QString name; // "A02_A0201_v", "A02_A0201_c", "labOpt", "Frm1", ...
    ControlKind kind = ControlKind::Label;
    QString caption;   // design caption of a label, frame or button
    QRect twips;       // left, top, width, height in twips, inside its frame
    int tabIndex = -1; // -1: no tab stop
    QString tag;       // "End" marks the last field of a record
    QString mask;      // masked box: "####年##月##日"
    QString format;    // masked box: display format "yyyy年mm月dd日"
    QString frame;     // name of the frame that holds the control; empty: the panel
    bool bold = false;
};

// How a grid move with unsaved edits is asked about.
enum class MoveQuestion {
    Save,     // "…是否保存？": Yes saves, the move always goes on
    Continue, // "…是否继续？": anything but Yes refuses the move
};

struct PanelSpec {
    QString table;     // "A01"
    QSize designTwips; // design area
    bool keyPreview = true;
    MoveQuestion moveQuestion = MoveQuestion::Continue;
    bool hasPhoto = false;       // the photo block (imgPerson, cmdAddPhoto)
    bool gridVisible = true;     // DGItems shown in the layout (setDGItems shows it for a set with several records)
    QList<ControlSpec> controls; // collection order
};

} // namespace dossora
