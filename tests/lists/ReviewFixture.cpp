/*
 * Sets up the surroundings the review window tests run in and drives the one window under test.
 * Construction copies the two workbook templates into the test's program folder and sets the
 * user's unit name. open() then goes through load(), shows the window and activates its selection
 * list. The row, column and tick helpers work on the window held in `win`, so load() or open() has
 * to run before them.
 */
#include "tests/lists/ReviewFixture.h"
#include "ListRows.h"
#include "WindowChild.h"

#include "core/output/PersonSelectionList.h"
#include "lists/frmFenZuPS.h"
#include "lists/frmPingShen.h"

#include <QDir>
#include <QFile>

namespace reviewfixture {

using quendal::ReviewTableWindow;

QString stagedTemplate(const QString &file) { return QStringLiteral(QUENDAL_STAGE_DIR "/") + file; }

ReviewTest::ReviewTest() : scopedDocuments(home.file(QStringLiteral("user")))
{
    for (const QString &file : {QStringLiteral("SyndicColligate.xlsx"), QStringLiteral("SyndicGroup.xlsx")})
        EXPECT_TRUE(QFile::copy(stagedTemplate(file), templatePath(file))) << file.toStdString();
    state.UserUnitName = QStringLiteral("本单位");
}

// The body runs before members and base are torn down, so the window goes while its state still
// exists. The QPointer is null if the window is already gone.
ReviewTest::~ReviewTest() { delete win.data(); }

void ReviewTest::addUnit(const QString &levelCode, const QString &caption)
{
    // Zeros fill the level code up to 15 characters: "001002" becomes "001002000000000", the form
    // candidates carry in A0115A.
    sql(QStringLiteral("INSERT INTO KDTB76 (DmCod, DmCpt, DmLevCod) VALUES (?, ?, ?)"),
        {levelCode.leftJustified(15, u'0'), caption, levelCode});
}

ReviewTableWindow &ReviewTest::load(ReviewTableWindow::Mode mode)
{
    // References returned by an earlier load() or open() dangle from here on.
    delete win.data();
    if (mode == ReviewTableWindow::Mode::Comprehensive)
        win = new quendal::frmPingShen(state);
    else
        win = new quendal::frmFenZuPS(state);
    win->LoadForm();
    EXPECT_FALSE(win->IsLoadError);
    return *win;
}

ReviewTableWindow &ReviewTest::open(ReviewTableWindow::Mode mode)
{
    load(mode);
    win->show();
    win->selectionList().Form_Activate();
    return *win;
}

quendal::ListView *ReviewTest::list() const { return child<quendal::ListView>(*win, "lvPerson"); }

QStringList ReviewTest::rowTexts(int row) const
{
    QStringList texts;
    const ShownRow item = shownRow(list(), row);
    for (int c = 0; c < list()->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

QStringList ReviewTest::column(int column) const
{
    QStringList texts;
    for (int i = 0; i < list()->rowCount(); ++i)
        texts << shownRow(list(), i)->text(column);
    return texts;
}

void ReviewTest::tick(int row, bool on) { shownRow(list(), row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }

QString ReviewTest::documentsFolder() const { return scopedDocuments.expectedFolder(); }

QStringList ReviewTest::documents() const { return QDir(documentsFolder()).entryList(QDir::Files, QDir::Name); }

std::unique_ptr<xlsx::Workbook> ReviewTest::lastOutput()
{
    auto book = std::make_unique<xlsx::Workbook>();
    // The caller still gets a non-null, empty workbook after the failure.
    if (launcher.opened.isEmpty()) {
        ADD_FAILURE() << "no workbook was opened";
        return book;
    }
    EXPECT_TRUE(book->openFile(launcher.opened.last())) << book->errorString().toStdString();
    return book;
}

} // namespace reviewfixture
