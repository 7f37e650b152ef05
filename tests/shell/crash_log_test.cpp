/*
 * Each test forks a child that installs the crash log in a temporary folder and then crashes or
 * reports an error. The parent then checks how the child ended and what the shared crash.log
 * holds. CrashInChild keeps every crash out of the test process, and ReadAll and Count inspect the
 * log text afterwards. Entries pile up in one file per fixture, so the counts cover every child
 * that the test started.
 */
#include "shell/crash_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace quillav {
namespace {

// Reads the file as raw bytes. If the file cannot be opened, the stream yields nothing and the
// result is empty.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    // The search restarts one character past each hit, so overlapping matches count: "aaa" holds
    // "aa" twice.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Runs `crash` in a child process with the crash log installed; returns how the child ended.
int CrashInChild(const std::string& appData, const std::function<void()>& crash) {
    const pid_t child = ::fork();
    // In the child, a crash that returns reaches _exit(0), which skips the atexit handlers and the
    // destructors copied from the test process.
    if (child == 0) {
        InstallCrashLog(appData);
        crash();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class CrashLogTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    // Handed over with a trailing slash; the tests expect the entries in crash.log inside this
    // folder.
    std::string appData_ = dir_.Path().string() + "/";
    std::filesystem::path log_ = dir_ / "crash.log";
};

TEST_F(CrashLogTest, AFatalSignalWritesAnEntryAndStillEndsTheProcess) {
    struct Case {
        int signal;
        const char* name;
    };
    // All four children write to the same log_, so each count below expects four entries.
    for (const Case& c : {Case{SIGSEGV, "SIGSEGV"}, Case{SIGBUS, "SIGBUS"}, Case{SIGFPE, "SIGFPE"},
                          Case{SIGABRT, "SIGABRT"}}) {
        const int status = CrashInChild(appData_, [&] { ::raise(c.signal); });
        // The child must still die from the very signal it raised, not exit normally, once the
        // entry is written.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name;
        EXPECT_NE(ReadAll(log_).find(std::string("Signal: ") + c.name), std::string::npos)
            << c.name;
    }
    const std::string text = ReadAll(log_);
    EXPECT_EQ(Count(text, "Aufrufstapel:"), 4);
    EXPECT_EQ(Count(text, "Version: 3.001"), 4);
    // Each entry has a call stack header, the program version and a time ending in " UTC" and a
    // newline.
    EXPECT_EQ(Count(text, " UTC\n"), 4);
}

// The process holds passwords and keys: a crash leaves its log entry but no core file, even
// for a user who allows core files.
TEST_F(CrashLogTest, ACrashLeavesNoCoreFile) {
    const std::filesystem::path work = dir_ / "work";
    std::filesystem::create_directory(work);
    // The child raises its soft core limit to the hard limit and moves into work, where a core
    // file in the working folder would appear. _exit(2) marks a failed setup, which the assertion
    // reports as the exit code.
    const int status = CrashInChild(appData_, [&work] {
        rlimit limit{};
        ::getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_CORE, &limit) != 0 || ::chdir(work.c_str()) != 0) {
            ::_exit(2);
        }
        ::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_EQ(std::filesystem::directory_iterator(work), std::filesystem::directory_iterator());
    EXPECT_NE(ReadAll(log_).find("Signal: SIGSEGV"), std::string::npos);
}

TEST_F(CrashLogTest, AnExceptionNobodyCatchesIsNamedOnce) {
    // An exception that escapes a thread function calls std::terminate, which aborts. The entry
    // must name the exception, and the SIGABRT that follows must add no entry of its own.
    const int status = CrashInChild(
        appData_, [] { std::thread([] { throw std::runtime_error("Ordner fehlt"); }).join(); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    const std::string text = ReadAll(log_);
    EXPECT_NE(text.find("Unerwartete Ausnahme: Ordner fehlt"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "Aufrufstapel:"), 1) << "the abort that follows adds no entry";
}

TEST_F(CrashLogTest, AnExceptionOfAnEventHandlerIsAppended) {
    // WriteCrashEntry returns, so the child exits with 0, and the entry carries the event-handler
    // prefix.
    const int status = CrashInChild(appData_, [] { WriteCrashEntry("Ungültiger Wert"); });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(ReadAll(log_).find("Ausnahme in einer Ereignisbehandlung: Ungültiger Wert"),
              std::string::npos);
    // The log must grant no permission bits to other users.
    EXPECT_EQ(std::filesystem::status(log_).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
}

}  // namespace
}  // namespace quillav
