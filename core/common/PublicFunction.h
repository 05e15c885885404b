#pragma once
// Text and SQL helpers shared by every window: display conversion of field
// values, padding, null defaults in SQL, and queries on the shared connection.

#include "platform/Db.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace quendal {

// The text with blanks (U+0020 only) removed at both ends; tabs, line breaks
// and full-width spaces stay.
QString trimSpaces(const QString &text);

// Empty, null, or nothing but blanks.
bool isBlankValue(const QVariant &value);

// GetFieldStr's display modes. The list windows' column tables hold a mode per
// column as a whole number, so the modes stay numbers; any other number is a mode too.
namespace FieldStrMode {
inline constexpr int Trimmed = 0;     // blank -> " ", else the text with blanks removed at both ends
inline constexpr int ZeroIfBlank = 1; // blank -> "0", else the text unchanged
inline constexpr int Date = 2;        // blank -> "", else the date as "yyyy-MM-dd" (text that is no date stays)
} // namespace FieldStrMode

// Display text of a field value by mode (FieldStrMode); any other mode: blank ->
// "", else the text unchanged.
QString GetFieldStr(const QVariant &value, int mode);
// GetFieldStr of a value given as its text (nullopt for Null), made only where it
// must be: the view points into `text`, a constant or `made`.
QStringView GetFieldStrView(std::optional<QStringView> text, int mode, QString &made);

// The value's text with blanks removed at both ends, filled up to `length` with
// the first character of `fill`, on the left or the right. Throws RunError for a
// null value, an empty fill or a text longer than `length`.
QString PadStr(const QVariant &value, int length, const QString &fill, bool onLeft);

// The text with the whole fill text repeated once per missing character, before
// it for side 0, after it for side 1; any other side, or a text already as long
// as `length`, gives the text unchanged.
QString PadStrBySide(const QString &text, int side, const QString &fill, int length);

// " IIf(field is null,default,field)" for numeric defaults,
// " IIf(field is null,'default',field)" otherwise (note the leading blank).
QString GetIIfNullSql(const QString &field, const QString &defaultValue, bool numeric);

// The whole result of a query on the shared connection (AppState::DbConn); values
// that users type go in `params`. Throws platform::db::DbError on failure.
platform::db::RowSet GetRecordset(const QSqlDatabase &conn, const QString &sql, const QVariantList &params = {});

} // namespace quendal
