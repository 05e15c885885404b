#include "editor/panels/BuiltInPanels.h"

namespace dossora {

// Every panel this component ships, in the order of the sets.
QList<PanelSpec> builtInPanelSpecs()
{
    return {
        ctrlUserA01Spec(), ctrlUserA02Spec(), ctrlUserA03Spec(), ctrlUserA04Spec(),
        ctrlUserA05Spec(), ctrlUserA06Spec(), ctrlUserA08Spec(), ctrlUserA09Spec(),
        ctrlUserA10Spec(), ctrlUserA11Spec(), ctrlUserA12Spec(), ctrlUserA13Spec(),
        ctrlUserA14Spec(), ctrlUserA15Spec(), ctrlUserA21Spec(), ctrlUserB01Spec(),
    };
}

} // namespace dossora
