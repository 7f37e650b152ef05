#include "platform/sleep_inhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>

namespace quillav {
namespace {

// Long enough for a busy logind, short enough not to hold up a run's start noticeably.
constexpr std::uint64_t kCallTimeoutMicroseconds = 2'000'000;

int TakeInhibitor(const std::string& why) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        return -1;
    }
    sd_bus_set_method_call_timeout(bus, kCallTimeoutMicroseconds);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int fd = -1;
    if (sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss",
                           "sleep:idle", "Quillaverendorix", why.c_str(), "block") >= 0) {
        int replyFd = -1;
        // The descriptor belongs to the reply; keep a copy of our own.
        if (sd_bus_message_read(reply, "h", &replyFd) >= 0) {
            fd = fcntl(replyFd, F_DUPFD_CLOEXEC, 3);
        }
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return fd;
}

}  // namespace

SleepInhibitor::SleepInhibitor(const std::string& why) noexcept : fd_(TakeInhibitor(why)) {}

SleepInhibitor::~SleepInhibitor() {
    Release();
}

void SleepInhibitor::Release() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace quillav
