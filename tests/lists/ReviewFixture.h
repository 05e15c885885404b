#pragma once
// A program folder for the review tables: the database, the workbook templates the build
// packs, the documents folder redirected into the test's own folder, a fixed clock
// (2024-05-06 09:30:15), a recording launcher and scripted boxes.

#include "RecordingLauncher.h"
#include "ScopedDocuments.h"
#include "ScriptedMessages.h"
#include "TestRows.h"
#include "WindowFixture.h"
#include "core/common/ListView.h"
#include "lists/ReviewTableWindow.h"

#include "formats/xlsx/Workbook.h"

#include <QVariantMap>
#include <memory>

namespace reviewfixture {

// The staged template of the program folder the build made.
QString stagedTemplate(const QString &file);

struct ReviewTest : WindowFixture {
    ReviewTest();
    ~ReviewTest() override;

    // Adds a candidate (A00 and A0199 from n) with the A01 values given.
    QString addCandidate(int n, const QVariantMap &values) { return addCandidateRow(db(), n, values); }
    void insert(const QString &table, const QVariantMap &values) { insertRow(db(), table, values); }
    // A unit of KDTB76 by its level code.
    void addUnit(const QString &levelCode, const QString &caption);

    // The window of a mode, loaded only.
    quendal::ReviewTableWindow &load(quendal::ReviewTableWindow::Mode mode);
    // The same, shown and activated as the main window does.
    quendal::ReviewTableWindow &open(quendal::ReviewTableWindow::Mode mode);
    quendal::ListView *list() const;
    QStringList rowTexts(int row) const;
    QStringList column(int column) const;
    void tick(int row, bool on);

    QString templatePath(const QString &file) const { return home.file(file); }
    QString documentsFolder() const;
    QStringList documents() const;
    // The workbook opened last, read back; fails the test when none was opened.
    std::unique_ptr<xlsx::Workbook> lastOutput();

    ScopedDocuments scopedDocuments;
    RecordingLauncher launcher;
    ScriptedMessages boxes;
    QPointer<quendal::ReviewTableWindow> win;
};

} // namespace reviewfixture
