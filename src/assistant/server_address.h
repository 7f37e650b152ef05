#pragma once

#include <optional>
#include <string>

namespace quillav {

// A port typed after the server in "FTP-Server:" ("ftp.example.org:2121", "127.0.0.1:24210",
// "[::1]:21"): its digits. Nothing for a name or an address alone; an IPv6 address without
// brackets holds several colons and no port.
std::optional<std::string> TypedPort(const std::string& server);

}  // namespace quillav
