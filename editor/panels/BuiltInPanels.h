#pragma once
// The specs of the panels this component ships, one function per set.

#include "PanelSpec.h"

#include <QList>

namespace dossora {

PanelSpec ctrlUserA01Spec();
PanelSpec ctrlUserA02Spec();
PanelSpec ctrlUserA11Spec();
PanelSpec ctrlUserA12Spec();
PanelSpec ctrlUserA13Spec();
PanelSpec ctrlUserA14Spec();
PanelSpec ctrlUserA15Spec();
PanelSpec ctrlUserA21Spec();
PanelSpec ctrlUserB01Spec();

// Every built-in spec.
QList<PanelSpec> builtInPanelSpecs();

} // namespace dossora
