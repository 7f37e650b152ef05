#pragma once

#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace quillav {

inline constexpr const char* kDefaultUpdateFileAddress =
    "https://www.keltra.de/quillaverendorix/update.ini";
inline constexpr const char* kDefaultInstallerAddress =
    "https://www.keltra.de/quillaverendorix/quillaverendorix.deb";

// Where the update file and the installer are fetched from: the hidden values "UpdateFileURL"
// and "UpdateInstallerURL" on the product key, else the product's site.
struct UpdateAddresses {
    std::string updateFile = kDefaultUpdateFileAddress;
    std::string installer = kDefaultInstallerAddress;
};

// Reads the addresses without creating the key or writing any default.
UpdateAddresses LoadUpdateAddresses(SettingsStore& store);

// Only HTTPS addresses are fetched: the installer is run after the download.
bool IsHttpsAddress(std::string_view address);

// The installer's file name in AppDataPath.
inline constexpr const char* kInstallerFileName = "quillaverendorix-update.deb";

}  // namespace quillav
