#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillav {

enum class UpdateOutcome { Newer, NotNewer, Failed };

// What the update page shows after one check.
struct UpdateCheck {
    UpdateOutcome outcome = UpdateOutcome::Failed;
    std::string currentVersionLabel;
    std::string availableVersionLabel;
    std::string resultText;
    std::int32_t installerSizeKb = 0;
    std::string installerChecksum;  // empty: the installer is not offered
};

// A version text "d.ddd" as the number of its digits (3.001 gives 3001). Throws
// std::invalid_argument for any other form.
int VersionNumber(std::string_view versionText);

// Parses the fetched update file and compares its version with `thisVersion`. A cut-short data
// section, a size or a version that is not a number give the failure texts.
UpdateCheck EvaluateUpdateFile(std::string_view bytes, std::string_view thisVersion);

// The texts of a check whose file could not be fetched.
UpdateCheck FailedUpdateCheck();

}  // namespace quillav
