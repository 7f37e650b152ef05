#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quillav::test {

// A private home for one window test: settings file, home and XDG folders (the runtime folder
// 0700) below a temporary folder, set in the environment for the test's lifetime.
class PrivateSession {
  public:
    PrivateSession() {
        const auto& root = dir_.Path();
        for (const char* sub : {"home", "config", "data", "cache", "runtime"}) {
            std::filesystem::create_directories(root / sub);
        }
        ::chmod((root / "runtime").c_str(), 0700);
        Set("QUILLAV_SETTINGS", (root / "settings.db").string());
        Set("HOME", (root / "home").string());
        Set("XDG_CONFIG_HOME", (root / "config").string());
        Set("XDG_DATA_HOME", (root / "data").string());
        Set("XDG_CACHE_HOME", (root / "cache").string());
        Set("XDG_RUNTIME_DIR", (root / "runtime").string());
    }

    const std::filesystem::path& Root() const { return dir_.Path(); }
    std::filesystem::path SettingsFile() const { return dir_ / "settings.db"; }
    std::filesystem::path Home() const { return dir_ / "home"; }

  private:
    void Set(const char* name, const std::string& value) {
        env_.push_back(std::make_unique<ScopedEnv>(name, value));
    }

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace quillav::test
