/*
 * Gives BackupJob its constructor, which binds the run-wide references from the RunContext and
 * takes the task name by move. It also gives the destructor, which wipes both password copies, and
 * thin helpers over the run state, the view and the temporary folder.
 */
#include "backup/backup_job.h"

#include "backup/aes_key_pool.h"
#include "backup/temp_files.h"
#include "backup/working_archive.h"
#include "logging/run_frame.h"
#include "platform/secret_text.h"

namespace quillav {

BackupJob::BackupJob(RunContext& context, FtpSession& ftpSession, TaskStore& taskStore,
                     std::string task)
    : state(context.state),
      view(context.view),
      session(ftpSession),
      store(taskStore),
      clock(context.clock),
      eventLog(context.eventLog),
      options(context.options),
      taskName(std::move(task)),
      tempRoot(context.folders.tempPath) {}

BackupJob::~BackupJob() {
    WipeSecret(password);
    WipeSecret(legacyPassword);
}

bool BackupJob::Cancelled() const {
    return state.ExecutionCancelled;
}

void BackupJob::LetMessagesThrough() {
    view.ProcessMessages();
}

std::string BackupJob::TempFilePath(int number) const {
    // tempFolder ends in "/", so the name is appended as is; before the folder is made, this
    // yields the bare name.
    return tempFolder + TempFileName(number);
}

}  // namespace quillav
