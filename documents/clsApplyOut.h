#pragma once
// The recommendation form drawn by the report runtime: for each listed candidate, in
// order-number order, the chosen pages of the ten (RptApplyOut.h), filled from the
// candidate's basic record and information sets, printed or shown in preview. Between two
// previewed candidates the user is asked whether to go on; printing never asks, and waits
// 20 seconds after each page it hands to the printer.

#include "core/output/OutputObject.h"

#include <QMap>

#include <functional>

#include <memory>

namespace report {
class ReportInstance;
}

namespace quendal {

struct AppState;
class ReportPageOutput;

class clsApplyOut : public OutputObject {
public:
    // The photo folder is the state's PhotoPath (the program's "QuenPhotos" when empty).
    explicit clsApplyOut(const AppState &state);
    ~clsApplyOut() override;

    // True: each page is shown in preview; false: each page is printed.
    void setPrintPreview(bool preview) { m_printPreview = preview; }
    bool PrintPreview() const { return m_printPreview; }

    // Element k (1 to 10) of the page choice: page k is produced when it equals 1. Stored
    // as passed; PrinterOut fails on a choice that lacks any of the elements 1 to 10.
    void setPrintPage(const QMap<int, int> &pages) { m_printPage = pages; }
    QMap<int, int> PrintPage() const { return m_printPage; }
    // A choice with 1 for the listed pages and 0 for the others.
    static QMap<int, int> pagesOf(const QList<int> &pages);

    // Where the pages go; the system's printer and preview unless set.
    void setPageOutput(std::shared_ptr<ReportPageOutput> output) { m_output = std::move(output); }

    // Produces the chosen pages for every listed candidate that is stored. False after an
    // error of the run itself (shown as "创建报表对象时出错！"); a page that fails is reported
    // and skipped, and the run goes on.
    bool PrinterOut() override;

private:
    bool PageOut01();
    bool PageOut02();
    bool PageOut03();
    bool PageOut04();
    bool PageOut05();
    bool PageOut06();
    bool PageOut07();
    bool PageOut08();
    bool PageOut09();
    bool PageOut10();

    // Runs one page operation: fill builds the page, which is then shown or printed.
    // Any error is reported and the page skipped.
    bool pageOut(int page, const std::function<void(report::ReportInstance &)> &fill);
    // The photo of the current candidate, when its id is well formed and the file is there.
    void setPhoto(report::ReportInstance &page) const;

    const AppState &m_state;
    bool m_printPreview = false;
    QMap<int, int> m_printPage;
    std::shared_ptr<ReportPageOutput> m_output;
    QString m_a00; // the candidate whose pages are being made
};

} // namespace quendal
