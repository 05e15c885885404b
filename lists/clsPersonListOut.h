#pragma once
// The overview list of the candidates a unit recommends (kind 1): one page of eight per
// print job, printed without a dialog with a wait after each page, or previewed page by
// page with the question whether to go on. Ages count calendar years on the program's clock.

#include "core/output/OutputObject.h"

namespace quendal {

class clsPersonListOut : public OutputObject {
public:
    // The wait after each printed page, while the printer takes the job.
    static constexpr int WaitAfterPageMs = 10000;

    void setPrintPreview(bool preview) { m_printPreview = preview; }
    bool PrintPreview() const { return m_printPreview; }

    // Prints or previews the pages. "没有可打印的人员信息！" when no listed candidate is of
    // kind 1 (an empty A00Lst lists every candidate). False only after an error, which has
    // been shown under ClsName.
    bool PrinterOut() override;

    // Asked by the window while the run waits (it is being closed): no page after the current one.
    void requestStop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }

    int pageTotal() const { return m_pageTotal; }
    int pagesDone() const { return m_pagesDone; }

private:
    // The listed candidates of the kind.
    int countOfKind(int kind) const;
    // Adds the pages of the listed candidates of the kind to the page total.
    void CountPages(int kind);
    // 1 when every page went, 0 when a preview was stopped, -1 after an error (shown).
    int PrintPages();

    bool m_printPreview = false;
    bool m_stopRequested = false;
    int m_pageTotal = 0;
    int m_pagesDone = 0;
    QString m_idsJson; // the listed ids as one JSON array; empty: every candidate
};

} // namespace quendal
