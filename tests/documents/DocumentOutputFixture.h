#pragma once
// A program folder for the document outputs: the database with its code tables, small
// templates in "WordMod" carrying the bookmarks and tables the outputs fill (each bookmark
// holding a mark so that an untouched one shows), the documents folder redirected into
// the test's own folder, a fixed clock, a recording launcher and scripted boxes.

#include "RecordingLauncher.h"
#include "ScopedDocuments.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "TestRows.h"
#include "core/shell/AppState.h"

#include "formats/docx/WordDocument.h"

#include <QDateTime>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

namespace docfixture {

// 2024-03-05 14:07:09: the time every output of a test is made at.
QDateTime fixedTime();

// The mark an unfilled bookmark holds: "〔name〕"; the text of row r, cell c of a table's
// template rows below its first: "样r-c".
QString mark(const QString &bookmark);
QString sample(int row, int cell);

// A table of the template: a header row, then rows data rows of cells cells, its bookmark
// collapsed in the first data row's first cell, the further rows holding samples.
struct TemplateTable {
    QString bookmark;
    int cells;
    int rows;
};

// Template bodies: paragraphs with the text bookmarks (each holding its mark), the
// photo's bookmark holding "照片" in a 2000-twip cell, then the tables.
QString templateBody(const QStringList &texts, const QList<TemplateTable> &tables, bool withPicture);
QString applyTemplateBody(const QString &title);
QString summaryTemplateBody();

class DocumentOutputTest : public testing::Test {
public:
    DocumentOutputTest();
    ~DocumentOutputTest() override;

    QString wordMod(const QString &file) const;
    QString documentsFolder() const;
    // Files of the documents folder, by name.
    QStringList documents() const;

    // Adds a candidate (A00 and A0199 set from n) with the A01 values given.
    QString addCandidate(int n, const QVariantMap &values) { return addCandidateRow(db, n, values); }
    // Inserts one row of a table.
    void insert(const QString &table, const QVariantMap &values) { insertRow(db, table, values); }

    // The document saved last, read back; fails the test when none was opened.
    std::unique_ptr<docx::WordDocument> lastOutput();

    TestHome home;
    QSqlDatabase db;
    ScopedDocuments scopedDocuments;
    quendal::AppState state;
    RecordingLauncher launcher;
    ScriptedMessages boxes;
};

} // namespace docfixture
