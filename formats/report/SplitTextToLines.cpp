#include "formats/report/SplitTextToLines.h"

#include <QStringEncoder>

namespace report {

namespace {

constexpr QChar Marker(0x7f);
const QString Indent(4, Marker);
const QString Crlf = QStringLiteral("\r\n");

bool isBreakBlocking(QChar c)
{
    static const QString marks = QStringLiteral("、%，,.。;；）)《》？?：:“”!！");
    return marks.contains(c);
}

// Units of the character (or surrogate pair) at i, by its length in GBK.
class GbkWidth {
public:
    int operator()(const QString &text, qsizetype i)
    {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80)
            return 1;
        if (c.isSurrogate() || !m_encoder.isValid())
            return 2;
        // GBK writes what it cannot carry as "?": such a character is drawn wide.
        const QByteArray bytes = m_encoder.encode(QStringView(text).mid(i, 1));
        return bytes == "?" ? 2 : int(bytes.size());
    }

private:
    QStringEncoder m_encoder{"GBK"};
};

// Characters the unit at i takes: 2 for a surrogate pair.
qsizetype lengthAt(const QString &text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString prepare(const QString &text)
{
    QString prepared = Indent + trimBlanks(text);
    const QString emptyLine = Crlf + Crlf;
    while (prepared.contains(emptyLine))
        prepared.replace(emptyLine, Crlf);
    // Each further paragraph: its own leading and trailing blanks go, the indent comes.
    qsizetype at = prepared.indexOf(Crlf);
    while (at >= 0) {
        const qsizetype restStart = at + 2;
        prepared = prepared.left(restStart) + Indent + trimBlanks(prepared.mid(restStart));
        at = prepared.indexOf(Crlf, restStart + Indent.size());
    }
    prepared.replace(QLatin1Char(' '), QString(2, Marker));
    return prepared;
}

} // namespace

QStringList SplitTextToLines(const QString &text, int width, const QVector<int> &blockSizes, int &lineCount,
                             QString &wrapped)
{
    const QString prepared = prepare(text);
    const qsizetype n = prepared.size();
    const int limit = 2 * qMax(width, 1);
    GbkWidth unitsOf;

    QStringList blocks;
    lineCount = 0;
    wrapped.clear();
    qsizetype blockNumber = 1;
    qsizetype quota = blockSizes.isEmpty() ? 0 : blockSizes.first();
    qsizetype handedOut = 0;

    qsizetype pos = 0;
    qsizetype lineStart = 0;
    while (pos < n) {
        QString line;
        int units = 1;
        for (;;) {
            const QChar c = prepared.at(pos);
            const qsizetype len = lengthAt(prepared, pos);
            if (c == u'\r') {
                // The line keeps the CR; the LF opens the next line and takes no unit.
                line = prepared.mid(lineStart, pos + 1 - lineStart);
                lineStart = pos + 1;
                pos += 2;
                break;
            }
            if (units > limit - 2) {
                // This character ends the line, and a break-blocking mark behind it joins it.
                const qsizetype next = pos + len;
                const qsizetype end = next < n && isBreakBlocking(prepared.at(next)) ? next + 1 : next;
                line = prepared.mid(lineStart, end - lineStart) + Crlf;
                lineStart = end;
                pos = end;
                break;
            }
            units += unitsOf(prepared, pos) - 1;
            pos += len;
            if (pos >= n) {
                line = prepared.mid(lineStart) + Crlf;
                lineStart = pos;
                break;
            }
            ++units;
        }
        wrapped += line;
        ++lineCount;
        if (lineCount == quota) {
            ++blockNumber;
            if (blockNumber <= blockSizes.size())
                quota += blockSizes.at(blockNumber - 1);
            blocks.append(wrapped.mid(handedOut));
            handedOut = wrapped.size();
        }
    }
    if (blockNumber <= blockSizes.size() && lineCount < quota)
        blocks.append(wrapped.mid(handedOut));
    return blocks;
}

} // namespace report
