/*
 * Tests the control-connection reply parsing. FtpReplyReader assembles complete replies from bytes
 * fed in pieces of any size, and it throws FtpProtocolError when lines or whole replies exceed the
 * limits in FtpLimits. The parsers for PASV, EPSV, FEAT and MDTM then turn a reply, or a reply's
 * text, into values. Recorded server output serves as fixtures: Joined turns it back into one byte
 * stream, and ReadOne takes it as exactly one reply. Reply-class predicates are checked separately
 * by the code's first digit.
 */
#include "remote/ftp_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillav {
namespace {

// The default byte limit for one reply line. The cases below show that "200 " plus text totalling
// exactly this many bytes is accepted, and one byte more is not.
constexpr std::size_t kLineLimit = FtpLimits{}.replyLineBytes;

using Lines = std::vector<std::string>;

// Concatenates recorded lines back into the byte stream as it arrived, CRLFs included.
std::string Joined(const Lines& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line;
    }
    return bytes;
}

// Control-connection bytes recorded from the fixture servers on 127.0.0.1.
const Lines kPureFtpdGreeting = {
    "220---------- Welcome to Pure-FTPd [privsep] [TLS] ----------\r\n",
    "220-You are user number 1 of 25 allowed.\r\n",
    "220-Local time is now 01:39. Server port: 22220.\r\n",
    "220-This is a private system - No anonymous login\r\n",
    "220-IPv6 connections are also welcome on this server.\r\n",
    "220 You will be disconnected after 15 minutes of inactivity.\r\n",
};

const Lines kPureFtpdListReplies = {
    "150 Accepted data connection\r\n",
    "226-Options: -l \r\n",
    "226 18 matches total\r\n",
};

const Lines kVsftpdFeat = {
    "211-Features:\r\n", " UTF8\r\n",        " EPRT\r\n", " EPSV\r\n", " MDTM\r\n",
    " PASV\r\n",         " REST STREAM\r\n", " SIZE\r\n", " TVFS\r\n", "211 End\r\n",
};

const Lines kPureFtpdFeat = {
    "211-Extensions supported:\r\n",
    " UTF8\r\n",
    " EPRT\r\n",
    " IDLE\r\n",
    " MDTM\r\n",
    " SIZE\r\n",
    " MFMT\r\n",
    " REST STREAM\r\n",
    " MLST type*;size*;sizd*;modify*;UNIX.mode*;UNIX.uid*;UNIX.gid*;unique*;\r\n",
    " MLSD\r\n",
    " PRET\r\n",
    " AUTH TLS\r\n",
    " PBSZ\r\n",
    " PROT\r\n",
    " TVFS\r\n",
    " ESTA\r\n",
    " PASV\r\n",
    " EPSV\r\n",
    "211 End.\r\n",
};

const Lines kProftpdFeat = {
    "211-Features:\r\n",
    " CLNT\r\n",
    " CSID\r\n",
    " EPRT\r\n",
    " EPSV\r\n",
    " HOST\r\n",
    " LANG C.UTF-8*\r\n",
    " MDTM\r\n",
    " MFF modify;UNIX.group;UNIX.mode;\r\n",
    " MFMT\r\n",
    " MLST modify*;perm*;size*;type*;unique*;UNIX.group*;UNIX.groupname*;UNIX.mode*;UNIX.owner*;"
    "UNIX.ownername*;\r\n",
    " RANG STREAM\r\n",
    " REST STREAM\r\n",
    " SITE MKDIR\r\n",
    " SITE RMDIR\r\n",
    " SITE SYMLINK\r\n",
    " SITE UTIME\r\n",
    " SIZE\r\n",
    " TVFS\r\n",
    " UTF8\r\n",
    "211 End\r\n",
};

const Lines kPyftpdlibFeat = {
    "211-Features supported:\r\n",
    " EPRT\r\n",
    " EPSV\r\n",
    " MDTM\r\n",
    " MFMT\r\n",
    " MLST type*;perm*;size*;modify*;unique*;unix.mode;unix.uid;unix.gid;\r\n",
    " REST STREAM\r\n",
    " SIZE\r\n",
    " TVFS\r\n",
    " UTF8\r\n",
    "211 End FEAT.\r\n",
};

// Feeds the bytes and expects exactly one reply, no more and no fewer. If there is none, it
// returns a default FtpReply so the calling test can go on and report further mismatches.
FtpReply ReadOne(const std::string& bytes) {
    FtpReplyReader reader;
    reader.Feed(bytes);
    auto reply = reader.Next();
    EXPECT_TRUE(reply.has_value()) << bytes;
    EXPECT_FALSE(reader.Next().has_value()) << bytes;
    return reply.value_or(FtpReply{});
}

// --- FtpReplyReader ------------------------------------------------------------------------

struct ExpectedReply {
    int code;
    Lines lines;
};

// One named input and the replies expected from it, in order.
struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<ExpectedReply> replies;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ReaderCase& readerCase, std::ostream* out) {
    *out << readerCase.name;
}

// Lines come out without the code prefix and without the line ending; the greeting's "220----"
// loses only "220-". A multi-line reply ends only at its own code followed by a space. So "456 not
// the end" and "  234 ..." stay body lines, and "123-still going" keeps going with its prefix
// stripped. A lone LF also ends a line, a bare code gives one empty line, and a CR inside a line
// is kept.
const std::vector<ReaderCase> kReaderCases = {
    {"PureFtpdGreeting",
     Joined(kPureFtpdGreeting),
     {{220,
       {"--------- Welcome to Pure-FTPd [privsep] [TLS] ----------",
        "You are user number 1 of 25 allowed.", "Local time is now 01:39. Server port: 22220.",
        "This is a private system - No anonymous login",
        "IPv6 connections are also welcome on this server.",
        "You will be disconnected after 15 minutes of inactivity."}}}},
    {"PreliminaryThenMultiLineCompletion",
     Joined(kPureFtpdListReplies),
     {{150, {"Accepted data connection"}}, {226, {"Options: -l ", "18 matches total"}}}},
    {"VsftpdFeat",
     Joined(kVsftpdFeat),
     {{211,
       {"Features:", " UTF8", " EPRT", " EPSV", " MDTM", " PASV", " REST STREAM", " SIZE", " TVFS",
        "End"}}}},
    // Lines inside a multi-line reply may start with digits, even another code with a blank.
    {"IntermediateLinesWithDigits",
     "123-First line\r\nSecond line\r\n  234 A line beginning with numbers\r\n"
     "456 not the end\r\n123-still going\r\n123 The last line\r\n",
     {{123,
       {"First line", "Second line", "  234 A line beginning with numbers", "456 not the end",
        "still going", "The last line"}}}},
    {"LoneLineFeeds",
     "220 ready\n331-Password\nplease\n331 now\n",
     {{220, {"ready"}}, {331, {"Password", "please", "now"}}}},
    {"CodeWithoutText", "200\r\n421 Bye\r\n", {{200, {""}}, {421, {"Bye"}}}},
    {"CarriageReturnInsideLineKept", "500 a\rb\r\n", {{500, {"a\rb"}}}},
};

// Each case runs with each chunk size.
class ReaderTest : public ::testing::TestWithParam<std::tuple<ReaderCase, std::size_t>> {};

// Feeding the bytes in pieces of any size gives the same replies, each once it is complete.
TEST_P(ReaderTest, YieldsCompleteReplies) {
    const auto& [testCase, chunkSize] = GetParam();
    FtpReplyReader reader;
    std::vector<FtpReply> replies;
    // Feeds chunkSize bytes at a time and drains every complete reply after each feed; substr
    // clamps the last piece at the end of the input.
    for (std::size_t pos = 0; pos < testCase.bytes.size(); pos += chunkSize) {
        reader.Feed(std::string_view(testCase.bytes).substr(pos, chunkSize));
        while (auto reply = reader.Next()) {
            replies.push_back(*reply);
        }
    }
    ASSERT_EQ(replies.size(), testCase.replies.size());
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].code, testCase.replies[i].code) << i;
        EXPECT_EQ(replies[i].lines, testCase.replies[i].lines) << i;
    }
}

// Test names read "<case>_by<chunk>", for example "LoneLineFeeds_by7".
std::string ReaderCaseName(const ::testing::TestParamInfo<ReaderTest::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_by" +
           std::to_string(std::get<1>(info.param));
}

// Sizes 1, 2 and 7 split lines and CRLFs at changing points; 100000 feeds each input whole.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderTest,
                         ::testing::Combine(::testing::ValuesIn(kReaderCases),
                                            ::testing::Values(1, 2, 7, 100000)),
                         ReaderCaseName);

TEST(FtpReplyReader, WaitsForTheLastLineOfAMultiLineReply) {
    const std::string bytes = Joined(kPureFtpdGreeting);
    FtpReplyReader reader;
    // Everything but the final LF: the last line is not complete yet, so there can be no reply.
    reader.Feed(bytes.substr(0, bytes.size() - 1));
    EXPECT_FALSE(reader.Next().has_value());
    reader.Feed("\n");
    const auto reply = reader.Next();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 220);
    EXPECT_EQ(reply->lines.size(), 6u);
    EXPECT_FALSE(reader.Next().has_value());
}

TEST(FtpReplyReader, TextJoinsTheLines) {
    // Text joins the lines with "\n" and keeps the trailing blank of "Options: -l ".
    EXPECT_EQ(ReadOne(kPureFtpdListReplies[1] + kPureFtpdListReplies[2]).Text(),
              "Options: -l \n18 matches total");
}

TEST(FtpReplyReader, LineOfExactly64KiBIsAccepted) {
    // "200 " plus kLineLimit-4 letters makes exactly kLineLimit bytes before the CRLF.
    const std::string line = "200 " + std::string(kLineLimit - 4, 'a');
    const FtpReply reply = ReadOne(line + "\r\n");
    EXPECT_EQ(reply.code, 200);
    EXPECT_EQ(reply.lines.at(0).size(), kLineLimit - 4);
}

TEST(FtpReplyReader, OverLongLineIsAnError) {
    // One byte over the limit, and Feed itself throws, before any Next.
    const std::string line = "200 " + std::string(kLineLimit - 3, 'a');
    {
        FtpReplyReader reader;
        EXPECT_THROW(reader.Feed(line + "\r\n"), FtpProtocolError);
    }
    {
        // Also when the line never ends: the reader must not buffer without bound.
        FtpReplyReader reader;
        // 20 pieces of 4096 bytes, 81920 in all, with no line end at all.
        const std::string piece(4096, 'b');
        EXPECT_THROW(
            {
                reader.Feed("220-");
                for (int i = 0; i < 20; ++i) {
                    reader.Feed(piece);
                }
            },
            FtpProtocolError);
    }
    {
        FtpReplyReader reader;
        // An over-long line inside a multi-line reply is rejected too, even one ended by a lone
        // LF.
        EXPECT_THROW(reader.Feed("211-Features:\r\n" + line + "\n211 End\r\n"), FtpProtocolError);
    }
}

// A multi-line reply that never ends, of long lines or of empty ones, stops at the reply limit;
// one just below it is read.
TEST(FtpReplyReader, ReplyBeyondItsLimitIsAnError) {
    // Small limits keep the inputs short: 100 bytes per line, 1000 per reply.
    const FtpLimits limits{.replyLineBytes = 100, .replyBytes = 1000};
    const std::string longLine = std::string(99, 'x') + "\r\n";  // 100 bytes buffered
    struct Case {
        std::string body;
        bool fits;
    };
    // Each input is its start, 8 long lines and a 95-letter last line. The first has 10 lines and
    // fits. The second adds an eleventh line. The third adds 2000 empty lines after "211-", so
    // even empty lines count toward the reply limit.
    const Case cases[] = {
        {"211-" + longLine.substr(4), true},  // 9 lines and the last: 1000 bytes in all
        {"211-" + longLine.substr(4) + longLine, false},
        {"211-\r\n" + std::string(2000, '\n'), false},
    };
    for (const auto& [start, fits] : cases) {
        FtpReplyReader reader(limits);
        std::string bytes = start;
        for (int i = 0; i < 8; ++i) {
            bytes += longLine;
        }
        bytes += "211 " + std::string(95, 'e') + "\r\n";
        if (fits) {
            reader.Feed(bytes);
            const auto reply = reader.Next();
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->lines.size(), 10u);
            // Feeding the same 10-line reply again must succeed, because the count starts anew
            // with each reply.
            reader.Feed(bytes);  // what was taken no longer counts
            EXPECT_TRUE(reader.Next().has_value());
        } else {
            EXPECT_THROW(reader.Feed(bytes), FtpProtocolError) << bytes.size();
        }
    }
}

TEST(FtpReplyReader, ReplyWithoutCodeIsAnError) {
    // No code, a two-digit code, a letter after the code, and a leading blank. Each is accepted by
    // Feed and rejected only at Next. "200\r\n" in an earlier case shows that a line end right
    // after the code is allowed.
    for (const char* bytes : {"hello\r\n", "12 short\r\n", "200x\r\n", " 200 indented\r\n"}) {
        FtpReplyReader reader;
        reader.Feed(bytes);
        EXPECT_THROW(reader.Next(), FtpProtocolError) << bytes;
    }
}

TEST(FtpReplyReader, ClearForgetsPartialReplies) {
    FtpReplyReader reader;
    // The buffer holds one finished line of a multi-line reply and a fragment of its last line.
    reader.Feed("226-Options: -l \r\n226 18 mat");
    reader.Clear();
    reader.Feed("220 hello\r\n");
    const auto reply = reader.Next();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 220);
    EXPECT_EQ(reply->lines, Lines{"hello"});
}

// --- Reply classes -------------------------------------------------------------------------

TEST(FtpReplyCodes, ClassesByFirstDigit) {
    // The first digit decides the class: 1 is preliminary, 2 is completion, 3 is intermediate.
    // 4xx, 5xx and 0 are none of these.
    struct Case {
        int code;
        bool preliminary, completion, intermediate;
    };
    const Case cases[] = {
        {100, true, false, false},  {150, true, false, false}, {199, true, false, false},
        {200, false, true, false},  {213, false, true, false}, {299, false, true, false},
        {331, false, false, true},  {350, false, false, true}, {421, false, false, false},
        {550, false, false, false}, {0, false, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsPreliminary(c.code), c.preliminary) << c.code;
        EXPECT_EQ(IsPositiveCompletion(c.code), c.completion) << c.code;
        EXPECT_EQ(IsPositiveIntermediate(c.code), c.intermediate) << c.code;
    }
}

// --- PASV / EPSV ---------------------------------------------------------------------------

TEST(ParsePasvReply, ReadsHostAndPort) {
    struct Case {
        const char* bytes;
        const char* host;
        int port;
    };
    // Six numbers: four host bytes, then the port as high*256+low, so "4,1" gives 4*256+1 = 1025.
    // The numbers are found with or without parentheses. The "Mode 2" case shows that a stray
    // number before the group is not taken as part of it.
    const Case cases[] = {
        // recorded: vsftpd, pure-ftpd, pyftpdlib
        {"227 Entering Passive Mode (127,0,0,1,121,50).\r\n", "127.0.0.1", 121 * 256 + 50},
        {"227 Entering Passive Mode (127,0,0,1,121,140)\r\n", "127.0.0.1", 121 * 256 + 140},
        {"227 Entering passive mode (127,0,0,1,122,73).\r\n", "127.0.0.1", 122 * 256 + 73},
        // without parentheses (RFC 1123 asks clients to scan for the numbers)
        {"227 =192,168,1,2,4,1\r\n", "192.168.1.2", 1025},
        {"227 Entering Passive Mode 10,0,0,1,0,21\r\n", "10.0.0.1", 21},
        {"227 Mode 2 (10,0,0,255,255,255)\r\n", "10.0.0.255", 65535},
    };
    for (const auto& c : cases) {
        const PassiveAddress address = ParsePasvReply(ReadOne(c.bytes));
        EXPECT_EQ(address.host, c.host) << c.bytes;
        EXPECT_EQ(address.port, c.port) << c.bytes;
    }
}

TEST(ParsePasvReply, MalformedRepliesAreErrors) {
    // Five numbers, a host byte of 256, a port byte of 300, no numbers at all, a non-227 code, and
    // an EPSV-style 229 reply all throw.
    for (const char* bytes :
         {"227 Entering Passive Mode (127,0,0,1,121)\r\n",
          "227 Entering Passive Mode (256,0,0,1,1,1)\r\n",
          "227 Entering Passive Mode (127,0,0,1,1,300)\r\n", "227 Entering Passive Mode\r\n",
          "500 PASV not understood\r\n", "229 Entering Extended Passive Mode (|||31030|)\r\n"}) {
        EXPECT_THROW(ParsePasvReply(ReadOne(bytes)), FtpProtocolError) << bytes;
    }
}

TEST(ParseEpsvReply, ReadsPort) {
    struct Case {
        const char* bytes;
        int port;
    };
    // The port sits after three equal delimiters and before a fourth; the delimiter may be any
    // character, for example "!".
    const Case cases[] = {
        // recorded: vsftpd, pure-ftpd, pyftpdlib
        {"229 Entering Extended Passive Mode (|||31030|)\r\n", 31030},
        {"229 Extended Passive mode OK (|||31109|)\r\n", 31109},
        {"229 Entering extended passive mode (|||31309|).\r\n", 31309},
        {"229 Other delimiter (!!!5000!)\r\n", 5000},
        {"229 (|||65535|)\r\n", 65535},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseEpsvReply(ReadOne(c.bytes)), c.port) << c.bytes;
    }
}

TEST(ParseEpsvReply, MalformedRepliesAreErrors) {
    // Port 0 or over 65535, only two leading delimiters, a missing or different closing delimiter,
    // a non-digit port, no group, a truncated group, and a non-229 code all throw.
    for (const char* bytes :
         {"229 (|||0|)\r\n", "229 (|||65536|)\r\n", "229 (||5000|)\r\n", "229 (|||5000)\r\n",
          "229 (|||5000!)\r\n", "229 (|||x|)\r\n", "229 Entering Extended Passive Mode\r\n",
          "229 (|\r\n", "500 EPSV not understood\r\n"}) {
        EXPECT_THROW(ParseEpsvReply(ReadOne(bytes)), FtpProtocolError) << bytes;
    }
}

// --- FEAT ----------------------------------------------------------------------------------

struct FeatCase {
    // count is the number of feature lines between the first and last line. present and absent are
    // queries for Has.
    const char* name;
    Lines bytes;
    std::size_t count;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

// Has ignores case. A query may add parameters, and these must match whole ';'-separated
// parameters of the feature: "MLST size*" is found but "MLST size" is not, and "REST RANG" fails
// against "REST STREAM". The header line, the end line and a bare parameter such as "TLS" are
// never features.
const std::vector<FeatCase> kFeatCases = {
    {"vsftpd",
     kVsftpdFeat,
     8,
     {"UTF8", "EPSV", "MDTM", "SIZE", "REST", "REST STREAM", "rest stream", "Tvfs"},
     {"MFMT", "MLST", "CLNT", "AUTH TLS", "REST RANG", "End", "Features:"}},
    {"pure-ftpd",
     kPureFtpdFeat,
     17,
     {"MFMT", "MLST", "mdtm", "AUTH TLS", "auth tls", "REST STREAM", "MLST size*", "EPSV"},
     {"CLNT", "AUTH SSL", "TLS", "End.", "MLST size"}},
    {"proftpd",
     kProftpdFeat,
     19,
     {"CLNT", "MFMT", "SITE UTIME", "LANG", "MFF modify", "RANG STREAM", "UTF8"},
     {"AUTH TLS", "SITE CHMOD", "UTIME"}},
    {"pyftpdlib",
     kPyftpdlibFeat,
     9,
     {"MFMT", "MLST", "MDTM", "UTF8", "MLST unix.mode"},
     {"CLNT", "MLSD", "AUTH TLS"}},
};

void PrintTo(const FeatCase& featCase, std::ostream* out) {
    *out << featCase.name;
}

class FeatTest : public ::testing::TestWithParam<FeatCase> {};

TEST_P(FeatTest, AnnouncedFeatures) {
    const FtpFeatures features = ParseFeatReply(ReadOne(Joined(GetParam().bytes)));
    EXPECT_EQ(features.Count(), GetParam().count);
    for (const char* feature : GetParam().present) {
        EXPECT_TRUE(features.Has(feature)) << feature;
    }
    for (const char* feature : GetParam().absent) {
        EXPECT_FALSE(features.Has(feature)) << feature;
    }
}

std::string FeatCaseName(const ::testing::TestParamInfo<FeatCase>& info) {
    std::string name = info.param.name;
    // gtest parameter names allow only letters, digits and underscores, so "pure-ftpd" becomes
    // "pureftpd".
    std::erase(name, '-');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Recorded, FeatTest, ::testing::ValuesIn(kFeatCases), FeatCaseName);

TEST(ParseFeatReply, ParameterTextOfAFeature) {
    const FtpFeatures pure = ParseFeatReply(ReadOne(Joined(kPureFtpdFeat)));
    // The name is looked up without regard to case. Parameters gives the text after the name, ""
    // for a feature announced without parameters, and nullopt for one not announced.
    EXPECT_EQ(pure.Parameters("mlst"),
              "type*;size*;sizd*;modify*;UNIX.mode*;UNIX.uid*;UNIX.gid*;unique*;");
    EXPECT_EQ(pure.Parameters("MDTM"), "");
    EXPECT_EQ(pure.Parameters("REST"), "STREAM");
    EXPECT_EQ(pure.Parameters("CLNT"), std::nullopt);
}

TEST(ParseFeatReply, NoFeaturesWithoutA211List) {
    for (const char* bytes : {"500 Unknown command.\r\n", "211 No features\r\n",
                              "211-Features:\r\n211 End\r\n", "502-x\r\n MDTM\r\n502 End\r\n"}) {
        EXPECT_EQ(ParseFeatReply(ReadOne(bytes)).Count(), 0u) << bytes;
    }
}

TEST(ParseFeatReply, FeatureAnnouncedTwiceKeepsBoth) {
    const FtpFeatures features =
        ParseFeatReply(ReadOne("211-Features:\r\n AUTH TLS\r\n AUTH SSL\r\n211 End\r\n"));
    EXPECT_TRUE(features.Has("AUTH TLS"));
    EXPECT_TRUE(features.Has("AUTH SSL"));
    EXPECT_EQ(features.Parameters("AUTH"), "TLS");
}

// --- MDTM times ----------------------------------------------------------------------------

TEST(ParseMdtmTime, ReadsUtcFields) {
    struct Case {
        const char* text;
        CivilDate date;
        CivilTime time;
    };
    // The format is YYYYMMDDhhmmss, optionally followed by a fraction read as milliseconds: ".5"
    // gives 500, ".07" gives 70, and ".123456" is cut to 123. Surrounding blanks are ignored, and
    // second 60 is folded to 59.
    const Case cases[] = {
        // recorded MDTM answers
        {"20261210141516", {2026, 12, 10}, {14, 15, 16, 0}},
        {"20200102030405", {2020, 1, 2}, {3, 4, 5, 0}},
        {"20240229235959.5", {2024, 2, 29}, {23, 59, 59, 500}},
        {"20240229235959.123456", {2024, 2, 29}, {23, 59, 59, 123}},
        {"20240101000000.07", {2024, 1, 1}, {0, 0, 0, 70}},
        {" 19991231235959 ", {1999, 12, 31}, {23, 59, 59, 0}},
        {"20161231235960", {2016, 12, 31}, {23, 59, 59, 0}},  // leap second
    };
    for (const auto& c : cases) {
        const auto parsed = ParseMdtmTime(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->date, c.date) << c.text;
        EXPECT_EQ(parsed->time, c.time) << c.text;
    }
}

TEST(ParseMdtmTime, MalformedTimesGiveNothing) {
    // Each of these gives nothing: empty text; 13 or 15 digits; month 13; 30 February; 29 February
    // in 2023; hour 24; minute 60; second 61; a dot without digits; a letter fraction; a trailing
    // Z; separators; a leading sign; or a server's message instead of a time.
    for (const char* text :
         {"", "2026121014151", "202612101415160", "20261310141516", "20260230120000",
          "20230229120000", "20261210241516", "20261210146016", "20261210141561", "20261210141516.",
          "20261210141516.x", "20261210141516Z", "2026-12-10 14:15:16", "1912610141516",
          "Could not get file modification time.", "-2026121014151"}) {
        EXPECT_EQ(ParseMdtmTime(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace quillav
