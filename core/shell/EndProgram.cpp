#include "core/shell/EndProgram.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace quendal {

namespace {
bool g_ended = false;
}

void EndProgram()
{
    g_ended = true;
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    // Asking the loops to quit when none runs would make the next one return
    // at once, so only running loops are told.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

bool ProgramEnded() { return g_ended; }

void resetProgramEnded() { g_ended = false; }

} // namespace quendal
