#include "app/FeatureWiring.h"

#include "admin/ListExportHook.h"
#include "admin/dlgBrowseOption.h"
#include "admin/frmCreateCode.h"
#include "admin/frmPersonOrder.h"
#include "admin/frmPersonWh.h"
#include "admin/frmUnitCodEdit.h"
#include "admin/frmUserUnitSet.h"
#include "core/shell/AppState.h"
#include "core/shell/WindowFactories.h"
#include "documents/frmPersonApplyOut.h"
#include "documents/frmPersonHZReport.h"
#include "exchange/PackageMerge.h"
#include "exchange/frmDataEmport.h"
#include "exchange/frmDataImport.h"
#include "lists/ListViewToExcel.h"
#include "lists/clsPersonListOut.h"
#include "lists/frmDataTongji.h"
#include "lists/frmFenZuPS.h"
#include "lists/frmPersonListOut.h"
#include "lists/frmPersonReQuery.h"
#include "lists/frmPersonTongji.h"
#include "lists/frmPingShen.h"
#include "spreadsheet/TabulorSettings.h"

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

void installStartupRepairs(AppState &state)
{
    state.StartupRepairs.append([](const AppState &s) { FinishPhotoMerges(s); });
}

} // namespace quendal
