#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillav {

enum class InstallerVerdict { Good, TooSmall, Mismatch };

// A downloaded file of at most this many bytes is an error page, not an installer.
inline constexpr std::uintmax_t kSmallestInstaller = 2201;

// The SHA-256 of a file in lower-case hex. Throws std::runtime_error when it cannot be read.
std::string FileSha256Hex(const std::filesystem::path& file);

// Checks a downloaded installer against its size floor and the checksum of the update file
// before anything opens it; a file that fails either is deleted.
InstallerVerdict CheckDownloadedInstaller(const std::filesystem::path& file,
                                          std::string_view expectedSha256Hex);

}  // namespace quillav
