/*
 * Turns a fetched update file into what the update page shows. EvaluateUpdateFile parses the file
 * with ParseUpdateFile, converts the size text to kilobytes and compares both version texts as
 * numbers. Any exception on the way, from parsing, the size or a version, yields
 * FailedUpdateCheck's result. Only a newer version carries the checksum.
 */
#include "update/update_check.h"

#include <charconv>
#include <stdexcept>

#include "update/update_file.h"
#include "update/update_texts.h"

namespace quillav {
namespace {

// The last three characters of the size text are dropped as its unit, e.g. " KB" of "5210 KB".
constexpr std::size_t kSizeUnitLength = 3;

// A decimal integer after optional leading blanks and sign.
std::int32_t ParseInteger(std::string_view text) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are stripped here first.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // This fails on empty text, a value outside int32, or trailing characters; e.g. "52a" stops at
    // 'a'.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("keine Zahl: " + std::string(text));
    }
    return value;
}

std::int32_t InstallerSizeKb(const std::string& sizeText) {
    if (sizeText.size() < kSizeUnitLength) {
        throw std::invalid_argument("Größe ohne Einheit");
    }
    // "5210 KB" becomes "5210", which gives 5210. The default "0" is shorter than three characters
    // and throws, so a file without a size line fails the check.
    return ParseInteger(std::string_view(sizeText).substr(0, sizeText.size() - kSizeUnitLength));
}

}  // namespace

int VersionNumber(std::string_view versionText) {
    if (versionText.size() < 5) {
        throw std::invalid_argument("Versionstext zu kurz: " + std::string(versionText));
    }
    int number = 0;
    // Positions 0, 2, 3 and 4 are read and position 1 is not checked. "3.001" gives 3, 0, 0, 1,
    // which is 3001. Characters after the fifth are ignored.
    for (const std::size_t at : {0, 2, 3, 4}) {
        const char c = versionText[at];
        if (c < '0' || c > '9') {
            throw std::invalid_argument("Versionstext ohne Ziffer: " + std::string(versionText));
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

UpdateCheck EvaluateUpdateFile(std::string_view bytes, std::string_view thisVersion) {
    try {
        const UpdateInfo info = ParseUpdateFile(bytes, thisVersion);
        UpdateCheck check;
        check.currentVersionLabel = info.ThisVersion;
        check.availableVersionLabel = info.NetVersion;
        check.installerSizeKb = InstallerSizeKb(info.NetVersionSize);
        // An equal or lower number counts as not newer and leaves installerChecksum empty.
        if (VersionNumber(info.ThisVersion) < VersionNumber(info.NetVersion)) {
            check.outcome = UpdateOutcome::Newer;
            check.resultText = kUpdateTextNewer;
            check.installerChecksum = info.NetChecksum;
        } else {
            check.outcome = UpdateOutcome::NotNewer;
            check.resultText = kUpdateTextNotNewer;
        }
        return check;
    } catch (const std::exception&) {
        return FailedUpdateCheck();
    }
}

UpdateCheck FailedUpdateCheck() {
    UpdateCheck check;
    check.outcome = UpdateOutcome::Failed;
    check.currentVersionLabel = kUpdateTextFailed;
    check.availableVersionLabel = kUpdateTextFailed;
    check.resultText = kUpdateTextCheckFailed;
    return check;
}

}  // namespace quillav
