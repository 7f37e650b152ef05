#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/date_time.h"

namespace quillav {

// The state of the running task, owned by the window and handed to the engine. The names are
// those the rest of the program knows them by.
struct RunState {
    bool ExecutionCancelled = false;
    bool ErrorsOccured = false;
    bool CurrentlyDeleting = false;

    std::vector<std::string> ErrorFiles;
    std::vector<std::string> DeletedFiles;
    std::vector<std::string> SavedFiles;
    std::vector<std::string> LogMessages;

    std::uint32_t LastRefresh = 0;  // tick of the last progress refresh, 0 for none
    std::uint32_t LastNoop = 0;     // tick of the last keep-alive, 0 for none
    std::string CurrentTaskName;
    DateTime StartTime = 0;       // start of the transfer in progress
    std::int64_t FTPSize = -1;    // expected size of the transfer in progress, -1 unknown
};

}  // namespace quillav
