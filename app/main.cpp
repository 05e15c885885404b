// Quendal: wiring only. The start-up itself lives in the core library.
#include "app/FeatureWiring.h"
#include "core/shell/AppState.h"
#include "core/shell/Startup.h"
#include "platform/AccessKeys.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::installAccessKeys();
    quendal::InstallChineseTranslations(app);
    quendal::AppState state;
    state.ProgramDir = quendal::ResolveProgramDir(QCoreApplication::arguments());
    quendal::installFeatureWindows(state.Windows);
    quendal::installSharedServices(state.ProgramDir);
    quendal::installStartupRepairs(state);
    quendal::Startup startup(state);
    startup.setUnitKind(quendal::ResolveUnitKind(QCoreApplication::arguments()));
    if (!startup.Main())
        return 0;
    return app.exec();
}
