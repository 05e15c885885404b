#pragma once
// Program start-up: one instance per program folder, the shared connection,
// version and title, the edition values and browse options, the splash window
// and the main window.

#include "core/shell/AppState.h"

#include <QString>
#include <QStringList>
#include <memory>

class QApplication;

namespace platform {
class InstanceLock;
}

namespace quendal {

class frmSplash;

inline const QString kDefaultVersion = QStringLiteral("V1.0");
inline const QString kDefaultTitle = QStringLiteral("VelmarArvesh的科学、技术、管理专家评选系统");

// The program folder: "--home DIR" or "--home=DIR" among the arguments, else the
// environment variable QUENDAL_HOME, else the folder of the executable.
QString ResolveProgramDir(const QStringList &arguments);

// The edition value UnitKind: "--unit-kind N" or "--unit-kind=N" among the arguments,
// else the environment variable QUENDAL_UNIT_KIND, else 2. N is 1, 2 or 3; any other
// value is named on standard error and 2 holds.
UnitKind ResolveUnitKind(const QStringList &arguments);

// Loads Qt's own Simplified Chinese texts (standard buttons and dialogs).
void InstallChineseTranslations(QApplication &app);

class Startup {
public:
    explicit Startup(AppState &state);
    ~Startup();

    // Runs the whole start-up. True when the main window is shown and the program
    // goes on; false when the program ends (its reason has been shown).
    bool Main();
    // The edition value Main fixes (2 unless set).
    void setUnitKind(UnitKind kind) { m_unitKind = kind; }

    bool OpenDatabase();
    QString GetDbVersion();
    QString GetVerRemark();
    void LoadIniOptions();
    // One value of a profile file, at most 254 characters; empty when missing.
    static QString ReadIni(const QString &section, const QString &key, const QString &file);

private:
    // Refuses a second instance on this program folder, telling why; true when this one may run.
    bool lockProgramFolder();
    // Removes what an import or an export left in the program folder, and the partial
    // files of cut-short writes in the documents folder, when the program last ended
    // without finishing them.
    void removeLeftoverImportWork();
    bool runWindows();

    AppState &m_state;
    std::unique_ptr<platform::InstanceLock> m_lock;
    frmSplash *m_splash = nullptr;
    bool m_holdsLock = false; // no other instance can be using the program folder's work folders
    UnitKind m_unitKind = UnitKind::Unit;
};

} // namespace quendal
