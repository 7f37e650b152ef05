#pragma once

#include <string>

namespace quillav {

class FtpSession;

// Creates every missing folder of a remote folder path, from the server's root down, each
// level entered first and made only when it cannot be entered. True when the whole path exists
// afterwards; any error on the way gives false. `madeLast`, when given, tells whether the last
// level was made here (and so holds nothing).
bool MakeRemotePath(FtpSession& session, std::string path, bool* madeLast = nullptr);

}  // namespace quillav
