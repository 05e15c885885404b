/*
 * Turns the placement stored in twips into a pixel rectangle for the main window, and back again.
 * Each stored value is first checked as a number, then the rectangle as a whole is checked against
 * the screens, so a damaged store ends in the default placement. Reading and writing must use the
 * same title, since it selects the store.
 */
#include "core/shell/WindowPlacement.h"

#include "core/common/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <cmath>

namespace quendal {

namespace {

// Order matters: kDefaults and the value arrays below are matched by index, and HasStoredSize
// starts at 2 to look at width and height alone.
const char *const kKeys[4] = {"Settings/MainLeft", "Settings/MainTop", "Settings/MainWidth", "Settings/MainHeight"};
constexpr double kDefaults[4] = {1000, 1000, 6500, 6500};

QRect defaultPlacement()
{
    return QRect(twipsToPixels(kDefaults[0]), twipsToPixels(kDefaults[1]), twipsToPixels(kDefaults[2]),
                 twipsToPixels(kDefaults[3]));
}

// A stored value in twips; false when it is there but no usable number.
bool readTwips(const QVariant &stored, double fallback, double &twips)
{
    if (!stored.isValid()) {
        twips = fallback;
        return true;
    }
    bool ok = false;
    twips = stored.toString().trimmed().toDouble(&ok);
    // Far beyond any desktop: a damaged value, not a placement.
    return ok && std::isfinite(twips) && std::fabs(twips) < 1.0e7;
}

} // namespace

std::unique_ptr<QSettings> UserSettings(const QString &appTitle)
{
    // The title becomes a file name: no folder separators in it.
    QString name = appTitle;
    // "a/b" and "a\b" both become "a_b" and so share one store.
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Quendal"), name);
}

QRect PlacementFromStored(const QVariant &left, const QVariant &top, const QVariant &width, const QVariant &height,
                          const QList<QRect> &screens)
{
    const QVariant stored[4] = {left, top, width, height};
    double twips[4];
    // One unusable value discards all four, so a good left edge is never combined with a default
    // width.
    for (int i = 0; i < 4; ++i)
        if (!readTwips(stored[i], kDefaults[i], twips[i]))
            return defaultPlacement();
    const QRect r(twipsToPixels(twips[0]), twipsToPixels(twips[1]), twipsToPixels(twips[2]), twipsToPixels(twips[3]));
    if (r.width() <= 0 || r.height() <= 0)
        return defaultPlacement();
    // A partial overlap with one screen is enough to keep the placement.
    for (const QRect &screen : screens)
        if (screen.intersects(r))
            return r;
    return screens.isEmpty() ? r : defaultPlacement();
}

QList<QRect> AvailableScreens()
{
    QList<QRect> areas;
    for (const QScreen *s : QGuiApplication::screens())
        areas << s->availableGeometry();
    return areas;
}

QRect ReadPlacement(const QString &appTitle)
{
    const auto settings = UserSettings(appTitle);
    return PlacementFromStored(settings->value(QLatin1String(kKeys[0])), settings->value(QLatin1String(kKeys[1])),
                               settings->value(QLatin1String(kKeys[2])), settings->value(QLatin1String(kKeys[3])),
                               AvailableScreens());
}

bool HasStoredSize(const QString &appTitle)
{
    const auto settings = UserSettings(appTitle);
    double twips = 0;
    for (int i = 2; i < 4; ++i) {
        const QVariant stored = settings->value(QLatin1String(kKeys[i]));
        // A missing value is refused first, because readTwips would accept it and hand back the
        // default.
        if (!stored.isValid() || !readTwips(stored, kDefaults[i], twips) || twipsToPixels(twips) <= 0)
            return false;
    }
    return true;
}

QRect GrowToHold(const QRect &window, const QSize &needed, const QRect &available, const QSize &frame)
{
    const QSize room = available.size() - frame;
    // The outer qMax keeps a window from shrinking when there is less room than it already takes:
    // now 800, wanted 1200, most 700 stays 800.
    auto grown = [](int now, int wanted, int most) { return now >= wanted ? now : qMax(now, qMin(wanted, most)); };
    QRect r(window.topLeft(), QSize(grown(window.width(), needed.width(), room.width()),
                                    grown(window.height(), needed.height(), room.height())));
    // Only a window that grew is moved: one the user placed stays where it is.
    if (r.size() == window.size())
        return r;
    // Example across: available 0 to 1000, frame 10, window at 700 grown from 200 to 500. Its
    // outer width is 510, 700 + 510 passes 1000, so it moves left to 490.
    const QSize outer = r.size() + frame;
    if (r.x() + outer.width() > available.x() + available.width())
        r.moveLeft(available.x() + available.width() - outer.width());
    if (r.y() + outer.height() > available.y() + available.height())
        r.moveTop(available.y() + available.height() - outer.height());
    // Last, so that a window larger than the area keeps its top left corner visible and overhangs
    // at the right or bottom.
    r.moveTo(qMax(r.x(), available.x()), qMax(r.y(), available.y()));
    return r;
}

void WritePlacement(const QString &appTitle, const QRect &pixels)
{
    const auto settings = UserSettings(appTitle);
    const int values[4] = {pixels.x(), pixels.y(), pixels.width(), pixels.height()};
    for (int i = 0; i < 4; ++i)
        settings->setValue(QLatin1String(kKeys[i]), QString::number(std::lround(pixelsToTwips(values[i]))));
    settings->sync();
}

} // namespace quendal
