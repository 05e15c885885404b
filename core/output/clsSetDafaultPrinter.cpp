/*
 * Changes one print default, orientation or paper, from a numeric code; the flag selects which.
 * The printer check comes first, so a throw leaves both settings as they were.
 */
#include "core/output/clsSetDafaultPrinter.h"

#include "core/common/cError.h"
#include "platform/PrintService.h"

#include <QPageSize>

namespace quendal {

namespace {

// The run-time error for a printer the system cannot tell about.
constexpr int ErrPrinterInfo = 484;

// The known flag separates a real A4 from the fallback: code 9 gives A4 with known true, code 7
// gives A4 with known false, and the caller then leaves the paper unchanged.
QPageSize::PageSizeId paperOfCode(int code, bool *known)
{
    *known = true;
    switch (code) {
    case 1: return QPageSize::Letter;
    case 5: return QPageSize::Legal;
    case 8: return QPageSize::A3;
    case 9: return QPageSize::A4;
    case 11: return QPageSize::A5;
    case 13: return QPageSize::JisB5;
    default: *known = false; return QPageSize::A4;
    }
}

} // namespace

bool clsSetDafaultPrinter::SetDefaultPrinterOrientation(int value, bool isOrientation)
{
    platform::PrintService &service = platform::PrintService::instance();
    if (!service.hasPrinter())
        throw RunError(ErrPrinterInfo, QStringLiteral("从系统获取打印机信息时出错：本机器没有安装打印机。"));
    if (isOrientation) {
        if (value == 1)
            service.setOrientation(QPageLayout::Portrait);
        else if (value == 2)
            service.setOrientation(QPageLayout::Landscape);
    } else {
        bool known = false;
        const QPageSize::PageSizeId id = paperOfCode(value, &known);
        if (known)
            service.setPaper(QPageSize(id));
    }
    return true;
}

} // namespace quendal
