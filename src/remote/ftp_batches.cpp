// Commands sent together, and the way back to one command at a time for servers that lose them.

#include "remote/ftp_client_impl.h"

namespace quillav {

std::optional<std::vector<FtpReply>> FtpClient::Impl::Together(
    const std::vector<std::string>& commands, bool& lost) {
    lost = false;
    if (oneAtATime_ || commands.size() < 2) {
        return std::nullopt;
    }
    try {
        auto replies = control_->ExecuteAll(commands);
        closedAfterBatch_ = 0;
        return replies;
    } catch (const FtpBatchLost& loss) {
        lost = true;
        // A connection may close for other reasons too: only twice in a row over the same
        // commands does it say something about the server.
        if (!loss.Closed() || ++closedAfterBatch_ == 2) {
            TakeOneCommandAtATime();
        }
    }
    // The old connection may still owe replies or hold half a rename: a new one knows nothing.
    DropConnection();
    ConnectAndLogOn();
    return std::nullopt;
}

std::vector<FtpReply> FtpClient::Impl::ExecuteBatch(const std::vector<std::string>& commands) {
    for (bool lost = true; lost;) {
        if (auto replies = Together(commands, lost)) {
            return std::move(*replies);
        }
    }
    return ExecuteEach(commands);
}

std::vector<FtpReply> FtpClient::Impl::ExecuteEach(const std::vector<std::string>& commands) {
    std::vector<FtpReply> replies;
    replies.reserve(commands.size());
    for (const std::string& command : commands) {
        replies.push_back(control_->Execute(command));
    }
    return replies;
}

void FtpClient::Impl::TakeOneCommandAtATime() {
    if (oneAtATime_) {
        return;
    }
    oneAtATime_ = true;
    if (callbacks_.oneCommandAtATime) {
        callbacks_.oneCommandAtATime();
    }
}

// Both at once: after a refused RNFR the server refuses the RNTO too ("503").
void FtpClient::Impl::Rename(const std::string& from, const std::string& to) {
    const std::vector<std::string> commands = {"RNFR " + from, "RNTO " + to};
    const auto exists = [this](const std::string& path) {
        return control_->Execute("MDTM " + path).code == 213;
    };
    std::optional<std::vector<FtpReply>> replies;
    for (bool lost = true; !replies && lost;) {
        replies = Together(commands, lost);
        // A server may have carried the lost pair out without answering: then the old name is
        // gone and the new one there, and a second RNFR would only be refused.
        if (lost && !exists(from) && exists(to)) {
            return;
        }
    }
    if (!replies) {
        replies = ExecuteEach(commands);
    }
    if (!IsPositiveIntermediate((*replies)[0].code)) {
        throw Refused(commands[0], (*replies)[0]);
    }
    if (!IsPositiveCompletion((*replies)[1].code)) {
        throw Refused(commands[1], (*replies)[1]);
    }
}

}  // namespace quillav
