// gendb [OPTIONS] OUT COUNT SEED [TEMPLATE]
//
// Makes the program folder OUT (for the program's --home OUT) with COUNT
// generated candidates; the same SEED and options give a byte-identical folder.
// The options add awkward data; see usage() below.

#include "bench/DossierGenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// This is a printf format, not plain text: a literal percent sign must be written %%, and the
// limits are filled in when it is printed. The double backslashes in the --real-texts entry make
// the help show \r\n as visible characters instead of breaking the line there. Adding or moving a
// conversion means changing the arguments in usage() to match.
const char *const kUsage = "usage: gendb [OPTIONS] OUT COUNT SEED [TEMPLATE]\n"
                           "\n"
                           "Makes the program folder OUT with COUNT generated candidates (0 to %d) and their\n"
                           "photos. The same SEED and options give the same bytes. TEMPLATE is the database\n"
                           "template to fill, by default the one this build made. An OUT that already holds\n"
                           "Quenbase.db is refused.\n"
                           "\n"
                           "Awkward data, each off by default. An option changes nothing but what it names;\n"
                           "each kind touches at least one candidate while there are enough:\n"
                           "  --no-unit       about 5%% of the candidates have no unit: A0115A empty or Null\n"
                           "  --orphan-units  about 3%% have an A0115A naming a unit that does not exist,\n"
                           "                  below one that does\n"
                           "  --bad-order     order numbers A0199 with duplicates, gaps and Nulls (about\n"
                           "                  3%%, 3%% and 2%% of the candidates)\n"
                           "  --bad-photos    about 5%% of the candidates without a photo, 2%% with a JPEG\n"
                           "                  over %lld bytes, 3%% with a file that is not JPEG (PNG or none\n"
                           "                  of a picture)\n"
                           "  --spread        kinds 2 and 3 beside 1 (A0136, about 10%% and 5%%), education\n"
                           "                  in the college and secondary bands (A0106, about 8%% and 5%%)\n"
                           "                  and birth dates without a year (A0104 Null or empty, 2%%)\n"
                           "  --real-texts    texts as clerks write them: every long text (deeds and the like)\n"
                           "                  in many short paragraphs with Windows line ends (\\r\\n), half of\n"
                           "                  them citing papers by links of 200 to 400 characters; names with\n"
                           "                  Latin words and middle dots (about 30%%), unit names of 100\n"
                           "                  characters (about 20%%), optional fields empty now and then\n"
                           "  --help          this text\n";

// The stream is the caller's choice: requested help goes to stdout, while help shown after a bad
// command line goes to stderr and leaves stdout empty.
void usage(FILE *to)
{
    // The arguments follow the order of the conversions in kUsage, %d first and %lld second. A
    // variadic call does not convert to the type the format expects, hence the cast to long long.
    std::fprintf(to, kUsage, gendb::DossierGenerator::MaxCandidates,
                 static_cast<long long>(gendb::DossierGenerator::MaxPhotoBytes));
}

} // namespace

// Exit codes: 0 for success or --help, 1 when the generation itself fails, 2 when the command line
// is refused, which happens before anything is generated.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gendb::GenerateOptions options;
    QStringList args;
    // Options and positional arguments may be mixed in any order; only the positional ones keep
    // their relative order, in args. mid(1) drops the program name.
    for (const QString &arg : app.arguments().mid(1)) {
        // Help ends the run at once, whatever follows it. An unknown option standing earlier on
        // the line is reported first.
        if (arg == u"--help") {
            usage(stdout);
            return 0;
        } else if (arg == u"--no-unit") {
            options.awkward.noUnit = true;
        } else if (arg == u"--orphan-units") {
            options.awkward.orphanUnits = true;
        } else if (arg == u"--bad-order") {
            options.awkward.badOrder = true;
        } else if (arg == u"--bad-photos") {
            options.awkward.badPhotos = true;
        } else if (arg == u"--spread") {
            options.awkward.spread = true;
        } else if (arg == u"--real-texts") {
            // Must stay after the known options, since they begin with two dashes as well. A
            // single dash is not caught: in "out -5 1" the -5 becomes COUNT and is refused by the
            // range check below.
            options.awkward.realTexts = true;
        } else if (arg.startsWith(u"--")) {
            std::fprintf(stderr, "gendb: unknown option %s\n", qUtf8Printable(arg));
            usage(stderr);
            return 2;
        } else {
            args << arg;
        }
    }
    if (args.size() < 3 || args.size() > 4) {
        usage(stderr);
        return 2;
    }
    options.outDir = args[0];
    bool countOk = false, seedOk = false;
    options.count = args[1].toInt(&countOk);
    options.seed = args[2].toULongLong(&seedOk);
    // countOk has to be tested besides the range because a failed toInt returns 0, which is a
    // valid count: "12x" gives 0 with countOk false.
    if (!countOk || options.count < 0 || options.count > gendb::DossierGenerator::MaxCandidates) {
        std::fprintf(stderr, "gendb: COUNT must be a whole number from 0 to %d\n",
                     gendb::DossierGenerator::MaxCandidates);
        return 2;
    }
    // A seed that does not parse or exceeds 64 bits also comes back as 0, so without this test a
    // mistyped seed would silently produce the folder of seed 0.
    if (!seedOk) {
        std::fprintf(stderr, "gendb: SEED must be a whole number from 0 to 18446744073709551615\n");
        return 2;
    }
    // With three arguments templatePath keeps the value GenerateOptions gave it.
    if (args.size() == 4)
        options.templatePath = args[3];

    const gendb::GenerateReport r = gendb::DossierGenerator::run(options);
    if (!r.ok) {
        std::fprintf(stderr, "gendb: %s\n", qUtf8Printable(r.error));
        return 1;
    }
    // The elapsed time is kept in milliseconds and shown in seconds, so 1530 prints as 1.53 s.
    std::printf("gendb: %d candidates, %lld set rows, %d units, %d photos in %s; %.2f s\n", r.candidates,
                static_cast<long long>(r.setRows), r.units, r.photos, qUtf8Printable(options.outDir),
                double(r.elapsedMs) / 1000.0);
    const gendb::AwkwardOptions &a = options.awkward;
    // Either option prints both counts; the lines below likewise appear only for the options that
    // were given.
    if (a.noUnit || a.orphanUnits)
        std::printf("gendb: %d without a unit, %d with an orphaned unit code\n", r.withoutUnit, r.orphaned);
    if (a.badOrder)
        std::printf("gendb: order numbers: %d Null, %d duplicates, %d gaps\n", r.nullOrders, r.duplicateOrders,
                    r.orderGaps);
    if (a.badPhotos)
        std::printf("gendb: photos: %d missing, %d over %lld bytes, %d not JPEG\n", r.missingPhotos, r.largePhotos,
                    static_cast<long long>(gendb::DossierGenerator::MaxPhotoBytes), r.nonJpegPhotos);
    if (a.spread)
        std::printf("gendb: spread: %d of kinds 2 and 3, %d in the college or secondary band, %d without a birth "
                    "year\n",
                    r.otherKinds, r.otherEducation, r.emptyBirthYears);
    if (a.realTexts)
        std::printf("gendb: real texts: %d long texts in paragraphs (%d citing links), %d Latin names, %d long unit "
                    "names, %d optional values empty\n",
                    r.paragraphTexts, r.linkedTexts, r.latinNames, r.longUnits, r.emptyOptional);
    return 0;
}
