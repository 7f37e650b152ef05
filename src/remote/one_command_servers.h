#pragma once

#include <string_view>

#include "platform/date_time.h"
#include "platform/settings_store.h"

namespace quillav {

// Servers ("host:port") found to lose commands sent together, each with the moment that was
// found, kept below the product key in "OneCommandServers". Runs send such a server one
// command at a time from the start; a week after the finding they try sending several again
// (a server may have been mended, or a firewall changed in between).
class OneCommandServers {
  public:
    static constexpr double kTrustForDays = 7;

    explicit OneCommandServers(SettingsStore& store) : store_(store) {}

    // Found less than a week before `now`. An older finding is forgotten here.
    bool TakesOneAtATime(std::string_view server, DateTime now);
    void Remember(std::string_view server, DateTime now);

  private:
    SettingsStore& store_;
};

}  // namespace quillav
