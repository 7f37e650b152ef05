/*
 * Tests how the working folders are settled. SettleWorkingFolders reads AppDataPath, ReportsPath
 * and TempPath under kProductKey, writes defaults for the missing ones and makes the folders.
 * GetTempFolder, DefaultTempFolder, MakePrivateFolder and PrivateFolderProblem decide where
 * temporary files may go and why a folder is refused. ScopedEnv redirects the environment
 * variables so that defaults land in temporary folders. Cases that must act as another user run in
 * a forked child through AsUser and need root; without root they are skipped or left out.
 */
#include "shell/working_folders.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "logging/event_log.h"
#include "platform/regional_format.h"
#include "shell/program_log.h"
#include "support/fixed_clock.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

class WorkingFoldersTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    // The default app data folder goes below this folder, which the settle step creates itself.
    test::ScopedEnv data_{"XDG_DATA_HOME", (dir_ / "data").string()};
    // TMPDIR is padded with a space and a tab; the expected tempPath shows that the blanks are
    // trimmed before use.
    test::ScopedEnv temp_{"TMPDIR", " " + (dir_ / "tmp").string() + "\t"};
    SettingsStore store_{dir_ / "settings.db"};

    // TMPDIR must name an existing folder, because a variable that names no folder counts as
    // unset.
    void SetUp() override { std::filesystem::create_directory(dir_ / "tmp"); }

    // Dereferences the key without a check, so call it only after a settle has written the product
    // key.
    SettingsKey Product() { return *store_.OpenKey(kProductKey); }
};

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Keeps the permission bits together with setuid, setgid and sticky, so 0700 compares exactly.
    // A failed stat leaves the zeroed struct and yields 0.
    return status.st_mode & 07777;
}

TEST_F(WorkingFoldersTest, FirstStartWritesTheDefaultsAndCreatesTheFolders) {
    const WorkingFolders folders = SettleWorkingFolders(store_);

    const std::string data = (dir_ / "data").string();
    // Reports is a subfolder of app data, and temp adds "quillav/" below the temp folder; all
    // three paths end in a slash.
    EXPECT_EQ(folders.appDataPath, data + "/KELTRA Software/Quillaverendorix/");
    EXPECT_EQ(folders.reportsPath, data + "/KELTRA Software/Quillaverendorix/Reports/");
    EXPECT_EQ(folders.tempPath, (dir_ / "tmp").string() + "/quillav/");
    EXPECT_EQ(Product().ReadString("AppDataPath"), folders.appDataPath);
    EXPECT_EQ(Product().ReadString("ReportsPath"), folders.reportsPath);
    EXPECT_EQ(Product().ReadString("TempPath"), folders.tempPath);
    // The first start writes exactly these three values, in this order.
    EXPECT_EQ(Product().ValueNames(),
              (std::vector<std::string>{"AppDataPath", "ReportsPath", "TempPath"}));
    for (const auto& folder : {folders.appDataPath, folders.reportsPath, folders.tempPath}) {
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
    EXPECT_EQ(ModeOf(folders.tempPath), 0700u) << "the user's own, whatever the umask";
    EXPECT_EQ(PrivateFolderProblem(folders.tempPath), std::nullopt);
}

TEST_F(WorkingFoldersTest, StoredValuesWinAndOnlyTheTempPathGetsASlash) {
    SettingsKey product = store_.CreateKey(kProductKey);
    product.WriteString("AppDataPath", (dir_ / "log").string());
    product.WriteString("TempPath", (dir_ / "scratch").string());

    const WorkingFolders folders = SettleWorkingFolders(store_);

    // Stored values are taken as they are, without an added slash. Only the in-memory tempPath
    // gets one, while the stored TempPath keeps its own form. ReportsPath is missing here and
    // falls to its default.
    EXPECT_EQ(folders.appDataPath, (dir_ / "log").string());
    EXPECT_EQ(folders.tempPath, (dir_ / "scratch").string() + "/");
    EXPECT_EQ(Product().ReadString("TempPath"), (dir_ / "scratch").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "scratch"));
}

TEST_F(WorkingFoldersTest, AFolderThatCannotBeCreatedIsNotAnError) {
    // /proc refuses new folders, yet the settle step still returns the stored value and does not
    // throw.
    store_.CreateKey(kProductKey).WriteString("ReportsPath", "/proc/quillav-cannot-be/");
    EXPECT_EQ(SettleWorkingFolders(store_).reportsPath, "/proc/quillav-cannot-be/");
}

// Per user, as %temp% is on Windows: $TMPDIR, else $XDG_RUNTIME_DIR, else a private folder
// below /tmp named after the user; a variable that names no folder counts as unset.
TEST(TempFolder, IsTheUsersOwn) {
    test::TempDir dir;
    const std::string tmp = dir.Path().string() + "/tmp";
    const std::string runtime = dir.Path().string() + "/run";
    std::filesystem::create_directory(tmp);
    std::filesystem::create_directory(runtime);
    const std::string missing = (dir / "missing").string();
    // For example, uid 1000 gives "/tmp/quillav-1000/".
    const std::string own = "/tmp/quillav-" + std::to_string(::getuid()) + "/";
    struct Case {
        std::optional<std::string> tmpdir;
        std::optional<std::string> runtimeDir;
        std::string expected;
    };
    // Traced in order: a TMPDIR of ".../tmp/./" is normalised to ".../tmp/", and a TMPDIR that
    // names no folder falls through to XDG_RUNTIME_DIR. When both are unusable, or TMPDIR is
    // empty, the per-user folder below /tmp is chosen.
    const Case cases[] = {
        {tmp + "/./", runtime, tmp + "/"},
        {missing, runtime, runtime + "/"},
        {std::nullopt, runtime, runtime + "/"},
        {std::nullopt, missing, own},
        {"", std::nullopt, own},
    };
    for (const Case& c : cases) {
        // Each case sets or clears both variables only for the loop body, and the outer values
        // come back when the scope ends.
        test::ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        test::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(GetTempFolder(), c.expected) << c.tmpdir.value_or("(unset)");
    }
    // made private when missing; left there, as the program leaves it
    EXPECT_EQ(PrivateFolderProblem(own), std::nullopt);
}

// A folder that someone else owns or may write to, or that lies where someone else could move
// it away, must not hold the user's temporary files.
TEST(TempFolder, OnlyAPrivateFolderMayHoldTemporaryFiles) {
    test::TempDir dir;
    const auto folder = [&dir](const std::string& name, mode_t mode) {
        // chmod after creating the folder sets the exact mode, whatever the umask would have cut
        // from it.
        const std::string path = (dir / name).string();
        std::filesystem::create_directories(path);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    };
    const std::string tag = "Temporärer Ordner \"";
    struct Case {
        std::string path;
        std::optional<std::string> problem;
    };
    // Modes 0700 and 0755 pass, because others cannot write there. A folder inside a sticky 01777
    // parent passes, because the sticky bit stops others moving it. Modes 0777 and group-writable
    // 0770 fail. A folder inside a plain 0777 parent fails and names that parent. A path below a
    // file cannot be created, and the file itself is no folder.
    std::vector<Case> cases{
        {folder("private", 0700), std::nullopt},
        {folder("readable", 0755), std::nullopt},
        {folder("sticky", 01777) + "/inside", std::nullopt},
        {folder("open", 0777), " ist für andere Benutzer beschreibbar"},
        {folder("group", 0770), " ist für andere Benutzer beschreibbar"},
        {folder("shared", 0777) + "/inside",
         " liegt in \"" + (dir / "shared").string() + "\", den andere Benutzer verändern können"},
        {(dir / "file").string() + "/inside",
         " kann nicht angelegt werden: \"" + (dir / "file").string() + "\" ist kein Ordner"},
        {(dir / "file").string(), " ist kein Ordner"},
    };
    // Made after the case list has called folder() for the parents but before any check, so "file"
    // exists when the loop runs.
    std::ofstream(dir / "file") << "no folder";
    folder("sticky/inside", 0700);
    folder("shared/inside", 0700);
    // Giving a folder to another uid needs root, so unprivileged runs leave this case out.
    if (::geteuid() == 0) {  // only root can give a folder away
        const std::string given = folder("given", 0700);
        ASSERT_EQ(::chown(given.c_str(), 65534, 65534), 0);
        cases.push_back({given, " gehört einem anderen Benutzer"});
    }
    for (const Case& c : cases) {
        // A message is the tag, the path and a closing quote, followed by the problem text.
        const auto expected =
            c.problem ? std::optional<std::string>(tag + c.path + "\"" + *c.problem) : std::nullopt;
        EXPECT_EQ(PrivateFolderProblem(c.path), expected) << c.path;
    }
}

constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 65533;

// What `work` gives when run by another user (in a child process that becomes that user).
std::string AsUser(uid_t user, const std::function<std::string()>& work) {
    // The pipe carries the child's result back, because EXPECT failures inside a forked child
    // never reach the parent's test results.
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // Groups and group ids change first, because once setresuid drops root the process may no
        // longer change them. Exit code 2 marks a failed switch and 1 a short write.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
            ::setresuid(user, user, user) != 0) {
            ::_exit(2);
        }
        const std::string text = work();
        const bool written =
            ::write(pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string text;
    char buffer[512];
    // The parent closed its write end above, so read sees end of file once the child has exited.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that failed to switch users or wrote short output fails here, but its text is still
    // returned.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}

// A folder open to all with the sticky bit, as /tmp is, that other users can reach.
struct SharedTemp {
    SharedTemp() {
        // Mode 0755 lets other users pass through dir to reach the shared folder.
        std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms(01777));
    }
    test::TempDir dir;
    // Declared after dir, so dir already exists when this path is formed; members are initialised
    // in declaration order, before the constructor body runs.
    std::filesystem::path path = dir / "tmp";
};

// Another local user makes the default temporary folder first (or it is open to others): the
// program makes a fresh private folder of its own, says so in the event log, and keeps the
// stored TempPath; the next start finds that folder again instead of making one more.
TEST(TempFolder, ADefaultFolderOfSomeoneElseIsReplacedByAFreshPrivateOne) {
    struct Case {
        const char* title;
        bool foreign;  // made by another user
        mode_t mode;
        std::string problem;
    };
    // Without root, only the open-to-all case runs.
    std::vector<Case> cases{{"open to all", false, 0777, " ist für andere Benutzer beschreibbar"}};
    if (::geteuid() == 0) {  // only root can become another user
        cases.push_back({"another user's", true, 0755, " gehört einem anderen Benutzer"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SharedTemp shared;
        const std::string sharedTemp = shared.path.string();
        const std::string defaultFolder =
            sharedTemp + "/quillav-" + std::to_string(::getuid()) + "/";
        // chmod follows mkdir because the umask cuts mkdir's mode. The lambda returns "made" as
        // text so the result can travel back through AsUser's pipe.
        const auto make = [&] {
            ::mkdir(defaultFolder.c_str(), c.mode);
            ::chmod(defaultFolder.c_str(), c.mode);
            return std::string(std::filesystem::is_directory(defaultFolder) ? "made" : "");
        };
        // In the foreign case kNobody makes the folder, so it belongs to another user.
        ASSERT_EQ(c.foreign ? AsUser(kNobody, make) : make(), "made");
        // With TMPDIR and XDG_RUNTIME_DIR cleared, the default folder below sharedTemp is used;
        // sharedTemp is passed to the settle step as the base in place of /tmp.
        test::ScopedEnv tmpdir("TMPDIR", std::nullopt);
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        test::ScopedEnv data("XDG_DATA_HOME", (shared.dir / "data").string());
        SettingsStore store(shared.dir / "settings.db");

        const WorkingFolders folders = SettleWorkingFolders(store, sharedTemp);

        // tempPath ends in a slash, so the first parent_path only drops the empty last name.
        // ".../tmp/quillav-1000-.../quillav/" becomes ".../tmp/quillav-1000-.../quillav" and then
        // ".../tmp/quillav-1000-...".
        const std::string fresh =
            std::filesystem::path(folders.tempPath).parent_path().parent_path();
        EXPECT_EQ(std::filesystem::path(fresh).parent_path(), shared.path);
        EXPECT_TRUE(std::filesystem::path(fresh).filename().string().starts_with(
            "quillav-" + std::to_string(::getuid()) + "-"));
        EXPECT_EQ(folders.tempPath, fresh + "/quillav/");
        EXPECT_EQ(ModeOf(fresh), 0700u);
        EXPECT_EQ(PrivateFolderProblem(folders.tempPath), std::nullopt);
        // tempFolderRefused carries the reason why the default folder was passed over.
        EXPECT_EQ(folders.tempFolderRefused,
                  "Temporärer Ordner \"" + defaultFolder + "\"" + c.problem);
        // The stored TempPath still names the refused default, yet nothing is created there.
        EXPECT_EQ(store.OpenKey(kProductKey)->ReadString("TempPath"), defaultFolder + "quillav/");
        EXPECT_FALSE(std::filesystem::exists(defaultFolder + "quillav")) << "nothing goes there";

        // The entry is written with the C format and a fixed clock; its lines end in CRLF, and its
        // labels are padded to one width.
        const RegionalFormat format("C");
        const test::FixedClock clock;
        EventLog log(folders.appDataPath, format, clock);
        WriteTempFolderReplaced(log, folders);
        std::ifstream in(log.FilePath(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(text.find("Programmaktion:     Temporärer Ordner \"" + folders.tempPath +
                            "\" angelegt\r\nGrund:              " + folders.tempFolderRefused),
                  std::string::npos)
            << text;

        // The second settle step must find the fresh folder made by the first instead of making
        // another.
        EXPECT_EQ(SettleWorkingFolders(store, sharedTemp).tempPath, folders.tempPath)
            << "the fresh folder of the last start is used again";
    }
}

TEST(TempFolder, APrivateDefaultFolderIsUsedAsItIs) {
    SharedTemp shared;
    test::ScopedEnv tmpdir("TMPDIR", std::nullopt);
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    test::ScopedEnv data("XDG_DATA_HOME", (shared.dir / "data").string());
    SettingsStore store(shared.dir / "settings.db");

    // A private default folder is used unchanged, with no refusal reason, and is made with mode
    // 0700.
    const WorkingFolders folders = SettleWorkingFolders(store, shared.path.string());

    EXPECT_EQ(folders.tempPath, DefaultTempFolder(shared.path.string()) + "quillav/");
    EXPECT_EQ(folders.tempFolderRefused, "");
    EXPECT_EQ(ModeOf(DefaultTempFolder(shared.path.string())), 0700u);
}

// A configured TempPath that cannot be made: the reason names what is in the way, seen by a
// user who is not root (root may make folders anywhere).
TEST(TempFolder, AFolderThatCannotBeMadeNamesWhy) {
    // Each check runs as kNobody, and only root can switch to that user.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as other users";
    }
    SharedTemp shared;
    const auto folder = [&shared](const std::string& name, uid_t owner, mode_t mode) {
        const std::string path = (shared.dir / name).string();
        std::filesystem::create_directories(path);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    };
    // system is root's folder with mode 0755, so kNobody cannot write there. others belongs to
    // kSomeoneElse with the same mode, yet the reason given is that another user can change it,
    // not the missing write right. For "a/b/", the folder named is the nearest one that exists.
    const std::string system = folder("system", 0, 0755);
    const std::string others = folder("others", kSomeoneElse, 0755);
    const std::string tag = "Temporärer Ordner \"";
    struct Case {
        std::string path;
        std::string problem;
    };
    const std::vector<Case> cases{
        {system + "/quillav/",
         " kann nicht angelegt werden: keine Schreibberechtigung in \"" + system + "\""},
        {others + "/quillav/",
         " liegt in \"" + others + "\", den andere Benutzer verändern können"},
        {others + "/a/b/", " liegt in \"" + others + "\", den andere Benutzer verändern können"},
    };
    for (const Case& c : cases) {
        const std::string seen = AsUser(kNobody, [&c] {
            // MakePrivateFolder runs first; the problem with the result, or "(none)", is the text
            // sent back.
            MakePrivateFolder(c.path);
            return PrivateFolderProblem(c.path).value_or("(none)");
        });
        EXPECT_EQ(seen, tag + c.path + "\"" + c.problem);
    }
}

TEST(TempFolder, ExpandLongPathMakesPathsAbsolute) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A relative path resolves against the working folder with ".." folded away. A trailing slash
    // is dropped, except for the root itself.
    EXPECT_EQ(ExpandLongPath("sub/../other"), std::string(cwd) + "/other");
    EXPECT_EQ(ExpandLongPath("/a/b/"), "/a/b");
    EXPECT_EQ(ExpandLongPath("/"), "/");
}

}  // namespace
}  // namespace quillav
