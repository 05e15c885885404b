#pragma once
// How a cell format places its text; an empty value leaves that setting to the style.

#include <QString>

namespace xlsx {

struct CellAlignment {
    QString horizontal; // "left", "center", "right", "general", ...
    QString vertical;   // "top", "center", "bottom", ...
    bool wrapText = false;

    bool operator==(const CellAlignment &) const = default;
};

} // namespace xlsx
