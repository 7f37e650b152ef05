#pragma once

#include <string>

namespace quillav {

// A transfer that would overwrite a file goes to this name first.
inline constexpr const char* kTemporarySuffix = ".quillav";

inline std::string TemporaryNameOf(const std::string& finalPath) {
    return finalPath + kTemporarySuffix;
}

}  // namespace quillav
