// The temporary folder of backup runs: private to the user, and cleared of what killed runs of
// the same task left there and beside the archive, but never of what belongs to a run still
// at work or to another task.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "backup/temp_files.h"
#include "backup_rig.h"
#include "scheduling/task_run_lock.h"
#include "shell/working_folders.h"
#include "sync/cut_proxy.h"

namespace quillav::test {
namespace {

using ::testing::HasSubstr;

// What earlier runs might have left: this task's and another task's.
struct Leftovers {
    fs::path ownFolder;
    fs::path otherFolder;
    Lines ownBesideArchive;
    Lines otherBesideArchive;
};

class BackupTempFolderTest : public BackupServerTest {
  protected:
    // Leftovers as killed runs leave them: a private folder with a download in TempPath, the
    // working archive and libzip's file beside the archive; the same of a task "Other".
    Leftovers Plant(const std::string& tempPath) {
        MakePrivateFolder(tempPath);
        Leftovers planted{fs::path(tempPath) / (TempFolderPrefix("Web") + "k1Ll3d"),
                          fs::path(tempPath) / (TempFolderPrefix("Other") + "a1B2c3"),
                          {"Web.zip.part", "Web.zip.part.Xy12Zq"},
                          {"Other.zip.part", "Other.zip.part.Xy12Zq", "Web.zip.part.notes"}};
        for (const fs::path& folder : {planted.ownFolder, planted.otherFolder}) {
            WriteText(folder / "00000001.tmp", "downloaded");
        }
        for (const Lines& names : {planted.ownBesideArchive, planted.otherBesideArchive}) {
            for (const std::string& name : names) {
                WriteText(Archive(name), "written");
            }
        }
        return planted;
    }

    static void ExpectKept(const Leftovers& planted, bool own) {
        EXPECT_EQ(fs::exists(planted.ownFolder), own);
        EXPECT_TRUE(fs::exists(planted.otherFolder / "00000001.tmp"));
    }

    // What lies beside the archive: the other task's files and `own` of this task's.
    void ExpectBesideArchive(const Leftovers& planted, Lines own) const {
        Lines expected = planted.otherBesideArchive;
        expected.insert(expected.end(), own.begin(), own.end());
        expected.push_back("Web.zip");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TargetFolder(), expected);
    }
};

// A child process that holds the task's run lock until it is killed.
class OtherRun {
  public:
    explicit OtherRun(const WorkingFolders& folders) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            const auto lock = TryLockTaskRun(folders.appDataPath, TaskKind::Backup, "web");
            const char answer = lock ? 'y' : 'n';
            [[maybe_unused]] const auto written = ::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = 'n';
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(answer, 'y');
    }
    ~OtherRun() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

  private:
    pid_t pid_ = -1;
};

TEST_P(BackupTempFolderTest, LeftoversGoOnlyWhenNoOtherRunOfTheTaskIsAtWork) {
    PutOnServer("a.txt", "a", Moment(14, 8, 0));
    rig_->Save(Task());
    const Leftovers planted = Plant(rig_->folders.tempPath);
    {
        const OtherRun other(rig_->folders);
        EXPECT_EQ(rig_->Run(), RunOutcome::Success);
        ExpectKept(planted, /*own=*/true);
        // the working name itself is the run's own, and the run begins by clearing it
        ExpectBesideArchive(planted, Lines{"Web.zip.part.Xy12Zq"});
    }

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    ExpectKept(planted, /*own=*/false);
    ExpectBesideArchive(planted, {});
    EXPECT_EQ(Contents(Archive("Web.zip")), Lines{"{folder}/a.txt=a"});
}

// A temporary folder that someone else could fill or swap is not used: the run ends before it
// downloads anything, with the reason in the report.
TEST_P(BackupTempFolderTest, ATempFolderOpenToOthersAbortsTheRun) {
    PutOnServer("a.txt", "a", Moment(14, 8, 0));
    rig_->Save(Task());
    const std::string temp = rig_->folders.tempPath;
    const std::string quoted = "Temporärer Ordner \"" + temp + "\"";
    struct Case {
        mode_t mode;
        uid_t owner;
        std::string reason;
    };
    std::vector<Case> cases{{0777, ::geteuid(), quoted + " ist für andere Benutzer beschreibbar"},
                            {0770, ::geteuid(), quoted + " ist für andere Benutzer beschreibbar"}};
    if (::geteuid() == 0) {  // only root can give a folder away
        cases.push_back({0700, 65534, quoted + " gehört einem anderen Benutzer"});
    }
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.reason);
        fs::create_directories(temp);
        ASSERT_EQ(::chown(temp.c_str(), refused.owner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(temp.c_str(), refused.mode), 0);

        EXPECT_EQ(rig_->Run(), RunOutcome::Aborted);

        EXPECT_THAT(Report(), ::testing::Contains("Abbruch:           " + refused.reason));
        EXPECT_EQ(rig_->TempLeftovers(), Lines{});
        EXPECT_FALSE(fs::exists(Archive("Web.zip")));
        ASSERT_EQ(::chown(temp.c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(temp.c_str(), 0700), 0);
    }
    EXPECT_EQ(rig_->Run(), RunOutcome::Success);
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupTempFolderTest, ::testing::Values("vsftpd"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

// quillav-cli killed with SIGKILL in the middle of a download, as a crash or a shutdown would
// end it: the next run of the task clears what it left.
class BackupKilledRunTest : public BackupTempFolderTest {
  protected:
    void SetUp() override {
        BackupTempFolderTest::SetUp();
        TaskStore(*store_).WriteTask(Task());
    }

    void UsePort(int port) {
        ProgramOptions options;
        options.FTPPort = port;
        options.ShowReports = kShowReportsNever;
        SaveOptions(*store_, options);
    }

    std::map<std::string, std::optional<std::string>> Environment() const {
        return {{"QUILLAV_SETTINGS", settings_.string()},
                {"XDG_DATA_HOME", (home_ / "data").string()},
                {"TMPDIR", home_.Path().string()}};
    }

    // Starts quillav-cli on the task and returns its process id.
    pid_t StartCli() const {
        const pid_t child = ::fork();
        if (child == 0) {
            for (const auto& [name, value] : Environment()) {
                ::setenv(name.c_str(), value->c_str(), 1);
            }
            ::execl(QUILLAV_CLI_PATH, QUILLAV_CLI_PATH, "run", "backup", "Web", nullptr);
            ::_exit(127);
        }
        return child;
    }

    // The client writes 256 KiB at a time: the file shows once the first piece is in it.
    static constexpr std::uintmax_t kWritten = 256 * 1024;

    // The run's own folder once a download has begun in it; bounded: 2000 looks 10 ms apart.
    std::optional<fs::path> WaitForDownload() const {
        for (int look = 0; look < 2000; ++look) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(TempPath(), ignored)) {
                std::error_code missing;
                const auto size = fs::file_size(entry.path() / "00000001.tmp", missing);
                if (!missing && size >= kWritten) {
                    return entry.path();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    fs::path TempPath() const { return home_ / "quillav"; }

    TempDir home_;
    fs::path settings_ = home_ / "settings.db";
    std::unique_ptr<SettingsStore> store_ = std::make_unique<SettingsStore>(settings_);
};

TEST_P(BackupKilledRunTest, TheNextRunClearsWhatAKilledRunLeft) {
    PutOnServer("big.bin", RandomBytes(1 << 20, 3), Moment(14, 9, 0));
    const Leftovers planted = Plant(TempPath().string());
    fs::path killedFolder;
    {
        // the download stops after 600,000 bytes and hangs there until the run is killed
        CutProxy proxy(rig_->server.port, /*nthDataConnection=*/2, /*afterBytes=*/600000,
                       Cut::Stall);
        UsePort(proxy.Port());
        const pid_t run = StartCli();
        const auto folder = WaitForDownload();
        ::kill(run, SIGKILL);
        int status = 0;
        ::waitpid(run, &status, 0);
        ASSERT_TRUE(folder) << "the run never began its download";
        killedFolder = *folder;
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    ASSERT_TRUE(fs::exists(killedFolder / "00000001.tmp")) << "the killed run left nothing";
    EXPECT_TRUE(killedFolder.filename().string().starts_with(TempFolderPrefix("Web")));

    UsePort(rig_->server.port);
    const ProcessResult next =
        RunProcess({QUILLAV_CLI_PATH, "run", "backup", "Web"}, Environment());

    ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
    EXPECT_FALSE(fs::exists(killedFolder));
    ExpectKept(planted, /*own=*/false);
    ExpectBesideArchive(planted, {});
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupKilledRunTest, ::testing::Values("vsftpd"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
