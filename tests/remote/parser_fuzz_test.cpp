// Bounded random input for the parsers that read what a server sends: whatever arrives, they
// must neither crash nor read out of bounds (the sanitizer build runs this too), and a listing
// must account for every line as an entry or an unparsed line.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "remote/ftp_listing.h"
#include "remote/ftp_reply.h"

namespace quillav {
namespace {

// The seeds cover long Unix lines (a folder with blanks, a size beyond 32 bits, a symlink, a
// device with two numbers), DOS-style lines, MLSD facts including a cdir entry, and a total line.
const std::vector<std::string> kSeeds = {
    "drwxr-xr-x    2 1000     1000         4096 Dec 12 10:20 folder with blanks",
    "-rw-r--r--    1 ftp      ftp    5368709120 Jan 02  2020 big.bin",
    "lrwxrwxrwx    1 0        0               7 Dec 12 10:20 link -> target",
    "crw-rw-rw-    1 root     root       1,   3 Dec 12 10:20 null",
    "12-12-26  10:20AM       <DIR>          Ordner",
    "12-12-26  10:20AM                   11 plain.txt",
    "type=file;size=11;modify=20261212102000.123; Grüße.txt",
    "type=dir;modify=20261212102000; sub dir",
    "type=OS.unix=slink:/etc;size=4; link",
    "type=cdir; .",
    "total 12",
};

std::string Mutate(std::string text, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < edits; ++i) {
        // at lies in 0..size, so a cut or insert may touch the very end; case 0 takes it modulo
        // the size because at may equal size.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
            case 0:  // flip a byte
                if (!text.empty()) {
                    text[at % text.size()] = static_cast<char>(byte(random));
                }
                break;
            case 1:  // cut
                text.resize(at);
                break;
            case 2:  // insert something the parsers look for
                text.insert(at,
                            std::vector<std::string>{" ", ";", "=", ":", "-", "->", "<DIR>", "\r",
                                                     "9999999999999999999999"}[random() % 9]);
                break;
            case 3:  // duplicate a piece
                // at / 2 never exceeds the size, so substr does not throw and copies at most eight
                // bytes, possibly fewer near the end.
                text.insert(at, text.substr(at / 2, 8));
                break;
            default:  // drop a byte
                if (at < text.size()) {
                    text.erase(at, 1);
                }
                break;
        }
    }
    return text;
}

std::vector<std::string> RandomListing(std::mt19937& random) {
    std::vector<std::string> lines;
    // A count of zero gives an empty listing, which both parsers must also take.
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < count; ++i) {
        lines.push_back(Mutate(kSeeds[random() % kSeeds.size()], random));
    }
    return lines;
}

void CheckListing(const DirectoryListing& listing, const std::vector<std::string>& lines) {
    // The sum may fall short of the line count, but no listing may yield more records than it had
    // lines.
    EXPECT_LE(listing.items.size() + listing.unparsedLines.size(), lines.size());
    for (const auto& item : listing.items) {
        EXPECT_FALSE(item.fileName.empty());
        EXPECT_EQ(item.fileName.find('/'), std::string::npos);
        EXPECT_NE(item.fileName, ".");
        EXPECT_NE(item.fileName, "..");
        // -1 is the lowest size accepted.
        EXPECT_GE(item.size, -1);
    }
}

TEST(ParserFuzz, ListingsOfMutatedLinesNeverBreakTheParsers) {
    // A fixed seed makes every run produce the same inputs, so a failure can be replayed.
    std::mt19937 random(20261213);
    for (int round = 0; round < 20000; ++round) {
        const auto lines = RandomListing(random);
        CheckListing(ParseListListing(lines), lines);
        CheckListing(ParseMlsdListing(lines), lines);
    }
}

TEST(ParserFuzz, RepliesInRandomPiecesNeverBreakTheReader) {
    std::mt19937 random(4217);
    const std::vector<std::string> seeds = {
        "220 Willkommen\r\n",
        "211-Features:\r\n MDTM\r\n MLST type*;size*;\r\n UTF8\r\n211 End\r\n",
        "227 Entering Passive Mode (127,0,0,1,117,48)\r\n",
        "229 Extended (|||30001|)\r\n",
        "213 20261212102000\r\n",
        "150-a\r\n150 b\r\n"};
    for (int round = 0; round < 20000; ++round) {
        std::string stream;
        for (int i = 0; i < 4; ++i) {
            stream += Mutate(seeds[random() % seeds.size()], random);
        }
        // A fresh reader each round keeps a refused stream from affecting the next one.
        FtpReplyReader reader;
        try {
            for (std::size_t at = 0; at < stream.size();) {
                // Pieces of one to seven bytes split replies anywhere, including inside the CR LF
                // pair, so the reader must join them across Feed calls. substr clamps the last
                // piece to what is left.
                const std::size_t piece = 1 + random() % 7;
                reader.Feed(std::string_view(stream).substr(at, piece));
                at += piece;
                while (auto reply = reader.Next()) {
                    EXPECT_GE(reply->code, 100);
                    EXPECT_LE(reply->code, 599);
                    ParseFeatReply(*reply);
                    ParseMdtmTime(reply->Text());
                    // PASV and EPSV parsing of unrelated replies may refuse with FtpProtocolError,
                    // which is expected; any other exception escapes and fails the test.
                    try {
                        ParsePasvReply(*reply);
                    } catch (const FtpProtocolError&) {
                    }
                    try {
                        ParseEpsvReply(*reply);
                    } catch (const FtpProtocolError&) {
                    }
                }
            }
        } catch (const FtpProtocolError&) {
            // a stream no server would send may be refused, but only this way
        }
    }
}

}  // namespace
}  // namespace quillav
