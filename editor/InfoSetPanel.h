#pragma once
// One information set of a candidate's dossier, edited in a panel built from a
// declarative spec (PanelSpec): value fields with their captions, the help
// texts, the operation label and, for a set with several records, the grid of
// the candidate's records. Every panel is this one class; a set differs only by
// its spec. The editor window uses only WhInfo, FieldItems, Controls, setCtrl,
// setDGItems and labOpt, plus the leave-check of the focused field.

#include "editor/DossoraExport.h"
#include "editor/FieldControl.h"
#include "editor/cFieldItems.h"
#include "editor/cWhInfo.h"

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;

namespace dossora {

class EditorHost;
struct PanelSpec;

class DOSSORA_EXPORT InfoSetPanel : public QWidget {
    Q_OBJECT
public:
    // Builds the panel of the spec; its objectName is "ctrlUser" + the table.
    InfoSetPanel(const PanelSpec &spec, EditorHost &host, QWidget *parent = nullptr);
    ~InfoSetPanel() override;

    const PanelSpec &spec() const;

    // The state of the open set; the editor window fills it before setCtrl or setDGItems.
    cWhInfo WhInfo;
    // The fields of the record shown, keyed table + "_" + column.
    cFieldItems FieldItems;

    // The panel's controls in the spec's order (the order the save walks).
    QList<QWidget *> Controls() const;
    // The controls as the save engine reads them, in the same order.
    QList<FieldControl> fieldControls() const;
    // The operation label.
    QLabel *labOpt() const;

    // Fills the fields from the items (captions, colours, lengths, values).
    void setCtrl(cFieldItems &Fitems);
    // Builds and fills the grid of a set with several records and loads its first row.
    void setDGItems();

    // Puts the focus on the value field first in the tab order.
    void SetFirstFocus();

    // Runs the leave-check of the field that has the focus, as if it were left;
    // false when the check refused and the focus stays in the field.
    bool validateFocusedField();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace dossora
