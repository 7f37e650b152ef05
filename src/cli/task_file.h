#pragma once

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/date_time.h"
#include "store/task_records.h"

namespace quillav::cli {

// A task file line that cannot be taken; the message names the key (or the line).
class TaskFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A task described in a small INI-style file whose keys are the stored value names, plus
// "Kind" (Backup or Synchronisation), "Name", and the repeatable list keys "Include",
// "Exclude", "Files" and "Folders". Schedule values not given are those a new task has in the
// assistant (the yearly date is `today`), so the task opens there as the user would expect.
struct TaskFile {
    std::variant<BackupTask, SyncTask> task;
    std::string multiTimeText;  // checked by the saving, like the assistant's time field
};

TaskFile ReadTaskFile(std::istream& in, DateTime today);

}  // namespace quillav::cli
