#pragma once
// Every page of an output, printed or previewed, into one PDF file, in order. The file is
// written beside its place and moved there by finish(): a run that fails leaves no half file.

#include "documents/ReportPageOutput.h"

#include "formats/report/ReportRenderer.h"

#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;
class QSaveFile;

namespace quendal {

class PdfPageOutput : public ReportPageOutput {
public:
    explicit PdfPageOutput(const QString &path);
    ~PdfPageOutput() override;

    void setPortraitA4() override { ++m_defaultsSet; }
    void print(const report::ReportInstance &page) override { add(page); }
    void preview(const report::ReportInstance &page) override { add(page); }

    // Closes the file and puts it in place. False, with the reason in errorString(), when
    // it cannot be written or no page came.
    bool finish();
    QString errorString() const { return m_error; }
    int pageCount() const { return m_pages; }
    // How often the print defaults were set.
    int defaultsSet() const { return m_defaultsSet; }

private:
    void add(const report::ReportInstance &page);

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    report::ReportRenderer m_renderer;
    int m_pages = 0;
    int m_defaultsSet = 0;
    QString m_error;
};

} // namespace quendal
