// What the program hands its subsystems at start-up: the browser's list export through
// the hook, and the spreadsheet component's settings file in the program folder.
#include "ListRows.h"
#include "WindowFixture.h"

#include "RecordingLauncher.h"
#include "ScopedDocuments.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "TestRows.h"
#include "WindowChild.h"
#include "admin/ListExportHook.h"
#include "admin/frmPersonWh.h"
#include "app/FeatureWiring.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/UnitCodes.h"
#include "core/shell/UserUnit.h"
#include "platform/IniFile.h"
#include "spreadsheet/TabulorSettings.h"

#include "formats/xlsx/Styles.h"
#include "formats/xlsx/Workbook.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>

using namespace quendal;

namespace {

// The folder for exported documents lies inside the fixture's home folder, and the launcher
// records the paths it is asked to open, so a test can look at both afterwards.
struct SharedServicesTest : WindowFixture {
    ScopedDocuments documents{home.file(QStringLiteral("user"))};
    RecordingLauncher launcher;

    SharedServicesTest()
    {
        // The same unit code goes into A0115A in person(), which ties the inserted candidates to
        // the user's unit.
        state.UserUnitCode = kUserUnitCode;
        installFeatureWindows(state.Windows);
        installSharedServices(home.path());
    }
    ~SharedServicesTest() override
    {
        // The hook and the settings path are set through free functions and outlive the fixture,
        // so both are emptied here; otherwise the next test in the process would start with this
        // test's wiring.
        setListExportHook({});
        tabulor::setSettingsFile(QString());
    }
    void person(int n, const QString &name, const QString &birth, const QString &degree)
    {
        // n gives both the key and A0199. The literal 1 fills A0136, the fifth column, so the last
        // two bound values still land in A0104 and A0107.
        sql("insert into A01 (A00,A0101,A0115A,A0199,A0136,A0104,A0107) values (?,?,?,?,1,?,?)",
            {candidateId(n), name, kUserUnitCode, n, birth, degree});
    }
    frmPersonWh *openBrowser()
    {
        makeMain();
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main);
        main->PersonDataEdit();
        // The browser is looked up below the main window, which keeps ownership. The result is
        // null when no browser opened, so callers check it first.
        return main->findChild<frmPersonWh *>();
    }
};

} // namespace

TEST_F(SharedServicesTest, TheBrowsersExportButtonCopiesEveryListedRowIntoANewWorkbook)
{
    insertUnit("某研究所");
    person(1, QStringLiteral("赵一"), QStringLiteral("1990-03-01"), QStringLiteral("01"));
    person(2, QStringLiteral("钱二"), QStringLiteral("1985-11-20"), QStringLiteral("02"));
    ScriptedMessages boxes;
    frmPersonWh *w = openBrowser();
    ASSERT_NE(w, nullptr);
    const ListView *list = child<ListView>(*w, "lstvPerson");
    QAction *exportToExcel = child<QAction>(*w, "ExportToExcel");
    ASSERT_EQ(list->rowCount(), 2);
    // A disabled action ignores trigger(); checking this first keeps that case apart from an
    // export that ran and failed.
    ASSERT_TRUE(exportToExcel->isEnabled());

    exportToExcel->trigger();

    // The name ends in a time down to the second, so it matches only while the program's clock
    // stands at 2024-05-06 09:30:15.
    const QString file = QDir(documents.expectedFolder()).filePath(QStringLiteral("人员维护_20240506-093015.xlsx"));
    ASSERT_EQ(launcher.opened, QStringList{file});
    xlsx::Workbook book;
    ASSERT_TRUE(book.openFile(file)) << book.errorString().toStdString();
    xlsx::Worksheet &sheet = *book.sheet(1);
    const int columns = list->columnCount();
    // A list without columns would let the loops below pass without comparing anything.
    EXPECT_EQ(columns, 15);
    // The captions as the list has them, hidden columns included; no number column of our own.
    for (int c = 0; c < columns; ++c)
        EXPECT_EQ(sheet.cellValue(1, c + 1).toString(), list->caption(c)) << c;
    EXPECT_FALSE(sheet.cellValue(1, columns + 1).isValid());
    // List indexes start at 0 and cells at 1, with the captions in row 1: list row 0, column 0 is
    // cell (2, 1).
    for (int r = 0; r < 2; ++r) {
        const ShownRow item = shownRow(list, r);
        for (int c = 0; c < columns; ++c) {
            const QVariant value = sheet.cellValue(r + 2, c + 1);
            EXPECT_EQ(value.toString(), item->text(c).trimmed()) << r << "," << c;
            // A blank text may have no cell at all. Its invalid value still equals the empty
            // string above, so type and format are checked only where something was written.
            if (value.isValid()) {
                EXPECT_EQ(value.typeId(), QMetaType::QString) << r << "," << c;
                EXPECT_EQ(book.numberFormatId(sheet.cellStyle(r + 2, c + 1)), xlsx::kTextNumberFormat);
            }
        }
    }
    // Row 4 is the first below the captions and the two candidates.
    EXPECT_FALSE(sheet.cellValue(4, 1).isValid());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(SharedServicesTest, TheComponentReadsItsPasswordFromTheProgramFolder)
{
    EXPECT_EQ(tabulor::settingsFile(), QDir(home.path()).filePath(QStringLiteral("Tabulor.ini")));
    EXPECT_EQ(tabulor::protectionPassword(), QString()); // no file: protected without one
    // The file appears only after the first read came back empty, so the next call passes only if
    // it reads the file again.
    ASSERT_TRUE(platform::writeProfileString(tabulor::settingsFile(), "Protect", "Password", "13572468"));
    EXPECT_EQ(tabulor::protectionPassword(), "13572468");
}

TEST(DeliveredSettings, TheComponentSettingsCarryAnEightDigitPassword)
{
    const QString file = QStringLiteral(QUENDAL_SOURCE_DIR "/data/Tabulor.ini");
    const QString password = platform::readProfileString(file, "Protect", "Password");
    // The pattern is anchored at both ends: seven digits, nine digits or an empty value all fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{8}$")).match(password).hasMatch());
}
