#include "formats/xlsx/CellText.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace xlsx {

namespace {

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Whether "_xHHHH_" starts at i.
bool escapeAt(const QString &text, qsizetype i)
{
    if (i + 7 > text.size() || text[i] != QLatin1Char('_') || (text[i + 1] != QLatin1Char('x')) ||
        text[i + 6] != QLatin1Char('_'))
        return false;
    for (qsizetype k = 2; k < 6; ++k)
        if (!isHex(text[i + k]))
            return false;
    return true;
}

QString escaped(char16_t c)
{
    return QLatin1String("_x") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
           QLatin1Char('_');
}

// Widths are counted in the width of a digit of the default font (7 pixels) plus the
// cell's padding, as the sheet's column width attribute is defined.
constexpr double kDigitPixels = 7.0;
constexpr double kPaddingPixels = 5.0;
constexpr double kMaxWidth = 255.0;

// Whether the character at i has to be written as "_xHHHH_".
bool needsEscape(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    const bool control = c < 0x20 && c != u'\t' && c != u'\n';
    const bool nonCharacter = c == 0xFFFE || c == 0xFFFF;
    // A surrogate is only writable as half of a pair.
    bool loneSurrogate = false;
    if (QChar::isHighSurrogate(c))
        loneSurrogate = i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    else if (QChar::isLowSurrogate(c))
        loneSurrogate = i == 0 || !text[i - 1].isHighSurrogate();
    return control || nonCharacter || loneSurrogate || (c == u'_' && escapeAt(text, i));
}

} // namespace

QString numberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

QString encodeCellText(const QString &text)
{
    // Most texts need no escape and are returned as they are.
    qsizetype first = 0;
    while (first < text.size() && !needsEscape(text, first))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    out.reserve(text.size() + 6);
    for (qsizetype i = first; i < text.size(); ++i) {
        if (needsEscape(text, i))
            out += escaped(text[i].unicode());
        else
            out += text[i];
    }
    return out;
}

QString decodeCellText(const QString &stored)
{
    if (!stored.contains(QLatin1String("_x")))
        return stored;
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (escapeAt(stored, i)) {
            out += QChar(char16_t(stored.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
        } else {
            out += stored[i];
        }
    }
    return out;
}

bool needsSpacePreserved(const QString &stored)
{
    if (stored.isEmpty())
        return false;
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
    };
    return blank(stored.front()) || blank(stored.back()) || stored.contains(QLatin1String("  ")) ||
           stored.contains(QLatin1Char('\n')) || stored.contains(QLatin1Char('\t'));
}

bool isWideCharacter(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

namespace {

// The units the longest line of text takes, counted without copying the text (this runs
// for every cell of a filled list); *lines says how many lines it has.
int longestLineUnits(const QString &text, int *lines)
{
    int longest = 0;
    int units = 0;
    *lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c == u'\n') {
            longest = qMax(longest, units);
            units = 0;
            ++*lines;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        // Control characters (the CR of a CR LF) take no room.
        units += c < 0x20 ? 0 : isWideCharacter(c) ? 2 : 1;
    }
    return qMax(longest, units);
}

} // namespace

double columnWidthFor(const QString &text)
{
    int lines = 0;
    const int longest = longestLineUnits(text, &lines);
    if (longest == 0)
        return 0;
    const double width = std::trunc((longest * kDigitPixels + kPaddingPixels) / kDigitPixels * 256.0) / 256.0;
    return qMin(width, kMaxWidth);
}

int wrappedLineCount(const QString &text, double columnWidth)
{
    const double room = qMax(1.0, columnWidth - kPaddingPixels / kDigitPixels);
    // No character takes more than two units: most cells of a table are shorter than that
    // counts and are done without measuring.
    if (2.0 * double(text.size()) <= room && !text.contains(QLatin1Char('\n')))
        return 1;
    int paragraphs = 0;
    if (longestLineUnits(text, &paragraphs) <= room && paragraphs == 1)
        return 1;
    const auto units = [](char32_t c) { return c < 0x20 ? 0 : isWideCharacter(c) ? 2 : 1; };
    const auto blank = [](char32_t c) { return c == U' ' || c == U'\t'; };
    int lines = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        ++lines;
        const QList<uint> chars = paragraph.toUcs4();
        double used = 0;
        qsizetype i = 0;
        while (i < chars.size()) {
            const char32_t c = chars[i];
            // A piece is one wide character, a run of blanks or a word of narrow characters.
            qsizetype end = i + 1;
            if (!isWideCharacter(c))
                while (end < chars.size() && !isWideCharacter(chars[end]) && blank(chars[end]) == blank(c))
                    ++end;
            double width = 0;
            for (qsizetype k = i; k < end; ++k)
                width += units(chars[k]);
            if (blank(c) || used + width <= room) {
                used += width; // blanks at the end of a line hang over its edge
            } else if (width <= room) {
                ++lines;
                used = width;
            } else {
                for (qsizetype k = i; k < end; ++k) {
                    if (used > 0 && used + units(chars[k]) > room) {
                        ++lines;
                        used = 0;
                    }
                    used += units(chars[k]);
                }
            }
            i = end;
        }
    }
    return qMax(1, lines);
}

} // namespace xlsx
