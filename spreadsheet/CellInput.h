#pragma once
// How texts given to the component become cell values: the parts of a separated text, and
// the few typed texts that are taken as numbers.

#include <QString>
#include <QStringList>
#include <optional>

namespace tabulor {

// The parts of text separated by "," or "，", one per column. A separator at the end opens
// no further column; an empty text has no parts.
QStringList separatedParts(const QString &text);

// The number a typed text stands for, when it is a plain decimal integer: an optional "-",
// then "0" or up to 15 digits without a leading zero, nothing else. Every other text
// ("01", "1.5", "2024-01-01", " 12", longer digit runs) stays text, so that codes, dates
// and identity numbers keep their exact form.
std::optional<double> plainDecimalNumber(const QString &text);

} // namespace tabulor
