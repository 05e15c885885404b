#pragma once
// Pictures shown inline in the text: which bytes are a picture, how large it is shown and
// the drawing that shows it; not part of the public interface.

#include "formats/docx/WordXml.h"

#include <QByteArray>
#include <QString>

namespace docx::detail {

struct ImageInfo {
    QString extension;   // "jpeg" or "png", the name of its part ends so
    QString contentType; // "image/jpeg" or "image/png"
    qint64 widthEmu = 0; // its own size, from its pixels and resolution
    qint64 heightEmu = 0;
};

// JPEG or PNG bytes that decode as such; false, with the reason in error, otherwise.
bool probeImage(const QByteArray &bytes, ImageInfo *info, QString *error);

struct Extent {
    qint64 cx = 0;
    qint64 cy = 0;
};

// The size a picture at node is shown in: the width of the cell that holds node and no
// more than the set height of the rows the cell covers (all of them for a cell merged
// downwards), else its own size, no wider than the page's text. The aspect ratio is kept.
Extent fitPicture(const Wml &w, const ImageInfo &image, const pugi::xml_node &node, const pugi::xml_node &body);

// The highest wp:docPr id under root; 0 when there is none.
quint32 highestDrawingId(const pugi::xml_node &root);

// Appends to run a w:drawing that shows the image of relationship relationshipId inline.
void appendInlinePicture(const Wml &w, pugi::xml_node run, const pugi::xml_node &root, const QString &relationshipId,
                         quint32 id, const QString &name, Extent extent);

} // namespace docx::detail
