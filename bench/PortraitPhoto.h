#pragma once
// A small head-and-shoulders picture standing in for a candidate's photo:
// 120 × 160 pixels, a few kilobytes of JPEG. The awkward forms are the same
// picture as a scan far too large for the program, or in another format.

#include "bench/Rng.h"

#include <QByteArray>
#include <QImage>

namespace gendb {

class PortraitPhoto {
public:
    static constexpr int Width = 120;
    static constexpr int Height = 160;
    // The large form: a grainy scan of eight times the size on each side.
    static constexpr int LargeScale = 8;

    static QImage picture(Rng &rng);

    // Each is empty when its image writer is missing or fails.
    static QByteArray jpeg(Rng &rng);
    // Well over 300 KB: the picture scaled up, with scanner grain that JPEG cannot squeeze.
    static QByteArray largeJpeg(Rng &rng);
    static QByteArray png(Rng &rng);

private:
    static QByteArray encode(const QImage &image, const char *format, int quality);
};

} // namespace gendb
