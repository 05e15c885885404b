#include "documents/ReportPageOutput.h"

#include "core/output/ReportPrintPage.h"
#include "core/output/clsSetDafaultPrinter.h"
#include "platform/PrintService.h"

#include "formats/report/ReportInstance.h"
#include "formats/report/ReportRenderer.h"

#include <stdexcept>

namespace quendal {

namespace {

// The program's print service: its defaults go on each job and never into the
// printer's settings; tests give it a destination of their own.
class SystemPageOutput : public ReportPageOutput {
public:
    void setPortraitA4() override
    {
        clsSetDafaultPrinter defaults;
        defaults.SetDefaultPrinterOrientation(1, true);
        defaults.SetDefaultPrinterOrientation(9, false);
    }

    void print(const report::ReportInstance &page) override
    {
        QString error;
        if (!platform::PrintService::instance().printPage(ReportPrintPage(page, m_renderer), &error))
            throw std::runtime_error(error.toStdString());
    }

    void preview(const report::ReportInstance &page) override
    {
        platform::PrintService::instance().previewPage(ReportPrintPage(page, m_renderer));
    }

private:
    report::ReportRenderer m_renderer;
};

} // namespace

ReportPageOutput::~ReportPageOutput() = default;

std::unique_ptr<ReportPageOutput> ReportPageOutput::system() { return std::make_unique<SystemPageOutput>(); }

} // namespace quendal
