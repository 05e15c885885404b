/*
 * Sets up the shared output window for recommendation documents: the spec carries its texts, no
 * vertical offset and a factory for the report object.
 */
#include "documents/frmPersonApplyOut.h"

#include "documents/clsReportTJ.h"

namespace quendal {

namespace {

DocumentOutputWindow::Spec applySpec()
{
    return {QStringLiteral("frmPersonApplyOut"), QStringLiteral("推荐书输出"), QStringLiteral("推荐表输出"), 0,
            [](const AppState &state) -> std::unique_ptr<DocumentOutput> {
                // The report keeps a reference to the state, so the state must outlive it.
                return std::make_unique<clsReportTJ>(state);
            }};
}

} // namespace

frmPersonApplyOut::frmPersonApplyOut(AppState &state, QWidget *parent)
    : DocumentOutputWindow(state, applySpec(), parent)
{
}

} // namespace quendal
