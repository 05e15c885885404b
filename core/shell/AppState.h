#pragma once
// The program-wide values that start-up, the main window and every feature
// window share. One object lives for the whole run and is handed to the windows.

#include "core/shell/UserUnit.h"
#include "core/shell/WindowFactories.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

namespace quendal {

class FrmMain;

// The edition values: constants of a build, set at start-up. Other values than
// the named ones are possible and keep their stored numbers.
enum class RunMode : int {
    NominatingUnit = 1, // the nominating unit's edition, with its own unit record
};
enum class UnitKind : int {
    ReviewTables = 1, // units nominate; the review tables are shown
    Unit = 2,         // units nominate; the review tables are hidden
    SectorGroup = 3,  // sector groups nominate; unit captions read as sector groups
};

// Tells the windows about changes of the shared state.
class AppNotifier : public QObject {
    Q_OBJECT
signals:
    // This installation's unit was saved.
    void userUnitChanged(const quendal::UserUnit &unit);
};

// The browse options' values. "PersonList.Ini" stores them as these numbers.
namespace BrowseListType {
inline constexpr int UnitOnly = 1;         // the candidates of the chosen unit
inline constexpr int WithSubordinates = 2; // and those of every unit below it
} // namespace BrowseListType
namespace BrowseOrderType {
inline constexpr int ByUnit = 1;        // by responsible unit, then order number (nominating units only)
inline constexpr int ByOrderNumber = 2; // by order number
} // namespace BrowseOrderType

struct AppState {
    QString ProgramDir; // the program folder (its database, INI file, photos, templates)
    QString DbConnName = QStringLiteral("DbConn");
    FrmMain *MainForm = nullptr;
    QString AppTitle;
    QString AppVersion;
    quendal::RunMode RunMode = quendal::RunMode::NominatingUnit;
    quendal::UnitKind UnitKind = quendal::UnitKind::Unit;
    bool ShowUnitTree = true;
    QString UserUnitCode;
    QString UserUnitName;
    QString PhotoPath;
    // The browse options (BrowseListType, BrowseOrderType). Written by the start-up
    // (defaults, then "PersonList.Ini") and by the browse options dialog; read by the
    // candidate browser and the list, document, statistics and review windows
    // whenever they load a list.
    int ListType = BrowseListType::UnitOnly;
    int OrderType = BrowseOrderType::ByOrderNumber;
    // A drill-down list's whole query. Written by the two statistics windows just
    // before they show the drill-down list; read by that list once when it loads.
    QString ReQuerySql;
    // The values bound to ReQuerySql's placeholders, in order; written together with it.
    QVariantList ReQueryValues;

    // The windows the main window's items open (installed by the program or a test).
    WindowFactories Windows;
    // Run at start-up once the database and the photo folder are known, before the
    // first window opens: each settles what an interrupted run left (installed by the program).
    QList<std::function<void(const AppState &)>> StartupRepairs;
    AppNotifier Notifier;

    // The shared connection, open from start-up to the end of the run.
    QSqlDatabase DbConn() const { return QSqlDatabase::database(DbConnName, false); }
    QString programFile(const QString &name) const;
    // A file the program brings along (a template): the program folder's own
    // when it has one, else the one beside the executable, so a program folder
    // named with --home needs no copy of them. The program folder's path when
    // neither exists.
    QString installedFile(const QString &name) const;
};

} // namespace quendal
