#pragma once

#include <string>

namespace quillav {

// The program's crash reporter: an unexpected exception or a fatal signal appends an entry to
// "crash.log" in the application-data folder (the time in UTC, the version, what happened and
// the call stack). The entry names what failed, never the data the program worked on, so no
// password can get into it.
//
// Installs the handlers of std::terminate and of SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL.
// After writing, a signal takes its default course (the process ends as it would have), but
// never with a core file: the memory holds passwords and keys.
void InstallCrashLog(const std::string& appDataPath);

// The file the handlers write to, empty before InstallCrashLog.
std::string CrashLogFile();

// Appends an entry for an exception that reached the top of an event handler (the program goes
// on). Not for use inside a signal handler.
void WriteCrashEntry(const std::string& what);

}  // namespace quillav
