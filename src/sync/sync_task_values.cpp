/*
 * Checks that the stored sync task holds each required value and raises a StoreError naming the
 * first missing one and the task's key path.
 */
#include "sync/sync_task_values.h"

#include <string>

#include "platform/settings_store.h"
#include "store/task_store.h"

namespace quillav {

void RequireTaskValues(const SyncTask& task, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // The check stops at the first missing name; the others are not checked.
        if (task.present.count(name) == 0) {
            throw StoreError("Der Wert \"" + std::string(name) + "\" im Schlüssel \"" +
                             TaskStore::TaskKeyPath(TaskKind::Sync, task.name) + "\" fehlt.");
        }
    }
}

}  // namespace quillav
