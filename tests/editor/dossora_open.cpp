// dossora_open --home DIR [--person ID] [--kind N]
// Opens the editor on DIR's database as the candidate browser does: a new
// candidate without --person, the stored one with it. Prints IsSaved=true|false;
// a failed call prints its text and exits with status 1.
#include "editor/Dossora.h"

#include "platform/Db.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <exception>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Qt's own buttons and dialogs in Chinese, as in the program.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens the dossier editor on a program folder's database."));
    parser.addHelpOption();
    const QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("The program folder."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption personOption(QStringLiteral("person"), QStringLiteral("The candidate to maintain."),
                                          QStringLiteral("ID"));
    const QCommandLineOption kindOption(QStringLiteral("kind"), QStringLiteral("The candidate kind (default 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({homeOption, personOption, kindOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(homeOption)) {
        err << "dossora_open: --home DIR is required\n";
        return 2;
    }
    bool kindOk = false;
    const int kind = parser.value(kindOption).toInt(&kindOk);
    if (!kindOk) {
        err << "dossora_open: --kind takes a number\n";
        return 2;
    }
    const QDir home(parser.value(homeOption));
    const QString dbPath = home.filePath(QStringLiteral("Quenbase.db"));
    if (!QFileInfo(dbPath).isFile()) {
        err << "dossora_open: no Quenbase.db in " << home.path() << "\n";
        return 1;
    }
    const QString connectionName = QStringLiteral("dossora_open");
    QString error;
    if (!platform::db::openDatabase(dbPath, connectionName, &error)) {
        err << error << "\n";
        return 1;
    }

    int status = 0;
    {
        dossora::IUserCtrl ctrl;
        ctrl.setOperationType(parser.isSet(personOption) ? 3 : 0);
        ctrl.setPersonID(parser.value(personOption));
        ctrl.setPersonType(qint16(kind));
        ctrl.setPhotoPath(QDir::cleanPath(home.filePath(QStringLiteral("QuenPhotos"))));
        ctrl.setConnection(QSqlDatabase::database(connectionName, false));
        try {
            const bool saved = ctrl.ShowPersonWh();
            out << "IsSaved=" << (saved ? "true" : "false") << "\n";
        } catch (const std::exception &e) {
            err << QString::fromUtf8(e.what()) << "\n";
            status = 1;
        }
    }
    // The connection stays open to the end: the editor keeps a handle to it.
    return status;
}
