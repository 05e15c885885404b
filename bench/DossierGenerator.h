#pragma once
// Fills a new program folder with generated candidates: a copy of the database
// template with this installation's unit, a unit tree below it and complete
// dossiers, and a photo per candidate in QuenPhotos/. The same seed gives the
// same bytes. What is generated follows the metadata (S_InfoTable, S_InfoItem,
// the code tables and their levels), so new sets and columns are filled too.

#include <QString>
#include <QtGlobal>

namespace gendb {

struct GenerateOptions {
    QString outDir;
    int count = 0;
    quint64 seed = 0;
    QString templatePath = QStringLiteral(QUENDAL_DB_TEMPLATE);
};

struct GenerateReport {
    bool ok = false;
    QString error;
    int candidates = 0;
    int units = 0;
    qint64 setRows = 0; // rows of every information set but the basic record
    qint64 elapsedMs = 0;
};

class DossierGenerator {
public:
    // Order numbers stop at 32767.
    static constexpr int MaxCandidates = 32767;
    // The last date any generated value may carry: fixed, so that the output
    // does not depend on the day it is made.
    static constexpr int LastYear = 2025;

    // Refuses an OUT that already holds Quenbase.db and never writes into it.
    // The database is written beside under another name and put in place only
    // when complete; a failure removes what this run wrote.
    static GenerateReport run(const GenerateOptions &options);
};

} // namespace gendb
