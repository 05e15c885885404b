#pragma once
// Where the pages of a report-runtime output go: the printer, without a dialog, or a
// preview the user closes. One object serves a whole output run; tests put a recorder in
// its place, the try-out a PDF file.

#include <memory>

namespace report {
class ReportInstance;
}

namespace quendal {

class ReportPageOutput {
public:
    virtual ~ReportPageOutput();

    // The program's print defaults for its following jobs: portrait A4. Nothing outside the
    // program changes. Throws std::runtime_error when no printer is installed.
    virtual void setPortraitA4() = 0;
    // Hands the page to the default printer without a dialog and returns while it prints.
    // Throws std::runtime_error when the printer refuses the job.
    virtual void print(const report::ReportInstance &page) = 0;
    // Shows the page modally under the layout's caption; returns when the user closes it.
    virtual void preview(const report::ReportInstance &page) = 0;

    // The default printer and Qt's print preview.
    static std::unique_ptr<ReportPageOutput> system();
};

} // namespace quendal
