#pragma once

#include <QString>

#include "platform/settings_store.h"

namespace quillav {

// The file name of the companion program that registers the log-on start.
inline constexpr char kLogonHelperName[] = "Ombrelquist";

// Starts the companion program from `programFolder` with "/create" (register) or "/delete"
// (unregister) and does not wait for it. A missing or failing helper is not reported: the
// caller stores the option all the same. Returns whether the process could be started.
bool StartLogonHelper(const QString& programFolder, bool registerStart);

// Whether the start at log-on has to be registered at program start: "Automatisch starten" was
// never stored (it is on by default, as right after installing), or it is on and its entry is
// gone. The helper stores the option once it has registered, so this holds only once.
bool LogonStartMissing(SettingsStore& store);

}  // namespace quillav
