#include "FeatureWiring.h"

#include "WindowFactories.h"
#include "dlgBrowseOption.h"
#include "frmCreateCode.h"
#include "frmDataEmport.h"
#include "frmDataTongji.h"
#include "frmDataImport.h"
#include "frmPersonApplyOut.h"
#include "frmPersonHZReport.h"
#include "frmPersonOrder.h"
#include "frmPersonTongji.h"
#include "frmPersonWh.h"
#include "frmUnitCodEdit.h"
#include "frmUserUnitSet.h"

namespace quendal {

void installFeatureWindows(WindowFactories &windows)
{
    windows.install(QStringLiteral("MnuUserUnitSet"), makeWindow<frmUserUnitSet>());
    windows.install(QStringLiteral("MnuBrowseOption"), makeWindow<dlgBrowseOption>());
    windows.install(QStringLiteral("MnuDataEdit"), makeWindow<frmPersonWh>());
    windows.install(QStringLiteral("MnuUnitCodEdit"), makeWindow<frmUnitCodEdit>());
    windows.install(QStringLiteral("mnuCreateCode"), makeWindow<frmCreateCode>());
    windows.install(QStringLiteral("MnuPersonOrder"), makeWindow<frmPersonOrder>());
    windows.install(QStringLiteral("MnuDataEmport"), makeWindow<frmDataEmport>());
    windows.install(QStringLiteral("MnuDataImport"), makeWindow<frmDataImport>());
    windows.install(QStringLiteral("MnuPersonApplyOut"), makeWindow<frmPersonApplyOut>());
    windows.install(QStringLiteral("mnuHXRCGSJHZB"), makeWindow<frmPersonHZReport>());
    windows.install(QStringLiteral("MnuDataTongji"), makeWindow<frmDataTongji>());
    windows.install(QStringLiteral("MnuPersonTongji"), makeWindow<frmPersonTongji>());
}

} // namespace quendal
