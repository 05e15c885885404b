#pragma once
// How a worksheet is laid out on printed pages.

namespace xlsx {

// The paper sizes by the numbers the format gives them.
inline constexpr int kPaperLetter = 1;
inline constexpr int kPaperA4 = 9;

struct PageSetup {
    bool landscape = false;
    // Scaled to fit the pages below instead of printed at its own size.
    bool fitToPage = false;
    // Pages across and down when fitted; 0 lets that direction run over as many as it needs.
    int fitToWidth = 1;
    int fitToHeight = 1;
    // Setting 0 keeps the sheet's paper; a sheet without one prints on Letter.
    int paperSize = 0;

    bool operator==(const PageSetup &) const = default;
};

// The page's margins in inches, as the format keeps them; header and footer are the
// distances of their lines from the paper's edge.
struct PageMargins {
    double left = 0.7;
    double right = 0.7;
    double top = 0.75;
    double bottom = 0.75;
    double header = 0.3;
    double footer = 0.3;

    bool operator==(const PageMargins &) const = default;
};

// The width in points between the left and right margins of the page the set-up prints
// on; an unknown paper counts as Letter.
double printableWidth(const PageSetup &setup, const PageMargins &margins);

} // namespace xlsx
