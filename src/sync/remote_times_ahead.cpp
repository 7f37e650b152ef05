/*
 * Caches remote file dates fetched in batches: a miss clears the cache and asks for the wanted
 * path and up to kBatch − 1 upcoming ones in one call.
 */
#include "sync/remote_times_ahead.h"

#include <iterator>

#include "remote/ftp_client.h"
#include "remote/path_sets.h"

namespace quillav {

DateTime RemoteTimesAhead::TimeOf(const std::string& path, const Upcoming& upcoming) {
    if (const auto found = known_.find(path); found != known_.end()) {
        const DateTime time = found->second;
        // Each cached time is handed out once and then dropped.
        known_.erase(found);
        return time;
    }
    known_.clear();
    std::vector<std::string> batch{path};
    for (std::string& next : upcoming(kBatch - 1)) {
        // The wanted path is already at index 0, so a repeat of it among the upcoming paths is
        // left out.
        if (next != path) {
            batch.push_back(std::move(next));
        }
    }
    const std::vector<DateTime> times = client_.FileDates(batch);
    // Index 0 is the requested path and is returned rather than cached.
    for (std::size_t index = 1; index < batch.size(); ++index) {
        known_.emplace(batch[index], times[index]);
    }
    return times.front();
}

void RemoteTimesAhead::Forget(const std::string& path) {
    // Drops every cached entry whose path equals `path` without regard to case.
    std::erase_if(known_, [&](const auto& entry) { return CompareFolded(entry.first, path) == 0; });
}

}  // namespace quillav
