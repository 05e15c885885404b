#include "core/shell/Startup.h"

#include "core/common/PublicFunction.h"
#include "core/shell/FrmMain.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/frmSplash.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/IniFile.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDir>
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
    // 1. One instance per program folder.
    m_lock = std::make_unique<platform::InstanceLock>(m_state.programFile(files::InstanceLock));
    if (m_lock->tryLock() == platform::InstanceLock::Result::HeldByOther) {
        msgBox(QStringLiteral("程序已经在本机运行！"), Buttons::Ok, Icon::Information, QStringLiteral("重要提示"));
        return false;
    }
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

bool Startup::OpenDatabase()
{
    const QString path = m_state.programFile(files::Database);
    if (!QFileInfo(path).isFile()) {
        msgBox(QStringLiteral("数据库文件 ") + files::Database + QStringLiteral(" 不存在或不在应用程序目录下！"),
               Buttons::Ok, Icon::Information, QStringLiteral("建立数据库连接"));
        return false;
    }
    QString error;
    if (!platform::db::openDatabase(path, m_state.DbConnName, &error)) {
        msgBox(error, Buttons::Ok, Icon::Critical, QStringLiteral("建立数据库连接"));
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
    m_state.ListType = 1;
    m_state.OrderType = 2;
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
