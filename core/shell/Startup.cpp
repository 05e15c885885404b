#include "core/shell/Startup.h"

#include "core/common/ModFilesOrPrinter.h"
#include "core/common/ModGetSystemPath.h"
#include "core/common/PublicFunction.h"
#include "core/shell/Emblem.h"
#include "core/shell/FrmMain.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/frmSplash.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/IniFile.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/PartialFiles.h"
#include "platform/SqliteLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cmath>
#include <cstdio>
#include <exception>

namespace quendal {

using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

QString ResolveProgramDir(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--home" && i + 1 < arguments.size())
            return QDir(arguments[i + 1]).absolutePath();
        if (a.startsWith(u"--home="))
            return QDir(a.mid(7)).absolutePath();
    }
    const QString env = qEnvironmentVariable("QUENDAL_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QCoreApplication::applicationDirPath();
}

UnitKind ResolveUnitKind(const QStringList &arguments)
{
    QString value;
    QString source;
    for (qsizetype i = 1; i < arguments.size() && source.isEmpty(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--unit-kind") {
            value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
            source = QStringLiteral("--unit-kind");
        } else if (a.startsWith(u"--unit-kind=")) {
            value = a.mid(12);
            source = QStringLiteral("--unit-kind");
        }
    }
    if (source.isEmpty() && qEnvironmentVariableIsSet("QUENDAL_UNIT_KIND")) {
        value = qEnvironmentVariable("QUENDAL_UNIT_KIND");
        source = QStringLiteral("QUENDAL_UNIT_KIND");
    }
    if (source.isEmpty())
        return UnitKind::Unit;
    bool ok = false;
    const int kind = value.trimmed().toInt(&ok);
    if (ok && kind >= 1 && kind <= 3)
        return static_cast<UnitKind>(kind);
    std::fprintf(stderr, "%s: \"%s\" is no edition value (1, 2 or 3); 2 is used.\n", qPrintable(source),
                 qPrintable(value.left(40)));
    return UnitKind::Unit;
}

void InstallChineseTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

Startup::Startup(AppState &state) : m_state(state) {}

Startup::~Startup() = default;

bool Startup::Main()
{
    // Every window, boxes included, carries the program's emblem rather than the toolkit's.
    QApplication::setWindowIcon(emblemIcon());
    // 1. One instance per program folder.
    if (!lockProgramFolder())
        return false;
    removeLeftoverImportWork();
    // 2. The shared connection.
    if (!OpenDatabase())
        return false;
    try {
        // 3.-6. Version, title, edition values and browse options.
        m_state.AppVersion = GetDbVersion();
        if (m_state.AppVersion.isEmpty())
            m_state.AppVersion = kDefaultVersion;
        m_state.AppTitle = GetVerRemark();
        if (m_state.AppTitle.isEmpty())
            m_state.AppTitle = kDefaultTitle;
        m_state.RunMode = RunMode::NominatingUnit;
        m_state.ShowUnitTree = true;
        m_state.UnitKind = m_unitKind;
        LoadIniOptions();
        // 7.-9. Splash, main window, splash away.
        if (runWindows())
            return true;
    } catch (const std::exception &) {
        msgBox(QStringLiteral("程序不能正常运行！"), Buttons::Ok, Icon::Information, QStringLiteral("重要提示"));
    }
    // The program ends here: no window of it stays behind.
    delete m_splash;
    m_splash = nullptr;
    if (m_state.MainForm) {
        m_state.MainForm->discard();
        m_state.MainForm = nullptr;
    }
    return false;
}

bool Startup::runWindows()
{
    m_splash = new frmSplash(m_state);
    m_splash->show();
    m_splash->repaint();
    QCoreApplication::processEvents();

    auto *main = new FrmMain(m_state);
    m_state.MainForm = main;
    if (!main->LoadForm())
        return false;
    main->show();

    m_splash->close();
    m_splash->deleteLater();
    m_splash = nullptr;
    return true;
}

bool Startup::lockProgramFolder()
{
    m_lock = std::make_unique<platform::InstanceLock>(m_state.programFile(files::InstanceLock));
    switch (m_lock->tryLock()) {
    case platform::InstanceLock::Result::HeldByOther:
        msgBox(QStringLiteral("程序已经在本机运行！"), Buttons::Ok, Icon::Information, QStringLiteral("重要提示"));
        return false;
    case platform::InstanceLock::Result::HeldElsewhere:
        // A process on another computer cannot be seen from here, so the lock never
        // goes away by itself: the clerk has to be told which file to remove.
        msgBox(QStringLiteral("程序正在计算机“%1”上使用本程序文件夹运行，不能同时启动。\n"
                              "如果程序在那台计算机上已经不再运行（例如程序文件夹是在程序运行时复制过来的），"
                              "请删除程序文件夹中的文件 %2，然后重新启动程序。")
                   .arg(m_lock->holderHost(), files::InstanceLock),
               Buttons::Ok, Icon::Exclamation, QStringLiteral("重要提示"));
        return false;
    case platform::InstanceLock::Result::Acquired: m_holdsLock = true; break;
    case platform::InstanceLock::Result::Unavailable: break;
    }
    return true;
}

void Startup::removeLeftoverImportWork()
{
    // Partial files carry their writer's mark: one of a running write is never taken.
    platform::removeAbandonedPartialFiles(GetMyDocumentsPath());
    // Without the lock another instance may be unpacking or packing there right now.
    if (!m_holdsLock)
        return;
    for (const QString &name : {files::ImportWork, files::ExportWork}) {
        const QString work = m_state.programFile(name);
        const QFileInfo info(work);
        // A link is removed as a link: what it points to is none of ours.
        if (info.isSymLink())
            QFile::remove(work);
        else if (info.isDir())
            DeleteFolderAll(work); // best effort: the next import or export clears it before use anyway
    }
}

namespace {

const QString kConnectTitle = QStringLiteral("建立数据库连接");

// Tables every database of this program has; a file without them is some other program's.
const QStringList kDataTables = {QStringLiteral("A01"), QStringLiteral("KDTB76")};

void refuseDatabase(const QString &why)
{
    msgBox(QStringLiteral("数据库文件 ") + files::Database + why, Buttons::Ok, Icon::Critical, kConnectTitle);
}

} // namespace

bool Startup::OpenDatabase()
{
    const QFileInfo file(m_state.programFile(files::Database));
    if (!file.isFile()) {
        msgBox(QStringLiteral("数据库文件 ") + files::Database + QStringLiteral(" 不存在或不在应用程序目录下！"),
               Buttons::Ok, Icon::Information, kConnectTitle);
        return false;
    }
    // An interrupted copy leaves an empty file, which the driver would take for a new database.
    if (file.size() == 0) {
        refuseDatabase(QStringLiteral(" 是空文件（可能是复制没有完成），不是本系统的数据库！"));
        return false;
    }
    // The file is looked at read-only first, so that a foreign file is never written to.
    // A write of ours cut short (a crash, a kill, a full disk) left its journal: the
    // connection opened next rolls it back on its first read, so that the program
    // starts on the data as last committed.
    try {
        if (!platform::db::missingTables(file.absoluteFilePath(), kDataTables).isEmpty()) {
            refuseDatabase(QStringLiteral(" 中没有本系统的数据表，不是本系统的数据库！"));
            return false;
        }
    } catch (const platform::db::DbError &e) {
        showFailure(e, kConnectTitle);
        return false;
    }
    QString error;
    if (!platform::db::openDatabase(file.absoluteFilePath(), m_state.DbConnName, &error)) {
        showFailure(platform::db::DbError::fromDriverText(error), kConnectTitle);
        return false;
    }
    // Lists step their statements on the driver's own handle with the SQLite this program links:
    // on two copies of SQLite that handle would not be safe to use, so the program does not run.
    const QString mismatch = platform::db::sqliteLibraryMismatch(m_state.DbConn());
    if (!mismatch.isEmpty()) {
        msgBox(mismatch, Buttons::Ok, Icon::Critical, kConnectTitle);
        return false;
    }
    return true;
}

namespace {
const QString kVerVal = GetIIfNullSql(QStringLiteral("Ver"), QString(), false);
}

QString Startup::GetDbVersion()
{
    try {
        const platform::db::RowSet rs =
            platform::db::query(m_state.DbConn(), QStringLiteral("select VerCod,") + kVerVal +
                                                      QStringLiteral(" as VerVal from Version order by VerCod"));
        return rs.eof() ? QString() : rs.text(QStringLiteral("VerVal"));
    } catch (const platform::db::DbError &e) {
        showFailure(e, QStringLiteral("提取应用程序版本号"));
        return QString();
    }
}

QString Startup::GetVerRemark()
{
    try {
        const platform::db::RowSet rs =
            platform::db::query(m_state.DbConn(), QStringLiteral("select VerCod,VerRemark,") + kVerVal +
                                                      QStringLiteral(" as VerVal from Version order by VerCod"));
        return rs.eof() ? QString() : rs.text(QStringLiteral("VerRemark"));
    } catch (const platform::db::DbError &e) {
        showFailure(e, QStringLiteral("获取应用程序名称"));
        return QString();
    }
}

namespace {

// A profile value as a whole number: a number with a fraction rounds half to
// even; anything else leaves the option as it was.
void readWholeNumber(const QString &text, int &option)
{
    bool ok = false;
    const int whole = text.toInt(&ok);
    if (ok) {
        option = whole;
        return;
    }
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d) && d >= -2147483648.5 && d <= 2147483647.5)
        option = int(std::nearbyint(d));
}

} // namespace

void Startup::LoadIniOptions()
{
    m_state.ListType = BrowseListType::UnitOnly;
    m_state.OrderType = BrowseOrderType::ByOrderNumber;
    const QString file = m_state.programFile(files::BrowseOptions);
    if (!QFileInfo::exists(file))
        return;
    readWholeNumber(ReadIni(QStringLiteral("Person"), QStringLiteral("ListType"), file), m_state.ListType);
    readWholeNumber(ReadIni(QStringLiteral("Person"), QStringLiteral("OrderType"), file), m_state.OrderType);
}

QString Startup::ReadIni(const QString &section, const QString &key, const QString &file)
{
    return platform::readProfileString(file, section, key).left(254);
}

} // namespace quendal
