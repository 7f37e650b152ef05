#pragma once

#include <cstddef>

namespace quillav {

// What the client takes from a server before it calls the answer a protocol error (the pace of a
// transfer: a time-out): a hostile or broken server must not be able to fill the memory or hold
// a run. Far beyond anything a real server does.
struct FtpLimits {
    // One line of a reply or of a listing; RFC 959 lines are short, long ones are file names in
    // error texts, and a listing line holds one name of at most a few KiB.
    std::size_t replyLineBytes = 64 * 1024;
    // A whole (multi-line) reply; FEAT and HELP, the longest real ones, stay below 10 KiB.
    std::size_t replyBytes = 1024 * 1024;
    // A folder listing. Held as lines and then as entries, a listing costs the client about
    // 500 bytes a line (measured), so the line count is the tighter limit: a million entries
    // in one folder are far beyond what servers list in practice, and cost about 0.5 GiB.
    std::size_t listingBytes = 256 * 1024 * 1024;
    std::size_t listingLines = 1024 * 1024;
    // A download or listing that receives fewer bytes than this within a window of this many
    // time-outs (60 s at the default 10 s) ends like a stalled one: a server sending a byte now
    // and then never lets the time-out fire and would hold an unattended run for ever.
    std::size_t transferWindowBytes = 1024;
    int transferWindowTimeouts = 6;
};

}  // namespace quillav
