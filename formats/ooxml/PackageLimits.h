#pragma once
// Caps on a package read from outside: a package beyond any of them is refused whole,
// before it can fill memory. The defaults fit any document or workbook of this program.

#include <QtGlobal>

namespace ooxml {

struct PackageLimits {
    qint64 maxPackageSize = qint64(256) << 20; // bytes of the zip itself
    int maxParts = 10000;                      // entries in the zip
    qint64 maxPartSize = qint64(64) << 20;     // bytes of one part, unpacked
    qint64 maxTotalSize = qint64(256) << 20;   // bytes of all parts, unpacked
    int maxRatio = 200;                        // unpacked to packed size of one part ...
    qint64 ratioCheckedFrom = qint64(1) << 20; // ... unpacked to at least this many bytes
};

} // namespace ooxml
