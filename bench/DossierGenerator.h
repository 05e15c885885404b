#pragma once
// Fills a new program folder with generated candidates: a copy of the database
// template with this installation's unit, a five-level unit tree below it (with
// a branch that no candidate stands in and units without subordinate units) and
// complete dossiers of about 25 set rows, and a photo per candidate in
// QuenPhotos/. The same seed and options give the same bytes. What is generated
// follows the metadata (S_InfoTable, S_InfoItem, the code tables and their
// levels), so new sets and columns are filled too.

#include <QString>
#include <QtGlobal>

namespace gendb {

// Awkward data for trying the browser and the unit and order tools on what a
// clerk's folder can hold. Each is off by default and changes nothing but what
// it names: the rest of the folder is byte for byte the one made without it, and
// the candidates it touches do not depend on the other options.
struct AwkwardOptions {
    bool noUnit = false;      // some candidates have no unit: A0115A empty or Null
    bool orphanUnits = false; // some name a unit that does not exist, below one that does
    bool badOrder = false;    // order numbers with duplicates, gaps and Nulls
    bool badPhotos = false;   // some photos missing, some over MaxPhotoBytes, some not JPEG
    // For the statistics and the lists: kinds 2 and 3 beside 1 (A0136), education in the
    // college and secondary bands beside the university ones (A0106), birth dates without
    // a year, Null or empty (A0104).
    bool spread = false;
    // Texts as clerks write them: every long text (the deeds and the like) in
    // many short paragraphs with Windows line ends, half of them citing papers
    // by links of 200 to 400 characters; names with Latin words and middle dots
    // (about 30%), unit names of 100 characters (about 20%), and optional fields
    // left empty now and then. Keys, codes, dates and the rows of each set stay
    // as without it.
    bool realTexts = false;
};

struct GenerateOptions {
    QString outDir;
    int count = 0;
    quint64 seed = 0;
    QString templatePath = QStringLiteral(QUENDAL_DB_TEMPLATE);
    AwkwardOptions awkward;
};

struct GenerateReport {
    bool ok = false;
    QString error;
    int candidates = 0;
    int units = 0;
    qint64 setRows = 0; // rows of every information set but the basic record
    int photos = 0;     // files written to QuenPhotos/
    qint64 elapsedMs = 0;

    // What the awkward options made; all 0 without them.
    int withoutUnit = 0;     // A0115A empty or Null
    int orphaned = 0;        // A0115A naming no unit
    int nullOrders = 0;      // A0199 Null
    int duplicateOrders = 0; // candidates that share the number of the one before
    int orderGaps = 0;       // numbers skipped before a candidate
    int missingPhotos = 0;
    int largePhotos = 0; // JPEG over MaxPhotoBytes
    int nonJpegPhotos = 0;
    int otherKinds = 0;      // A0136 2 or 3
    int otherEducation = 0;  // A0106 in the college or secondary band
    int emptyBirthYears = 0; // A0104 Null or empty
    int latinNames = 0;      // A0101 with Latin words or a middle dot
    int longUnits = 0;       // A0115 as long as its column
    int paragraphTexts = 0;  // long texts in paragraphs
    int linkedTexts = 0;     // of them, those citing links
    int emptyOptional = 0;   // optional values left empty or Null
};

class DossierGenerator {
public:
    // Order numbers stop at 32767.
    static constexpr int MaxCandidates = 32767;
    // The last date any generated value may carry: fixed, so that the output
    // does not depend on the day it is made.
    static constexpr int LastYear = 2025;
    // The largest photo the program takes; the large awkward photos exceed it.
    static constexpr qint64 MaxPhotoBytes = 307200;

    // Refuses an OUT that already holds Quenbase.db and never writes into it.
    // The database is written beside under another name and put in place only
    // when complete; a failure removes what this run wrote.
    static GenerateReport run(const GenerateOptions &options);
};

} // namespace gendb
