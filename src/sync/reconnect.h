#pragma once

#include <exception>
#include <optional>

namespace quillav {

struct SyncJob;

// After a failed client call: connects anew. True when connected again. False when the run
// was cancelled (then nothing is tried: the user wants the run to end) or when the log-in
// failed, which marks the job's log-in as failed and ends the file pass.
bool Reconnect(SyncJob& job);

// Runs a client call; when it raises, reconnects and runs it once more. nullopt when it raised
// again or could not be repeated (see job.loginFailed and the cancel flag for why).
template <typename Call>
auto CallWithReconnect(SyncJob& job, Call call) -> std::optional<decltype(call())> {
    try {
        return call();
    } catch (const std::exception&) {
    }
    if (!Reconnect(job)) {
        return std::nullopt;
    }
    try {
        return call();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace quillav
