#include "FeatureWiring.h"

#include "WindowFactories.h"
#include "dlgBrowseOption.h"
#include "frmUserUnitSet.h"

namespace quendal {

void installFeatureWindows(WindowFactories &windows)
{
    windows.install(QStringLiteral("MnuUserUnitSet"), makeWindow<frmUserUnitSet>());
    windows.install(QStringLiteral("MnuBrowseOption"), makeWindow<dlgBrowseOption>());
}

} // namespace quendal
