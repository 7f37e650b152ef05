#pragma once

#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/settings_store.h"
#include "shell/program_options.h"
#include "store/task_store.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "window/main_window.h"
#include "window/message_boxes.h"

namespace quillav::test {

// The present moment of the window tests: Sunday 13 December 2026, 09:00.
inline DateTime TestNow() {
    return EncodeDateTime({2026, 12, 13}, {9, 0, 0, 0});
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A home of its own for the whole test program, set before the application object exists:
// settings, data, runtime and temporary folders below one private folder.
class PrivateHome {
  public:
    PrivateHome() {
        for (const char* sub : {"home", "config", "data", "cache", "runtime", "tmp"}) {
            std::filesystem::create_directories(dir_ / sub);
        }
        ::chmod((dir_ / "runtime").c_str(), 0700);
        Set("HOME", "home");
        Set("XDG_CONFIG_HOME", "config");
        Set("XDG_DATA_HOME", "data");
        Set("XDG_CACHE_HOME", "cache");
        Set("XDG_RUNTIME_DIR", "runtime");
        Set("TMPDIR", "tmp");
        Set("QUILLAV_SETTINGS", "config/settings.db");
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillav-test-bus", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const std::filesystem::path& Path() const { return dir_.Path(); }

  private:
    void Set(const char* name, const char* sub) { ::setenv(name, (dir_ / sub).c_str(), 1); }
    TempDir dir_;
};

// One window over a settings store and working folders of its own, with a clock the test sets.
// Message boxes are answered by `boxAnswer` without opening.
struct WindowRig {
    explicit WindowRig(const ProgramOptions& options = QuietOptions()) {
        SettingsKey product = store.CreateKey(kProductKey);
        product.WriteString("AppDataPath", (dir / "app").string() + "/");
        product.WriteString("ReportsPath", (dir / "reports").string() + "/");
        product.WriteString("TempPath", (dir / "temp").string() + "/");
        SaveOptions(store, options);
        SetMessageBoxHook(
            [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
                boxTexts << text;
                return boxAnswer;
            });
    }
    ~WindowRig() {
        window.reset();
        SetMessageBoxHook({});
    }

    // No update check, no reports, and no registration at log-on (which would start the
    // companion program, and through it the program again).
    static ProgramOptions QuietOptions() {
        ProgramOptions options;
        options.AutoStart = false;
        options.CheckForUpdates = false;
        options.ShowReports = kShowReportsNever;
        options.SaveReports = false;
        return options;
    }

    MainWindow& Start() {
        window = std::make_unique<MainWindow>(store, clock);
        window->SetUrlOpener([this](const QUrl& url) { openedUrls << url; });
        window->Start();
        return *window;
    }

    std::string LogText() const { return ReadFile(dir / "app" / "quillav.log"); }

    // A daily task at 10:00 with the stored next run `next`, run against `host`:`port`.
    void AddDailySync(const std::string& name, DateTime next, const std::string& localDir = "/",
                      const std::string& host = "127.0.0.1") {
        SyncTask task;
        task.name = name;
        task.localDir = localDir;
        task.ftpDir = "/";
        task.connection.host = host;
        task.connection.user = "niemand";
        task.schedule.automaticEnabled = true;
        task.schedule.typeMulti = 0;
        task.schedule.multiTime = EncodeTime(10, 0);
        task.nextExec = next;
        TaskStore(store).WriteTask(task);
    }

    // A backup task run by hand only.
    void AddManualBackup(const std::string& name) {
        BackupTask task;
        task.name = name;
        TaskStore(store).WriteTask(task);
    }

    TempDir dir;
    SettingsStore store{dir / "settings.db"};
    FixedClock clock{TestNow(), 1000};
    std::unique_ptr<MainWindow> window;
    QStringList boxTexts;
    QList<QUrl> openedUrls;
    QMessageBox::StandardButton boxAnswer = QMessageBox::Ignore;
};

}  // namespace quillav::test
