#include "shell/working_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

class WorkingFoldersTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    test::ScopedEnv data_{"XDG_DATA_HOME", (dir_ / "data").string()};
    test::ScopedEnv temp_{"TMPDIR", " " + (dir_ / "tmp").string() + "\t"};
    SettingsStore store_{dir_ / "settings.db"};

    void SetUp() override { std::filesystem::create_directory(dir_ / "tmp"); }

    SettingsKey Product() { return *store_.OpenKey(kProductKey); }
};

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(WorkingFoldersTest, FirstStartWritesTheDefaultsAndCreatesTheFolders) {
    const WorkingFolders folders = SettleWorkingFolders(store_);

    const std::string data = (dir_ / "data").string();
    EXPECT_EQ(folders.appDataPath, data + "/KELTRA Software/Quillaverendorix/");
    EXPECT_EQ(folders.reportsPath, data + "/KELTRA Software/Quillaverendorix/Reports/");
    EXPECT_EQ(folders.tempPath, (dir_ / "tmp").string() + "/quillav/");
    EXPECT_EQ(Product().ReadString("AppDataPath"), folders.appDataPath);
    EXPECT_EQ(Product().ReadString("ReportsPath"), folders.reportsPath);
    EXPECT_EQ(Product().ReadString("TempPath"), folders.tempPath);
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

    EXPECT_EQ(folders.appDataPath, (dir_ / "log").string());
    EXPECT_EQ(folders.tempPath, (dir_ / "scratch").string() + "/");
    EXPECT_EQ(Product().ReadString("TempPath"), (dir_ / "scratch").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "scratch"));
}

TEST_F(WorkingFoldersTest, AFolderThatCannotBeCreatedIsNotAnError) {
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
    const std::string own = "/tmp/quillav-" + std::to_string(::getuid()) + "/";
    struct Case {
        std::optional<std::string> tmpdir;
        std::optional<std::string> runtimeDir;
        std::string expected;
    };
    const Case cases[] = {
        {tmp + "/./", runtime, tmp + "/"},
        {missing, runtime, runtime + "/"},
        {std::nullopt, runtime, runtime + "/"},
        {std::nullopt, missing, own},
        {"", std::nullopt, own},
    };
    for (const Case& c : cases) {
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
    std::vector<Case> cases{
        {folder("private", 0700), std::nullopt},
        {folder("readable", 0755), std::nullopt},
        {folder("sticky", 01777) + "/inside", std::nullopt},
        {folder("open", 0777), " ist für andere Benutzer beschreibbar"},
        {folder("group", 0770), " ist für andere Benutzer beschreibbar"},
        {folder("shared", 0777) + "/inside",
         " liegt in \"" + (dir / "shared").string() + "\", den andere Benutzer verändern können"},
        {(dir / "missing").string(), " existiert nicht"},
    };
    folder("sticky/inside", 0700);
    folder("shared/inside", 0700);
    if (::geteuid() == 0) {  // only root can give a folder away
        const std::string given = folder("given", 0700);
        ASSERT_EQ(::chown(given.c_str(), 65534, 65534), 0);
        cases.push_back({given, " gehört einem anderen Benutzer"});
    }
    for (const Case& c : cases) {
        const auto expected =
            c.problem ? std::optional<std::string>(tag + c.path + "\"" + *c.problem) : std::nullopt;
        EXPECT_EQ(PrivateFolderProblem(c.path), expected) << c.path;
    }
}

TEST(TempFolder, ExpandLongPathMakesPathsAbsolute) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(ExpandLongPath("sub/../other"), std::string(cwd) + "/other");
    EXPECT_EQ(ExpandLongPath("/a/b/"), "/a/b");
    EXPECT_EQ(ExpandLongPath("/"), "/");
}

}  // namespace
}  // namespace quillav
