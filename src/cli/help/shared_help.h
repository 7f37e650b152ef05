#pragma once

#include "cli/help/help_document.h"

namespace quillav::cli {

// Files and variables that several programs of the package use, described once.
HelpEntry SettingsFileEntry();
HelpEntry DataFolderEntry();
HelpEntry SettingsVariableEntry();
HelpEntry ConfigHomeEntry();
HelpEntry DataHomeEntry();

}  // namespace quillav::cli
