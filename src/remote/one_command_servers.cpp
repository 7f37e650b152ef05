/*
 * Keeps, in the settings store, the moment each server was found to need commands one at a time. A
 * lookup answers from that moment and deletes an entry that is too old or unreadable. Remember
 * writes or overwrites the entry.
 */
#include "remote/one_command_servers.h"

#include <string>

namespace quillav {
namespace {

std::string ServersPath() {
    return JoinKeyPath(kProductKey, "OneCommandServers");
}

}  // namespace

bool OneCommandServers::TakesOneAtATime(std::string_view server, DateTime now) {
    auto key = store_.OpenKey(ServersPath());
    if (!key || !key->ValueExists(server)) {
        return false;
    }
    try {
        // A finding seven days old or older falls through to the delete below, as does a value
        // that throws StoreError when read as a time.
        if (now - key->ReadDateTime(server) < kTrustForDays) {
            return true;
        }
    } catch (const StoreError&) {
        // not a moment: as good as none
    }
    key->DeleteValue(server);
    return false;
}

void OneCommandServers::Remember(std::string_view server, DateTime now) {
    store_.CreateKey(ServersPath()).WriteDateTime(server, now);
}

}  // namespace quillav
