/*
 * Appends crash entries to a file in the application-data folder. InstallCrashLog fills fixed
 * buffers with the file path and a version line, warms up backtrace, and then installs a terminate
 * handler and handlers for five fatal signals. Each handler goes through WriteEntry, which appends
 * a separator, the UTC time, the version, the cause and the call stack using only write-based
 * helpers. A shared atomic flag lets only the first of the two handlers write, because the abort
 * at the end of OnTerminate arrives again as SIGABRT. WriteCrashEntry writes the same kind of
 * entry outside any handler.
 */
#include "shell/crash_log.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <exception>

#include "platform/private_memory.h"
#include "shell/program_version.h"

namespace quillav {
namespace {

// Filled before any handler can run, so that the handlers only read fixed memory.
char crashFile[4096];
// Filled by strncpy with one byte less than its size, so the last byte keeps its static zero and
// Put always finds an end.
char versionLine[64];
// Set by whichever of OnTerminate and OnFatalSignal runs first; the other then writes nothing, so
// one crash gives one entry.
std::atomic<bool> terminating{false};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxFrames = 64;

// The helpers below are async-signal-safe: write(2), clock_gettime(2), arithmetic.
void Put(int fd, const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    // write may take fewer bytes than asked, so it loops over the rest; an error or a zero count
    // ends the output silently, since a handler has nowhere to report it.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// A negative value prints as 0. Digits are gathered least significant first, padded with zeros up
// to `width`, then reversed; 7 with width 2 gives "07". The output is capped at 20 digits, enough
// for any unsigned 64-bit value.
void PutNumber(int fd, long long value, int width) {
    char digits[24];
    int count = 0;
    unsigned long long rest = value < 0 ? 0ULL : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && count < 20);
    while (count < width && count < 20) {
        digits[count++] = '0';
    }
    char text[24];
    for (int i = 0; i < count; ++i) {
        text[i] = digits[count - 1 - i];
    }
    text[count] = '\0';
    Put(fd, text);
}

// "2026-12-13 05:52:12 UTC" from the system clock, by the civil-from-days rule.
void PutUtcNow(int fd) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = now.tv_sec;
    long long days = seconds / 86400;
    const long long secondOfDay = seconds % 86400;
    // Moves the day count's origin from 1970-01-01 back to 0000-03-01, so each 400-year era of
    // 146097 days ends with the leap day.
    days += 719468;
    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March (0) to February (11). dayOfYear 306 gives (1532)/153 = 10, so
    // month 1 and day 306 - 306 + 1 = 1; the year then gains one, because January and February
    // belong to the next civil year.
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    PutNumber(fd, year, 4);
    Put(fd, "-");
    PutNumber(fd, month, 2);
    Put(fd, "-");
    PutNumber(fd, day, 2);
    Put(fd, " ");
    PutNumber(fd, secondOfDay / 3600, 2);
    Put(fd, ":");
    PutNumber(fd, secondOfDay / 60 % 60, 2);
    Put(fd, ":");
    PutNumber(fd, secondOfDay % 60, 2);
    Put(fd, " UTC\n");
}

int OpenCrashFile() {
    if (crashFile[0] == '\0') {
        return -1;
    }
    // Mode 0600 leaves the file to its owner, and O_APPEND keeps entries from earlier crashes.
    // Returns -1 before InstallCrashLog, or when the path did not fit.
    return ::open(crashFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

// Writes one entry: a separator, the time, the version, `what` (two parts, either may be
// empty) and the call stack.
void WriteEntry(const char* what, const char* detail) {
    const int fd = OpenCrashFile();
    if (fd < 0) {
        return;
    }
    Put(fd, "=============================================================================\n");
    PutUtcNow(fd);
    Put(fd, versionLine);
    Put(fd, what);
    Put(fd, detail);
    Put(fd, "\nAufrufstapel:\n");
    void* frames[kMaxFrames];
    // backtrace_symbols_fd writes the frames straight to the descriptor instead of returning
    // allocated strings.
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV (Speicherzugriffsfehler)";
        case SIGABRT:
            return "SIGABRT (Programmabbruch)";
        case SIGBUS:
            return "SIGBUS (Busfehler)";
        case SIGFPE:
            return "SIGFPE (Rechenfehler)";
        case SIGILL:
            return "SIGILL (ungültiger Befehl)";
        default:
            return "unbekanntes Signal";
    }
}

// Restoring the default action and raising the signal again ends the process as the signal would
// have, after the single entry.
extern "C" void OnFatalSignal(int signal) {
    // std::terminate wrote its entry already and aborts through here.
    if (!terminating.exchange(true)) {
        WriteEntry("Signal: ", SignalName(signal));
    }
    // the memory holds passwords and keys: the process ends without a core file
    KeepMemoryPrivate();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Rethrows the active exception only to read its text; this is reached only from OnTerminate.
std::string CurrentExceptionText() {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return "std::terminate ohne Ausnahme";
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        return std::string("Unerwartete Ausnahme: ") + error.what();
    } catch (...) {
        return "Unerwartete Ausnahme unbekannter Art";
    }
}

// The abort raises SIGABRT, and OnFatalSignal then finds `terminating` set, so it writes no second
// entry but still ends the process its own way.
void OnTerminate() {
    if (!terminating.exchange(true)) {
        const std::string text = CurrentExceptionText();
        WriteEntry(text.c_str(), "");
    }
    std::abort();
}

}  // namespace

void InstallCrashLog(const std::string& appDataPath) {
    // The path is joined without adding a separator.
    const std::string file = appDataPath + "crash.log";
    // A path that does not fit with its terminator leaves no handler installed and CrashLogFile
    // empty.
    if (file.size() >= sizeof crashFile) {
        return;
    }
    std::memcpy(crashFile, file.c_str(), file.size() + 1);
    const std::string version = "Version: " + VersionText(GetProgramVersion()) + "\n";
    std::strncpy(versionLine, version.c_str(), sizeof versionLine - 1);
    // backtrace() loads its unwinder on first use, which may allocate: never in a handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    // Installed only after both buffers are filled and backtrace is warmed up, so no handler can
    // see half-set memory.
    std::set_terminate(OnTerminate);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND sends a fault inside the handler to the default action; SA_NODEFER lets the
    // raise inside the handler be delivered at once instead of being blocked.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal : kFatalSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

std::string CrashLogFile() {
    return crashFile;
}

// Leaves `terminating` untouched, so several such entries can be written and a later crash still
// writes its own.
void WriteCrashEntry(const std::string& what) {
    WriteEntry("Ausnahme in einer Ereignisbehandlung: ", what.c_str());
}

}  // namespace quillav
