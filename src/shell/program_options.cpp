/*
 * Loads and saves ProgramOptions as values on the product key of the settings store. LoadOptions
 * resets every switch and number to its default, keeping the proxy texts the caller passed in,
 * then overwrites each field whose value is stored. SaveOptions writes every field in one
 * transaction and scrambles the proxy password. The two agree on the value names and on
 * "ProxyPassEnc", which says whether the stored password is scrambled.
 */
#include "shell/program_options.h"

#include "store/password_scrambler.h"

namespace quillav {
namespace {

// Chooses the reader by the field's type at compile time: bool, int32, and a string read for
// anything else. A missing value leaves the field as it was.
template <typename T>
void LoadIfPresent(const SettingsKey& key, std::string_view name, T& field) {
    if (!key.ValueExists(name)) {
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        field = key.ReadBool(name);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        field = key.ReadInteger(name);
    } else {
        field = key.ReadString(name);
    }
}

}  // namespace

ProgramOptions LoadOptions(SettingsStore& store, ProgramOptions options) {
    // Every non-text field is reset, so the caller's values for these never reach the result. The
    // three proxy strings are not reset and keep the caller's text when nothing is stored.
    const ProgramOptions defaults;
    options.AutoStart = defaults.AutoStart;
    options.StartInvisible = defaults.StartInvisible;
    options.FetchTasks = defaults.FetchTasks;
    options.CheckForUpdates = defaults.CheckForUpdates;
    options.UseProxy = defaults.UseProxy;
    options.SaveReports = defaults.SaveReports;
    options.PreventErrors = defaults.PreventErrors;
    options.FTPPort = defaults.FTPPort;
    options.FTPTimeout = defaults.FTPTimeout;
    options.ProxyPort = defaults.ProxyPort;
    options.ProxyType = defaults.ProxyType;
    options.ShowReports = defaults.ShowReports;

    const auto key = store.OpenKey(kProductKey);
    // Without the product key, the result is the defaults plus the caller's proxy texts.
    if (!key) {
        return options;
    }
    LoadIfPresent(*key, "AutoStart", options.AutoStart);
    LoadIfPresent(*key, "StartInvisible", options.StartInvisible);
    LoadIfPresent(*key, "FetchTasks", options.FetchTasks);
    LoadIfPresent(*key, "CheckForUpdates", options.CheckForUpdates);
    LoadIfPresent(*key, "FTPPort", options.FTPPort);
    LoadIfPresent(*key, "FTPTimeout", options.FTPTimeout);
    LoadIfPresent(*key, "UseProxy", options.UseProxy);
    LoadIfPresent(*key, "ProxyServer", options.ProxyServer);
    LoadIfPresent(*key, "ProxyPort", options.ProxyPort);
    LoadIfPresent(*key, "ProxyUsername", options.ProxyUsername);
    if (key->ValueExists("ProxyPassword")) {
        const std::string stored = key->ReadString("ProxyPassword");
        // A password stored without the flag, or with the flag false, is taken as it stands.
        const bool scrambled = key->ValueExists("ProxyPassEnc") && key->ReadBool("ProxyPassEnc");
        options.ProxyPassword = scrambled ? UnscramblePassword(stored) : stored;
    }
    LoadIfPresent(*key, "ProxyType", options.ProxyType);
    LoadIfPresent(*key, "ShowReports", options.ShowReports);
    LoadIfPresent(*key, "SaveReports", options.SaveReports);
    LoadIfPresent(*key, "PreventErrors", options.PreventErrors);
    return options;
}

void SaveOptions(SettingsStore& store, const ProgramOptions& options) {
    // An empty password is stored empty with the flag false, so LoadOptions reads it back as plain
    // empty text.
    const std::string proxyPassword =
        options.ProxyPassword.empty() ? std::string() : ScramblePassword(options.ProxyPassword);
    // Every value is written inside one transaction, committed only after the last write.
    SettingsStore::Transaction transaction(store);
    SettingsKey key = store.CreateKey(kProductKey);
    key.WriteBool("AutoStart", options.AutoStart);
    key.WriteBool("StartInvisible", options.StartInvisible);
    key.WriteBool("FetchTasks", options.FetchTasks);
    key.WriteBool("CheckForUpdates", options.CheckForUpdates);
    key.WriteInteger("FTPPort", options.FTPPort);
    key.WriteInteger("FTPTimeout", options.FTPTimeout);
    key.WriteBool("UseProxy", options.UseProxy);
    key.WriteString("ProxyServer", options.ProxyServer);
    key.WriteInteger("ProxyPort", options.ProxyPort);
    key.WriteString("ProxyUsername", options.ProxyUsername);
    key.WriteString("ProxyPassword", proxyPassword);
    key.WriteBool("ProxyPassEnc", !proxyPassword.empty());
    key.WriteInteger("ProxyType", options.ProxyType);
    key.WriteInteger("ShowReports", options.ShowReports);
    key.WriteBool("SaveReports", options.SaveReports);
    key.WriteBool("PreventErrors", options.PreventErrors);
    transaction.Commit();
}

}  // namespace quillav
