#pragma once
// The queries the document outputs read a candidate's dossier with. Each takes the
// candidate's id as its one bound value. Dates are stored as "yyyy-MM-dd" text and
// formatted here; a code column comes as its caption (DmCpt), so an empty or unknown
// code gives Null; string concatenation with || keeps a Null part Null as a whole.

#include <QList>
#include <QString>
#include <QStringList>

namespace quendal {

// One information set of a document: a table filled at its bookmark, or a one-row set
// whose columns each go to the bookmark of their own name.
struct SetQuery {
    QString bookmark; // the table's bookmark; empty for a one-row set
    QString sql;
    int templateRows = 0;
    bool reposition = false;
};

namespace ApplyDocQueries {

// Name and work unit of A01, and the recommending department's caption (B0101).
QString header();
// The basic record: every A01 column the documents show, coded ones as captions, the
// birth date as "yyyy年MM月dd", graduation and start of work as "yyyy.MM".
QString details();
// The details' bookmarks in the order the recommendation document fills them.
const QStringList &detailBookmarks();
// The recommendation document's tables and one-row sets, in the order they are filled.
const QList<SetQuery> &sets();

// "yyyy.MM--yyyy.MM" of two date columns, "至  今" for a missing end; Null for a
// missing start.
QString period(const QString &start, const QString &end);

} // namespace ApplyDocQueries

} // namespace quendal
