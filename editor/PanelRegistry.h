#pragma once
// Panels by set: "ctrlUser" + table names the panel of a set whose spec is
// registered. A table without a spec has no panel.

#include "editor/DossoraExport.h"
#include "editor/PanelSpec.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace dossora {

class EditorHost;
class InfoSetPanel;

// The spec of the set's panel; nullptr when the set has none.
DOSSORA_EXPORT const PanelSpec *panelSpec(const QString &table);

// Creates the panel of the set ("ctrlUser" + table, compared without case);
// nullptr when the set has no panel.
DOSSORA_EXPORT std::unique_ptr<InfoSetPanel> createPanel(const QString &panelName, EditorHost &host,
                                                         QWidget *parent = nullptr);

// What keeps the set's panel from opening on this database, named once: a value
// field or caption without its S_InfoItem row, a set with several records
// without a captioned record-number row, a masked field whose column is neither
// text nor a date. Empty when the spec and the metadata agree.
DOSSORA_EXPORT QString specProblem(const PanelSpec &spec, const QSqlDatabase &db);

// The specs of the panels this component ships (editor/panels/), one per set; the
// registry starts with them.
QList<PanelSpec> builtInPanelSpecs();

// Registers a spec (the built-in sets at start; tests add sets of their own).
// A spec registered again for the same table replaces the earlier one.
DOSSORA_EXPORT void registerPanelSpec(const PanelSpec &spec);
DOSSORA_EXPORT void unregisterPanelSpec(const QString &table);
// Back to the built-in specs alone (tests that registered their own).
DOSSORA_EXPORT void restoreBuiltInPanelSpecs();

} // namespace dossora
