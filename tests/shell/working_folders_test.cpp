#include "shell/working_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(TempFolder, FollowsTmpdirOrFallsBack) {
    test::TempDir dir;
    {
        test::ScopedEnv temp("TMPDIR", dir.Path().string() + "/./");
        EXPECT_EQ(GetTempFolder(), dir.Path().string() + "/");
    }
    {
        test::ScopedEnv temp("TMPDIR", (dir / "missing").string());
        EXPECT_EQ(GetTempFolder(), "/tmp/");
    }
    {
        test::ScopedEnv temp("TMPDIR", std::nullopt);
        EXPECT_EQ(GetTempFolder(), "/tmp/");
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
