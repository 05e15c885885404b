#pragma once
// The paper and orientation the program's later print jobs take, written before a report
// is printed. They are the print service's defaults for this program only: the system's
// and the user's printer settings are never read back or changed.

namespace quendal {

class clsSetDafaultPrinter {
public:
    // With isOrientation true the value is an orientation (1 portrait, 2 landscape),
    // otherwise a paper size code (1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, 13 B5). Only that
    // one setting changes; the other stays as an earlier call left it, and a value without
    // meaning changes nothing. Returns true. Throws RunError when no printer is installed:
    // there is no printer whose settings the jobs would take.
    bool SetDefaultPrinterOrientation(int value, bool isOrientation);
};

} // namespace quendal
