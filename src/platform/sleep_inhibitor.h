#pragma once

#include <string>

namespace quillav {

// Keeps the computer from going to sleep while it lives: a systemd-logind "block" inhibitor
// for sleep and idle, taken over the system bus. Where there is no logind or no bus, it holds
// nothing and the run goes on as it would anyway.
class SleepInhibitor {
  public:
    explicit SleepInhibitor(const std::string& why) noexcept;
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Lets the computer sleep again; also done by the destructor.
    void Release() noexcept;

  private:
    int fd_ = -1;  // logind keeps the inhibitor while this descriptor is open
};

}  // namespace quillav
