#include "FeatureWiring.h"

#include "ListExportHook.h"
#include "ListViewToExcel.h"
#include "TabulorSettings.h"
#include "WindowFactories.h"
#include "clsPersonListOut.h"
#include "dlgBrowseOption.h"
#include "frmCreateCode.h"
#include "frmDataEmport.h"
#include "frmDataImport.h"
#include "frmDataTongji.h"
#include "frmFenZuPS.h"
#include "frmPersonApplyOut.h"
#include "frmPersonHZReport.h"
#include "frmPersonListOut.h"
#include "frmPersonOrder.h"
#include "frmPersonReQuery.h"
#include "frmPersonTongji.h"
#include "frmPersonWh.h"
#include "frmPingShen.h"
#include "frmUnitCodEdit.h"
#include "frmUserUnitSet.h"

#include <QDir>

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
    windows.install(QStringLiteral("MnuPersonListOut"), makeWindow<frmPersonListOut>());
    windows.install(QStringLiteral("MnuDataTongji"), makeWindow<frmDataTongji>());
    windows.install(QStringLiteral("MnuPersonTongji"), makeWindow<frmPersonTongji>());
    windows.install(QStringLiteral("MnuPingShenBiao"), makeWindow<frmPingShen>());
    windows.install(QStringLiteral("MnuFenZuPS"), makeWindow<frmFenZuPS>());
}

void installSharedServices(const QString &programDir)
{
    setListExportHook(&ListViewToExcel);
    // The drill-down list prints the overview list and copies itself into a workbook.
    frmPersonReQuery::setOutputs({[](bool preview) {
                                      auto listOut = std::make_unique<clsPersonListOut>();
                                      listOut->setPrintPreview(preview);
                                      return std::unique_ptr<OutputObject>(std::move(listOut));
                                  },
                                  [](OutputObject &output) {
                                      if (auto *listOut = dynamic_cast<clsPersonListOut *>(&output))
                                          listOut->requestStop();
                                  },
                                  &ListViewToExcel});
    tabulor::setSettingsFile(QDir(programDir).filePath(QStringLiteral("Tabulor.ini")));
}

} // namespace quendal
