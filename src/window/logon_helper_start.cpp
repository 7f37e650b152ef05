/*
 * Starts the companion program with a register or unregister switch, and decides from the stored
 * "AutoStart" value and the current log-on entry file whether a registration is still owed.
 */
#include "window/logon_helper_start.h"

#include <QDir>
#include <QProcess>
#include <filesystem>
#include <system_error>

#include "platform/logon_entry.h"

namespace quillav {

bool StartLogonHelper(const QString& programFolder, bool registerStart) {
    const QString program = QDir(programFolder).filePath(QString::fromLatin1(kLogonHelperName));
    const QStringList arguments{registerStart ? QStringLiteral("/create")
                                              : QStringLiteral("/delete")};
    return QProcess::startDetached(program, arguments);
}

bool LogonStartMissing(SettingsStore& store) {
    const auto key = store.OpenKey(kProductKey);
    if (!key || !key->ValueExists("AutoStart")) {
        return true;
    }
    if (!key->ReadBool("AutoStart")) {
        return false;
    }
    const auto entry = CurrentLogonEntryFile();
    std::error_code unknown;  // an entry that cannot be looked at counts as there
    // False when no entry path is known, so only a known path whose file is confirmed gone counts
    // as missing.
    return entry && !std::filesystem::exists(*entry, unknown) && !unknown;
}

}  // namespace quillav
