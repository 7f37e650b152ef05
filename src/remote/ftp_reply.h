#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/date_time.h"
#include "remote/ftp_limits.h"
#include "remote/ftp_line_cutter.h"

namespace quillav {

// The server sent something no FTP server may send; the control connection is out of step and
// has to be dropped.
class FtpProtocolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One complete reply. lines holds its lines without line ends and without the "ddd-" / "ddd "
// code prefix where a line carries one, so "200 Type set" has the single line "Type set".
struct FtpReply {
    int code = 0;
    std::vector<std::string> lines;
    std::string Text() const;  // the lines joined by "\n"
};

// Cuts the byte stream of the control connection into replies (RFC 959 section 4.2): a
// multi-line reply "ddd-..." runs to the first line starting with the same code and a blank;
// lines in between may start with anything. CR LF and a lone LF both end a line.
class FtpReplyReader {
  public:
    explicit FtpReplyReader(const FtpLimits& limits = {})
        : line_(limits.replyLineBytes, "reply"), replyLimit_(limits.replyBytes) {}

    // Throws FtpProtocolError when a line grows beyond the limit of a reply line, or the bytes
    // waiting to become replies (a multi-line reply without end) beyond that of a reply.
    void Feed(std::string_view bytes);
    // The next complete reply, nullopt while more bytes are needed. Throws FtpProtocolError
    // when a reply does not begin with a three-digit code.
    std::optional<FtpReply> Next();
    // Forgets everything received, so that a new connection does not read stale replies.
    void Clear();

  private:
    void TakeLine();

    FtpLineCutter line_;
    std::size_t replyLimit_;
    std::deque<std::string> lines_;
    std::size_t bufferedBytes_ = 0;  // in lines_, a line end counted as one byte
    std::size_t searchedLines_ = 1;  // of a multi-line reply, searched for its end already
};

inline bool IsPreliminary(int code) {
    return code / 100 == 1;
}
inline bool IsPositiveCompletion(int code) {
    return code / 100 == 2;
}
inline bool IsPositiveIntermediate(int code) {
    return code / 100 == 3;
}

// FTP command, feature and fact names compare without regard to ASCII case.
bool IsSameFtpKeyword(std::string_view a, std::string_view b);

struct PassiveAddress {
    std::string host;
    std::uint16_t port = 0;
};

// 227 with "h1,h2,h3,h4,p1,p2" anywhere in its text (with or without parentheses). Throws
// FtpProtocolError for any other reply.
PassiveAddress ParsePasvReply(const FtpReply& reply);
// 229 with "(|||port|)" (RFC 2428; any delimiter character). Throws FtpProtocolError otherwise.
std::uint16_t ParseEpsvReply(const FtpReply& reply);

// The features a server announces in its FEAT reply (RFC 2389), e.g. "MLST type*;size*;".
class FtpFeatures {
  public:
    // One feature line: the name up to the first blank, the rest its parameter text.
    void Add(std::string_view line);
    // "MDTM" asks for the feature; "AUTH TLS" or "REST STREAM" also asks that the parameter
    // text holds that word (parameters split at blanks and semicolons). Case-insensitive.
    bool Has(std::string_view feature) const;
    // Parameter text of the feature's first line ("" when it has none), nullopt when absent.
    std::optional<std::string> Parameters(std::string_view name) const;
    std::size_t Count() const { return entries_.size(); }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;  // name, parameter text
};

// A 211 reply's feature lines; any other reply (500 from a server without FEAT) gives none.
FtpFeatures ParseFeatReply(const FtpReply& reply);

struct UtcTimestamp {
    CivilDate date;
    CivilTime time;
};

// "YYYYMMDDhhmmss[.fraction]" (RFC 3659 time-val, as MDTM and MLSD's modify send it), blanks
// around it allowed. nullopt when malformed or not a real date. A leap second reads as :59.
std::optional<UtcTimestamp> ParseMdtmTime(std::string_view text);

}  // namespace quillav
