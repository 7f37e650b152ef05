// quillav: the window program. One instance per user; a second start only brings the first
// one's window to the front.

#include "platform/private_memory.h"
#include "platform/settings_store.h"
#include "shell/crash_log.h"
#include "window/main_window.h"
#include "window/quillav_application.h"
#include "window/single_instance.h"
#include "window/termination_signal.h"

namespace {

using namespace quillav;

// The second instance reads the product key as the first one left it and asks that one to show
// its window; it creates no folders and writes no log.
int AskFirstInstanceToShow() {
    SettingsStore store(SettingsStore::DefaultFile());
    store.CreateKey(kProductKey);
    SingleInstance::SendShowRequest();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    KeepMemoryPrivate();
    QuillavApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillaverendorix"));
    QApplication::setQuitOnLastWindowClosed(false);
    SingleInstance instance;
    if (!instance.BecomeFirst()) {
        return AskFirstInstanceToShow();
    }
    TerminationSignal termination;
    SettingsStore store(SettingsStore::DefaultFile());
    MainWindow window(store, DefaultClock());
    QObject::connect(&instance, &SingleInstance::ShowRequested, &window, &MainWindow::RestoreApp);
    QObject::connect(&termination, &TerminationSignal::Requested, &window,
                     &MainWindow::ExitProgram);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.ExitProgram(); });
    window.Start();
    InstallCrashLog(window.Folders().appDataPath);
    window.ShowAtStart();
    return app.exec();
}
