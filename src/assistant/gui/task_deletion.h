#pragma once

#include <string>

#include "store/task_records.h"

class QWidget;

namespace quillav {

class EventLog;
class SettingsStore;

// Asks whether to delete the task, and on Yes logs the deletion and deletes the task's key
// with everything below it. The archives and reports on disk stay. Returns true when the task
// was deleted; a task that does not exist is neither asked about nor deleted.
bool DeleteTaskAsked(QWidget* parent, SettingsStore& store, EventLog& log, TaskKind kind,
                     const std::string& name);

}  // namespace quillav
