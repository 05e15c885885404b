/*
 * Sets up the shared output window for the summaries of achievements; only the spec differs from
 * the recommendation window's, in its texts, the offset of its controls and the report its factory
 * makes.
 */
#include "documents/frmPersonHZReport.h"

#include "documents/clsReportPersonHZ.h"

namespace quendal {

namespace {

DocumentOutputWindow::Spec summarySpec()
{
    // Its controls sit 105 twips lower than the recommendation window's.
    return {QStringLiteral("frmPersonHZReport"), QStringLiteral("候选人成果事迹汇总表"),
            QStringLiteral("成果事迹汇总表输出"), 105,
            [](const AppState &state) -> std::unique_ptr<DocumentOutput> {
                // The report holds the state by reference and must not outlive it.
                return std::make_unique<clsReportPersonHZ>(state);
            }};
}

} // namespace

frmPersonHZReport::frmPersonHZReport(AppState &state, QWidget *parent)
    : DocumentOutputWindow(state, summarySpec(), parent)
{
}

} // namespace quendal
