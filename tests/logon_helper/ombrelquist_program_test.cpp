/*
 * Runs the built helper program as a separate process against a private program folder, home and
 * settings file, then checks the files it leaves behind. The fixture copies the binary next to the
 * shipped template and a small shell script named quillav that touches a mark file, so a program
 * start shows up as that file. Run passes the arguments and sets HOME, XDG_CONFIG_HOME and
 * QUILLAV_SETTINGS for the child.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "logon_rig.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quillav::test {
namespace {

// The real program, copied with the shipped template and a stand-in quillav (which leaves a
// mark when started) into a private program folder, run against a private home.
class OmbrelquistProgramTest : public ::testing::Test {
  protected:
    OmbrelquistProgramTest() {
        std::filesystem::create_directories(Folder());
        std::filesystem::copy_file(OMBRELQUIST_PATH, Folder() / "Ombrelquist");
        WriteBytes(Folder() / "quillavtask.xml", ShippedTemplate());
        WriteBytes(Folder() / "quillav", "#!/bin/sh\ntouch '" + Mark().string() + "'\n");
        // owner_all makes the script executable, so the helper can start it.
        std::filesystem::permissions(Folder() / "quillav", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(dir_ / "home");
    }

    std::filesystem::path Folder() const { return dir_ / "opt"; }
    std::filesystem::path Mark() const { return dir_ / "started"; }

    // The effective user's account name, which the entry's file name is built from.
    static std::string UserName() {
        const passwd* entry = ::getpwuid(::geteuid());
        return entry->pw_name;
    }

    ProcessResult Run(const std::vector<std::string>& arguments,
                      const std::optional<std::string>& configHome = std::nullopt) {
        std::vector<std::string> argv = {(Folder() / "Ombrelquist").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProcess(argv, {{"HOME", (dir_ / "home").string()},
                                 {"XDG_CONFIG_HOME", configHome},
                                 {"QUILLAV_SETTINGS", (dir_ / "settings.db").string()}});
    }

    TempDir dir_;
};

TEST_F(OmbrelquistProgramTest, CreateAndDeleteTheLogOnEntryOfTheCurrentUser) {
    std::string user = UserName();
    // Turns blanks into underscores, the same change LogonTaskName makes, so the expected file
    // name matches.
    std::replace(user.begin(), user.end(), ' ', '_');
    const std::filesystem::path entry =
        dir_ / "home" / ".config" / "autostart" / ("Quillaverendorix-" + user + ".desktop");

    const ProcessResult created = Run({"/create"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    // A successful run writes nothing to standard error.
    EXPECT_EQ(created.err, "");
    const std::string program = (Folder() / "quillav").string();
    EXPECT_NE(ReadBytes(entry).find("\nExec=\"" + program + "\"\n"), std::string::npos);
    EXPECT_NE(
        ReadBytes(Folder() / "quillavtask.xml").find("<Command>\"" + program + "\"</Command>"),
        std::string::npos);
    // The start-once step does not wait for the program; wait for its mark here.
    for (int i = 0; i < 500 && !std::filesystem::exists(Mark()); ++i) {
        // Up to 500 waits of 20 ms, about ten seconds, before the mark counts as missing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(std::filesystem::exists(Mark()));

    const ProcessResult deleted = Run({"/delete"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_FALSE(std::filesystem::exists(entry));
    // The template stays in place after /delete.
    EXPECT_TRUE(std::filesystem::exists(Folder() / "quillavtask.xml"));
}

TEST_F(OmbrelquistProgramTest, HonoursXdgConfigHome) {
    const std::filesystem::path config = dir_ / "xdg";
    ASSERT_EQ(Run({"/create"}, config.string()).exitCode, 0);
    // With XDG_CONFIG_HOME set, exactly one file lands in its autostart folder, and nothing is
    // created under the home's .config.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config / "autostart"),
                            std::filesystem::directory_iterator{}),
              1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "home" / ".config"));
}

TEST_F(OmbrelquistProgramTest, AMissingTemplateEndsWithAMessageAndAnErrorCode) {
    std::filesystem::remove(Folder() / "quillavtask.xml");
    const ProcessResult result = Run({"/create"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("quillavtask.xml"), std::string::npos) << result.err;
    // A missing template stops the run before any config folder or settings file is made, and the
    // message names the file.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "home" / ".config"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.db"));
}

}  // namespace
}  // namespace quillav::test
