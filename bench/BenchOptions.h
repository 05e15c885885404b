#pragma once
// The command line every benchmark program shares: --help, --count N, --folder DIR
// and an optional work folder. Apart from the rest of the bench support so that a
// test can call it without a window system.

#include "bench/DossierGenerator.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QStringList>

namespace bench {

// The order number limits a folder to this many candidates.
inline constexpr int MaxCount = gendb::DossierGenerator::MaxCandidates;
inline constexpr int DefaultCount = 10000;

struct Options {
    int count = DefaultCount; // candidates to generate; a ready folder's own count replaces it
    QString folder;           // a ready program folder made by gendb, opened instead of generating one
    QString workDir;          // where generated folders and copies go; a temporary folder when empty
};

enum class Parsed { Run, Help, Error };

// Parses `args` (the program's name first). On Help, `*text` is the usage; on
// Error, the message, to be printed with the usage.
inline Parsed parseOptions(const QStringList &args, const char *program, Options *options, QString *text)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption count(QStringLiteral("count"), QString(), QStringLiteral("N"));
    const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("DIR"));
    parser.addOption(help);
    parser.addOption(count);
    parser.addOption(folder);
    const QString usage =
        QStringLiteral("usage: %1 [--count N | --folder DIR] [WORKDIR]\n"
                       "\n"
                       "Times %1's work against its baselines; one line per measurement (value,\n"
                       "baseline, ratio, target); exits non-zero when a target is missed.\n"
                       "\n"
                       "  --count N     generates a folder of N candidates (1 to %2, default %3)\n"
                       "  --folder DIR  uses the ready program folder DIR (made by gendb) instead; it is\n"
                       "                copied where the bench writes, never written into\n"
                       "  WORKDIR       where the folders and copies go (a temporary folder by default)\n"
                       "  --help        this text\n")
            .arg(QLatin1String(program))
            .arg(MaxCount)
            .arg(DefaultCount);
    const auto fail = [&](const QString &message) {
        *text = QLatin1String(program) + QStringLiteral(": ") + message + QStringLiteral("\n") + usage;
        return Parsed::Error;
    };

    if (!parser.parse(args))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        *text = usage;
        return Parsed::Help;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return fail(QStringLiteral("one work folder at most, not %1").arg(positional.join(QLatin1Char(' '))));
    *options = Options{};
    if (!positional.isEmpty())
        options->workDir = positional.first();
    if (parser.isSet(count) && parser.isSet(folder))
        return fail(QStringLiteral("--count and --folder exclude each other: a ready folder has its own count"));
    if (parser.isSet(count)) {
        bool ok = false;
        const QString value = parser.value(count);
        options->count = value.toInt(&ok);
        if (!ok || options->count < 1 || options->count > MaxCount)
            return fail(
                QStringLiteral("--count takes a whole number from 1 to %1, not \"%2\"").arg(MaxCount).arg(value));
    }
    if (parser.isSet(folder)) {
        options->folder = parser.value(folder);
        if (options->folder.isEmpty())
            return fail(QStringLiteral("--folder needs a folder"));
    }
    return Parsed::Run;
}

// "10,000"-style text of a count, for the report lines.
inline QByteArray countText(int n) { return QLocale(QLocale::English).toString(n).toUtf8(); }

} // namespace bench
