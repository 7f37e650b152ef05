#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillav::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Characters rather than bytes, so that umlauts line up.
std::size_t DisplayWidth(std::string_view utf8);

// Rows of text as columns padded to the widest cell, counting characters rather than bytes so
// that umlauts line up.
std::string FormatColumns(const std::vector<std::vector<std::string>>& rows);

}  // namespace quillav::cli
