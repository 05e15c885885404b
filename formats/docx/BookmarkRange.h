#pragma once
// Where a bookmark stands in the main document and how its content is replaced; not part
// of the public interface.

#include "formats/docx/WordXml.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace docx::detail {

struct BookmarkRange {
    pugi::xml_node start; // w:bookmarkStart
    pugi::xml_node end;   // the w:bookmarkEnd with the same id, after start
};

enum class Lookup { Found, Missing, Broken };

// The first bookmark of that name under body, ignoring letter case. Broken, with the
// reason in error, when it has no end after its start.
Lookup findBookmark(const Wml &w, const pugi::xml_node &body, const QString &name, BookmarkRange *range,
                    QString *error);
// The names of every bookmark under body, in document order.
QStringList bookmarkNames(const Wml &w, const pugi::xml_node &body);

// The body, table cell or text box whose text holds node.
pugi::xml_node storyOf(const Wml &w, const pugi::xml_node &node);

// Replaces everything between the range's ends by one new run, which fill gives its
// content; the run takes the formatting of the first run replaced, else of the run before
// the bookmark. Paragraphs the range spans become one. The range then encloses the new
// run. False, with the reason in error and nothing changed, when the ends stand in
// different cells or a table lies between them.
bool replaceRange(const Wml &w, const BookmarkRange &range, const std::function<void(pugi::xml_node run)> &fill,
                  QString *error);

// The text between the range's ends, paragraphs joined by LF.
QString rangeText(const Wml &w, const BookmarkRange &range);

// The run properties a new run in paragraph takes when it holds no run to copy them from:
// those of the paragraph mark, without its revision marks. Empty when it has none.
void copyMarkFormatting(const Wml &w, const pugi::xml_node &paragraph, pugi::xml_node run);

} // namespace docx::detail
