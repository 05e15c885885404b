#pragma once
// Caption labels sized to their text. A panel's labels keep their design
// place where their text fits it; a longer text (a caption from the metadata,
// a bold caption of a required field, a larger font) first widens the label
// into the free room on its right, up to the next control of its row or the
// edge of its container, and where even that is too narrow, wraps onto more
// lines and makes the label taller. A label designed for several lines wraps
// in its design width and grows downwards; a one-line label grows about its
// middle, so that it stays level with its field.

#include <QRect>

class QLabel;

namespace dossora {

// Places the label so that its whole text shows, starting from its design
// place in pixels. An empty label keeps its design place.
void fitCaption(QLabel &label, const QRect &design);

} // namespace dossora
