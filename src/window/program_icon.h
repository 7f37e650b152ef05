#pragma once

#include <QIcon>

namespace quillav {

// The program's icon for the window, the tray and the dialogs, drawn from ":/quillav.svg" at
// the sizes desktops ask for.
QIcon ProgramIcon();

}  // namespace quillav
