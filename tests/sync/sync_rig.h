#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "logging/event_log.h"
#include "logging/run_frame.h"
#include "platform/date_time.h"
#include "platform/local_files.h"
#include "platform/regional_format.h"
#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_session.h"
#include "shell/program_options.h"
#include "shell/run_state.h"
#include "shell/working_folders.h"
#include "store/task_store.h"
#include "support/fixed_clock.h"
#include "support/ftp_test_server.h"
#include "support/recording_run_view.h"
#include "support/scoped_env.h"
#include "support/served_folder.h"
#include "support/temp_dir.h"
#include "sync/sync_run.h"

namespace quillav::test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A moment with whole seconds, as servers keep file times.
inline DateTime Moment(int day, int hour, int minute, int second = 0) {
    return EncodeDateTime({2025, 6, day}, {hour, minute, second});
}

inline DateTime PlusSeconds(DateTime time, int seconds) {
    return time + static_cast<double>(seconds) / 86400.0;
}

// Everything a synchronisation run works with, with a real settings store, report folder and
// event log below a private folder, and a session pointed at a fixture server.
struct SyncRig {
    explicit SyncRig(const FtpTestServer& ftpServer) : server(ftpServer) {
        fs::create_directories(folders.appDataPath);
        fs::create_directories(folders.reportsPath);
        options.SaveReports = false;
        options.ShowReports = kShowReportsNever;
        session.ApplyProgramOptions(server.port, std::chrono::milliseconds(10000), {});
    }
    ~SyncRig() { session.DropConnection(); }

    // A plain-FTP task of the fixture's user; the caller sets roots and switches.
    SyncTask Task(const std::string& localDir, const std::string& ftpDir, bool upload) const {
        SyncTask task;
        task.name = "Abgleich";
        task.localDir = localDir;
        task.ftpDir = ftpDir;
        task.localToFtp = upload;
        task.connection.host = "127.0.0.1";
        task.connection.user = server.user;
        task.connection.password = server.password;
        task.connection.passive = true;
        return task;
    }

    void Run(const SyncTask& task) {
        TaskStore(settings).WriteTask(task);
        RunSyncTask(context, session, task.name);
    }

    // The report's lines after the banner, the run's own roots and times replaced by {local},
    // {remote} and {time}.
    Lines Report(const std::string& localRoot, const std::string& remoteRoot) const {
        std::string text = ReadText(fs::path(folders.reportsPath) / "report.txt");
        EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0) << "byte-order mark";
        Lines lines;
        for (std::size_t start = 3; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 2;
        }
        for (std::string& line : lines) {
            Replace(line, localRoot, "{local}");
            Replace(line, remoteRoot, "{remote}");
            for (const char* label : {"Gestartet:         ", "Beendet:           "}) {
                if (line.rfind(label, 0) == 0) {
                    line = std::string(label) + "{time}";
                }
            }
        }
        return Lines(lines.begin() + std::min<std::size_t>(9, lines.size()), lines.end());
    }

    static void Replace(std::string& line, const std::string& from, const std::string& to) {
        for (auto at = line.find(from); at != std::string::npos; at = line.find(from, at)) {
            line.replace(at, from.size(), to);
            at += to.size();
        }
    }

    FtpTestServer server;
    ScopedEnv noBus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillav-test-bus"};
    TempDir dir;
    SettingsStore settings{dir / "settings.db"};
    CertificateTrust trust{settings};
    RunState state;
    RecordingRunView view;
    FixedClock clock{Moment(20, 9, 0), 1000};
    RegionalFormat format{"C"};
    ProgramOptions options;
    WorkingFolders folders{dir.Path().string() + "/app/", dir.Path().string() + "/reports/",
                           dir.Path().string() + "/tmp/"};
    EventLog eventLog{folders.appDataPath, format, clock};
    FtpSession session{trust, state, view, clock, format};
    RunContext context{settings, state, view, clock, format, options, folders, eventLog};
};

// A test against one fixture server (the parameter), with a served folder and a local folder
// of its own.
class SyncServerTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const auto found = FtpTestServerFromEnv(GetParam());
        ASSERT_TRUE(found) << "run this suite through ctest, whose fixture starts the server";
        rig_ = std::make_unique<SyncRig>(*found);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ = "sync-" + name;
        served_ = found->data / folder_;
        test::RestoreAndRemove(served_);
        localRoot_ = local_.Path().string() + "/local/";
        remoteRoot_ = "/" + folder_ + "/";
    }

    void TearDown() override {
        if (!served_.empty()) {
            test::RestoreAndRemove(served_);
        }
    }

    // A file put on the server directly, owned by the server's user so that it may change it.
    void PutOnServer(const std::string& relative, const std::string& text, DateTime time) {
        const fs::path file = served_ / relative;
        WriteText(file, text);
        SetLocalFileModTime(file, time);
        HandToServer();
    }
    void MakeServerFolder(const std::string& relative) {
        fs::create_directories(served_ / relative);
        HandToServer();
    }
    void HandToServer() { test::HandToServer(served_, rig_->server.data); }

    void PutLocal(const std::string& relative, const std::string& text, DateTime time) {
        const fs::path file = fs::path(localRoot_) / relative;
        WriteText(file, text);
        SetLocalFileModTime(file, time);
    }

    // 150 files in two folders, alike on both sides but for a few spread over the batches in
    // which a pass asks the times ahead: those are newer ("new") on the side the run copies
    // from. Returns their names.
    Lines PutTreeWithChangesAcrossBatches(bool changedLocally) {
        const DateTime time = Moment(6, 7, 0, 0);
        const std::set<int> changed = {0, 63, 64, 65, 127, 149};
        Lines names;
        for (int number = 0; number < 150; ++number) {
            const std::string name = (number < 70 ? "a/f" : "b/f") + std::to_string(1000 + number);
            const bool newer = changed.contains(number);
            const std::string text = newer ? "new" : "same";
            const DateTime when = newer ? PlusSeconds(time, 600) : time;
            PutLocal(name, changedLocally ? text : "same", changedLocally ? when : time);
            PutOnServer(name, changedLocally ? "same" : text, changedLocally ? time : when);
            if (newer) {
                names.push_back(name);
            }
        }
        return names;
    }

    // Runs `action` once, at the first progress of a transfer (when part of the file has moved).
    void OnFirstTransferProgress(std::function<void()> action) {
        auto progressBefore = std::make_shared<std::optional<std::size_t>>();
        rig_->view.onProcessMessages = [this, progressBefore,
                                        action = std::move(action)]() mutable {
            const RecordingRunView& view = rig_->view;
            if (!action || view.actualTexts.empty() ||
                !(view.actualTexts.back().ends_with(" wird hochgeladen...") ||
                  view.actualTexts.back().ends_with(" wird heruntergeladen..."))) {
                return;
            }
            if (!*progressBefore) {
                *progressBefore = view.actualProgress.size();
            } else if (view.actualProgress.size() > **progressBefore) {
                std::exchange(action, nullptr)();
            }
        };
    }

    // Puts a folder that is not empty where a file was, so that nothing can be renamed over it.
    static void BlockWithFolder(const fs::path& file) {
        fs::remove(file);
        WriteText(file / "inside.txt", "blocks the name");
    }

    Lines Report() const { return rig_->Report(localRoot_, remoteRoot_); }
    // A finished run's body lines and lists: everything after its closing block.
    Lines Body() const {
        const Lines report = Report();
        return Lines(report.begin() + std::min<std::size_t>(10, report.size()), report.end());
    }
    static Lines Only(const Lines& report, const std::string& label) {
        Lines found;
        for (const std::string& line : report) {
            if (line.rfind(label, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
    // The files and folders below a folder, "/"-terminated folders, sorted.
    static Lines TreeOf(const fs::path& folder) {
        Lines names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            names.push_back(fs::relative(entry.path(), folder).string() +
                            (entry.is_directory() ? "/" : ""));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static Lines Labelled(const Lines& lines, const std::string& label, const std::string& root) {
        Lines result;
        for (const std::string& line : lines) {
            result.push_back(label + root + line);
        }
        return result;
    }

    TempDir local_;
    std::unique_ptr<SyncRig> rig_;
    std::string folder_;
    fs::path served_;
    std::string localRoot_;
    std::string remoteRoot_;
};

// The expected lines of a report (after the banner), one file per outcome.
inline Lines ExpectedReport(const std::string& name) {
    const std::string text = ReadText(fs::path(QUILLAV_SYNC_EXPECTED_DIR) / name);
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

}  // namespace quillav::test
