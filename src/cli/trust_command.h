#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillav::cli {

// quillav-cli trust HOST[:PORT] [--fingerprint SHA256] | trust --list | trust --remove
// HOST[:PORT]: shows the certificate a server offers after AUTH TLS and, once the user agrees
// (an answer on `in`) or the given fingerprint matches, trusts it for that server the way the
// runs read it. Without a port, the program option FTPPort. Exit 0 trusted, listed or removed;
// 1 not trusted (declined, mismatch, no connection, nothing to remove); 2 usage.
int TrustCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err);

}  // namespace quillav::cli
