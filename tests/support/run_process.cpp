/*
 * Runs a program as a forked child whose stdin, stdout and stderr are files in a fresh TempDir. It
 * waits for the child, then reads both output files back into a ProcessResult. The input string is
 * written before the fork, and the child sets or unsets env entries after redirecting and before
 * execv. The TempDir goes away when RunProcess returns, after the outputs are read.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace quillav::test {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs only in the child: a failure exits with 127 instead of returning into the parent's code,
// and the opened fd is closed once duplicated onto target.
void Redirect(const std::filesystem::path& file, int target, int flags) {
    const int fd = ::open(file.c_str(), flags, 0600);
    if (fd < 0 || ::dup2(fd, target) < 0) {
        _exit(127);
    }
    ::close(fd);
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& env,
                         const std::string& input) {
    TempDir dir;
    const auto in = dir / "in";
    const auto out = dir / "out";
    const auto err = dir / "err";
    std::ofstream(in, std::ios::binary) << input;

    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        Redirect(in, 0, O_RDONLY);
        Redirect(out, 1, O_WRONLY | O_CREAT | O_TRUNC);
        Redirect(err, 2, O_WRONLY | O_CREAT | O_TRUNC);
        for (const auto& [name, value] : env) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        // execv wants a null-terminated char* array, and does not search PATH, so argv[0] must be
        // a path.
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        // Reached only when execv fails.
        _exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ProcessResult result;
    // A child killed by a signal reports 128 plus its number: SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    return result;
}

}  // namespace quillav::test
