#pragma once
// A list export on its own: the documents folder redirected into the test's folder, a
// fixed clock, a recording launcher, scripted boxes, lists built by hand, and the
// written workbook read back.

#include "RecordingLauncher.h"
#include "ScopedDocuments.h"
#include "ScriptedMessages.h"

#include "formats/xlsx/Workbook.h"

#include "core/common/ListView.h"
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

struct ListRow {
    QStringList texts;
    bool checked = false;
};

class ListExportTest : public testing::Test {
protected:
    ListExportTest();
    ~ListExportTest() override;

    // 2024-03-05 14:07:09: the time every export of a test is made at.
    static QDateTime fixedTime();
    // A list with check boxes, the captions and rows given, in the order added.
    std::unique_ptr<quendal::ListView> makeList(const QStringList &captions, const QList<ListRow> &rows);

    QString documentsFolder() const { return documents.expectedFolder(); }
    QString expectedFile(const QString &name) const;
    // Every file in the test's folder, documents included, relative to it.
    QStringList allFiles() const;
    // The one workbook the launcher was asked to open, read back; fails the test otherwise.
    std::unique_ptr<xlsx::Workbook> openedWorkbook();
    QByteArray openedBytes();

    QTemporaryDir dir;
    ScopedDocuments documents;
    RecordingLauncher launcher;
    ScriptedMessages boxes;
};

// A cell value with its kind ("empty", "number 1", "text \"01\""), so that a number and
// a text of the same digits differ.
std::string cellKind(const QVariant &value);
