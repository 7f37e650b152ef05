#pragma once

namespace quillav {

// The program holds archive passwords and the keys derived from them: nothing outside it may
// read its memory. No core file is written when it crashes, and other processes of the same
// user may neither attach to it nor read /proc/<pid>/mem (the system administrator still can).
// Called first thing by every program start, and again by the crash handler before it lets a
// signal end the process; only system calls, so safe in a signal handler. False when the
// system refused a part (the program runs on all the same).
bool KeepMemoryPrivate() noexcept;

}  // namespace quillav
