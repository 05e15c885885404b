#include "ReportPageOutput.h"

#include "ModalDialog.h"

#include "report/ReportInstance.h"
#include "report/ReportRenderer.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace quendal {

namespace {

// The system's default printer. The defaults are this program's own: they go on each job
// and never into the printer's settings.
class SystemPageOutput : public ReportPageOutput {
public:
    void setPortraitA4() override
    {
        if (QPrinterInfo::availablePrinters().isEmpty())
            throw std::runtime_error("没有安装打印机");
        m_defaultsSet = true;
    }

    void print(const report::ReportInstance &page) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw std::runtime_error("没有默认打印机");
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(page.caption());
        printer.setPageLayout(layoutOf(page));
        QString error;
        if (!m_renderer.render(&printer, page, &error))
            throw std::runtime_error(error.toStdString());
    }

    void preview(const report::ReportInstance &page) override
    {
        QPrintPreviewDialog dialog;
        dialog.setWindowTitle(page.caption());
        dialog.printer()->setPageLayout(layoutOf(page));
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&](QPrinter *printer) { m_renderer.render(printer, page); });
        platform::showModal(dialog);
    }

private:
    QPageLayout layoutOf(const report::ReportInstance &page) const
    {
        QPageLayout layout = report::ReportRenderer::pageLayout(page.page());
        if (m_defaultsSet) {
            layout.setOrientation(QPageLayout::Portrait);
            layout.setPageSize(QPageSize(QPageSize::A4));
        }
        return layout;
    }

    report::ReportRenderer m_renderer;
    bool m_defaultsSet = false;
};

} // namespace

ReportPageOutput::~ReportPageOutput() = default;

std::unique_ptr<ReportPageOutput> ReportPageOutput::system() { return std::make_unique<SystemPageOutput>(); }

} // namespace quendal
