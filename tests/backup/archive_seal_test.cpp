// The archive seal on real files: it matches the bytes it was made of with the password it was
// made with, and nothing else.

#include "backup/archive_seal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backup_rig.h"

namespace quillav::test {
namespace {

// kMiB is the chunk size the seal code reads by: the progress test expects one report per MiB, so
// flips at kMiB - 1 and kMiB fall on either side of the first chunk boundary.
constexpr std::size_t kMiB = 1 << 20;
const std::string kPassword = "Kennw\xF6rter";  // Windows-1252 bytes, as runs pass them

// Each test gets a fresh temporary folder with Web.zip holding content_; fields initialise in
// declaration order, so dir_ exists before file_ is built from it.
class ArchiveSealTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteText(file_, content_); }

    // The default password is the one Seal() uses, so with one argument a Differs result can only
    // come from the file or the seal text; nullptr passes no progress callback.
    SealMatch Matches(const std::string& seal, const std::string& password = kPassword) const {
        return ArchiveSealMatches(file_.string(), password, seal, nullptr);
    }

    // A failed seal is reported but returns "", which then also fails every later match check.
    std::string Seal() const {
        const auto seal = MakeArchiveSeal(file_.string(), kPassword, nullptr);
        EXPECT_TRUE(seal);
        return seal.value_or("");
    }

    TempDir dir_;
    fs::path file_ = dir_ / "Web.zip";
    // more than two chunks, the last one short
    std::string content_ = RandomBytes(2 * kMiB + 12345, 7);
};

TEST_F(ArchiveSealTest, MatchesItsOwnFileAndNeverRepeatsItself) {
    const std::string seal = Seal();
    // The seal text is version 1, iteration count 100000, a 32-hex-digit salt and a 64-hex-digit
    // MAC, joined by colons; the substr offsets in SealTextsThatCannotBeReadDiffer rely on this
    // layout.
    EXPECT_THAT(seal, ::testing::MatchesRegex("1:100000:[0-9a-f]{32}:[0-9a-f]{64}"));
    EXPECT_EQ(Matches(seal), SealMatch::Matches);

    const std::string other = Seal();
    EXPECT_NE(other, seal) << "every seal has a salt of its own";
    EXPECT_EQ(Matches(other), SealMatch::Matches);

    WriteText(file_, "");
    EXPECT_EQ(Matches(Seal()), SealMatch::Matches) << "an empty file has its seal too";
}

TEST_F(ArchiveSealTest, AnyOtherBytesDiffer) {
    struct Change {
        const char* title;
        std::function<void(std::string&)> apply;
    };
    // Flipping only the lowest bit is the smallest change that still alters a byte.
    const auto flip = [](std::size_t at) {
        return [at](std::string& bytes) { bytes[at] = static_cast<char>(bytes[at] ^ 0x01); };
    };
    const std::vector<Change> changes = {
        {"first byte", flip(0)},
        {"last byte of the first chunk", flip(kMiB - 1)},
        {"first byte of the second chunk", flip(kMiB)},
        {"last byte", [](std::string& bytes) { bytes.back() = static_cast<char>(~bytes.back()); }},
        {"a byte appended", [](std::string& bytes) { bytes += '\0'; }},
        {"one byte short", [](std::string& bytes) { bytes.pop_back(); }},
        {"cut at a chunk", [](std::string& bytes) { bytes.resize(kMiB); }},
        {"empty", [](std::string& bytes) { bytes.clear(); }},
    };
    // One seal of the original content is checked against each changed copy; each copy starts
    // again from content_, so changes never add up.
    const std::string seal = Seal();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.title);
        std::string bytes = content_;
        change.apply(bytes);
        WriteText(file_, bytes);
        EXPECT_EQ(Matches(seal), SealMatch::Differs);
    }
    // Writing content_ back shows the Differs results came from the bytes and not from the seal or
    // from earlier checks.
    WriteText(file_, content_);
    EXPECT_EQ(Matches(seal), SealMatch::Matches) << "the same bytes again";
    fs::remove(file_);
    EXPECT_EQ(Matches(seal), SealMatch::Differs) << "no file";
}

TEST_F(ArchiveSealTest, OnlyTheSamePasswordMatches) {
    const std::string seal = Seal();
    for (const std::string& password :
         {std::string("Kennw\xF6rteR"), std::string("Kennw\xF6rter "), std::string("Kennw")}) {
        EXPECT_EQ(Matches(seal, password), SealMatch::Differs) << password;
    }
    EXPECT_EQ(Matches(seal, ""), SealMatch::Differs);
    EXPECT_EQ(MakeArchiveSeal(file_.string(), "", nullptr), std::nullopt)
        << "without a password there is nothing to key a seal with";
}

TEST_F(ArchiveSealTest, SealTextsThatCannotBeReadDiffer) {
    const std::string seal = Seal();
    // "1:100000:" is nine characters, so the salt starts at 9; 9 + 32 salt digits + 1 colon puts
    // the MAC at 42.
    const std::string salt = seal.substr(9, 32);
    const std::string mac = seal.substr(42);
    std::string otherMac = mac;
    // Swapping the first hex digit for another valid one keeps the text well formed, so only the
    // MAC comparison can reject it.
    otherMac[0] = otherMac[0] == '0' ? '1' : '0';
    // Each text must give Differs: another version, other, zero, negative, trailing-junk or
    // 32-bit-overflowing iteration counts, short salt or MAC, extra digits or field, non-hex or
    // signed digits, and a missing separator.
    const std::vector<std::string> texts = {
        "",
        "Siegel",
        "2:100000:" + salt + ":" + mac,
        "1:99999:" + salt + ":" + mac,
        "1:0:" + salt + ":" + mac,
        "1:-100000:" + salt + ":" + mac,
        "1:100000x:" + salt + ":" + mac,
        "1:2147483648:" + salt + ":" + mac,
        "1:100000:" + salt.substr(2) + ":" + mac,
        "1:100000:" + salt + ":" + mac.substr(1),
        "1:100000:" + salt + ":" + mac + "00",
        "1:100000:" + salt + ":" + mac + ":",
        "1:100000:" + salt + ":" + otherMac,
        "1:100000:" + salt + ":" + "zz" + mac.substr(2),
        "1:100000:" + salt + ":" + "+0" + mac.substr(2),
        "1:100000:" + salt + mac,
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(Matches(text), SealMatch::Differs) << text;
    }
}

// With 2 * kMiB + 12345 bytes, progress is reported after each full MiB and once for the short
// tail, always with the file size as total.
TEST_F(ArchiveSealTest, ProgressSeesEveryChunkAndCanStop) {
    std::vector<std::uint64_t> seen;
    const auto record = [&seen](bool goOn) {
        return [&seen, goOn](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, 2 * kMiB + 12345);
            seen.push_back(done);
            return goOn;
        };
    };
    const auto seal = MakeArchiveSeal(file_.string(), kPassword, record(true));
    ASSERT_TRUE(seal);
    EXPECT_THAT(seen, ::testing::ElementsAre(kMiB, 2 * kMiB, 2 * kMiB + 12345));

    seen.clear();
    // A callback returning false after the first chunk makes MakeArchiveSeal return nullopt, and
    // no later chunk is reported.
    EXPECT_EQ(MakeArchiveSeal(file_.string(), kPassword, record(false)), std::nullopt);
    EXPECT_THAT(seen, ::testing::ElementsAre(kMiB));

    seen.clear();
    // A stopped check gives Stopped rather than Differs, so a cancelled check can be told apart
    // from a mismatch.
    EXPECT_EQ(ArchiveSealMatches(file_.string(), kPassword, *seal, record(false)),
              SealMatch::Stopped);
    EXPECT_THAT(seen, ::testing::ElementsAre(kMiB));
}

}  // namespace
}  // namespace quillav::test
