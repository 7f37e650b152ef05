#include "remote/ftp_line_cutter.h"

#include "remote/ftp_reply.h"

namespace quillav {

bool FtpLineCutter::Cut(std::string_view& bytes) {
    if (complete_) {
        Clear();
    }
    const auto tooLong = [this] {
        return FtpProtocolError(std::string(what_) + " line longer than " + std::to_string(limit_) +
                                " bytes");
    };
    const auto lineEnd = bytes.find('\n');
    const auto piece = bytes.substr(0, lineEnd);
    // A CR belongs to the line end only when the LF follows; the limit allows for it.
    if (line_.size() + piece.size() > limit_ + 1) {
        throw tooLong();
    }
    line_.append(piece);
    if (lineEnd == std::string_view::npos) {
        bytes = {};
        return false;
    }
    bytes.remove_prefix(lineEnd + 1);
    if (!line_.empty() && line_.back() == '\r') {
        line_.pop_back();
    }
    if (line_.size() > limit_) {
        throw tooLong();
    }
    complete_ = true;
    return true;
}

void FtpLineCutter::Clear() {
    line_.clear();
    complete_ = false;
}

}  // namespace quillav
