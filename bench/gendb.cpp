// gendb OUT COUNT SEED [TEMPLATE]
//
// Makes the program folder OUT (for the program's --home OUT) with COUNT
// generated candidates; the same SEED gives a byte-identical folder. TEMPLATE
// is the database template to fill, by default the one this build made.
// Refuses an OUT that already holds a database.

#include "DossierGenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || args.size() > 5) {
        std::fprintf(stderr, "usage: gendb OUT COUNT SEED [TEMPLATE]\n");
        return 2;
    }
    gendb::GenerateOptions options;
    options.outDir = args[1];
    bool countOk = false, seedOk = false;
    options.count = args[2].toInt(&countOk);
    options.seed = args[3].toULongLong(&seedOk);
    if (!countOk || options.count < 0 || options.count > gendb::DossierGenerator::MaxCandidates) {
        std::fprintf(stderr, "gendb: COUNT must be a whole number from 0 to %d\n",
                     gendb::DossierGenerator::MaxCandidates);
        return 2;
    }
    if (!seedOk) {
        std::fprintf(stderr, "gendb: SEED must be a whole number from 0 to 18446744073709551615\n");
        return 2;
    }
    if (args.size() == 5)
        options.templatePath = args[4];

    const gendb::GenerateReport report = gendb::DossierGenerator::run(options);
    if (!report.ok) {
        std::fprintf(stderr, "gendb: %s\n", qUtf8Printable(report.error));
        return 1;
    }
    std::printf("gendb: %d candidates, %lld set rows, %d units, %d photos in %s; %.2f s\n", report.candidates,
                static_cast<long long>(report.setRows), report.units, report.candidates, qUtf8Printable(options.outDir),
                double(report.elapsedMs) / 1000.0);
    return 0;
}
