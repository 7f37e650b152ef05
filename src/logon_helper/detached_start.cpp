/*
 * Starts the program through posix_spawn in a new session (POSIX_SPAWN_SETSID). Its standard
 * input, output and error are opened on /dev/null, it gets the current environment, and its only
 * argument is the path itself. The spawn result and the child's id are not examined.
 */
#include "logon_helper/detached_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace quillav::logon {

void StartDetached(const std::filesystem::path& program) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string path = program.string();
    // posix_spawn takes non-const char pointers, so the path is kept in a local string that
    // outlives the call.
    char* arguments[] = {path.data(), nullptr};
    pid_t child = 0;
    // The program's own end reaps nothing: the child is re-parented when this process ends.
    ::posix_spawn(&child, path.c_str(), &actions, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
}

}  // namespace quillav::logon
