#pragma once

#include <string>

#include "cli/help/help_document.h"

namespace quillav::cli {

// The help as a terminal shows it: lines of at most 79 characters (a longer word stands
// alone), terms in a column of their own.
std::string RenderHelpText(const HelpDocument& help);

}  // namespace quillav::cli
