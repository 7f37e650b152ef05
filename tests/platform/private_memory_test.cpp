#include "platform/private_memory.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace quillav {
namespace {

// What a child process that allows core files as far as its hard limit lets it (as a user's
// "ulimit -c unlimited" does), works in `folder` and then runs `body`, ends with.
int InChildAllowingCores(const std::filesystem::path& folder, const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_CORE, &limit) != 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(2);
        }
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

bool HoldsAnyFile(const std::filesystem::path& folder) {
    return std::filesystem::directory_iterator(folder) != std::filesystem::directory_iterator();
}

TEST(PrivateMemory, NoCoreFileAndNoOtherProcessOfTheUserCanLookIn) {
    test::TempDir dir;
    const int status = InChildAllowingCores(dir.Path(), [] {
        if (!KeepMemoryPrivate()) {
            ::_exit(3);
        }
        rlimit limit{};
        ::getrlimit(RLIMIT_CORE, &limit);
        if (limit.rlim_cur != 0 || limit.rlim_max != 0) {
            ::_exit(4);
        }
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) {
            ::_exit(5);
        }
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    });

    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_FALSE(HoldsAnyFile(dir.Path()));
}

// Whether the checks above can fail here: the same crash without the protection.
TEST(PrivateMemory, WithoutItTheSameCrashLeavesACoreWhereTheSystemWritesThem) {
    test::TempDir dir;
    const int status = InChildAllowingCores(dir.Path(), [] {
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    if (!WCOREDUMP(status)) {
        GTEST_SKIP() << "this system writes no core files";
    }
    SUCCEED();
}

}  // namespace
}  // namespace quillav
