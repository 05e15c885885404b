#pragma once
// Paints report pages with QPainter onto any paint device: a printer, a PDF writer, an
// image, a print preview. Twips become device units through the device's logical dpi;
// (0, 0) is the top-left corner of the printable area and the device's size is its size.
//
// Labels print their Chinese text in one Song face for every font name, so that the text of
// a PDF reads back exactly as drawn, and their Latin letters and digits in a proportional
// serif face (the layout's own face when it names an installed Latin one). A text too long
// for its label is never cut without a sign (see LabelOverflow). A renderer keeps its fonts
// and their metrics: keep one for a whole run of pages. It is not shared between threads.

#include "formats/report/ReportInstance.h"

#include <QStringList>

#include <memory>

class QPageLayout;
class QPaintDevice;
class QPainter;

namespace report {

class ReportRenderer {
public:
    // The face Chinese text prints in.
    static QString songFace();
    // The face Latin letters and digits print in, where the layout names no Latin face.
    static QString latinFace();

    // How a label's caption is set in its rectangle: the size its font prints at and the
    // lines it shows; when the text was cut, its last line ends with "…".
    struct LabelText {
        qreal pointSize = 0;
        QStringList lines;
        bool cut = false;
    };

    ReportRenderer();
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer &) = delete;
    ReportRenderer &operator=(const ReportRenderer &) = delete;

    // The paper and orientation of the layout with the given margin on every side.
    static QPageLayout pageLayout(const ReportLayout &layout, int marginTwips = 720);

    // Paints the page with a painter that is active on its device.
    void paint(QPainter &painter, const ReportLayout &page);
    void paint(QPainter &painter, const ReportInstance &instance) { paint(painter, instance.page()); }

    // Opens a painter on the device, paints the page and closes the painter. False, with the
    // reason in *error, when the device takes no painter (a printer that refuses the job, a
    // PDF file that cannot be written).
    bool render(QPaintDevice *device, const ReportInstance &instance, QString *error = nullptr);

    // How the label would be set on the device.
    LabelText labelText(const ReportControl &label, QPaintDevice *device);

    // The faces a layout's face name prints in: the Latin face, then the Song face.
    QStringList printFamilies(const QString &layoutFamily);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
