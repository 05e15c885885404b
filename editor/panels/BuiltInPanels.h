#pragma once
// The specs of the panels this component ships, one function per set.

#include "editor/PanelRegistry.h"
#include "editor/PanelSpec.h"

#include <QList>

namespace dossora {

PanelSpec ctrlUserA01Spec();
PanelSpec ctrlUserA02Spec();
PanelSpec ctrlUserA03Spec();
PanelSpec ctrlUserA04Spec();
PanelSpec ctrlUserA05Spec();
PanelSpec ctrlUserA06Spec();
PanelSpec ctrlUserA08Spec();
PanelSpec ctrlUserA09Spec();
PanelSpec ctrlUserA10Spec();
PanelSpec ctrlUserA11Spec();
PanelSpec ctrlUserA12Spec();
PanelSpec ctrlUserA13Spec();
PanelSpec ctrlUserA14Spec();
PanelSpec ctrlUserA15Spec();
PanelSpec ctrlUserA21Spec();
PanelSpec ctrlUserB01Spec();

// The part-time posts' help text, which the granted patents show too.
QString partTimePostsHelpText();

// Every built-in spec: builtInPanelSpecs() (BuiltInPanels.cpp), declared with the
// registry that loads them.

} // namespace dossora
