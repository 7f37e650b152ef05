#pragma once

#include <sys/types.h>

#include <string>

namespace quillav::test {

// An X server of a test's own: Xvfb on a display number it picks itself (-displayfd), without
// TCP, with one screen of the given size ("1280x1024x24"). Started before the application
// object, so that the test's window lives on it; stopped with this object.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const std::string& screen);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Running() const { return pid_ > 0; }
    // ":N" while running.
    const std::string& Name() const { return name_; }
    // Why the display is not running (for a test's skip message).
    const std::string& Problem() const { return problem_; }
    // Makes the application object made next open its windows here (Qt's xcb platform), and
    // only here: a desktop's tray service on the session bus is not asked. Without a running
    // display the test stays on the offscreen platform (and skips).
    void UseForQt() const;

  private:
    void Start(const std::string& program, const std::string& screen);
    void Stop();

    pid_t pid_ = -1;
    std::string name_;
    std::string problem_;
};

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

}  // namespace quillav::test
