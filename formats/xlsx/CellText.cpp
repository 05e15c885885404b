#include "formats/xlsx/CellText.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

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

// Where the office suites may end a line, after the rules for breaking Latin text they
// follow. Each character belongs to a class; whether a line may break between two
// characters depends on their classes and, for numbers and blanks, on a little context.
enum class Lb : unsigned char {
    AL, // letters and most signs
    NU, // digits
    ID, // ideographs, kana, full-width letters
    SP, // the blank
    GL, // glue: no-break space, word joiner
    ZW, // zero-width space
    BA, // break after: tab, "|", en dash
    HY, // "-"
    B2, // em dash
    BB, // break before
    CL, // closing punctuation: ")" "]" "}" "，" "。" "、" "）" "》"
    OP, // opening punctuation: "(" "[" "{" "（" "《"
    QU, // quotes
    EX, // "!" "?"
    IS, // "," "." ":" ";"
    SY, // "/" "\"
    PR, // prefixes of numbers: "$" "+" "£"
    PO, // postfixes of numbers: "%" "‰"
    NS, // no starters: "：" "；" "々"
    IN, // "…"
    CM, // combining marks and control characters
};

Lb asciiClass(char32_t c)
{
    if (c < 0x20 || c == 0x7F)
        return c == U'\t' ? Lb::BA : Lb::CM;
    if ((c >= U'0' && c <= U'9'))
        return Lb::NU;
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
        return Lb::AL;
    switch (c) {
    case U' ': return Lb::SP;
    case U'!': case U'?': return Lb::EX;
    case U'"': case U'\'': return Lb::QU;
    case U'$': case U'+': return Lb::PR;
    case U'%': return Lb::PO;
    case U'(': case U'[': case U'{': return Lb::OP;
    case U')': case U']': case U'}': return Lb::CL;
    case U',': case U'.': case U':': case U';': return Lb::IS;
    case U'-': return Lb::HY;
    case U'/': case U'\\': return Lb::SY;
    case U'|': return Lb::BA;
    default: return Lb::AL;
    }
}

Lb lineBreakClass(char32_t c)
{
    if (c < 0x80)
        return asciiClass(c);
    if (c < 0x2000) {
        switch (c) {
        case 0xA0: return Lb::GL;
        case 0xA1: case 0xBF: return Lb::OP;
        case 0xA2: return Lb::PO;
        case 0xA3: case 0xA4: case 0xA5: case 0xB1: return Lb::PR;
        case 0xAB: case 0xBB: return Lb::QU;
        case 0xAD: return Lb::BA;
        case 0xB4: return Lb::BB;
        default: break;
        }
        return c >= 0x300 && c < 0x370 ? Lb::CM : Lb::AL;
    }
    if (c < 0x2E80) {
        if (c <= 0x200A)
            return c == 0x2007 ? Lb::GL : Lb::BA;
        switch (c) {
        case 0x200B: return Lb::ZW;
        case 0x2010: case 0x2012: case 0x2013: case 0x2027: return Lb::BA;
        case 0x2011: case 0x202F: case 0x2060: return Lb::GL;
        case 0x2014: return Lb::B2;
        case 0x2018: case 0x2019: case 0x201B: case 0x201C: case 0x201D: case 0x201F: case 0x2039: case 0x203A:
            return Lb::QU;
        case 0x201A: case 0x201E: return Lb::OP;
        case 0x2024: case 0x2025: case 0x2026: return Lb::IN;
        case 0x203C: case 0x203D: return Lb::NS;
        case 0x2044: return Lb::IS;
        case 0x2103: return Lb::PO;
        case 0x2116: return Lb::PR;
        default: break;
        }
        if (c >= 0x2030 && c <= 0x2037)
            return Lb::PO;
        if (c >= 0x20A0 && c <= 0x20CF)
            return Lb::PR;
        return Lb::AL;
    }
    switch (c) {
    case 0x3000: return Lb::BA;
    case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x3015:
    case 0x3017: case 0x3019: case 0x301B: case 0x301E: case 0x301F: case 0xFF09: case 0xFF0C: case 0xFF0E:
    case 0xFF3D: case 0xFF5D: case 0xFF60: case 0xFF61: case 0xFF63: case 0xFF64:
        return Lb::CL;
    case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3016: case 0x3018:
    case 0x301A: case 0x301D: case 0xFF08: case 0xFF3B: case 0xFF5B: case 0xFF5F: case 0xFF62:
        return Lb::OP;
    case 0x3005: case 0x301C: case 0x303B: case 0x30FB: case 0x30FC: case 0xFF1A: case 0xFF1B:
        return Lb::NS;
    case 0xFF01: case 0xFF1F: return Lb::EX;
    case 0xFF04: case 0xFFE1: case 0xFFE5: case 0xFFE6: return Lb::PR;
    case 0xFF05: case 0xFFE0: return Lb::PO;
    default: break;
    }
    if ((c >= 0x2E80 && c < 0xA4D0) || (c >= 0xAC00 && c < 0xD7B0) || (c >= 0xF900 && c < 0xFB00) ||
        (c >= 0xFE30 && c < 0xFE50) || (c >= 0xFF00 && c < 0xFFF0) || c >= 0x20000)
        return Lb::ID;
    return Lb::AL;
}

// Whether digits run up to i through separators ("3.14", "1/2", "10,000"): a number the
// line does not break inside.
bool numberRunsTo(const std::u32string &t, qsizetype i)
{
    for (; i >= 0; --i) {
        const Lb k = lineBreakClass(t[i]);
        if (k == Lb::NU)
            return true;
        if (k != Lb::SY && k != Lb::IS)
            return false;
    }
    return false;
}

// Whether a line may break before t[p] (0 < p < size).
bool mayBreakBefore(const std::u32string &t, qsizetype p)
{
    const Lb b = lineBreakClass(t[p]);
    // Never before a blank or a combining mark, nor before closing signs, even after blanks.
    if (b == Lb::SP || b == Lb::CM || b == Lb::CL || b == Lb::EX || b == Lb::IS || b == Lb::SY)
        return false;
    qsizetype q = p - 1;
    Lb a = lineBreakClass(t[q]);
    while (a == Lb::CM && q > 0)
        a = lineBreakClass(t[--q]);
    if (a == Lb::CM)
        a = Lb::AL;
    if (a == Lb::ZW)
        return true;
    if (a == Lb::SP) {
        // After blanks, unless they follow an opening sign.
        while (q > 0 && lineBreakClass(t[q]) == Lb::SP)
            --q;
        const Lb before = lineBreakClass(t[q]);
        return !(before == Lb::OP || (before == Lb::CL && b == Lb::NS) || (before == Lb::B2 && b == Lb::B2));
    }
    if (a == Lb::OP || a == Lb::GL || b == Lb::GL || a == Lb::QU || b == Lb::QU || a == Lb::BB)
        return false;
    if (b == Lb::BA || b == Lb::HY || b == Lb::NS || (a == Lb::B2 && b == Lb::B2))
        return false;
    if (b == Lb::IN && (a == Lb::AL || a == Lb::ID || a == Lb::IN || a == Lb::NU))
        return false;
    // Letters, digits and the signs that go with them hold together.
    switch (a) {
    case Lb::AL:
        return !(b == Lb::AL || b == Lb::NU || b == Lb::PR || b == Lb::OP);
    case Lb::NU:
        return !(b == Lb::AL || b == Lb::NU || b == Lb::PR || b == Lb::PO || b == Lb::OP);
    case Lb::ID:
        return b != Lb::PO;
    case Lb::PR:
        return !(b == Lb::ID || b == Lb::AL || b == Lb::NU ||
                 (b == Lb::OP && p + 1 < qsizetype(t.size()) && lineBreakClass(t[p + 1]) == Lb::NU));
    case Lb::PO:
        return !(b == Lb::AL || b == Lb::NU ||
                 (b == Lb::OP && p + 1 < qsizetype(t.size()) && lineBreakClass(t[p + 1]) == Lb::NU));
    case Lb::IS:
        return !(b == Lb::AL || b == Lb::NU || ((b == Lb::PR || b == Lb::PO) && numberRunsTo(t, q)));
    case Lb::SY:
        return !((b == Lb::NU || b == Lb::PR || b == Lb::PO) && numberRunsTo(t, q));
    case Lb::CL:
        return !(b == Lb::AL || b == Lb::NU || ((b == Lb::PR || b == Lb::PO) && q > 0 && numberRunsTo(t, q - 1)));
    default:
        return true;
    }
}

// Which breaking a character's line follows: Latin text breaks at the places above, Chinese
// text before any character. Blanks, quotes, dashes and the like go with what precedes them.
enum class Script { Latin, Asian, Weak };

Script scriptOf(char32_t c)
{
    if (c == U' ' || c == 0xA0 || c == 0xB2 || c == 0xB3 || c == 0xB9)
        return Script::Weak;
    if (c < 0x300 || (c >= 0x370 && c < 0x590) || (c >= 0x1E00 && c < 0x2000))
        return Script::Latin;
    if ((c >= 0x2E80 && c < 0xD7B0) || (c >= 0xF900 && c < 0xFB00) || (c >= 0xFE30 && c < 0xFE50) ||
        (c >= 0xFF00 && c < 0xFFF0) || c >= 0x20000)
        return Script::Asian;
    return Script::Weak;
}

bool asianAt(const std::u32string &t, qsizetype i, qsizetype paragraphStart, qsizetype paragraphEnd)
{
    for (qsizetype k = i; k >= paragraphStart; --k) {
        const Script s = scriptOf(t[k]);
        if (s != Script::Weak)
            return s == Script::Asian;
    }
    for (qsizetype k = i + 1; k < paragraphEnd; ++k) {
        const Script s = scriptOf(t[k]);
        if (s != Script::Weak)
            return s == Script::Asian;
    }
    return false;
}

// A path is not broken after a slash when a blank before it, not too far back, can take the
// break instead: the whole path goes down.
constexpr qsizetype kPathLookBack = 66;

// Where a line that starts at s and overflows at character m ends: at the last place before m
// where the text may break; failing that, at m, the cell's edge.
qsizetype lineEnd(const std::u32string &t, qsizetype s, qsizetype m, qsizetype paragraphStart,
                  qsizetype paragraphEnd)
{
    if (asianAt(t, m, paragraphStart, paragraphEnd)) {
        // Chinese text breaks before any character, but (as careful typesetting has it) a line
        // starts with no closing sign and ends with no opening one.
        qsizetype k = m;
        while (k > s && (isClosing(t[k]) || isOpening(t[k - 1])))
            --k;
        return k > s ? k : m;
    }
    // The suite takes the place of the character that does not fit, unless it follows a slash.
    if (mayBreakBefore(t, m) && lineBreakClass(t[m - 1]) != Lb::SY)
        return m;
    qsizetype b = m - 1;
    while (b > s && !mayBreakBefore(t, b))
        --b;
    if (b > s && t[b - 1] == U'/') {
        for (qsizetype k = b - 1; k > paragraphStart && b - k < kPathLookBack;) {
            --k;
            if (t[k] == U' ' || t[k] == U'\t' || t[k] == 0x3000) {
                b = k + 1;
                break;
            }
        }
    }
    return b > s ? b : m;
}

// The lines of a text set in a room, counted up to a limit.
struct LineLayout {
    int lines = 0;
    qsizetype lastStart = 0; // where line number `limit` starts
    qsizetype lastEnd = 0;   // and where the line after it starts
};

// Lays text out line by line (see wrappedLineCount); with a limit it stops when line
// limit + 1 starts. A line takes characters until one no longer fits (blanks hang over the
// edge); it then ends where lineEnd says.
LineLayout layOut(const QString &text, double room, int limit)
{
    // Code points, and where each starts in text.
    std::u32string t;
    std::vector<qsizetype> at;
    t.reserve(text.size());
    at.reserve(text.size() + 1);
    for (qsizetype i = 0, next = 0; i < text.size(); i = next) {
        t.push_back(codePointAt(text, i, &next));
        at.push_back(i);
    }
    at.push_back(text.size());
    const qsizetype n = qsizetype(t.size());

    LineLayout out;
    const auto newLine = [&](qsizetype k) {
        if (limit > 0 && out.lines == limit) {
            out.lastEnd = at[k];
            return false;
        }
        ++out.lines;
        out.lastStart = at[k];
        return true;
    };
    for (qsizetype p = 0;;) {
        qsizetype end = p;
        while (end < n && t[end] != U'\n')
            ++end;
        // One paragraph, p to end, line by line.
        for (qsizetype s = p;;) {
            if (!newLine(s))
                return out;
            double used = 0;
            qsizetype m = s;
            for (; m < end; ++m) {
                const int units = unitsOf(t[m]);
                if (units > 0 && !isBlank(t[m]) && m > s && used + units > room)
                    break;
                used += units;
            }
            if (m >= end)
                break;
            s = lineEnd(t, s, m, p, end);
        }
        if (end >= n)
            return out;
        p = end + 1;
    }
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

// Calls each with the units of every word of text, a word ending where a line may break.
template <typename Each>
void forEachWord(const QString &text, Each each)
{
    std::u32string t;
    for (qsizetype i = 0, next = 0; i < text.size(); i = next)
        t.push_back(codePointAt(text, i, &next));
    int units = 0;
    for (qsizetype p = 0; p < qsizetype(t.size()); ++p) {
        if (t[p] == U'\n' || (p > 0 && t[p - 1] != U'\n' && mayBreakBefore(t, p))) {
            each(units);
            units = 0;
        }
        // Blanks at a break belong to no word.
        if (!isBlank(t[p]) && t[p] != U'\n')
            units += unitsOf(t[p]);
    }
    each(units);
}

} // namespace

double sizeKeepingWordsWhole(const QString &text, double columnPoints, double size, double smallest)
{
    QList<int> words;
    forEachWord(text, [&](int units) { words.append(units); });
    // A word of u units takes u half ems.
    const auto fits = [&](int units, double points) {
        return units * points / 2 <= columnPoints - kCellPaddingPoints;
    };
    for (double s = size; s >= smallest - 0.001; s -= 0.5) {
        bool whole = true;
        for (const int units : words)
            whole = whole && (fits(units, s) || !fits(units, smallest));
        if (whole)
            return s;
    }
    return size;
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
