// The window's responsiveness: the longest time between two turns of the event loop while a
// task runs from the window, and the time from the start of the process to the first painted
// window. Driven by bench/run-gui-benchmark.sh; the settings come from QUILLAV_SETTINGS.
//
//   gui_latency_bench run sync|backup NAME   one run by hand, with the event loop's gaps
//   gui_latency_bench startup                start to the first paint of the main window

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "scheduling/gui/task_list.h"
#include "window/execution_page.h"
#include "window/main_window.h"

namespace {

using namespace quillav;

// Milliseconds since the kernel started this process (clock ticks of /proc, 10 ms steps).
double MillisecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 1; i <= 22 && stat >> field; ++i) {
    }
    const double startTicks = std::stod(field);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return (uptime - startTicks / static_cast<double>(::sysconf(_SC_CLK_TCK))) * 1000.0;
}

// The first paint event of any widget of the window.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(MainWindow& window) : window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !seen && widget && widget->window() == &window_) {
            seen = true;
            sinceProcessStart = MillisecondsSinceProcessStart();
            // The window refuses to close unless the program ends as by "Beenden".
            QTimer::singleShot(0, &window_, &MainWindow::ExitProgram);
        }
        return QObject::eventFilter(watched, event);
    }
    bool seen = false;
    double sinceProcessStart = 0;

  private:
    MainWindow& window_;
};

int Startup(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    SettingsStore store(SettingsStore::DefaultFile());
    MainWindow window(store, DefaultClock());
    FirstPaint paint(window);
    app.installEventFilter(&paint);
    QTimer::singleShot(30000, &window, &MainWindow::ExitProgram);  // never painted: give up
    window.Start();
    window.show();
    app.exec();
    std::printf(
        "tasks %d\nfirst_paint_since_main_ms %.1f\nfirst_paint_since_process_start_ms %.0f\n",
        window.TaskCount(), static_cast<double>(sinceMain.nsecsElapsed()) / 1e6,
        paint.sinceProcessStart);
    return paint.seen ? 0 : 1;
}

int Run(int argc, char** argv, TaskKind kind, const std::string& name) {
    QApplication app(argc, argv);
    SettingsStore store(SettingsStore::DefaultFile());
    MainWindow window(store, DefaultClock());
    window.Start();
    window.show();
    window.Tasks()->Select(kind, name);
    QCoreApplication::processEvents();

    std::vector<qint64> turns;
    turns.reserve(1 << 20);
    // What the page said when the longest gap began and when it ended, to find the step.
    qint64 longest = 0;
    QString before;
    QString after;
    QString last;
    QElapsedTimer clock;
    clock.start();
    QTimer everyTurn;
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const QString text = window.Execution()->ActualText();
        if (now - turns.back() > longest) {
            longest = now - turns.back();
            before = last;
            after = text;
        }
        turns.push_back(now);
        last = text;
    });
    everyTurn.start(0);
    turns.push_back(clock.nsecsElapsed());
    window.ExecuteSelectedTask();
    turns.push_back(clock.nsecsElapsed());
    everyTurn.stop();

    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < turns.size(); ++i) {
        gaps.push_back(turns[i] - turns[i - 1]);
    }
    std::sort(gaps.begin(), gaps.end());
    const auto ms = [](qint64 ns) { return static_cast<double>(ns) / 1e6; };
    std::printf("run_s %.2f\nturns %zu\nmax_gap_ms %.1f\np99_gap_ms %.2f\nmedian_gap_ms %.3f\n",
                ms(turns.back() - turns.front()) / 1000.0, turns.size(), ms(gaps.back()),
                ms(gaps[gaps.size() * 99 / 100]), ms(gaps[gaps.size() / 2]));
    std::printf("longest_gap_after \"%s\"\nlongest_gap_before \"%s\"\n",
                before.toUtf8().constData(), after.toUtf8().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "startup") {
        return Startup(argc, argv);
    }
    if (args.size() == 3 && args[0] == "run" && (args[1] == "sync" || args[1] == "backup")) {
        return Run(argc, argv, args[1] == "sync" ? TaskKind::Sync : TaskKind::Backup, args[2]);
    }
    std::fprintf(stderr, "usage: gui_latency_bench startup | run sync|backup NAME\n");
    return 2;
}
