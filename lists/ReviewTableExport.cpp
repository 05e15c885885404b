#include "lists/ReviewTableExport.h"

#include "core/common/ModGetSystemPath.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/PublicFunction.h"
#include "core/shell/AppState.h"

#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"
#include "platform/OutputFiles.h"
#include "spreadsheet/mClass.h"

#include <QDir>

namespace quendal {

namespace {

const QString kWorkbookExtension = QStringLiteral(".xlsx");
// Both tables show the name in their second column. A long Latin name set smaller, as far as
// this, rather than broken inside a word.
constexpr int kNameColumn = 2;
constexpr double kSmallestNamePoints = 7;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// A fresh file in the documents folder for the filled table; Release writes it.
QString outputPath(const ReviewTableSpec &spec, const QString &caption)
{
    const QString folder = GetMyDocumentsPath();
    if (folder.isEmpty())
        throw tabulor::TabulorError(QStringLiteral("系统没有提供“我的文档”文件夹。"));
    if (!QDir().mkpath(folder))
        throw tabulor::TabulorError(QStringLiteral("无法创建文件夹“%1”。").arg(shown(folder)));
    return platform::uniqueOutputPath(folder, spec.outputName, spec.groupCaption ? caption : QString(),
                                      platform::Clock::now(), kWorkbookExtension);
}

// The rows go one after another from the data row, the k-th into r0 + k - 1. Below the
// data row as many rows are inserted in one step as there are rows, each a copy of its
// format, so the last one stays empty. Unticked rows never reach here, so the table has
// no gaps. A name keeps its words whole where a smaller size does it. The rows take the
// height of their texts; a text taller than the tallest row is cut to what it shows and
// ends in "…" (the database and the documents keep it whole).
// That last inserted row and the template's spare row are deleted, so the template's
// footer follows the table.
void fillRows(tabulor::mClass &book, int r0, const QList<QStringList> &rows)
{
    const int m = int(rows.size());
    if (m > 0)
        book.addrow(r0 + 1, m);
    for (int k = 0; k < m; ++k) {
        const QStringList &cells = rows[k];
        for (qsizetype j = 0; j < cells.size(); ++j)
            book.Addcell(r0 + k, int(j + 1), trimSpaces(cells[j]));
    }
    if (m > 0) {
        if (rows.first().size() >= kNameColumn)
            book.keepWordsWhole(r0, r0 + m - 1, kNameColumn, kSmallestNamePoints);
        book.fitRowHeights(r0, r0 + m - 1, int(rows.first().size()), true);
    }
    book.Deleterow(r0 + m, r0 + m + 1);
}

} // namespace

const ReviewTableSpec &comprehensiveReviewTable()
{
    static const ReviewTableSpec spec{QStringLiteral("SyndicColligate.xlsx"), QStringLiteral("综合评审表"),
                                      QStringLiteral("综合评审表输出到 EXCEL"), 4, false};
    return spec;
}

const ReviewTableSpec &groupReviewTable()
{
    static const ReviewTableSpec spec{QStringLiteral("SyndicGroup.xlsx"), QStringLiteral("分组评审表"),
                                      QStringLiteral("分组评审表输出到 EXCEL"), 5, true};
    return spec;
}

QList<QStringList> tickedReviewRows(const ListView *lv)
{
    QList<QStringList> rows;
    for (int i = 0; i < lv->rowCount(); ++i) {
        if (!lv->isChecked(i))
            continue;
        QStringList cells;
        for (int c = 0; c < lv->columnCount(); ++c)
            cells << trimSpaces(lv->text(i, c));
        rows << cells;
    }
    return rows;
}

QString writeReviewTable(const AppState &state, const ReviewTableSpec &spec, const QString &caption,
                         const QList<QStringList> &rows)
{
    const platform::BusyCursor busy;
    tabulor::mClass book;
    tabulor::mClass::ReleaseResult released;
    try {
        book.StartModel(state.installedFile(spec.templateFile), 1);
        if (spec.groupCaption)
            book.Addcell(2, 2, caption);
        fillRows(book, spec.firstDataRow, rows);
        book.IsProtect(false);
        released = book.Release(outputPath(spec, caption));
    } catch (const std::exception &e) {
        // Ends the session first: a half-filled table is neither saved nor opened.
        book.QUIT();
        book.IsProtect(false);
        platform::showWriteFailure({QStringLiteral("评审表没有生成"), false}, e, spec.errorTitle);
        return {};
    }
    if (!released.opened)
        platform::msgBox(QStringLiteral("评审表已保存为“%1”，但无法自动打开，请手动打开。").arg(shown(released.file)),
                         platform::Buttons::Ok, platform::Icon::Information, spec.errorTitle);
    return released.file;
}

void SyndicColligateToExcel(const AppState &state, const ListView *lvPerson)
{
    writeReviewTable(state, comprehensiveReviewTable(), QString(), tickedReviewRows(lvPerson));
}

void SyndicGroupToExcel(const AppState &state, const QString &groupCaption, const ListView *lvPerson)
{
    writeReviewTable(state, groupReviewTable(), groupCaption, tickedReviewRows(lvPerson));
}

} // namespace quendal
