/*
 * Checks TypedPort, which yields a port only when digits follow a colon after a host or a
 * bracketed IPv6 address; bare IPv6 addresses, empty or non-numeric ports and empty input give
 * none.
 */
#include "assistant/server_address.h"

#include <gtest/gtest.h>

namespace quillav {
namespace {

TEST(ServerAddress, APortTypedAfterTheServerIsFoundAnIpv6AddressAloneIsNone) {
    // Each case pairs what was typed with the expected port, nullopt where none may be found.
    const struct {
        const char* typed;
        std::optional<std::string> port;
    } cases[] = {
        {"127.0.0.1:24210", "24210"},
        {"ftp.example.org:2121", "2121"},
        {"[::1]:21", "21"},
        {"[fe80::1]:990", "990"},
        {"ftp.example.org", std::nullopt},
        {"127.0.0.1", std::nullopt},
        {"::1", std::nullopt},
        {"fe80::1:21", std::nullopt},  // a bare IPv6 address ending in a group of digits
        {"[::1]", std::nullopt},
        {"host:", std::nullopt},
        {"host:ftp", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypedPort(c.typed), c.port) << c.typed;
    }
}

}  // namespace
}  // namespace quillav
