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
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_run.h"
#include "backup/temp_files.h"
#include "backup/zip_archive.h"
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
#include "support/run_process.h"
#include "support/scoped_env.h"
#include "support/served_folder.h"
#include "support/temp_dir.h"

namespace quillav::test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Bytes that deflate cannot shrink, the same for the same seed.
inline std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// A moment with whole seconds, as servers keep file times; odd seconds show whether an
// archive kept the exact time or only the DOS time's two-second steps.
inline DateTime Moment(int day, int hour, int minute, int second = 0) {
    return EncodeDateTime({2025, 6, day}, {hour, minute, second});
}

inline DateTime PlusSeconds(DateTime time, int seconds) {
    return time + static_cast<double>(seconds) / 86400.0;
}

inline void Replace(std::string& line, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return;
    }
    for (auto at = line.find(from); at != std::string::npos; at = line.find(from, at)) {
        line.replace(at, from.size(), to);
        at += to.size();
    }
}

// `7z` with its arguments: exit code and output.
inline ProcessResult SevenZip(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/7z");
    return RunProcess(args);
}

// A view that records what the run shows (through a RecordingRunView) and answers the skip
// question with the answers queued in `skipAnswers` (Ignore when none is left).
class BackupTestView final : public RunView {
  public:
    void ProcessMessages() override { recorder.ProcessMessages(); }
    void SetActualText(const std::string& text) override { recorder.SetActualText(text); }
    void SetActualSpeed(const std::string& text) override { recorder.SetActualSpeed(text); }
    void SetActualProgress(int percent) override { recorder.SetActualProgress(percent); }
    void SetTotalProgress(int percent) override { recorder.SetTotalProgress(percent); }
    void SetTrayHint(const std::string& text) override { trayHints.push_back(text); }
    SkipAnswer AskSkipFile(const std::string& question) override {
        questions.push_back(question);
        if (skipAnswers.empty()) {
            return SkipAnswer::Ignore;
        }
        const SkipAnswer answer = skipAnswers.front();
        skipAnswers.erase(skipAnswers.begin());
        return answer;
    }

    RecordingRunView recorder;
    std::vector<std::string> trayHints;
    std::vector<std::string> questions;
    std::vector<SkipAnswer> skipAnswers;
};

// Everything a backup run works with, with a real settings store, report folder, event log
// and temporary folder below a private folder, and a session pointed at a fixture server.
struct BackupRig {
    explicit BackupRig(const FtpTestServer& ftpServer) : server(ftpServer) {
        fs::create_directories(folders.appDataPath);
        fs::create_directories(folders.reportsPath);
        options.SaveReports = false;
        options.ShowReports = kShowReportsNever;
        session.ApplyProgramOptions(server.port, std::chrono::milliseconds(10000), {});
    }
    ~BackupRig() { session.DropConnection(); }

    // A full backup of one remote folder of the fixture's user into `target`, one generation.
    BackupTask Task(const std::string& target, const std::string& remoteFolder) const {
        BackupTask task;
        task.name = "Web";
        task.create = target;
        task.instances = 1;
        task.fullBackup = true;
        task.folders = {remoteFolder};
        task.connection.host = "127.0.0.1";
        task.connection.user = server.user;
        task.connection.password = server.password;
        task.connection.passive = true;
        return task;
    }

    // Stores the task; runs read it from the store (and write CombinedExec back).
    void Save(const BackupTask& task) { TaskStore(settings).WriteTask(task); }
    RunOutcome Run() { return RunBackupTask(context, session, "Web"); }
    std::int32_t CombinedExec() { return TaskStore(settings).LoadBackupTask("Web").combinedExec; }

    // The report's lines after the banner; times become {time}, and each `masks` pair's text
    // its stand-in. The run's own temporary folder becomes {temp}.
    Lines Report(const std::vector<std::pair<std::string, std::string>>& masks) const {
        std::string text = ReadText(fs::path(folders.reportsPath) / "report.txt");
        EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0) << "byte-order mark";
        Lines lines;
        for (std::size_t start = 3; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 2;
        }
        const std::string tempPrefix = folders.tempPath + TempFolderPrefix("Web");
        for (std::string& line : lines) {
            if (const auto at = line.find(tempPrefix); at != std::string::npos) {
                line.replace(at, tempPrefix.size() + 6, "{temp}");
            }
            for (const auto& [from, to] : masks) {
                Replace(line, from, to);
            }
            for (const char* label : {"Gestartet:         ", "Beendet:           "}) {
                if (line.rfind(label, 0) == 0) {
                    line = std::string(label) + "{time}";
                }
            }
        }
        return Lines(lines.begin() + std::min<std::size_t>(9, lines.size()), lines.end());
    }

    // What is left in TempPath: nothing once a run has ended.
    Lines TempLeftovers() const {
        Lines names;
        if (fs::exists(folders.tempPath)) {
            for (const auto& entry : fs::recursive_directory_iterator(folders.tempPath)) {
                names.push_back(entry.path().string());
            }
        }
        return names;
    }

    FtpTestServer server;
    ScopedEnv noBus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillav-test-bus"};
    TempDir dir;
    SettingsStore settings{dir / "settings.db"};
    CertificateTrust trust{settings};
    RunState state;
    BackupTestView view;
    FixedClock clock{Moment(20, 9, 0), 1000};
    RegionalFormat format{"C"};
    ProgramOptions options;
    WorkingFolders folders{dir.Path().string() + "/app/", dir.Path().string() + "/reports/",
                           dir.Path().string() + "/tmp/"};
    EventLog eventLog{folders.appDataPath, format, clock};
    FtpSession session{trust, state, view, clock, format};
    RunContext context{settings, state, view, clock, format, options, folders, eventLog};
};

// The expected lines of a report (after the banner), one file per case.
inline Lines ExpectedReport(const std::string& name) {
    const std::string text = ReadText(fs::path(QUILLAV_BACKUP_EXPECTED_DIR) / name);
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

inline Lines Only(const Lines& report, const std::string& label) {
    Lines found;
    for (const std::string& line : report) {
        if (line.rfind(label, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

}  // namespace quillav::test

namespace quillav::test {

// A test against one fixture server (the parameter), with a served folder of its own and a
// local target folder for the archives.
class BackupServerTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const auto found = FtpTestServerFromEnv(GetParam());
        ASSERT_TRUE(found) << "run this suite through ctest, whose fixture starts the server";
        rig_ = std::make_unique<BackupRig>(*found);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ = "backup-" + name;
        served_ = found->data / folder_;
        test::RestoreAndRemove(served_);
        fs::create_directories(served_);
        HandToServer();
        target_ = (targetDir_ / "Sich").string();
    }

    void TearDown() override {
        if (!served_.empty()) {
            test::RestoreAndRemove(served_);
        }
    }

    // A file put on the server directly, owned by the server's user.
    void PutOnServer(const std::string& relative, const std::string& content, DateTime time) {
        const fs::path file = served_ / relative;
        WriteText(file, content);
        SetLocalFileModTime(file, time);
        HandToServer();
    }
    void RemoveFromServer(const std::string& relative) { fs::remove_all(served_ / relative); }
    void LockServerFolder(const std::string& relative) {
        fs::permissions(served_ / relative, fs::perms::none);  // the server's user cannot enter
    }
    void HandToServer() { test::HandToServer(served_, rig_->server.data); }

    // The task: a full backup of the served folder into the target folder.
    BackupTask Task() const { return rig_->Task(target_, "/" + folder_ + "/"); }

    // The report with the target folder as {target} and the served folder as {folder}.
    Lines Report() const { return rig_->Report({{target_, "{target}"}, {folder_, "{folder}"}}); }

    std::string Archive(const std::string& name) const { return target_ + "/" + name; }

    // The archive's entries with their contents (folders: "name/" alone), in archive order.
    Lines Contents(const std::string& archive, const std::string& password = "") const {
        ZipArchive zip(archive, ZipArchive::Mode::Read);
        Lines entries;
        for (std::uint64_t index = 0; index < zip.Slots(); ++index) {
            std::string name = *zip.EntryName(index);
            Replace(name, folder_, "{folder}");
            if (!name.empty() && name.back() == '/') {
                entries.push_back(name);
                continue;
            }
            const auto reader = zip.OpenEntry(index, password);
            std::string content(zip.Info(index).size, '\0');
            std::size_t got = 0;
            while (got < content.size()) {
                const std::size_t read = reader->Read(content.data() + got, content.size() - got);
                if (read == 0) {
                    break;
                }
                got += read;
            }
            entries.push_back(name + "=" + content.substr(0, got));
        }
        return entries;
    }

    // The names in the target folder, sorted.
    Lines TargetFolder() const {
        Lines names;
        for (const auto& entry : fs::directory_iterator(target_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir targetDir_;
    std::unique_ptr<BackupRig> rig_;
    std::string folder_;
    fs::path served_;
    std::string target_;
};

}  // namespace quillav::test
