#pragma once
// How a worksheet is laid out on printed pages.

namespace xlsx {

struct PageSetup {
    bool landscape = false;
    // Scaled to fit the pages below instead of printed at its own size.
    bool fitToPage = false;
    // Pages across and down when fitted; 0 lets that direction run over as many as it needs.
    int fitToWidth = 1;
    int fitToHeight = 1;

    bool operator==(const PageSetup &) const = default;
};

} // namespace xlsx
