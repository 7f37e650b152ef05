/*
 * Fills ProgramVersion from the build's version macros and turns it into display text.
 */
#include "shell/program_version.h"

#include "shell/program_version_config.h"

namespace quillav {

ProgramVersion GetProgramVersion() {
    return {QUILLAV_VERSION_MAJOR, QUILLAV_VERSION_MINOR, QUILLAV_VERSION_RELEASE,
            QUILLAV_VERSION_BUILD};
}

std::string VersionText(const ProgramVersion& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) +
           std::to_string(version.release) + std::to_string(version.build);
}

}  // namespace quillav
