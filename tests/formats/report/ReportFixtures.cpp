/*
 * Builds the report tests' sample layout and encodes one-colour pictures in memory, so that no
 * test needs a file on disk.
 */
#include "tests/formats/report/ReportFixtures.h"

#include <QBuffer>
#include <QImage>

namespace reportfixtures {

using namespace report;

ReportLayout sampleLayout(ReportOrientation orientation)
{
    // A control goes into the section opened last, so the order of the calls places it. A
    // rectangle is x, y, width, height, but a line is its two end points: Line1 runs from (0,
    // 1400) to (9000, 1400), inside the header's 1440.
    return ReportLayoutBuilder(QStringLiteral("RptSample"), QStringLiteral("样张"))
        .orientation(orientation)
        .defaultFont({QStringLiteral("宋体"), 12, false})
        .section(QStringLiteral("Section2"), ReportSectionKind::PageHeader, 1440)
        .label(QStringLiteral("LblTitle"), QStringLiteral("人员一览表"), {0, 0, 9000, 600},
               {QStringLiteral("华文中宋"), 18, true}, Qt::AlignHCenter)
        .line(QStringLiteral("Line1"), {0, 1400, 9000, 1400})
        .section(QStringLiteral("Section1"), ReportSectionKind::Detail, 6000)
        .label(QStringLiteral("LblName"), QString(), {0, 0, 4000, 400})
        .label(QStringLiteral("LblRemark"), QString(), {0, 1000, 4000, 2000})
        .box(QStringLiteral("Shape1"), {5000, 0, 1440, 1440})
        .image(QStringLiteral("ImgPhoto"), {7000, 0, 1440, 1440})
        .section(QStringLiteral("Section3"), ReportSectionKind::PageFooter, 600)
        .label(QStringLiteral("LblPage"), QStringLiteral("第1页"), {0, 0, 2000, 400})
        .build();
}

QByteArray pictureFile(int width, int height, const QColor &colour, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes into bytes, which then holds a complete encoded file; 100 asks for the
    // best quality.
    image.save(&buffer, format, 100);
    return bytes;
}

} // namespace reportfixtures
