/*
 * Splits the server text at its last colon and returns the digits after it as the port, unless the
 * part before still holds a colon outside brackets, as a bare IPv6 address does.
 */
#include "assistant/server_address.h"

#include <algorithm>

namespace quillav {
namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> TypedPort(const std::string& server) {
    const auto colon = server.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string port = server.substr(colon + 1);
    const std::string host = server.substr(0, colon);
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    // Example: "fe80::1" splits into host "fe80:" and port "1"; the host has a colon and no
    // brackets, so no port is returned.
    if (!AllDigits(port) || (host.find(':') != std::string::npos && !bracketed)) {
        return std::nullopt;
    }
    return port;
}

}  // namespace quillav
