#include "remote/ftp_listing.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "remote/ftp_reply.h"

namespace quillav {
namespace {

enum class LineKind { Entry, Ignored, Unparsed };

struct ParsedLine {
    LineKind kind = LineKind::Unparsed;
    ListingItem item;
};

using LineParser = ParsedLine (*)(std::string_view line);

ParsedLine Unparsed() {
    return {};
}

ParsedLine Ignored() {
    return {LineKind::Ignored, {}};
}

// "." and ".." are the folder itself and its parent, and a name holding "/" would address
// another folder: none of them can be an entry of this folder, so they are dropped on purpose
// rather than counted as lines that could not be read.
ParsedLine Entry(ListingItem item) {
    const std::string& name = item.fileName;
    if (name.empty()) {
        return Unparsed();
    }
    if (name == "." || name == ".." || name.find('/') != std::string::npos) {
        return Ignored();
    }
    return {LineKind::Entry, std::move(item)};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

std::optional<std::int64_t> ParseSize(std::string_view text) {
    std::int64_t size = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, size);
    if (!AllDigits(text) || result.ec != std::errc{} || result.ptr != end) {
        return std::nullopt;  // not a number, or too large for 64 bits
    }
    return size;
}

struct Token {
    std::string_view text;
    std::size_t end = 0;  // offset just behind the token in its line
};

std::vector<Token> BlankSeparatedTokens(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while ((pos = line.find_first_not_of(' ', pos)) != std::string_view::npos) {
        const auto end = std::min(line.find(' ', pos), line.size());
        tokens.push_back({line.substr(pos, end - pos), end});
        pos = end;
    }
    return tokens;
}

// --- Unix "ls -l": "drwxr-xr-x 2 owner group 4096 Dec 10 14:15 name" -----------------------

std::optional<ListingItemType> UnixType(std::string_view mode) {
    constexpr std::string_view kPermissionChars = "-rwxsStTlL";
    // A trailing "+", "." or "@" marks an ACL, an SELinux context or extended attributes.
    const bool marked =
        mode.size() == 11 && (mode[10] == '+' || mode[10] == '.' || mode[10] == '@');
    if ((mode.size() != 10 && !marked) ||
        !std::all_of(mode.begin() + 1, mode.begin() + 10,
                     [&](char c) { return kPermissionChars.find(c) != std::string_view::npos; })) {
        return std::nullopt;
    }
    switch (mode[0]) {
        case '-':
            return ListingItemType::File;
        case 'd':
            return ListingItemType::Directory;
        case 'l':
            return ListingItemType::Symlink;
        case 'b':
        case 'c':
        case 'p':
        case 's':
        case 'D':
        case 'n':
            return ListingItemType::Other;
        default:
            return std::nullopt;
    }
}

// Month names are not checked against English ones: servers running under another locale send
// their own, and the fields around the month pin the date down well enough.
bool IsMonth(std::string_view text) {
    return !text.empty() && text.size() <= 12 && std::none_of(text.begin(), text.end(), IsDigit);
}

bool IsDay(std::string_view text) {
    const auto day = text.size() <= 2 ? ParseSize(text) : std::nullopt;
    return day && *day >= 1 && *day <= 31;
}

// "14:15" for the last six months, "2025" before.
bool IsTimeOrYear(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return text.size() == 4 && AllDigits(text);
    }
    return (colon == 1 || colon == 2) && AllDigits(text.substr(0, colon)) &&
           text.size() == colon + 3 && AllDigits(text.substr(colon + 1));
}

// A device shows "major, minor" (or "major,minor") where other entries show their size.
bool IsDeviceNumbers(std::string_view text) {
    const auto comma = text.find(',');
    return comma != std::string_view::npos && AllDigits(text.substr(0, comma)) &&
           (comma + 1 == text.size() || AllDigits(text.substr(comma + 1)));
}

void SplitLinkTarget(ListingItem& item) {
    constexpr std::string_view kArrow = " -> ";
    const auto arrow = item.fileName.find(kArrow);
    if (arrow != std::string::npos) {
        item.linkTarget = item.fileName.substr(arrow + kArrow.size());
        item.fileName.resize(arrow);
    }
}

// The fields before the date vary (numeric ids, no group, no link count), so the date is found
// by its shape: size, month, day, time or year. The name follows the date after one blank and
// keeps any further blanks.
ParsedLine ParseUnixLine(std::string_view line) {
    if (line.starts_with("total ") && line.size() > 6 && IsDigit(line[6])) {
        return Ignored();
    }
    const auto tokens = BlankSeparatedTokens(line);
    const auto type = tokens.empty() ? std::nullopt : UnixType(tokens[0].text);
    if (!type) {
        return Unparsed();
    }
    const bool device = tokens[0].text[0] == 'b' || tokens[0].text[0] == 'c';
    for (std::size_t i = 2; i + 3 < tokens.size(); ++i) {
        const auto sizeText = tokens[i].text;
        if (!(AllDigits(sizeText) || (device && IsDeviceNumbers(sizeText))) ||
            !IsMonth(tokens[i + 1].text) || !IsDay(tokens[i + 2].text) ||
            !IsTimeOrYear(tokens[i + 3].text)) {
            continue;
        }
        ListingItem item;
        item.itemType = *type;
        const auto nameStart = tokens[i + 3].end + 1;
        item.fileName = nameStart < line.size() ? std::string(line.substr(nameStart)) : "";
        if (!device) {
            const auto size = ParseSize(sizeText);
            if (!size) {
                return Unparsed();
            }
            item.size = *size;
        }
        if (item.itemType == ListingItemType::Symlink) {
            SplitLinkTarget(item);
        }
        return Entry(std::move(item));
    }
    return Unparsed();
}

// --- DOS / IIS: "12-10-26  08:00PM       <DIR>          name" --------------------------------

bool IsDosDate(std::string_view text) {
    const auto firstSeparator = text.find_first_not_of("0123456789");
    const char separator = firstSeparator < text.size() ? text[firstSeparator] : '\0';
    if (separator != '-' && separator != '/') {
        return false;
    }
    std::size_t parts = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const auto end = std::min(text.find(separator, pos), text.size());
        const auto part = text.substr(pos, end - pos);
        if (part.size() > 4 || !AllDigits(part)) {
            return false;
        }
        ++parts;
        pos = end + 1;
    }
    return parts == 3;
}

bool IsAmPm(std::string_view text) {
    return IsSameFtpKeyword(text, "AM") || IsSameFtpKeyword(text, "PM");
}

// "08:00PM", "20:00", "20:00:15".
bool IsDosTime(std::string_view text) {
    if (text.size() > 2 && IsAmPm(text.substr(text.size() - 2))) {
        text.remove_suffix(2);
    }
    const auto colon = text.find(':');
    if (colon != 1 && colon != 2) {
        return false;
    }
    const auto minutes = text.substr(colon + 1);
    return AllDigits(text.substr(0, colon)) && (minutes.size() == 2 || minutes.size() == 5) &&
           AllDigits(minutes.substr(0, 2)) &&
           (minutes.size() == 2 || (minutes[2] == ':' && AllDigits(minutes.substr(3))));
}

ParsedLine ParseDosLine(std::string_view line) {
    const auto tokens = BlankSeparatedTokens(line);
    if (tokens.size() < 3 || !IsDosDate(tokens[0].text) || !IsDosTime(tokens[1].text)) {
        return Unparsed();
    }
    const std::size_t field = IsAmPm(tokens[2].text) ? 3 : 2;  // "08:00 PM"
    if (field >= tokens.size()) {
        return Unparsed();
    }
    ListingItem item;
    std::size_t nameStart = tokens[field].end + 1;
    if (IsSameFtpKeyword(tokens[field].text, "<DIR>")) {
        item.itemType = ListingItemType::Directory;
        // IIS pads "<DIR>" with ten blanks; more belong to the name.
        for (int blanks = 1; blanks < 10 && nameStart < line.size() && line[nameStart] == ' ';
             ++blanks) {
            ++nameStart;
        }
    } else {
        const auto size = ParseSize(tokens[field].text);
        if (!size) {
            return Unparsed();
        }
        item.size = *size;
    }
    item.fileName = nameStart < line.size() ? std::string(line.substr(nameStart)) : "";
    return Entry(std::move(item));
}

// --- MLSD: "type=file;size=11;modify=20261210141516; plain.txt" -------------------------------

void ApplyMlsdType(std::string_view value, ParsedLine& parsed) {
    constexpr std::string_view kUnixPrefix = "OS.unix=";
    ListingItem& item = parsed.item;
    parsed.kind = LineKind::Entry;
    if (IsSameFtpKeyword(value, "file")) {
        item.itemType = ListingItemType::File;
    } else if (IsSameFtpKeyword(value, "dir")) {
        item.itemType = ListingItemType::Directory;
    } else if (IsSameFtpKeyword(value, "cdir") || IsSameFtpKeyword(value, "pdir")) {
        parsed.kind = LineKind::Ignored;
    } else {
        item.itemType = ListingItemType::Other;
        if (value.size() > kUnixPrefix.size() &&
            IsSameFtpKeyword(value.substr(0, kUnixPrefix.size()), kUnixPrefix)) {
            // "OS.unix=slink:<target>" (pure-ftpd) or "OS.unix=symlink" (proftpd).
            const auto unixType = value.substr(kUnixPrefix.size());
            const auto colon = unixType.find(':');
            const auto kind = unixType.substr(0, colon);
            if (IsSameFtpKeyword(kind, "slink") || IsSameFtpKeyword(kind, "symlink")) {
                item.itemType = ListingItemType::Symlink;
                if (colon != std::string_view::npos) {
                    item.linkTarget = std::string(unixType.substr(colon + 1));
                }
            }
        }
    }
}

void ApplyMlsdFact(std::string_view name, std::string_view value, ParsedLine& parsed) {
    if (IsSameFtpKeyword(name, "type")) {
        ApplyMlsdType(value, parsed);
    } else if (IsSameFtpKeyword(name, "size")) {
        parsed.item.size = ParseSize(value).value_or(-1);
    } else if (IsSameFtpKeyword(name, "modify")) {
        // A time the calendar cannot hold leaves the entry without one.
        if (const auto utc = ParseMdtmTime(value)) {
            parsed.item.modified = LocalDateTimeFromUtc(utc->date, utc->time);
        }
    }
}

// Fact values hold no ";" (RFC 3659), so the first "; " ends the facts, and the name is all
// that follows, blanks and semicolons included.
ParsedLine ParseMlsdLine(std::string_view line) {
    const auto factsEnd = line.find("; ");
    if (factsEnd == std::string_view::npos) {
        return Unparsed();
    }
    ParsedLine parsed;  // stays Unparsed without a type fact: file or folder is unknown
    std::size_t pos = 0;
    while (pos <= factsEnd) {
        const auto end = line.find(';', pos);
        const auto fact = line.substr(pos, end - pos);
        const auto equals = fact.find('=');
        if (equals != std::string_view::npos) {
            ApplyMlsdFact(fact.substr(0, equals), fact.substr(equals + 1), parsed);
        }
        pos = end + 1;
    }
    if (parsed.kind != LineKind::Entry) {
        return parsed;
    }
    parsed.item.fileName = std::string(line.substr(factsEnd + 2));
    return Entry(std::move(parsed.item));
}

// --- Collecting ------------------------------------------------------------------------------

DirectoryListing ReadListing(const std::vector<std::string>& lines, LineParser parser) {
    DirectoryListing listing;
    listing.items.reserve(lines.size());  // a large listing's vector must not grow by copies
    for (const std::string& rawLine : lines) {
        std::string_view line = rawLine;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.find_first_not_of(' ') == std::string_view::npos) {
            continue;  // blank lines carry no entry
        }
        ParsedLine parsed = parser(line);
        if (parsed.kind == LineKind::Entry) {
            listing.items.push_back(std::move(parsed.item));
        } else if (parsed.kind == LineKind::Unparsed) {
            listing.unparsedLines.emplace_back(line);
        }
    }
    return listing;
}

}  // namespace

DirectoryListing ParseMlsdListing(const std::vector<std::string>& lines) {
    return ReadListing(lines, ParseMlsdLine);
}

// Each parser reads the whole listing and the one that fails on fewer lines wins (Unix on a
// tie), so a server's odd line cannot switch the format, and every line the winner could not
// read is reported.
DirectoryListing ParseListListing(const std::vector<std::string>& lines) {
    DirectoryListing unixListing = ReadListing(lines, ParseUnixLine);
    if (unixListing.unparsedLines.empty()) {
        return unixListing;
    }
    DirectoryListing dosListing = ReadListing(lines, ParseDosLine);
    return dosListing.unparsedLines.size() < unixListing.unparsedLines.size() ? dosListing
                                                                              : unixListing;
}

}  // namespace quillav
