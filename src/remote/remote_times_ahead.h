#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/date_time.h"

namespace quillav {

class FtpClient;

// The server's times of the files a pass comes to next, asked for in one go (up to kBatch MDTM
// commands sent at once, their replies read in order): a run that finds nothing to do pays one
// round trip per batch instead of one per file. A time is taken once, moments after it was
// asked; a file the run changes meanwhile must be forgotten.
class RemoteTimesAhead {
  public:
    static constexpr std::size_t kBatch = 64;
    using Upcoming = std::function<std::vector<std::string>(std::size_t count)>;

    explicit RemoteTimesAhead(FtpClient& client) : client_(client) {}

    // For a pass that asks the times of `paths` in their order: those after `index` that it
    // will ask about (`asked`).
    static Upcoming Following(const std::vector<std::string>& paths, std::size_t index,
                              std::function<bool(const std::string&)> asked);

    // The time of `path` (0 when the server gives none): from an earlier batch, or asked for
    // together with the paths `upcoming` names. Throws what the client throws.
    DateTime TimeOf(const std::string& path, const Upcoming& upcoming);
    // Drops what is known of `path` and of names differing from it in case only (a server may
    // not tell them apart).
    void Forget(const std::string& path);

  private:
    FtpClient& client_;
    std::map<std::string, DateTime> known_;
};

}  // namespace quillav
