#pragma once
// Lengths in twips (1440 to the inch) as pixels of the primary screen.

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace quendal {

inline int twipsToPixels(double twips)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return int(std::lround(twips * dpi / 1440.0));
}

inline double pixelsToTwips(int pixels)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return pixels * 1440.0 / dpi;
}

} // namespace quendal
