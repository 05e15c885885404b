#include "formats/xlsx/CellText.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <string_view>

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

namespace {

// Asked for every character laid out: kept here, where the layout inlines it.
inline bool wide(char32_t c)
{
    if (c < 0x370)
        return false;
    // Half-width katakana, hangul and signs.
    return !((c >= 0xFF61 && c <= 0xFFDC) || (c >= 0xFFE8 && c <= 0xFFEE));
}

} // namespace

bool isWideCharacter(char32_t c) { return wide(c); }

namespace {

int unitsOf(char32_t c) { return c < 0x20 ? 0 : wide(c) ? 2 : 1; }

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// Ideographs, letters and digits, most of a cell's text, are no punctuation: they are
// answered without searching the lists below (this runs for every character laid out).
bool isPlainLetter(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0x4E00 && c <= 0x9FFF);
}

// Punctuation a line may not start with: it stays with what it follows.
bool isClosing(char32_t c)
{
    if (isPlainLetter(c))
        return false;
    static const std::u32string_view closing = U"，。、；：？！）》」』〉】〕｝〗”’…‥·・—–％‰℃,.;:?!)]}%";
    return closing.find(c) != std::u32string_view::npos;
}

// Punctuation a line may not end with: it goes with what follows it.
bool isOpening(char32_t c)
{
    if (isPlainLetter(c))
        return false;
    static const std::u32string_view opening = U"（《「『〈【〔｛〖“‘([{";
    return opening.find(c) != std::u32string_view::npos;
}

// The code point at i, and where the next one starts.
char32_t codePointAt(const QString &text, qsizetype i, qsizetype *next)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *next = i + 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    *next = i + 1;
    return c;
}

// The units the longest line of text takes, counted without copying the text (this runs
// for every cell of a filled list); *lines says how many lines it has.
int longestLine(const QString &text, int *lines)
{
    int longest = 0;
    int units = 0;
    *lines = 1;
    for (qsizetype i = 0, next = 0; i < text.size(); i = next) {
        const char32_t c = codePointAt(text, i, &next);
        if (c == U'\n') {
            longest = qMax(longest, units);
            units = 0;
            ++*lines;
            continue;
        }
        // Control characters (the CR of a CR LF) take no room.
        units += unitsOf(c);
    }
    return qMax(longest, units);
}

// The lines of a text set in a room, counted up to a limit.
struct LineLayout {
    int lines = 0;
    qsizetype lastStart = 0; // where line number `limit` starts
    qsizetype lastEnd = 0;   // and where the line after it starts
};

// Lays text out line by line (see wrappedLineCount); with a limit it stops when line
// limit + 1 starts.
LineLayout layOut(const QString &text, double room, int limit)
{
    LineLayout out;
    bool stopped = false;
    const auto newLine = [&](qsizetype at) {
        if (limit > 0 && out.lines == limit) {
            out.lastEnd = at;
            stopped = true;
            return;
        }
        ++out.lines;
        out.lastStart = at;
    };
    qsizetype i = 0;
    while (!stopped) {
        // One paragraph: up to the next line break.
        newLine(i);
        if (stopped)
            break;
        double used = 0;
        qsizetype next = 0;
        while (i < text.size() && !stopped) {
            const qsizetype start = i;
            char32_t c = codePointAt(text, i, &next);
            if (c == U'\n')
                break;
            // A piece: a run of blanks, or opening punctuation, one wide character or a word of
            // narrow ones, then closing punctuation.
            double width = 0;
            if (isBlank(c)) {
                while (i < text.size() && isBlank(c)) {
                    width += unitsOf(c);
                    i = next;
                    if (i < text.size())
                        c = codePointAt(text, i, &next);
                }
                used += width; // blanks at the end of a line hang over its edge
                continue;
            }
            const auto take = [&] {
                width += unitsOf(c);
                i = next;
                c = i < text.size() ? codePointAt(text, i, &next) : U'\n';
            };
            while (isOpening(c))
                take();
            if (wide(c))
                take();
            else
                while (c != U'\n' && !isBlank(c) && !wide(c))
                    take();
            while (isClosing(c))
                take();
            if (used + width <= room) {
                used += width;
            } else if (width <= room) {
                newLine(start);
                used = width;
            } else {
                // Longer than a line: broken where the line is full.
                for (qsizetype k = start, after = 0; k < i && !stopped; k = after) {
                    const int units = unitsOf(codePointAt(text, k, &after));
                    if (used > 0 && used + units > room) {
                        newLine(k);
                        used = 0;
                    }
                    used += units;
                }
            }
        }
        if (stopped || i >= text.size())
            break;
        ++i; // the line break
    }
    return out;
}

} // namespace

int longestLineUnits(const QString &text)
{
    int lines = 0;
    return longestLine(text, &lines);
}

double columnWidthFor(const QString &text)
{
    int lines = 0;
    const int longest = longestLine(text, &lines);
    if (longest == 0)
        return 0;
    const double width = std::trunc((longest * kDigitPixels + kPaddingPixels) / kDigitPixels * 256.0) / 256.0;
    return qMin(width, kMaxWidth);
}

namespace {

// Whether text stands on one line without being laid out.
bool fitsOneLine(const QString &text, double room)
{
    // No character takes more than two units: most cells of a table are shorter than that
    // counts and are done without measuring.
    if (2.0 * double(text.size()) <= room && !text.contains(QLatin1Char('\n')))
        return true;
    int paragraphs = 0;
    return longestLine(text, &paragraphs) <= room && paragraphs == 1;
}

} // namespace

int wrappedLineCount(const QString &text, double room)
{
    room = qMax(room, 0.0);
    return fitsOneLine(text, room) ? 1 : qMax(1, layOut(text, room, 0).lines);
}

namespace {

// text cut where layout stopped, its last line ending in "…".
QString cutWhereStopped(const QString &text, double room, const LineLayout &layout)
{
    // The last line shown keeps what leaves room for the ellipsis.
    QString last = text.mid(layout.lastStart, layout.lastEnd - layout.lastStart);
    const auto trimEnd = [&] {
        while (!last.isEmpty() && (last.back().isSpace() || last.back().category() == QChar::Other_Control))
            last.chop(1);
    };
    trimEnd();
    const int ellipsis = unitsOf(U'…');
    while (!last.isEmpty() && longestLineUnits(last) + ellipsis > room) {
        last.chop(last.size() >= 2 && last.back().isLowSurrogate() && last.at(last.size() - 2).isHighSurrogate() ? 2
                                                                                                                 : 1);
        trimEnd();
    }
    return text.left(layout.lastStart) + last + QStringLiteral("…");
}

} // namespace

QString textCutToLines(const QString &text, double room, int maxLines)
{
    maxLines = qMax(1, maxLines);
    room = qMax(room, 0.0);
    const LineLayout layout = layOut(text, room, maxLines);
    return layout.lastEnd == 0 ? text : cutWhereStopped(text, room, layout);
}

int wrappedLinesUpTo(const QString &text, double room, int maxLines, QString *cut)
{
    maxLines = qMax(1, maxLines);
    room = qMax(room, 0.0);
    if (fitsOneLine(text, room))
        return 1;
    const LineLayout layout = layOut(text, room, maxLines);
    if (layout.lastEnd == 0)
        return qMax(1, layout.lines);
    *cut = cutWhereStopped(text, room, layout);
    return maxLines + 1;
}

} // namespace xlsx
