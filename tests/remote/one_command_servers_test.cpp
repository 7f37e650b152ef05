// The store's memory of servers that take one command at a time: a finding holds for a week,
// per server, and an older or unreadable one is forgotten.

#include "remote/one_command_servers.h"

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

namespace quillav::test {
namespace {

TEST(OneCommandServers, AFindingHoldsForAWeekPerServer) {
    TempDir dir;
    SettingsStore store(dir / "settings.db");
    OneCommandServers servers(store);
    const DateTime found = EncodeDateTime({2025, 6, 2}, {10, 0, 0});
    const std::string key = JoinKeyPath(kProductKey, "OneCommandServers");

    EXPECT_FALSE(servers.TakesOneAtATime("ftp.example.org:21", found));
    servers.Remember("ftp.example.org:21", found);
    EXPECT_TRUE(servers.TakesOneAtATime("ftp.example.org:21", found + 6.99));
    EXPECT_FALSE(servers.TakesOneAtATime("ftp.example.org:2121", found + 1)) << "another port";
    EXPECT_FALSE(servers.TakesOneAtATime("ftp.example.org:21", found + 7));
    EXPECT_FALSE(store.OpenKey(key)->ValueExists("ftp.example.org:21")) << "forgotten";
    EXPECT_FALSE(servers.TakesOneAtATime("ftp.example.org:21", found + 1));

    store.CreateKey(key).WriteString("odd:21", "not a moment");
    EXPECT_FALSE(servers.TakesOneAtATime("odd:21", found));
    EXPECT_FALSE(store.OpenKey(key)->ValueExists("odd:21"));
}

}  // namespace
}  // namespace quillav::test
