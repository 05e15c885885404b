#pragma once
// A small head-and-shoulders picture as JPEG bytes, standing in for a
// candidate's photo: 120 × 160 pixels, a few kilobytes.

#include "Rng.h"

#include <QByteArray>

namespace gendb {

class PortraitPhoto {
public:
    static constexpr int Width = 120;
    static constexpr int Height = 160;

    // Empty when the JPEG writer is missing or fails.
    static QByteArray jpeg(Rng &rng);
};

} // namespace gendb
