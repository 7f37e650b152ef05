#pragma once

#include <cstdint>
#include <string>

namespace quillav {

struct ProgramVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

// The version of the running program, compiled in from the build's project version.
ProgramVersion GetProgramVersion();

// Major, ".", minor, then release and build without separator: 3.0.0.1 gives "3.001".
std::string VersionText(const ProgramVersion& version);

}  // namespace quillav
