// quillav-cli run against a real server: the whole road a user takes from the command line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/run_lock.h"
#include "shell/program_options.h"
#include "store/task_store.h"
#include "support/ftp_test_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

using ::testing::HasSubstr;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto server = test::FtpTestServerFromEnv("vsftpd");
        ASSERT_TRUE(server) << "vsftpd fixture missing";
        server_ = *server;
        std::filesystem::create_directories(local_ / "sub");
        std::ofstream(local_ / "a.txt") << "Inhalt A";
        std::ofstream(local_ / "sub" / "b.txt") << "Inhalt B";
        SettingsStore store(settings_);
        ProgramOptions options;
        options.FTPPort = server_.port;
        options.ShowReports = 2;
        SaveOptions(store, options);
        remoteRoot_ = "/cli-" + std::to_string(::getpid());
    }

    test::ProcessResult Cli(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), QUILLAV_CLI_PATH);
        return test::RunProcess(args, Environment(), input);
    }

    std::map<std::string, std::optional<std::string>> Environment() const {
        return {{"QUILLAV_SETTINGS", settings_.string()},
                {"XDG_DATA_HOME", (dir_ / "data").string()},
                {"TMPDIR", dir_.Path().string()},
                {"LANG", "de_DE.UTF-8"}};
    }

    void SaveTask() {
        const auto file = dir_ / "web.ini";
        std::ofstream(file) << "Kind=Synchronisation\nName=Web\nFTPHost=127.0.0.1\nFTPUser="
                            << server_.user << "\nLocalDir=" << local_.string()
                            << "\nFTPDir=" << remoteRoot_ << "\nLocalToFTP=1\n";
        const auto saved = Cli({"save", "--password-stdin", file.string()}, server_.password);
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
    }

    std::filesystem::path ReportsFolder() const {
        return dir_ / "data" / "KELTRA Software" / "Quillaverendorix" / "Reports";
    }

    test::TempDir dir_;
    std::filesystem::path settings_ = dir_ / "settings.db";
    std::filesystem::path local_ = dir_ / "web";
    test::FtpTestServer server_;
    std::string remoteRoot_;
};

TEST_F(CliRunTest, UploadsThenFindsNothingToDoAndStoresRunTimes) {
    SaveTask();
    const auto first = Cli({"run", "sync", "Web"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_EQ(ReadAll(server_.data / remoteRoot_.substr(1) / "sub" / "b.txt"), "Inhalt B");

    const auto second = Cli({"run", "sync", "web"});
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ReportsFolder())) {
        ++reports;
        EXPECT_THAT(ReadAll(entry.path()), HasSubstr("Typ:               Synchronisation"));
    }
    EXPECT_GE(reports, 1);
    SettingsStore store(settings_);
    EXPECT_TRUE(TaskStore(store).LoadSyncTask("Web").lastExec);
}

TEST_F(CliRunTest, ExitCodesForUsageMissingTasksAndARunElsewhere) {
    EXPECT_EQ(Cli({"run"}).exitCode, 2);
    EXPECT_EQ(Cli({"run", "sync", "Nope"}).exitCode, 2);
    SaveTask();
    const auto lock = RunLock::TryAcquire(
        dir_ / "data" / "KELTRA Software" / "Quillaverendorix" / "locks", "Synchronisations-Web");
    ASSERT_TRUE(lock);
    const auto refused = Cli({"run", "sync", "Web"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_THAT(refused.err, HasSubstr("bereits"));
}

TEST_F(CliRunTest, LoginFailureExitsWithThree) {
    SaveTask();
    SettingsStore store(settings_);
    TaskStore tasks(store);
    SyncTask task = tasks.LoadSyncTask("Web");
    task.connection.password = "falsch";
    tasks.WriteTask(task);
    // Three attempts with two five-second waits: this test takes its time on purpose.
    const auto result = Cli({"run", "sync", "Web"});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
}

TEST_F(CliRunTest, InterruptCancelsLikeTheButtonAndWritesTheReport) {
    {
        // A sparse file reads fast but takes a while to send.
        std::ofstream big(local_ / "big.bin", std::ios::binary);
        big.seekp((2LL << 30) - 1);
        big.put('\0');
    }
    SaveTask();
    const std::string temporary =
        (server_.data / remoteRoot_.substr(1) / "big.bin.quillav").string();
    const std::string script = std::string(QUILLAV_CLI_PATH) +
                               " run sync Web & pid=$!; "
                               "for i in $(seq 1 2000); do [ -e '" +
                               temporary +
                               "' ] && break; sleep 0.01; done; kill -INT $pid; wait $pid";
    const auto result = test::RunProcess({"/bin/sh", "-c", script}, Environment());
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    std::string report;
    for (const auto& entry : std::filesystem::directory_iterator(ReportsFolder())) {
        report = ReadAll(entry.path());
    }
    EXPECT_THAT(report, HasSubstr("Abbruch:           Manueller Benutzerabbruch"));
    EXPECT_FALSE(std::filesystem::exists(server_.data / remoteRoot_.substr(1) / "big.bin"));
}

}  // namespace
}  // namespace quillav
