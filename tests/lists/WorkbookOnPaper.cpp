/*
 * Turns a workbook into a PDF through an office program, then reads the words of that PDF back
 * with their boxes so that a test can check what lands on paper. The path printWorkbook returns
 * goes to pdfPages, which runs pdftotext through runProgram and parses its output into one word
 * list per page; printedSize then measures a single word of those lists. borderSides stands apart
 * and reads the styles XML directly, without any outside program. The functions share no state,
 * and a failed conversion or read comes back as an empty result.
 */
#include "tests/lists/WorkbookOnPaper.h"

#include "OfficeConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <pugixml.hpp>

bool runProgram(const QString &program, const QStringList &arguments, QByteArray *out, QString *log)
{
    QProcess p;
    p.start(program, arguments);
    // Three minutes, in milliseconds. On this path *out keeps whatever the caller had in it.
    if (!p.waitForFinished(180000)) {
        p.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        p.waitForFinished();
        *log = QStringLiteral("timed out");
        return false;
    }
    *out = p.readAllStandardOutput();
    *log = QString::fromUtf8(p.readAllStandardError());
    // The exit code means nothing after a crash, so both conditions are needed.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool canPrintWorkbooks() { return !officeProgram().isEmpty() && havePopplerTools(); }

QString printWorkbook(const QString &workbook, const QString &outDir, QString *log)
{
    const OfficeConversion convert = convertWithOffice({workbook}, QStringLiteral("pdf"), outDir, 180000);
    *log = convert.finished ? convert.log : QStringLiteral("timed out");
    if (!convert.ok())
        return {};
    const QString pdf = convert.outputs.first();
    return QFileInfo::exists(pdf) ? pdf : QString();
}

QList<QVector<PdfWord>> pdfPages(const QString &pdf)
{
    QByteArray out;
    QString log;
    if (!runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                  QStringLiteral("UTF-8"), pdf, QStringLiteral("-")},
                    &out, &log))
        return {};
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<QVector<PdfWord>> pages;
    const QString html = QString::fromUtf8(out);
    // The piece before the first page tag is the document head, so mid(1) drops it. A page without
    // words still adds an empty list, which keeps index 0 for page 1.
    for (const QString &page : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        QVector<PdfWord> words;
        for (auto it = word.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            // The text as written, not as the markup escapes it.
            QString text = m.captured(5);
            // The ampersand is unescaped last: text written as "&amp;lt;" must become "&lt;", not
            // "<".
            text.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&apos;"), QLatin1String("'"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            words.append({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble()});
        }
        pages.append(words);
    }
    return pages;
}

double printedSize(const PdfWord &word)
{
    // Counts code points, so a character stored as a surrogate pair counts once. Four characters
    // between 100 and 148 give 12.
    const qsizetype characters = word.text.toUcs4().size();
    return characters > 0 ? (word.xMax - word.xMin) / double(characters) : 0;
}

QString borderSides(const QByteArray &styles, int xf)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(styles.constData(), size_t(styles.size())))
        return "unreadable";
    const pugi::xml_node sheet = doc.child("styleSheet");
    // Picks the cell format at zero-based position xf by counting children. With no such format
    // the null node yields border 0.
    const int borderId = sheet.child("cellXfs").find_child([&, i = 0](pugi::xml_node) mutable { return i++ == xf; })
                             .attribute("borderId")
                             .as_int();
    pugi::xml_node border = sheet.child("borders").first_child();
    for (int i = 0; i < borderId && border; ++i)
        border = border.next_sibling();
    QStringList sides;
    // A side without a style adds an empty text but keeps its place, so left and bottom alone give
    // "thin", three spaces, "thin".
    for (const char *side : {"left", "right", "top", "bottom"})
        sides << QString::fromUtf8(border.child(side).attribute("style").value());
    return sides.join(' ');
}

