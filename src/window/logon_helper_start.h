#pragma once

#include <QString>

namespace quillav {

// The file name of the companion program that registers the log-on start.
inline constexpr char kLogonHelperName[] = "Ombrelquist";

// Starts the companion program from `programFolder` with "/create" (register) or "/delete"
// (unregister) and does not wait for it. A missing or failing helper is not reported: the
// caller stores the option all the same. Returns whether the process could be started.
bool StartLogonHelper(const QString& programFolder, bool registerStart);

}  // namespace quillav
