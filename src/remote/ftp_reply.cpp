/*
 * Reads the replies of the FTP control connection and interprets those the client parses itself.
 * FtpReplyReader is fed raw bytes and cuts them into lines with its line cutter. It queues
 * complete lines and hands out one FtpReply at a time, once a single-line reply or the closing
 * line of a multi-line reply is queued, and it bounds the bytes held between Feed and Next. The
 * free functions take a finished FtpReply and extract a passive address (227), an extended passive
 * port (229), the FEAT feature list (211) or an MDTM time value, throwing FtpProtocolError when a
 * required code or form is missing.
 */
#include "remote/ftp_reply.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/ascii_case.h"

namespace quillav {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reply codes are three digits, the first of them 1 to 5 (RFC 959, 4.2).
bool StartsWithCode(std::string_view line) {
    // A first digit of 0 or 6 to 9 fails here, so "099 x" and "600 x" make Next throw.
    return line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && IsDigit(line[1]) &&
           IsDigit(line[2]);
}

// The last line of a multi-line reply: its code followed by a blank (or nothing at all).
bool EndsReply(std::string_view line, std::string_view code) {
    // A line shorter than three characters gives a shorter substring and never matches, and "2110
    // x" does not end a 211 reply because its fourth character is not a blank.
    return line.substr(0, 3) == code && (line.size() == 3 || line[3] == ' ');
}

std::string WithoutCode(const std::string& line, std::string_view code) {
    // The prefix is stripped only when it carries this reply's code, so inner lines of a
    // multi-line reply that begin otherwise keep their full text; a bare "200" becomes an empty
    // line.
    if (line.size() >= 3 && line.compare(0, 3, code) == 0 &&
        (line.size() == 3 || line[3] == ' ' || line[3] == '-')) {
        return line.substr(std::min<std::size_t>(line.size(), 4));
    }
    return line;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Reads an unsigned decimal number at pos, advancing pos; nullopt when there is none.
std::optional<unsigned> ReadNumber(std::string_view text, std::size_t& pos, unsigned maximum) {
    unsigned value = 0;
    // from_chars fails when no digit is at pos; a value above maximum also fails, and in both
    // cases pos is left unchanged.
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (result.ec != std::errc{} || value > maximum) {
        return std::nullopt;
    }
    pos = static_cast<std::size_t>(result.ptr - text.data());
    return value;
}

// Six comma-separated numbers starting at pos, the form of a PASV address.
std::optional<std::array<unsigned, 6>> ReadHostPort(std::string_view text, std::size_t pos) {
    // Each number must lie in 0..255, and the numbers are joined by bare commas with no blanks, so
    // "10,0,0,5,4,1" gives {10,0,0,5,4,1} while "10, 0,..." fails.
    std::array<unsigned, 6> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ',') {
                return std::nullopt;
            }
            ++pos;
        }
        const auto number = ReadNumber(text, pos, 255);
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return numbers;
}

void RequireCode(const FtpReply& reply, int code, const char* command) {
    if (reply.code != code) {
        throw FtpProtocolError(std::string("unexpected reply to ") + command + ": " +
                               std::to_string(reply.code) + " " + reply.Text());
    }
}

std::vector<std::string_view> ParameterWords(std::string_view parameters) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < parameters.size()) {
        // Blanks and semicolons both separate words, and runs of them give no empty words:
        // "type*;size*;" yields "type*" and "size*".
        const auto end = std::min(parameters.find_first_of(" ;", pos), parameters.size());
        if (end > pos) {
            words.push_back(parameters.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return words;
}

// Exactly count digits at pos as a number, advancing pos.
std::optional<int> ReadFixedDigits(std::string_view text, std::size_t& pos, std::size_t count) {
    // Fails without moving pos when fewer than count characters remain or one of them is not a
    // digit; "0042" read with a count of 4 gives 42.
    if (pos + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!IsDigit(text[i])) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    pos += count;
    return value;
}

// ".5" is 500 ms, ".123456" is 123 ms: digits beyond the millisecond are cut off.
std::optional<int> ReadFractionMilliseconds(std::string_view fraction) {
    if (fraction.empty() ||
        !std::all_of(fraction.begin(), fraction.end(), [](char c) { return IsDigit(c); })) {
        return std::nullopt;
    }
    int milliseconds = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    return milliseconds;
}

}  // namespace

std::string FtpReply::Text() const {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += lines[i];
    }
    return text;
}

void FtpReplyReader::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        // The loop relies on Cut consuming the view's bytes, and Cut returns true once line_ holds
        // a finished line. The limit counts the queued lines plus the partial line, so a
        // multi-line reply that never ends throws once the total passes replyLimit_, even when
        // each of its lines is short.
        const bool complete = line_.Cut(bytes);
        if (bufferedBytes_ + line_.Line().size() > replyLimit_) {
            throw FtpProtocolError("reply longer than " + std::to_string(replyLimit_) + " bytes");
        }
        if (!complete) {
            return;
        }
        TakeLine();
    }
}

void FtpReplyReader::TakeLine() {
    // The line end counts as one byte whether it was CR LF or LF, which matches the subtraction in
    // Next.
    bufferedBytes_ += line_.Line().size() + 1;
    lines_.push_back(std::move(line_.Line()));
}

std::optional<FtpReply> FtpReplyReader::Next() {
    if (lines_.empty()) {
        return std::nullopt;
    }
    const std::string& first = lines_.front();
    // When there is a fourth character it must be a blank or a hyphen, so "200x" is rejected while
    // a bare "200" is a complete single-line reply.
    if (!StartsWithCode(first) || (first.size() > 3 && first[3] != ' ' && first[3] != '-')) {
        throw FtpProtocolError("reply without a code: " + first.substr(0, 80));
    }
    const std::string_view code(first.data(), 3);
    std::size_t count = 1;
    if (first.size() > 3 && first[3] == '-') {
        // A long reply arrives in many pieces: each call searches only the lines new to it.
        count = std::max(count, searchedLines_);
        // Index 0 is the opening "ddd-" line, so the search starts at 1 at the earliest. With five
        // lines queued and no end found, searchedLines_ becomes 5, and the next call resumes at
        // index 5.
        while (count < lines_.size() && !EndsReply(lines_[count], code)) {
            ++count;
        }
        if (count == lines_.size()) {
            searchedLines_ = count;
            return std::nullopt;
        }
        // count now includes the closing line.
        ++count;
    }
    // Reset so that the next reply's search starts just after its own first line.
    searchedLines_ = 1;
    FtpReply reply;
    // StartsWithCode guarantees three digits, so "227" gives 2*100 + 2*10 + 7 = 227.
    reply.code = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    const std::string codeText(code);
    for (std::size_t i = 0; i < count; ++i) {
        // Keeps bufferedBytes_ in step with what TakeLine added for the same line.
        bufferedBytes_ -= lines_.front().size() + 1;
        reply.lines.push_back(WithoutCode(lines_.front(), codeText));
        lines_.pop_front();
    }
    return reply;
}

void FtpReplyReader::Clear() {
    line_.Clear();
    lines_.clear();
    bufferedBytes_ = 0;
    searchedLines_ = 1;
}

bool IsSameFtpKeyword(std::string_view a, std::string_view b) {
    // Strings of unequal length never match; "feat" and "FEAT" do.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiUpper(x) == AsciiUpper(y);
           });
}

PassiveAddress ParsePasvReply(const FtpReply& reply) {
    RequireCode(reply, 227, "PASV");
    const std::string text = reply.Text();
    // Candidates are the positions where a run of digits begins (a digit not preceded by a digit).
    // Scanning goes on past any that fail, so a number earlier in the text that is not followed by
    // six comma-joined numbers does not stop the search.
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (!IsDigit(text[pos]) || (pos > 0 && IsDigit(text[pos - 1]))) {
            continue;
        }
        if (const auto n = ReadHostPort(text, pos)) {
            PassiveAddress address;
            address.host = std::to_string((*n)[0]) + "." + std::to_string((*n)[1]) + "." +
                           std::to_string((*n)[2]) + "." + std::to_string((*n)[3]);
            // The last two numbers are the port's high and low byte: 4 and 1 give 4*256 + 1 =
            // 1025.
            address.port = static_cast<std::uint16_t>((*n)[4] * 256 + (*n)[5]);
            return address;
        }
    }
    throw FtpProtocolError("no address in PASV reply: " + text);
}

std::uint16_t ParseEpsvReply(const FtpReply& reply) {
    RequireCode(reply, 229, "EPSV");
    const std::string text = reply.Text();
    const auto open = text.find('(');
    // open + 5 < size ensures that the delimiter, its two repeats and at least two more characters
    // follow "(". With "(|||6446|)" the delimiter is '|', pos starts at the port's first digit,
    // 6446 is read, and the text that follows must be "|)".
    if (open != std::string::npos && open + 5 < text.size()) {
        const char delimiter = text[open + 1];
        std::size_t pos = open + 4;
        if (text[open + 2] == delimiter && text[open + 3] == delimiter) {
            const auto port = ReadNumber(text, pos, 65535);
            // A port of 0 is refused like a missing one.
            if (port && *port > 0 && text.compare(pos, 2, std::string{delimiter, ')'}) == 0) {
                return static_cast<std::uint16_t>(*port);
            }
        }
    }
    throw FtpProtocolError("no port in EPSV reply: " + text);
}

void FtpFeatures::Add(std::string_view line) {
    // Blank lines are skipped. In " MLST type*;size*;" the name is "MLST" and the parameter text
    // is "type*;size*;". Repeated names are all kept, and Parameters returns the first.
    const auto text = Trimmed(line);
    if (text.empty()) {
        return;
    }
    const auto blank = text.find(' ');
    const auto name = text.substr(0, blank);
    const auto parameters =
        blank == std::string_view::npos ? std::string_view{} : Trimmed(text.substr(blank + 1));
    entries_.emplace_back(std::string(name), std::string(parameters));
}

bool FtpFeatures::Has(std::string_view feature) const {
    // Only the first blank splits the request, so "AUTH TLS" asks for name "AUTH" with word "TLS",
    // and anything after a second blank is matched as part of that one word.
    const auto blank = feature.find(' ');
    const auto name = feature.substr(0, blank);
    const auto word =
        blank == std::string_view::npos ? std::string_view{} : feature.substr(blank + 1);
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
        if (!IsSameFtpKeyword(entry.first, name)) {
            return false;
        }
        const auto words = ParameterWords(entry.second);
        return word.empty() || std::any_of(words.begin(), words.end(), [&](std::string_view w) {
                   return IsSameFtpKeyword(w, word);
               });
    });
}

std::optional<std::string> FtpFeatures::Parameters(std::string_view name) const {
    for (const auto& entry : entries_) {
        if (IsSameFtpKeyword(entry.first, name)) {
            return entry.second;
        }
    }
    return std::nullopt;
}

FtpFeatures ParseFeatReply(const FtpReply& reply) {
    FtpFeatures features;
    // The first and the last line frame the list ("Features:" ... "End").
    if (reply.code == 211 && reply.lines.size() > 2) {
        // A 211 reply with two or fewer lines holds only its frame and gives no features.
        for (std::size_t i = 1; i + 1 < reply.lines.size(); ++i) {
            features.Add(reply.lines[i]);
        }
    }
    return features;
}

std::optional<UtcTimestamp> ParseMdtmTime(std::string_view text) {
    // Blanks around the value are trimmed first; then each field must be exactly 4, 2, 2, 2, 2 and
    // 2 digits long, with nothing between the fields.
    text = Trimmed(text);
    constexpr std::array<std::size_t, 6> kWidths{4, 2, 2, 2, 2, 2};
    std::array<int, 6> fields{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < kWidths.size(); ++i) {
        const auto field = ReadFixedDigits(text, pos, kWidths[i]);
        if (!field) {
            return std::nullopt;
        }
        fields[i] = *field;
    }
    const auto [year, month, day, hour, minute, second] = fields;
    // A second of 60 passes this check for a leap second, which is then stored as 59.
    if (!IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    int millisecond = 0;
    // Anything after the fourteen digits must be a '.' followed only by digits, at least one; a
    // letter, or a lone '.', makes the whole value nullopt.
    if (pos < text.size()) {
        const auto fraction =
            text[pos] == '.' ? ReadFractionMilliseconds(text.substr(pos + 1)) : std::nullopt;
        if (!fraction) {
            return std::nullopt;
        }
        millisecond = *fraction;
    }
    return UtcTimestamp{{year, month, day}, {hour, minute, std::min(second, 59), millisecond}};
}

}  // namespace quillav
