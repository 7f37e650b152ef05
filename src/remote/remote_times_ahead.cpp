/*
 * Serves remote file times from a cache that is filled one batch at a time. On a miss, TimeOf
 * clears the cache and asks the client for the wanted path plus up to kBatch - 1 upcoming paths
 * chosen by Following, keeping the other answers. A hit is handed out once and then erased.
 */
#include "remote/remote_times_ahead.h"

#include <utility>

#include "remote/ftp_client.h"
#include "remote/path_sets.h"

namespace quillav {

RemoteTimesAhead::Upcoming RemoteTimesAhead::Following(
    const std::vector<std::string>& paths, std::size_t index,
    std::function<bool(const std::string&)> asked) {
    // The closure holds paths by reference, so that vector must outlive every call of the returned
    // function.
    return [&paths, index, asked = std::move(asked)](std::size_t count) {
        std::vector<std::string> next;
        for (std::size_t at = index + 1; at < paths.size() && next.size() < count; ++at) {
            if (asked(paths[at])) {
                next.push_back(paths[at]);
            }
        }
        return next;
    };
}

DateTime RemoteTimesAhead::TimeOf(const std::string& path, const Upcoming& upcoming) {
    if (const auto found = known_.find(path); found != known_.end()) {
        const DateTime time = found->second;
        known_.erase(found);
        return time;
    }
    known_.clear();
    std::vector<std::string> batch{path};
    // The wanted path goes first and is not repeated, which makes times.front() its answer.
    for (std::string& next : upcoming(kBatch - 1)) {
        if (next != path) {
            batch.push_back(std::move(next));
        }
    }
    const std::vector<DateTime> times = client_.FileDates(batch);
    for (std::size_t index = 1; index < batch.size(); ++index) {
        known_.emplace(batch[index], times[index]);
    }
    return times.front();
}

void RemoteTimesAhead::Forget(const std::string& path) {
    std::erase_if(known_, [&](const auto& entry) { return CompareFolded(entry.first, path) == 0; });
}

}  // namespace quillav
