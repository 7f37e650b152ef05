#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/archive_names.h"
#include "remote/path_filter.h"
#include "remote/path_sets.h"

namespace quillav {

class AesKeyPool;
class Clock;
class EventLog;
class FtpSession;
class RunView;
class TaskStore;
class WorkingArchive;
struct ProgramOptions;
struct RunContext;
struct RunState;

// A downloaded file on its way into the archive: one line of ZipFilesList.
struct ZipFile {
    std::string tempName;   // 00000001.tmp
    std::string entryName;  // the remote path without its leading "/": web/index.html
};

// The working state of one backup run, shared by its steps.
struct BackupJob {
    BackupJob(RunContext& context, FtpSession& ftpSession, TaskStore& taskStore, std::string task);
    // Wipes the job's copies of the password (the key pools wipe theirs).
    ~BackupJob();
    BackupJob(const BackupJob&) = delete;
    BackupJob& operator=(const BackupJob&) = delete;

    RunState& state;
    RunView& view;
    FtpSession& session;
    TaskStore& store;
    const Clock& clock;
    EventLog& eventLog;
    const ProgramOptions& options;
    std::string taskName;
    std::string tempRoot;    // TempPath
    std::string tempFolder;  // this run's own folder below it, "/"-terminated; empty until made
    // No other run of the task can be at work: what earlier runs left behind may go.
    bool aloneWithTask = false;

    std::vector<std::string> files;    // absolute remote paths
    std::vector<std::string> folders;  // remote folder paths ending in "/"
    RemotePathSet unreadableFolders;
    PathFilterLists filters;

    ArchivePlan plan;
    std::string password;  // UTF-8 bytes, as other programs take it; empty: no encryption
    // With a password: the key derivations of this run's encrypted entries.
    std::unique_ptr<AesKeyPool> aesKeys;
    // The password's Windows-1252 bytes, which keyed the archives of earlier versions, when they
    // differ from its UTF-8 bytes; and in update mode their key derivations.
    std::string legacyPassword;
    std::unique_ptr<AesKeyPool> legacyKeys;
    // Update mode: the entries of the archive that opened with the legacy password alone. They
    // are encrypted again under the password when the archive is written.
    std::vector<std::uint64_t> legacyEntries;
    std::size_t rekeyedEntries = 0;
    // Update mode: the archive being updated, open from the removal of vanished entries on.
    std::unique_ptr<WorkingArchive> archive;
    // Update mode: the archive passed its check before the run built on it.
    bool archiveChecked = false;
    // The task updates its archive and has a password: a seal of the archive's verified bytes
    // spares the next update the per-entry check.
    bool sealArchive = false;

    int tempCounter = 0;    // files downloaded
    int tempNamesUsed = 0;  // highest temporary number a download began with
    std::vector<ZipFile> zipFilesList;
    bool loginFailed = false;

    // Report lines that hold only once the new archive has taken the old one's place.
    std::vector<std::string> pendingDeleted;
    std::vector<std::string> pendingSaved;

    bool FullMode() const { return plan.fullMode; }
    bool Cancelled() const;
    void LetMessagesThrough();
    std::string TempFilePath(int number) const;
};

}  // namespace quillav
