#include "lists/ListViewToExcel.h"

#include "core/common/ModTreeViewOrListView.h"

#include "platform/BusyCursor.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"
#include "spreadsheet/Tabulor.h"

#include <QDir>

#include <algorithm>

namespace quendal {

namespace {

const QString kTitle = QStringLiteral("输出到 EXCEL");
const QString kNumberCaption = QStringLiteral("序号");
// No column wider than about twenty Chinese characters: a longer text wraps in its cell.
constexpr double kWidestColumn = 40;
// Printed one page wide, the text keeps at least this size in points.
constexpr double kSmallestPrintedSize = 8;

// Only blanks go: a tab or a full-width space in a list cell is part of its text.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return first == 0 && last == text.size() ? text : text.mid(first, last - first);
}

void fillSheet(tabulor::mClass &book, const ListView *lv, bool onlyChecked)
{
    const int first = onlyChecked ? 2 : 1; // the sheet column of the list's first column
    const int columns = lv->columnCount();
    book.StartCustom();
    book.formatColumnsAsText(1, first + std::max(columns, 1) - 1);

    if (onlyChecked)
        book.Addcell(1, 1, kNumberCaption);
    for (int c = 0; c < columns; ++c)
        book.Addcell(1, first + c, lv->caption(c));

    int row = 1;
    // Rows are numbered in the order shown, also after the user sorted the list.
    for (int i = 0; i < lv->rowCount(); ++i) {
        if (onlyChecked && !lv->isChecked(i))
            continue;
        ++row;
        if (onlyChecked)
            book.addNumber(row, 1, row - 1);
        for (int c = 0; c < columns; ++c) {
            const QString text = trimBlanks(lv->text(i, c));
            if (!text.isEmpty())
                book.Addcell(row, first + c, text);
        }
    }
    // A wide list prints as one table with its captions on every page, not split by columns;
    // the columns then give way to that page so that its text stays readable.
    const int lastColumn = first + std::max(columns, 1) - 1;
    book.printOnePageWide(1);
    book.boxTable(1, row, lastColumn);
    book.fitColumns(kWidestColumn, kSmallestPrintedSize);
    book.fitRowHeights(1, row, lastColumn, false);
    book.selectCell(1, 1);
}

} // namespace

void ListViewToExcel(ListView *lv, bool onlyChecked, const QString &name)
{
    const platform::BusyCursor busy;
    tabulor::mClass book;
    // A list copy is the user's to edit.
    book.IsProtect(false);
    tabulor::mClass::ReleaseResult result;
    try {
        if (!lv)
            throw tabulor::TabulorError(QStringLiteral("没有要输出的列表。"));
        fillSheet(book, lv, onlyChecked);
        book.setOutputName(name.isEmpty() ? lv->window()->windowTitle() : name);
        result = book.Release();
    } catch (const std::exception &e) {
        // Ends the session first, so that its release saves and opens nothing.
        book.QUIT();
        platform::showWriteFailure({QStringLiteral("列表没有输出到工作簿"), false}, e, kTitle);
        return;
    }
    if (!result.opened)
        platform::msgBox(QStringLiteral("工作簿已保存为“%1”，但无法自动打开，请手动打开。")
                             .arg(QDir::toNativeSeparators(result.file)),
                         platform::Buttons::Ok, platform::Icon::Information, kTitle);
}

} // namespace quendal
