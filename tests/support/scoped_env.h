#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace quillav::test {

// Sets (or with nullopt unsets) an environment variable for the scope of a test and puts the
// old value back afterwards. TZ changes take effect at once (tzset).
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = ::getenv(name_.c_str())) {
            old_ = old;
        }
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
        ::tzset();
    }

    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace quillav::test
