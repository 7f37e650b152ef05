#pragma once

#include <string>

#include "cli/help/help_document.h"

namespace quillav::cli {

// What the title line of a manual page names besides the program.
struct ManualTitle {
    std::string date;     // of the release, "2026-12-13"
    std::string release;  // "Quillaverendorix 3.0.0.1"
};

// The help as a manual page in section 1: man(7) macros, UTF-8 text.
std::string RenderManualPage(const HelpDocument& help, const ManualTitle& title);

}  // namespace quillav::cli
