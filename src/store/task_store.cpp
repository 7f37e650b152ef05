/*
 * Reads and writes backup and sync tasks, their run times and archive seals, and the numbered FTP
 * server profiles in the settings store. Each task is a key named after the task, below its kind's
 * key; it holds plain values plus list subkeys whose value names are the entries. Loading goes
 * through ValueLoader, which fills only values that exist and records their names, so missing
 * values keep the struct defaults and RequireTaskValues can check them later. Passwords are
 * scrambled before any value is written and unscrambled on loading.
 */
#include "store/task_store.h"

#include <algorithm>
#include <set>

#include "store/password_scrambler.h"

namespace quillav {
namespace {

constexpr std::string_view kFtpsKey = "FTPs";
constexpr std::string_view kFilesList = "Files";
constexpr std::string_view kFoldersList = "Folders";
// Key paths use "\\" as separator, so each filter list is a subkey of a "Filters" subkey.
constexpr std::string_view kIncludeList = "Filters\\Include";
constexpr std::string_view kExcludeList = "Filters\\Exclude";
constexpr std::string_view kArchiveSeal = "ArchiveSeal";
// Matches the 30 in RequireValidName's message.
constexpr std::size_t kMaxTaskNameLength = 30;

std::string ProductPath(std::string_view child) {
    return JoinKeyPath(kProductKey, child);
}

// Reads one value into a field when present and notes its presence.
class ValueLoader {
  public:
    ValueLoader(const SettingsKey& key, PresentValues& present) : key_(key), present_(present) {}

    template <typename T>
    bool operator()(std::string_view name, T& field) {
        if (!key_.ValueExists(name)) {
            return false;
        }
        if constexpr (std::is_same_v<T, std::string>) {
            field = key_.ReadString(name);
        } else if constexpr (std::is_same_v<T, bool>) {
            field = key_.ReadBool(name);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            field = key_.ReadInteger(name);
        } else if constexpr (std::is_same_v<T, std::optional<DateTime>>) {
            field = key_.ReadDateTime(name);
        } else {
            // Any other field type fails to compile.
            static_assert(std::is_same_v<T, DateTime>);
            field = key_.ReadDateTime(name);
        }
        // The name is recorded as given; the set compares it ignoring case.
        present_.emplace(name);
        return true;
    }

  private:
    const SettingsKey& key_;
    PresentValues& present_;
};

void LoadConnection(ValueLoader& load, FtpConnection& connection) {
    load("FTPHost", connection.host);
    load("FTPUser", connection.user);
    std::string stored;
    // FTPPassEnc tells whether FTPPass is scrambled; when the flag is missing, the stored text is
    // taken as plain.
    load("FTPPass", stored);
    bool scrambled = false;
    load("FTPPassEnc", scrambled);
    connection.password = scrambled ? UnscramblePassword(stored) : stored;
    load("FTPPassive", connection.passive);
    load("SSL", connection.ssl);
    load("SSLMethod", connection.sslMethod);
    load("SSLCert", connection.sslCert);
}

void LoadSchedule(ValueLoader& load, Schedule& schedule) {
    load("AutomaticEnabled", schedule.automaticEnabled);
    load("TypeMulti", schedule.typeMulti);
    load("MultiTime", schedule.multiTime);
    load("MultiDay", schedule.multiDay);
    load("MultiDays1", schedule.multiDays1);
    load("MultiDays2", schedule.multiDays2);
    load("MultiMonthly", schedule.multiMonthly);
    load("MultiYearly", schedule.multiYearly);
}

// A list is the value names of its subkey; a missing subkey keeps the caller's default.
void LoadList(SettingsStore& store, const SettingsKey& task, std::string_view list,
              std::vector<std::string>& entries, PresentValues& present) {
    if (auto key = store.OpenKey(JoinKeyPath(task.Path(), list))) {
        // Entries come from the value names; the values themselves are not read.
        entries = key->ValueNames();
        present.emplace(list);
    }
}

// The stored form of a password: scrambled, refused before anything is written when it
// cannot be stored whole.
struct StoredPassword {
    std::string text;
    bool scrambled;
};

StoredPassword StorePassword(const std::string& password) {
    // An empty password is stored as empty with the flag false; a refused password throws
    // PasswordNotStorable from here.
    return {password.empty() ? std::string() : ScramblePassword(password), !password.empty()};
}

void WriteConnection(SettingsKey& key, const FtpConnection& connection, bool withHost) {
    // Scrambled before the first write, so a refused password throws while the key is still
    // unchanged.
    const StoredPassword password = StorePassword(connection.password);
    // Profile updates pass false: the host identifies the profile and stays as stored.
    if (withHost) {
        key.WriteString("FTPHost", connection.host);
    }
    key.WriteString("FTPUser", connection.user);
    key.WriteString("FTPPass", password.text);
    key.WriteBool("FTPPassEnc", password.scrambled);
    key.WriteBool("FTPPassive", connection.passive);
    key.WriteBool("SSL", connection.ssl);
    key.WriteInteger("SSLMethod", connection.sslMethod);
    key.WriteString("SSLCert", connection.sslCert);
}

void WriteSchedule(SettingsKey& key, const Schedule& schedule) {
    key.WriteBool("AutomaticEnabled", schedule.automaticEnabled);
    key.WriteInteger("TypeMulti", schedule.typeMulti);
    key.WriteDateTime("MultiTime", schedule.multiTime);
    key.WriteInteger("MultiDay", schedule.multiDay);
    key.WriteInteger("MultiDays1", schedule.multiDays1);
    key.WriteInteger("MultiDays2", schedule.multiDays2);
    key.WriteInteger("MultiMonthly", schedule.multiMonthly);
    key.WriteDateTime("MultiYearly", schedule.multiYearly);
}

enum class Placeholder { Integer, String };

void ReplaceList(SettingsStore& store, const SettingsKey& task, std::string_view list,
                 const std::vector<std::string>& entries, Placeholder placeholder) {
    const std::string path = JoinKeyPath(task.Path(), list);
    // Deleted and recreated so that entries no longer in the list vanish. An empty list leaves an
    // empty subkey, which loading reads as an empty list rather than the default.
    store.DeleteKey(path);
    SettingsKey key = store.CreateKey(path);
    for (const auto& entry : entries) {
        // Files and folders get integer 0 values and filters get empty strings; only the names
        // carry meaning.
        if (placeholder == Placeholder::Integer) {
            key.WriteInteger(entry, 0);
        } else {
            key.WriteString(entry, "");
        }
    }
}

void WriteRunTimesTail(SettingsKey& key, DateTime nextExec, const std::optional<DateTime>& last) {
    key.WriteDateTime("NextExec", nextExec);
    // Without a last run, any stored LastExec is left as it was.
    if (last) {
        key.WriteDateTime("LastExec", *last);
    }
}

void RequireValidName(TaskKind kind, std::string_view name) {
    if (!IsValidTaskName(name)) {
        throw StoreError("Der Auftragsname \"" + std::string(name) + "\" (" +
                         std::string(KindKeyName(kind)) +
                         ") ist ungültig: erlaubt sind 1 bis 30 Zeichen aus A-Z, a-z, 0-9, "
                         "Leerzeichen, \"-\", \".\" und \"_\".");
    }
}

void RequireValues(TaskKind kind, const std::string& name, const PresentValues& present,
                   std::initializer_list<const char*> names) {
    for (const char* value : names) {
        // Names are looked up ignoring case, as the present set orders them.
        if (!present.contains(value)) {
            throw StoreError("Der Wert \"" + std::string(value) + "\" im Schlüssel \"" +
                             TaskStore::TaskKeyPath(kind, name) + "\" fehlt.");
        }
    }
}

}  // namespace

void RequireTaskValues(const BackupTask& task, std::initializer_list<const char*> names) {
    RequireValues(TaskKind::Backup, task.name, task.present, names);
}

void RequireTaskValues(const SyncTask& task, std::initializer_list<const char*> names) {
    RequireValues(TaskKind::Sync, task.name, task.present, names);
}

bool IsValidTaskName(std::string_view name) {
    // The allowed characters exclude "\\", so a valid name can never reach into another key path.
    if (name.empty() || name.size() > kMaxTaskNameLength) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == ' ' || c == '-' || c == '.' || c == '_';
    });
}

std::string TaskStore::KindKeyPath(TaskKind kind) {
    return ProductPath(KindKeyName(kind));
}

std::string TaskStore::TaskKeyPath(TaskKind kind, std::string_view name) {
    return JoinKeyPath(KindKeyPath(kind), name);
}

std::vector<std::string> TaskStore::ListTasks(TaskKind kind) {
    // A missing kind key gives an empty list.
    const auto key = store_.OpenKey(KindKeyPath(kind));
    return key ? key->SubkeyNames() : std::vector<std::string>();
}

bool TaskStore::TaskExists(TaskKind kind, std::string_view name) {
    // An invalid name answers false without touching the store.
    return IsValidTaskName(name) && store_.KeyExists(TaskKeyPath(kind, name));
}

SettingsKey TaskStore::OpenTaskKey(TaskKind kind, std::string_view name) {
    // Goes through FindTaskKey, so an invalid name also counts as missing.
    auto key = FindTaskKey(kind, name);
    if (!key) {
        throw StoreError("Der Auftrag \"" + std::string(name) + "\" existiert nicht (Schlüssel \"" +
                         TaskKeyPath(kind, name) + "\").");
    }
    return *key;
}

BackupTask TaskStore::LoadBackupTask(std::string_view name) {
    const SettingsKey key = OpenTaskKey(TaskKind::Backup, name);
    BackupTask task;
    // The name is taken from the opened key's path after its last "\\", not from the argument.
    task.name = key.Path().substr(key.Path().rfind('\\') + 1);
    ValueLoader load(key, task.present);
    load("Create", task.create);
    load("Instances", task.instances);
    LoadConnection(load, task.connection);
    load("FullBackup", task.fullBackup);
    load("CombineEnabled", task.combineEnabled);
    load("CombineCount", task.combineCount);
    load("CombinedExec", task.combinedExec);
    std::string password;
    // The archive password has no plain-text flag: any stored value is unscrambled.
    if (load("Password", password)) {
        task.archivePassword = UnscramblePassword(password);
    }
    load("Definition", task.definition);
    LoadSchedule(load, task.schedule);
    load("NextExec", task.nextExec);
    load("LastExec", task.lastExec);
    // A missing list keeps the struct default; for example, includes stay {"*.*"}.
    LoadList(store_, key, kFilesList, task.files, task.present);
    LoadList(store_, key, kFoldersList, task.folders, task.present);
    LoadList(store_, key, kIncludeList, task.includes, task.present);
    LoadList(store_, key, kExcludeList, task.excludes, task.present);
    return task;
}

SyncTask TaskStore::LoadSyncTask(std::string_view name) {
    const SettingsKey key = OpenTaskKey(TaskKind::Sync, name);
    SyncTask task;
    task.name = key.Path().substr(key.Path().rfind('\\') + 1);
    ValueLoader load(key, task.present);
    load("LocalDir", task.localDir);
    load("FTPDir", task.ftpDir);
    load("LocalToFTP", task.localToFtp);
    LoadConnection(load, task.connection);
    load("SyncSubfolders", task.syncSubfolders);
    load("SkipEqualDates", task.skipEqualDates);
    load("DeleteFiles", task.deleteFiles);
    load("Definition", task.definition);
    LoadSchedule(load, task.schedule);
    load("NextExec", task.nextExec);
    load("LastExec", task.lastExec);
    LoadList(store_, key, kIncludeList, task.includes, task.present);
    LoadList(store_, key, kExcludeList, task.excludes, task.present);
    return task;
}

void TaskStore::WriteTask(const BackupTask& task) {
    RequireValidName(TaskKind::Backup, task.name);
    // Scrambled before the transaction starts, so a refused archive password throws before
    // anything is written.
    const StoredPassword archivePassword = StorePassword(task.archivePassword);
    // Every write below lies between this transaction and Commit.
    SettingsStore::Transaction transaction(store_);
    SettingsKey key = store_.CreateKey(TaskKeyPath(TaskKind::Backup, task.name));
    key.WriteString("Create", task.create);
    key.WriteInteger("Instances", task.instances);
    WriteConnection(key, task.connection, true);
    ReplaceList(store_, key, kFilesList, task.files, Placeholder::Integer);
    ReplaceList(store_, key, kFoldersList, task.folders, Placeholder::Integer);
    ReplaceList(store_, key, kIncludeList, task.includes, Placeholder::String);
    ReplaceList(store_, key, kExcludeList, task.excludes, Placeholder::String);
    key.WriteBool("FullBackup", task.fullBackup);
    key.WriteBool("CombineEnabled", task.combineEnabled);
    key.WriteInteger("CombineCount", task.combineCount);
    key.WriteInteger("CombinedExec", task.combinedExec);
    key.WriteString("Password", archivePassword.text);
    key.WriteDateTime("Definition", task.definition);
    WriteSchedule(key, task.schedule);
    WriteRunTimesTail(key, task.nextExec, task.lastExec);
    transaction.Commit();
}

void TaskStore::WriteTask(const SyncTask& task) {
    RequireValidName(TaskKind::Sync, task.name);
    SettingsStore::Transaction transaction(store_);
    SettingsKey key = store_.CreateKey(TaskKeyPath(TaskKind::Sync, task.name));
    key.WriteString("LocalDir", task.localDir);
    key.WriteString("FTPDir", task.ftpDir);
    key.WriteBool("LocalToFTP", task.localToFtp);
    WriteConnection(key, task.connection, true);
    ReplaceList(store_, key, kIncludeList, task.includes, Placeholder::String);
    ReplaceList(store_, key, kExcludeList, task.excludes, Placeholder::String);
    key.WriteBool("SyncSubfolders", task.syncSubfolders);
    key.WriteBool("SkipEqualDates", task.skipEqualDates);
    key.WriteBool("DeleteFiles", task.deleteFiles);
    key.WriteDateTime("Definition", task.definition);
    WriteSchedule(key, task.schedule);
    WriteRunTimesTail(key, task.nextExec, task.lastExec);
    transaction.Commit();
}

void TaskStore::DeleteTask(TaskKind kind, std::string_view name) {
    // An invalid name throws instead of reaching DeleteKey.
    RequireValidName(kind, name);
    store_.DeleteKey(TaskKeyPath(kind, name));
}

void TaskStore::WriteRunTimes(TaskKind kind, std::string_view name, DateTime nextExec,
                              DateTime startOfRun) {
    SettingsStore::Transaction transaction(store_);
    // A missing or invalidly named task is skipped silently; startOfRun becomes LastExec.
    if (auto key = FindTaskKey(kind, name)) {
        WriteRunTimesTail(*key, nextExec, startOfRun);
    }
    transaction.Commit();
}

void TaskStore::WriteNextExec(TaskKind kind, std::string_view name, DateTime nextExec) {
    if (auto key = FindTaskKey(kind, name)) {
        // A single value, written without a transaction; a missing task is skipped.
        key->WriteDateTime("NextExec", nextExec);
    }
}

void TaskStore::SetCombinedExec(std::string_view name, std::int32_t count) {
    // Unlike the other run-time writers, this one throws on a missing task, through OpenTaskKey.
    OpenTaskKey(TaskKind::Backup, name).WriteInteger("CombinedExec", count);
}

std::optional<SettingsKey> TaskStore::FindTaskKey(TaskKind kind, std::string_view name) {
    // An invalid name gives nullopt without a store lookup.
    return IsValidTaskName(name) ? store_.OpenKey(TaskKeyPath(kind, name)) : std::nullopt;
}

std::optional<std::string> TaskStore::ArchiveSeal(std::string_view name) {
    const auto key = FindTaskKey(TaskKind::Backup, name);
    // A seal stored as any other value kind counts as absent.
    if (!key || key->KindOf(kArchiveSeal) != ValueKind::String) {
        return std::nullopt;
    }
    return key->ReadString(kArchiveSeal);
}

void TaskStore::SetArchiveSeal(std::string_view name, const std::string& seal) {
    if (auto key = FindTaskKey(TaskKind::Backup, name)) {
        // A missing task is skipped; its key is not created here.
        key->WriteString(kArchiveSeal, seal);
    }
}

void TaskStore::ClearArchiveSeal(std::string_view name) {
    if (auto key = FindTaskKey(TaskKind::Backup, name)) {
        key->DeleteValue(kArchiveSeal);
    }
}

std::vector<std::string> TaskStore::ListProfiles() {
    std::vector<std::string> hosts;
    const auto ftps = store_.OpenKey(ProductPath(kFtpsKey));
    if (!ftps) {
        return hosts;
    }
    // Profiles without FTPHost are skipped, so the list can be shorter than the subkeys.
    for (const auto& number : ftps->SubkeyNames()) {
        const auto profile = store_.OpenKey(JoinKeyPath(ftps->Path(), number));
        if (profile && profile->ValueExists("FTPHost")) {
            hosts.push_back(profile->ReadString("FTPHost"));
        }
    }
    return hosts;
}

std::optional<FtpProfile> TaskStore::FindProfile(std::string_view host) {
    const auto ftps = store_.OpenKey(ProductPath(kFtpsKey));
    if (!ftps) {
        return std::nullopt;
    }
    for (const auto& number : ftps->SubkeyNames()) {
        const auto key = store_.OpenKey(JoinKeyPath(ftps->Path(), number));
        // Hosts compare exactly, case included; the first matching subkey in listing order wins.
        if (!key || !key->ValueExists("FTPHost") || key->ReadString("FTPHost") != host) {
            continue;
        }
        FtpProfile profile{number, {}};
        // A profile needs no presence record, so it goes into a throwaway set.
        PresentValues ignored;
        ValueLoader load(*key, ignored);
        LoadConnection(load, profile.connection);
        return profile;
    }
    return std::nullopt;
}

std::string TaskStore::UpsertProfile(const FtpConnection& connection) {
    // Finding, updating and adding all happen in one transaction.
    SettingsStore::Transaction transaction(store_);
    SettingsKey ftps = store_.CreateKey(ProductPath(kFtpsKey));
    const std::vector<std::string> numbers = ftps.SubkeyNames();
    for (const auto& number : numbers) {
        auto key = store_.OpenKey(JoinKeyPath(ftps.Path(), number));
        // An existing profile with the same host is rewritten in place, keeping its number and its
        // stored host.
        if (key && key->ValueExists("FTPHost") && key->ReadString("FTPHost") == connection.host) {
            WriteConnection(*key, connection, false);
            transaction.Commit();
            return number;
        }
    }
    const std::set<std::string, std::less<>> taken(numbers.begin(), numbers.end());
    std::string number;
    // Picks the smallest unused positive number: taken {"1", "2", "4"} gives "3". Names compare as
    // text, so "01" does not block "1".
    for (unsigned n = 1;; ++n) {
        number = std::to_string(n);
        if (!taken.contains(number)) {
            break;
        }
    }
    // A new profile also gets its host written.
    SettingsKey key = store_.CreateKey(JoinKeyPath(ftps.Path(), number));
    WriteConnection(key, connection, true);
    transaction.Commit();
    return number;
}

}  // namespace quillav
