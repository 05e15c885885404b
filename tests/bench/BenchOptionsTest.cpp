// The benchmark programs' shared command line: help, the count's bounds, a ready
// folder, and the mistakes that end a run before anything is written.
#include "bench/BenchOptions.h"

#include <gtest/gtest.h>

using bench::Options;
using bench::Parsed;

namespace {

// The program name goes in front as argument zero, so a test lists only what a user would type.
// The list is taken by value, so the caller's own copy stays as it was for failure messages such
// as args.join.
Parsed parse(QStringList args, Options *options, QString *text)
{
    args.prepend(QStringLiteral("some_bench"));
    return bench::parseOptions(args, "some_bench", options, text);
}

TEST(BenchOptions, NothingGivenGeneratesTheDefaultCountInATemporaryFolder)
{
    Options options;
    // Starts from a number other than the default, so finding 10000 afterwards proves that
    // parseOptions sets the count itself and does not keep what the caller had.
    options.count = 7;
    QString text;
    ASSERT_EQ(parse({}, &options, &text), Parsed::Run) << text.toStdString();
    EXPECT_EQ(options.count, 10000);
    EXPECT_TRUE(options.folder.isEmpty());
    EXPECT_TRUE(options.workDir.isEmpty());
}

TEST(BenchOptions, HelpIsTheUsageEvenBesideOtherWords)
{
    // Help must win alone, after a valid option with its value, and after a word that would
    // otherwise be the work folder.
    for (const QStringList &args :
         {QStringList{QStringLiteral("--help")},
          QStringList{QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--help")},
          QStringList{QStringLiteral("work"), QStringLiteral("--help")}}) {
        Options options;
        QString text;
        EXPECT_EQ(parse(args, &options, &text), Parsed::Help) << args.join(u' ').toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("usage: some_bench"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("--folder DIR")));
        // Help is no run: the work folder is not taken from the words beside it.
        EXPECT_TRUE(options.workDir.isEmpty());
    }
}

TEST(BenchOptions, CountsFromOneToTheOrderNumbersLimit)
{
    // Both ends are tried with their neighbours: 1 and 32767 pass, 0 and 32768 fail. 99999999999
    // does not even fit in 32 bits, and 2.5, a word and an empty value are no whole numbers.
    const struct {
        const char *value;
        bool accepted;
    } cases[] = {{"1", true},      {"1000", true},         {"32767", true}, {"0", false},   {"-5", false},
                 {"32768", false}, {"99999999999", false}, {"ten", false},  {"2.5", false}, {"", false}};
    for (const auto &c : cases) {
        Options options;
        QString text;
        const Parsed parsed = parse({QStringLiteral("--count"), QLatin1String(c.value)}, &options, &text);
        EXPECT_EQ(parsed, c.accepted ? Parsed::Run : Parsed::Error) << c.value;
        // A refused value is judged by its message alone; what the count then holds is not
        // promised.
        if (c.accepted) {
            EXPECT_EQ(options.count, QByteArray(c.value).toInt()) << c.value;
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("some_bench: --count takes a whole number from 1 to 32767")))
                << c.value << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("usage: some_bench"))) << c.value;
        }
    }
    Options options;
    QString text;
    // The value may also be joined to the option with an equals sign. The option with no value
    // after it is a mistake and does not fall back to the default.
    EXPECT_EQ(parse({QStringLiteral("--count=250")}, &options, &text), Parsed::Run);
    EXPECT_EQ(options.count, 250);
    EXPECT_EQ(parse({QStringLiteral("--count")}, &options, &text), Parsed::Error);
}

TEST(BenchOptions, AReadyFolderAndAWorkFolder)
{
    Options options;
    QString text;
    // The word that belongs to no option becomes the work folder, while the word after --folder is
    // that option's value.
    ASSERT_EQ(parse({QStringLiteral("--folder"), QStringLiteral("/data/ready"), QStringLiteral("/tmp/work")}, &options,
                    &text),
              Parsed::Run)
        << text.toStdString();
    EXPECT_EQ(options.folder, QStringLiteral("/data/ready"));
    EXPECT_EQ(options.workDir, QStringLiteral("/tmp/work"));
}

TEST(BenchOptions, MistakesAreRefusedWithTheUsage)
{
    // In order: an option without its value, an empty value, a ready folder together with a count,
    // an unknown option, and a second work folder.
    const QStringList cases[] = {
        {QStringLiteral("--folder")},
        {QStringLiteral("--folder=")},
        {QStringLiteral("--folder"), QStringLiteral("/ready"), QStringLiteral("--count"), QStringLiteral("100")},
        {QStringLiteral("--size"), QStringLiteral("100")},
        {QStringLiteral("one"), QStringLiteral("two")},
    };
    for (const QStringList &args : cases) {
        Options options;
        QString text;
        EXPECT_EQ(parse(args, &options, &text), Parsed::Error) << args.join(u' ').toStdString();
        // Each refusal names the program first and still shows the usage below, so both parts are
        // checked for every case.
        EXPECT_TRUE(text.startsWith(QStringLiteral("some_bench: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("usage: some_bench"))) << args.join(u' ').toStdString();
    }
}

TEST(BenchOptions, CountsReadWithThousandsSeparators)
{
    // 10000 has five digits and gets one comma before the last three; a number below a thousand
    // stays as it is.
    EXPECT_EQ(bench::countText(10000), QByteArray("10,000"));
    EXPECT_EQ(bench::countText(1), QByteArray("1"));
}

} // namespace
