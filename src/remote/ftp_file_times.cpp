// Reading and setting the modification time of remote files. Servers speak UTC (RFC 3659);
// the callers speak local time.

#include <cmath>
#include <cstdio>
#include <optional>

#include "remote/ftp_client_impl.h"

namespace quillav {
namespace {

// A server may keep times coarser than we send them (FAT: 2 seconds).
constexpr double kTimeTolerance = 2.0 / 86400.0;

bool TimeSetAccepted(int code) {
    return code == 200 || code == 213 || code == 253;
}

std::string FormatMdtmTime(const CivilDate& date, const CivilTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", date.year, date.month, date.day,
                  time.hour, time.minute, time.second);
    return text;
}

DateTime UtcValue(const UtcTimestamp& stamp) {
    return EncodeDateTime(stamp.date, stamp.time);
}

bool SameTime(const UtcTimestamp& a, const UtcTimestamp& b) {
    return std::fabs(UtcValue(a) - UtcValue(b)) <= kTimeTolerance;
}

// MFMT answers "213 Modify=YYYYMMDDhhmmss; path" (RFC draft); nullopt when it says otherwise.
std::optional<UtcTimestamp> ReportedModifyTime(const FtpReply& reply) {
    const std::string text = reply.Text();
    const auto at = text.find("Modify=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const auto begin = at + 7;
    return ParseMdtmTime(text.substr(begin, text.find(';', begin) - begin));
}

DateTime DateOfMdtmReply(const FtpReply& reply) {
    if (reply.code != 213 || reply.lines.empty()) {
        return 0;
    }
    // A time the calendar cannot hold is as unknown as a malformed one.
    const auto stamp = ParseMdtmTime(reply.lines.front());
    return stamp ? LocalDateTimeFromUtc(stamp->date, stamp->time).value_or(0) : 0;
}

}  // namespace

DateTime FtpClient::Impl::FileDate(const std::string& path) {
    return DateOfMdtmReply(control_->Execute("MDTM " + path));
}

std::vector<DateTime> FtpClient::Impl::FileDates(const std::vector<std::string>& paths) {
    std::vector<std::string> commands;
    commands.reserve(paths.size());
    for (const std::string& path : paths) {
        if (FtpCanSend(path)) {
            commands.push_back("MDTM " + path);
        }
    }
    const std::vector<FtpReply> replies = ExecuteBatch(commands);
    auto reply = replies.begin();
    std::vector<DateTime> dates;
    dates.reserve(paths.size());
    for (const std::string& path : paths) {
        dates.push_back(FtpCanSend(path) ? DateOfMdtmReply(*reply++) : 0);
    }
    return dates;
}

// The forms, in order: MFMT where FEAT announces it (its reply names the time it set, which is
// checked); else vsftpd's "MDTM YYYYMMDDhhmmss path" where MDTM is announced, checked by
// reading the time back, because a server without that form may take the whole argument for
// a file name; else (or when that did not take) "SITE UTIME path atime mtime ctime UTC".
void FtpClient::Impl::SetModTime(const std::string& path, DateTime local) {
    UtcTimestamp wanted;
    UtcFromLocalDateTime(local, wanted.date, wanted.time);
    wanted.time.millisecond = 0;
    const std::string stamp = FormatMdtmTime(wanted.date, wanted.time);
    const auto notTaken = [&](const std::string& command) {
        return FtpError("Der Server hat die Änderungszeit mit " + command + " nicht übernommen.");
    };

    if (features_.Has("MFMT")) {
        const std::string command = "MFMT " + stamp + " " + path;
        const FtpReply reply = control_->Execute(command);
        if (!TimeSetAccepted(reply.code)) {
            throw Refused(command, reply);
        }
        const auto reported = ReportedModifyTime(reply);
        if (reported && !SameTime(*reported, wanted)) {
            throw notTaken(command);
        }
        return;
    }
    if (features_.Has("MDTM")) {
        // setting and reading back at once; the read-back counts only after an accepted setting
        const std::vector<FtpReply> replies =
            ExecuteBatch({"MDTM " + stamp + " " + path, "MDTM " + path});
        if (TimeSetAccepted(replies[0].code)) {
            const FtpReply& check = replies[1];
            const auto now = check.code == 213 && !check.lines.empty()
                                 ? ParseMdtmTime(check.lines.front())
                                 : std::nullopt;
            if (now && SameTime(*now, wanted)) {
                return;
            }
        }
    }
    const std::string command =
        "SITE UTIME " + path + " " + stamp + " " + stamp + " " + stamp + " UTC";
    const FtpReply reply = control_->Execute(command);
    if (!TimeSetAccepted(reply.code)) {
        throw Refused(command, reply);
    }
}

}  // namespace quillav
