// An export ended by the system in the middle of writing its package: what it leaves
// goes at the next start, or with the next package written into the same folder, and
// nothing of the user's goes with it.

#include "FileSizeLimit.h"
#include "ScopedDocuments.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "WindowFixture.h"
#include "core/shell/AppState.h"
#include "core/shell/FrmMain.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/Startup.h"
#include "exchange/DataPackage.h"
#include "platform/Db.h"
#include "platform/PartialFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendal;
namespace db = platform::db;

namespace {

// Photos that do not deflate make the package larger than any file the export writes
// before it: a limit between the two ends the export while the package is written.
constexpr int PhotoBytes = 300 * 1024;
constexpr rlim_t LimitInsideThePackage = 500 * 1024;

struct CutShortExportTest : ::testing::Test {
    TestHome home;
    QSqlDatabase conn = home.db();
    AppState state;
    ScopedDocuments documents{home.file("user")};
    QStringList ids;

    CutShortExportTest()
    {
        state.ProgramDir = home.path();
        state.DbConnName = conn.connectionName();
        state.UserUnitCode = "001000000000000";
        state.PhotoPath = home.file(files::Photos);
        db::exec(conn, "insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address,PostalCode,PhoneCode,PersonName) "
                       "values ('001000000000000','本单位','001','某路1号','100000','010-1','张三')");
        QDir().mkpath(state.PhotoPath);
        for (int i = 1; i <= 3; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            db::exec(conn, "insert into A01(A00, A0199, A0101, A0115A) values(?,?,?,'001000000000000')",
                     {id, i, QStringLiteral("候选人%1").arg(i)});
            QByteArray photo(PhotoBytes, '\0');
            QRandomGenerator(i).fillRange(reinterpret_cast<quint32 *>(photo.data()), PhotoBytes / 4);
            writeFile(QDir(state.PhotoPath).filePath(id + ".jpg"), photo);
            ids << id;
        }
        QDir().mkpath(folder());
    }
    ~CutShortExportTest() override
    {
        delete state.MainForm;
        deleteTopLevelWindows();
    }

    QString folder() const { return documents.expectedFolder(); }
    QString packagePath() const { return QDir(folder()).filePath("本单位.arj"); }

    // The export in a process of its own that the system ends once a file it writes
    // grows past the limit, as a kill would.
    void exportCutShort()
    {
        const int status = runEndedPastFileSize(LimitInsideThePackage, [&] { PersonDataEmport(state, packagePath(), ids); });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the export ran to its end: " << status;
    }

    QStringList namesIn(const QString &path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList partialFiles() const
    {
        QStringList partial;
        for (const QString &name : namesIn(folder()))
            if (platform::partialFileState(name) != platform::PartialFileState::NotPartial)
                partial << name;
        return partial;
    }
};

struct NextStep {
    const char *what;
    std::function<bool(CutShortExportTest &)> run;
};

TEST_F(CutShortExportTest, WhatAnExportKilledWhileWritingItsPackageLeftGoesNextTime)
{
    // The user's own files of the same look stay whatever happens.
    const QStringList users = {"本单位.arj.1a2b3c4d.tmp", ".本单位.arj.tmp", "本单位.arj.bak"};
    const QList<NextStep> steps = {
        {"a start of the program",
         [](CutShortExportTest &t) {
             ScriptedMessages boxes;
             Startup start(t.state);
             const bool started = start.Main();
             delete t.state.MainForm;
             t.state.MainForm = nullptr;
             deleteTopLevelWindows();
             return started;
         }},
        {"the next export into the folder",
         [](CutShortExportTest &t) {
             ScriptedMessages boxes;
             return PersonDataEmport(t.state, t.packagePath(), t.ids) && QFileInfo(t.packagePath()).size() > 0;
         }},
    };
    for (const NextStep &step : steps) {
        SCOPED_TRACE(step.what);
        QFile::remove(packagePath());
        for (const QString &name : users)
            writeFile(QDir(folder()).filePath(name), "the user's");

        ASSERT_NO_FATAL_FAILURE(exportCutShort());
        EXPECT_TRUE(QFileInfo(home.file(files::ExportWork)).isDir());
        EXPECT_FALSE(QFileInfo::exists(packagePath()));
        ASSERT_FALSE(partialFiles().isEmpty()) << namesIn(folder()).join(' ').toStdString();

        EXPECT_TRUE(step.run(*this));
        EXPECT_FALSE(QFileInfo::exists(home.file(files::ExportWork)));
        EXPECT_TRUE(partialFiles().isEmpty()) << partialFiles().join(' ').toStdString();
        for (const QString &name : users)
            EXPECT_EQ(readFile(QDir(folder()).filePath(name)), "the user's") << name.toStdString();
    }
}

} // namespace
