#pragma once

#include <optional>
#include <string_view>

#include "cli/help/help_document.h"

namespace quillav::cli {

// The manual of one program of the package: "quillav", "quillav-cli" or "Ombrelquist". The
// window and the log-on helper print no help of their own, so their texts live only here.
std::optional<HelpDocument> ProgramManual(std::string_view program);

}  // namespace quillav::cli
