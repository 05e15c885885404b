/*
 * Collects report pages into one PDF, which appears under its path only when finish commits it.
 * The first add opens the file, writer and painter, later ones start a new page, and finish closes
 * them in reverse order. Destroying the object without finish discards the file.
 */
#include "documents/PdfPageOutput.h"

#include "formats/report/ReportInstance.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <stdexcept>

namespace quendal {

PdfPageOutput::PdfPageOutput(const QString &path) : m_path(path) {}

PdfPageOutput::~PdfPageOutput()
{
    // The painter ends before its writer, the writer before its file; an unfinished file
    // is discarded by QSaveFile.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
}

void PdfPageOutput::add(const report::ReportInstance &page)
{
    const QPageLayout layout = report::ReportRenderer::pageLayout(page.page());
    if (!m_painter) {
        m_file = std::make_unique<QSaveFile>(m_path);
        if (!m_file->open(QIODevice::WriteOnly))
            throw std::runtime_error(m_file->errorString().toStdString());
        m_writer = std::make_unique<QPdfWriter>(m_file.get());
        m_writer->setCreator(QStringLiteral("Quendal"));
        m_writer->setTitle(page.caption());
        m_writer->setPageLayout(layout);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            throw std::runtime_error("PDF文件无法写入");
    } else {
        // The layout must be set before newPage to apply to the page being started, since pages
        // may differ in size or orientation.
        m_writer->setPageLayout(layout);
        m_writer->newPage();
    }
    m_renderer.paint(*m_painter, page);
    ++m_pages;
}

bool PdfPageOutput::finish()
{
    if (!m_painter) {
        m_error = QStringLiteral("没有输出任何页面");
        return false;
    }
    // Ending the painter and destroying the writer completes the PDF data, so both must come
    // before the commit.
    const bool ended = m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (!ended) {
        m_error = QStringLiteral("PDF文件无法写入");
        return false;
    }
    if (!m_file->commit()) {
        m_error = m_file->errorString();
        return false;
    }
    return true;
}

} // namespace quendal
