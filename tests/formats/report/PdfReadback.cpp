/*
 * Runs poppler's command-line tools on a PDF and turns what they print into text, words with
 * boxes, a page size and font names. The readers hand their arguments to one helper that starts
 * the process, waits for it and returns its standard output, which they pass on or pick apart. A
 * tool that fails gives empty output, so a reader's result is then empty too and the caller sees
 * no separate error.
 */
#include "tests/formats/report/PdfReadback.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Blocks for at most 60 seconds. A program that does not start, runs out of time, crashes or exits
// with a code other than 0 gives a null string, which isEmpty() does not tell from a run that
// printed nothing.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString unescapeXml(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // Last, so that the "&" it yields is not taken for the start of another entity: "&amp;lt;"
    // becomes "&lt;", not "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

} // namespace

bool havePopplerTools()
{
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    }
    return true;
}

QString pdfText(const QString &path)
{
    // The closing "-" sends the text to standard output, where run() collects it, instead of to a
    // file beside the PDF.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             path, QStringLiteral("-")});
}

QVector<PdfWord> pdfWords(const QString &path)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), QStringLiteral("-f"),
                                                           QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), path, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QVector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Capture 5, the text, goes first to follow the order of PdfWord's fields.
        words.append({unescapeXml(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

PdfWord pdfWord(const QVector<PdfWord> &words, const QString &text)
{
    for (const PdfWord &w : words) {
        if (w.text == text)
            return w;
    }
    return {};
}

QString pdfPageSize(const QString &path)
{
    static const QRegularExpression line(QStringLiteral(R"(Page size:\s*(.*))"));
    return line.match(run(QStringLiteral("pdfinfo"), {path})).captured(1).trimmed();
}

QStringList pdfFonts(const QString &path)
{
    QStringList fonts;
    const QStringList lines = run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'));
    // Output of a failed run splits into one empty line, so the loop is not entered.
    for (qsizetype i = 2; i < lines.size(); ++i) { // after the heading and its rule
        const QString name = lines.at(i).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        // "ABCDEF+DejaVuSerif" gives "DejaVuSerif"; a name without "+" stays whole.
        if (!name.isEmpty())
            fonts.append(name.section(QLatin1Char('+'), -1)); // without a subset's tag
    }
    return fonts;
}

QString unreadableParts(const QString &text)
{
    QString wrong;
    for (QChar c : text) {
        // Each occurrence adds its own entry, the code in four lower-case hex digits: U+2F00 adds
        // "radical U+2f00 ".
        if (c.unicode() >= 0x2e80 && c.unicode() <= 0x2fdf)
            wrong += QStringLiteral("radical U+%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else if (c == u'\t')
            wrong += QStringLiteral("tab ");
    }
    return wrong;
}
