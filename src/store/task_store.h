#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"
#include "store/task_records.h"

namespace quillav {

// A task name: 1 to 30 characters of A-Z, a-z, 0-9, space, "-", "." and "_". The name is a key
// name, part of the archive's and the report's file names, so nothing else may pass.
bool IsValidTaskName(std::string_view name);

// Values a run cannot do without: a missing one is a StoreError naming the key and the value,
// which ends the run through the frame's unexpected-error path.
void RequireTaskValues(const BackupTask& task, std::initializer_list<const char*> names);
void RequireTaskValues(const SyncTask& task, std::initializer_list<const char*> names);
// The connection values a run reads without testing: "FTPPassive", "SSL", and "SSLMethod" when
// "SSL" is set.
template <typename Task>
void RequireConnectionValues(const Task& task) {
    RequireTaskValues(task, {"FTPPassive", "SSL"});
    if (task.connection.ssl) {
        RequireTaskValues(task, {"SSLMethod"});
    }
}

// The tasks, their lists and run times, and the saved FTP servers, read from and written to
// the settings store on every call; nothing is kept in memory.
class TaskStore {
  public:
    explicit TaskStore(SettingsStore& store) : store_(store) {}

    static std::string KindKeyPath(TaskKind kind);
    static std::string TaskKeyPath(TaskKind kind, std::string_view name);

    std::vector<std::string> ListTasks(TaskKind kind);
    bool TaskExists(TaskKind kind, std::string_view name);

    // Every value and list, each noted in `present` when the key held it; missing values keep
    // the record's defaults. A value of the wrong kind, or a missing task, is a StoreError.
    BackupTask LoadBackupTask(std::string_view name);
    SyncTask LoadSyncTask(std::string_view name);

    // Writes every value of the record onto the task key (creating it) and replaces its lists,
    // as one transaction. Passwords are scrambled; one that cannot be stored is refused before
    // anything is written. "LastExec" is written only when the record carries one.
    void WriteTask(const BackupTask& task);
    void WriteTask(const SyncTask& task);
    void DeleteTask(TaskKind kind, std::string_view name);

    // Run times go only to a task key that still exists: a task deleted meanwhile must not
    // come back as a key without its settings.
    void WriteRunTimes(TaskKind kind, std::string_view name, DateTime nextExec,
                       DateTime startOfRun);
    void WriteNextExec(TaskKind kind, std::string_view name, DateTime nextExec);
    void SetCombinedExec(std::string_view name, std::int32_t count);

    // "ArchiveSeal" of a backup task: the seal of the archive its update runs build on. Read as
    // none when the task or the value is missing; written only to a task key that still exists.
    std::optional<std::string> ArchiveSeal(std::string_view name);
    void SetArchiveSeal(std::string_view name, const std::string& seal);
    void ClearArchiveSeal(std::string_view name);

    std::vector<std::string> ListProfiles();
    std::optional<FtpProfile> FindProfile(std::string_view host);
    // Updates the first profile of exactly this server address, or adds one under the lowest
    // free number; returns the number of the profile written.
    std::string UpsertProfile(const FtpConnection& connection);

    SettingsStore& Store() { return store_; }

  private:
    SettingsKey OpenTaskKey(TaskKind kind, std::string_view name);
    // None for a missing task.
    std::optional<SettingsKey> FindTaskKey(TaskKind kind, std::string_view name);

    SettingsStore& store_;
};

}  // namespace quillav
