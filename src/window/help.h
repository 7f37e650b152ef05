#pragma once

#include <QString>

namespace quillav {

// "hilfe.pdf" in the program's own folder.
QString HelpFilePath();

// Opens the user guide with the desktop's viewer. A missing file or viewer is not reported.
void OpenHelp();

}  // namespace quillav
