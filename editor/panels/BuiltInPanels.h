#pragma once
// The specs of the panels this component ships, one function per set.

#include "PanelSpec.h"

#include <QList>

namespace dossora {

PanelSpec ctrlUserA01Spec();
PanelSpec ctrlUserA02Spec();

// Every built-in spec.
QList<PanelSpec> builtInPanelSpecs();

} // namespace dossora
