#pragma once

#include <cstdint>
#include <string>

#include "platform/settings_store.h"

namespace quillav {

// The switches and numbers that hold for all tasks, stored on the product key.
struct ProgramOptions {
    bool AutoStart = true;
    bool StartInvisible = false;
    bool FetchTasks = true;
    bool CheckForUpdates = true;
    bool UseProxy = false;
    bool SaveReports = true;
    bool PreventErrors = true;
    std::int32_t FTPPort = 21;
    std::int32_t FTPTimeout = 10000;  // milliseconds
    std::int32_t ProxyPort = 0;
    std::int32_t ProxyType = 1;  // 1..7, 0 none
    std::int32_t ShowReports = 1;  // 0 always, 1 on errors, 2 never
    std::string ProxyServer;
    std::string ProxyUsername;
    std::string ProxyPassword;  // plain here; stored scrambled with "ProxyPassEnc"
};

inline constexpr int kShowReportsAlways = 0;
inline constexpr int kShowReportsOnErrors = 1;
inline constexpr int kShowReportsNever = 2;

// Reads every option; a missing value takes its default, a missing proxy text keeps what
// `options` held. A stored proxy password is unscrambled when "ProxyPassEnc" is true and
// taken as plain text when the flag is absent.
ProgramOptions LoadOptions(SettingsStore& store, ProgramOptions options = {});

// Stores every option, the proxy password scrambled with "ProxyPassEnc" true (or empty with
// the flag false), in one transaction.
void SaveOptions(SettingsStore& store, const ProgramOptions& options);

}  // namespace quillav
