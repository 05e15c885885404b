#include "spreadsheet/CellInput.h"

namespace tabulor {

namespace {

bool isSeparator(QChar c) { return c == u',' || c == u'，'; }

// More digits than a double holds exactly would change the value silently.
constexpr int kMaxNumberDigits = 15;

} // namespace

QStringList separatedParts(const QString &text)
{
    QStringList parts;
    if (text.isEmpty())
        return parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i])) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    if (start < text.size())
        parts << text.mid(start);
    return parts;
}

std::optional<double> plainDecimalNumber(const QString &text)
{
    const QStringView digits = text.startsWith(u'-') ? QStringView(text).mid(1) : QStringView(text);
    if (digits.isEmpty() || digits.size() > kMaxNumberDigits)
        return std::nullopt;
    if (digits.size() > 1 && digits.front() == u'0')
        return std::nullopt;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const double value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // "-0" is zero; a negative zero would show as "-0" in some readers.
    return text.startsWith(u'-') && value != 0 ? -value : value;
}

} // namespace tabulor
