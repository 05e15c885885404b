/*
 * Forwards prints, previews, waits and the printer query to the installed destination, adding the
 * job layout built from the current paper and orientation. The destination is a plain pointer the
 * service does not own, so it must outlive its time as the installed one.
 */
#include "platform/PrintService.h"

#include "platform/SystemPrinters.h"

namespace platform {

namespace {

SystemPrinters &systemPrinters()
{
    static SystemPrinters printers;
    return printers;
}

} // namespace

PrintPage::PrintPage(QString jobName, std::function<void(QPainter &)> paint)
    : jobName(std::move(jobName)), paint(std::move(paint))
{
}

PrintPage::~PrintPage() = default;

PrintDestination::~PrintDestination() = default;

PrintService::PrintService() : m_destination(&systemPrinters()) {}

PrintService &PrintService::instance()
{
    static PrintService service;
    return service;
}

void PrintService::resetDefaults()
{
    m_paper = QPageSize(QPageSize::A4);
    m_orientation = QPageLayout::Portrait;
}

QPageLayout PrintService::jobLayout() const
{
    // A twip is a twentieth of a point: 720 / 20.0 = 36 points, half an inch.
    const qreal margin = MarginTwips / 20.0; // points
    return QPageLayout(m_paper, m_orientation, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

bool PrintService::hasPrinter() const { return m_destination->hasPrinter(); }

bool PrintService::printPage(const PrintPage &page, QString *error)
{
    return m_destination->print(page, jobLayout(), error);
}

void PrintService::previewPage(const PrintPage &page) { m_destination->preview(page, jobLayout()); }

void PrintService::waitAfterPrinting(int ms) { m_destination->waitAfterPrinting(ms); }

PrintDestination *PrintService::setDestination(PrintDestination *destination)
{
    // Null is replaced before the swap, so m_destination is never null and the forwarding methods
    // need no check.
    return std::exchange(m_destination, destination ? destination : &systemPrinters());
}

} // namespace platform
