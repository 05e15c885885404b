#pragma once
// Caps on a rowset file read from outside: a file beyond any of them is refused whole,
// before it can fill memory. The defaults fit any table a data package carries.

#include <QtGlobal>

namespace rowset {

struct RowsetLimits {
    qint64 maxBytes = qint64(128) << 20; // bytes of the file
    int maxRows = 1000000;
    int maxColumns = 1000;
};

} // namespace rowset
