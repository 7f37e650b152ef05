// The archive layer on real files: what libzip writes through the engine (names, times, AES),
// cross-checked with 7z; the verification on sound and damaged archives; the working archive
// that leaves previous archives alone until it is committed.

#include "backup/zip_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backup/aes_key_pool.h"
#include "backup/archive_names.h"
#include "backup/archive_verify.h"
#include "backup/rekeyed_entry_source.h"
#include "backup/tracked_file_source.h"
#include "backup/winzip_aes.h"
#include "backup/working_archive.h"
#include "backup/write_access.h"
#include "backup/zip_error_text.h"
#include "backup_rig.h"

namespace quillav::test {
namespace {

using ::testing::HasSubstr;

// Counts what a source reports.
class EventRecorder final : public ZipFileEvents {
  public:
    // Logs each start as a line with the entry name and the size the source reports, so tests can
    // compare the order of starts and ends as a list.
    void FileStarted(const std::string& entryName, std::uint64_t size) override {
        log.push_back("start " + entryName + " " + std::to_string(size));
    }
    // Sums the reads of all entries together; the first test expects 5001 for its 5000-byte and
    // 1-byte files.
    void BytesRead(std::uint64_t count) override { bytes += count; }
    void FileEnded(const std::string& entryName) override { log.push_back("end " + entryName); }

    std::vector<std::string> log;
    std::uint64_t bytes = 0;
};

// Turns a local calendar time into time_t through the system clock, so expected times follow the
// caller's time zone.
std::time_t TimeOf(DateTime local) {
    return std::chrono::system_clock::to_time_t(SystemTimeFromLocalDateTime(local));
}

// Helpers share one temporary folder, one event recorder and one run state. Verify hands state_ to
// the verification, so tests read state_.LogMessages afterwards and reset state_ between cases.
class ZipArchiveTest : public ::testing::Test {
  protected:
    // Writes `archive` with the files (name → content) and the folder entry "web/".
    void WriteArchive(const fs::path& archive,
                      const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& password) {
        // Every file gets the same password and so the same key pool; an empty password leaves
        // every file unencrypted.
        WriteArchiveKeyed(archive, files, std::vector<std::string>(files.size(), password));
    }

    // The same with a password of its own for each file (the bytes that key it).
    void WriteArchiveKeyed(const fs::path& archive,
                           const std::vector<std::pair<std::string, std::string>>& files,
                           const std::vector<std::string>& passwords) {
        ZipArchive zip(archive.string(), ZipArchive::Mode::Create);
        // One pool per distinct password. The map keeps each pool alive until after Close, because
        // AddFile receives only a raw pointer to it.
        std::map<std::string, std::unique_ptr<AesKeyPool>> pools;
        for (std::size_t index = 0; index < files.size(); ++index) {
            const auto& [name, content] = files[index];
            const std::string& password = passwords[index];
            // operator[] creates a null entry for a new password. An empty password keeps it null,
            // so keys.get() passes nullptr and the file is stored without encryption.
            auto& keys = pools[password];
            if (!keys && !password.empty()) {
                keys = std::make_unique<AesKeyPool>(password);
            }
            // Content is first written to dir_/src/name, which is why the fixture folder always
            // gains the src subfolder that FolderContents later lists.
            const fs::path source = dir_ / "src" / name;
            WriteText(source, content);
            zip.AddFile(name, CreateTrackedFileSource(source.string(), name, events_), modified_,
                        keys.get());
        }
        // The folder entry is added after all files, so it takes the last slot, for example slot 2
        // in the two-file tests.
        zip.AddFolder("web/", modified_);
        zip.Close();
    }

    // Where the data of the entry `name` (for AES: its salt, then its verifier) begins in the
    // archive's bytes, found by its local header.
    static std::size_t DataOffset(const std::string& bytes, const std::string& name) {
        // Reads a little-endian 16-bit field, the form ZIP headers use.
        const auto word = [&bytes](std::size_t at) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                            static_cast<unsigned char>(bytes[at + 1]) << 8);
        };
        const std::string signature("PK\x03\x04", 4);
        // Tries each occurrence of the local header signature. A match that happens to lie inside
        // compressed data is rejected unless the name length at offset 26 and the name at offset
        // 30 also match.
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            if (word(at + 26) == name.size() && bytes.compare(at + 30, name.size(), name) == 0) {
                // Data follows the 30 fixed header bytes, the name (length at offset 26) and the
                // extra field (length at offset 28); a header at 0 with an 8-byte name and a
                // 20-byte extra field puts the data at 58.
                return at + 30 + word(at + 26) + word(at + 28);
            }
        }
        // Without a match the test is marked failed, but 0 is still returned so the caller can
        // carry on.
        ADD_FAILURE() << "no local header for " << name;
        return 0;
    }

    // Runs the verification with the fixture's state, view and fixed clock; its findings land in
    // state_.LogMessages.
    VerifyResult Verify(const fs::path& archive, const std::string& password) {
        VerifyContext context{state_, view_, clock_};
        return VerifyArchive(archive.string(), password, context);
    }

    // Flips one byte in the middle of the first entry's data (for AES: of its cipher text,
    // between the 18 bytes of salt and verifier and the 10 of the authentication code).
    static void DamageFirstEntry(const fs::path& archive, bool encrypted) {
        std::string bytes = ReadText(archive);
        const auto word = [&bytes](std::size_t at) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                            static_cast<unsigned char>(bytes[at + 1]) << 8);
        };
        // Takes the compressed size from a temporary read-only archive, which is closed before the
        // file is rewritten.
        const std::uint64_t size =
            ZipArchive(archive.string(), ZipArchive::Mode::Read).Info(0).compressedSize;
        // The header at offset 0 belongs to the first entry, so its data starts after that
        // header's name and extra field.
        const std::size_t data = 30 + word(26) + word(28);
        // For AES the compressed size includes 18 bytes of salt and verifier and 10 bytes of
        // authentication code, so the cipher text is size - 28 bytes long starting at data + 18; a
        // size of 20028 puts the flip at data + 18 + 10000.
        const std::size_t at = encrypted ? data + 18 + (size - 28) / 2 : data + size / 2;
        // XOR with 0x55 changes the byte whatever its value.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
        WriteText(archive, bytes);
    }

    TempDir dir_;
    EventRecorder events_;
    // DOS time fields have two-second resolution, so only an exact extended timestamp can bring an
    // odd second back.
    std::time_t modified_ = TimeOf(Moment(14, 10, 30, 17));  // an odd second
    RunState state_;
    RecordingRunView view_;
    FixedClock clock_{Moment(20, 9, 0), 1000};
};

TEST_F(ZipArchiveTest, EntriesKeepNamesAndExactTimesAndSevenZipAcceptsThem) {
    const fs::path archive = dir_ / "plain.zip";
    WriteArchive(archive, {{"web/index.html", std::string(5000, 'x')}, {"a.txt", "a"}}, "");

    ZipArchive zip(archive.string(), ZipArchive::Mode::Read);
    // Two files plus the folder entry give three slots.
    ASSERT_EQ(zip.Slots(), 3u);
    EXPECT_EQ(zip.EntryName(0), "web/index.html");
    EXPECT_EQ(zip.EntryName(2), "web/");
    EXPECT_EQ(zip.EntryTime(0), modified_) << "the extended timestamp keeps the odd second";
    EXPECT_EQ(zip.Info(0).encryption, 0);
    // 5000 identical bytes deflate to far less than 200.
    EXPECT_LT(zip.Info(0).compressedSize, 200u) << "deflated";
    // Each file is started and ended before the next one begins, in the order the files were
    // added.
    EXPECT_EQ(events_.log, (Lines{"start web/index.html 5000", "end web/index.html",
                                  "start a.txt 1", "end a.txt"}));
    EXPECT_EQ(events_.bytes, 5001u);

    // 7z serves as an independent reader; its test command must accept the archive.
    const ProcessResult test = SevenZip({"t", archive.string()});
    EXPECT_EQ(test.exitCode, 0) << test.out;
    const ProcessResult list = SevenZip({"l", "-slt", archive.string()});
    EXPECT_THAT(list.out, HasSubstr("Path = web/index.html\n"));
    EXPECT_THAT(list.out, HasSubstr("Encrypted = -"));
    // zipinfo shows the exact time in the caller's zone (7z's "Modified" is an hour off for
    // summer times under zones with daylight saving, so it cannot witness the time).
    const ProcessResult info = RunProcess({"/usr/bin/unzip", "-Z", "-T", archive.string()});
    EXPECT_THAT(info.out, HasSubstr(" 20250614.103017 web/index.html\n")) << info.out;
}

// Both files are encrypted, including one of only 4 bytes, while the folder entry is not.
TEST_F(ZipArchiveTest, APasswordEncryptsEveryFileWithAes256) {
    const fs::path archive = dir_ / "aes.zip";
    WriteArchive(archive, {{"web/index.html", RandomBytes(70000, 1)}, {"tiny.txt", "kurz"}},
                 "Geheim-1");

    const ProcessResult list = SevenZip({"l", "-slt", "-pGeheim-1", archive.string()});
    EXPECT_EQ(list.exitCode, 0) << list.out;
    EXPECT_THAT(list.out, HasSubstr("Method = AES-256 Deflate"));
    ZipArchive zip(archive.string(), ZipArchive::Mode::Read);
    EXPECT_NE(zip.Info(0).encryption, 0);
    EXPECT_NE(zip.Info(1).encryption, 0);
    EXPECT_EQ(zip.Info(2).encryption, 0) << "a folder entry has no data to encrypt";

    EXPECT_EQ(SevenZip({"t", "-pGeheim-1", archive.string()}).exitCode, 0);
    // 7z refusing a wrong password shows that the entries really depend on the key.
    EXPECT_NE(SevenZip({"t", "-pfalsch", archive.string()}).exitCode, 0);
    EXPECT_EQ(Verify(archive, "Geheim-1"), VerifyResult::Passed);
    // A verification that passes logs nothing.
    EXPECT_EQ(state_.LogMessages, Lines{});
}

// The encryption runs over whole buffers with its own counter and key stream: entries of sizes
// around its block and buffer bounds (and both incompressible and compressible data) must come
// out byte for byte through 7z and through libzip's own WinZip-AES reader.
TEST_F(ZipArchiveTest, EncryptedEntriesOfEverySizeUnpackWithOtherReaders) {
    std::vector<std::pair<std::string, std::string>> files;
    // Each size gets its own seed (size + 7); zero and sizes above a megabyte are included
    // alongside the bounds.
    for (const std::size_t size : {0, 1, 15, 16, 17, 19, 20, 8191, 8192, 8193, 131073, 1000003}) {
        files.emplace_back("random-" + std::to_string(size), RandomBytes(size, size + 7));
    }
    std::string text;
    // Repeated numbered lines give about 700 KB of text that deflates well, so the last entry puts
    // deflated data under the encryption.
    while (text.size() < 700000) {
        text += "Zeile " + std::to_string(text.size()) + " einer gut packbaren Datei\n";
    }
    files.emplace_back("text.txt", text);
    const fs::path archive = dir_ / "sizes.zip";
    WriteArchive(archive, files, "Kennwort mit Leerzeichen");

    const fs::path out = dir_ / "out";
    const ProcessResult unpack =
        SevenZip({"x", "-pKennwort mit Leerzeichen", "-o" + out.string(), archive.string()});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.out;
    ZipArchive zip(archive.string(), ZipArchive::Mode::Read);
    // The entry index equals the file index because files are added in order and the folder entry
    // comes last.
    for (std::size_t index = 0; index < files.size(); ++index) {
        const auto& [name, content] = files[index];
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadText(out / name), content);
        EXPECT_EQ(zip.Info(index).encryption, ZIP_EM_AES_256);
        const auto reader = zip.OpenEntry(index, "Kennwort mit Leerzeichen");
        // The buffer is one byte larger than the content, so an entry that yields too much shows
        // up in read.substr and fails the comparison.
        std::string read(content.size() + 1, '\0');
        std::size_t got = 0;
        // Read returns 0 at the end of the entry, which ends the loop.
        while (const std::size_t step = reader->Read(read.data() + got, read.size() - got)) {
            got += step;
        }
        EXPECT_EQ(read.substr(0, got), content);
    }
    // The text entry must shrink below a quarter of its size, showing that it was deflated before
    // encryption.
    EXPECT_LT(zip.Info(files.size() - 1).compressedSize, text.size() / 4) << "deflated";
    EXPECT_EQ(Verify(archive, "Kennwort mit Leerzeichen"), VerifyResult::Passed);
    EXPECT_EQ(state_.LogMessages, Lines{});
}

// The verification's findings, each as its report line.
struct DamageCase {
    const char* title;
    std::string content;
    std::string password;
    std::string verifyPassword;
    bool damage;
    // Expected report lines; an empty list means Passed with no error flag set.
    Lines lines;
};

TEST_F(ZipArchiveTest, TheVerificationReportsDamageAndWrongPasswords) {
    // Damage with and without AES yields the same checksum line, so the report does not tell the
    // two causes apart.
    const std::vector<DamageCase> cases = {
        {"sound", RandomBytes(20000, 2), "", "", false, {}},
        {"a flipped byte",
         RandomBytes(20000, 2),
         "",
         "",
         true,
         {"Fehler:            Prüfsumme von \"data.bin\" nicht korrekt"}},
        {"a flipped byte under AES",
         RandomBytes(20000, 3),
         "pw",
         "pw",
         true,
         {"Fehler:            Prüfsumme von \"data.bin\" nicht korrekt"}},
        {"a flipped byte of deflated AES data (the authentication code finds it first)",
         std::string(30000, 'a') + RandomBytes(64, 6) + std::string(30000, 'b'),
         "pw",
         "pw",
         true,
         {"Fehler:            Prüfsumme von \"data.bin\" nicht korrekt"}},
        {"a flipped byte of a tiny AES entry (no CRC stored)",
         "kurz",
         "pw",
         "pw",
         true,
         {"Fehler:            Prüfsumme von \"data.bin\" nicht korrekt"}},
        {"a wrong password",
         "abc",
         "pw",
         "other",
         false,
         {"Fehler:            Prüfung von \"data.bin\" fehlgeschlagen: Falsches Kennwort "
          "(libzip-Fehler 27)"}},
        {"no password",
         "abc",
         "pw",
         "",
         false,
         {"Fehler:            Prüfung von \"data.bin\" fehlgeschlagen: Kein Kennwort angegeben "
          "(libzip-Fehler 26)"}},
        {"a password for an archive without one",
         "abc",
         "",
         "pw",
         false,
         {"Fehler:            Datei \"data.bin\" ist nicht verschlüsselt"}},
    };
    for (const DamageCase& test : cases) {
        SCOPED_TRACE(test.title);
        // Each case needs a fresh state, since every verification appends to LogMessages and sets
        // ErrorsOccured.
        state_ = RunState();
        // Each case writes its own archive, named after its title.
        const fs::path archive = dir_ / (std::string(test.title) + ".zip");
        WriteArchive(archive, {{"data.bin", test.content}}, test.password);
        if (test.damage) {
            // The entry is encrypted exactly when the writing password is non-empty, which tells
            // DamageFirstEntry to skip salt, verifier and authentication code.
            DamageFirstEntry(archive, !test.password.empty());
        }

        const VerifyResult result = Verify(archive, test.verifyPassword);

        EXPECT_EQ(result, test.lines.empty() ? VerifyResult::Passed : VerifyResult::Failed);
        EXPECT_EQ(state_.LogMessages, test.lines);
        // ErrorsOccured must be set exactly when a line was logged.
        EXPECT_EQ(state_.ErrorsOccured, !test.lines.empty());
    }
}

// A wrong password passes the two-byte verifier of an entry once in 65,536 times; the
// authentication code then fails. Made here by giving the entry the verifier the wrong password
// derives for its salt: the other entry's verifier refuses that password, so it is named as
// wrong, not as damage. Damage after a password the other entry accepts stays damage.
TEST_F(ZipArchiveTest, AWrongPasswordThatPassesAVerifierIsAWrongPassword) {
    const fs::path archive = dir_ / "collision.zip";
    // Two entries under one password, so the second can show which password the archive really
    // has.
    WriteArchive(archive, {{"data.bin", RandomBytes(20000, 8)}, {"b.txt", "zweite Datei"}},
                 "richtig");
    std::string bytes = ReadText(archive);
    // at points to the data of data.bin: first its salt, then its two verifier bytes.
    const std::size_t at = DataOffset(bytes, "data.bin");
    AesSalt salt{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), salt.size(), salt.begin());
    // Derives what "falsch" yields for this very salt; putting its verifier in place lets the
    // wrong password pass the first check, so only the authentication code can refuse it.
    const WinZipAesKeys wrong = DeriveWinZipAesKeys("falsch", salt);
    bytes[at + kAesSaltSize] = static_cast<char>(wrong.verifier[0]);
    bytes[at + kAesSaltSize + 1] = static_cast<char>(wrong.verifier[1]);
    WriteText(archive, bytes);

    EXPECT_EQ(Verify(archive, "falsch"), VerifyResult::Failed);

    const std::string wrongPassword = "\" fehlgeschlagen: Falsches Kennwort (libzip-Fehler 27)";
    // Both entries are reported as a wrong password: b.txt's verifier refuses "falsch", so
    // data.bin's failed authentication is put down to the password as well.
    EXPECT_EQ(state_.LogMessages,
              (Lines{"Fehler:            Prüfung von \"data.bin" + wrongPassword,
                     "Fehler:            Prüfung von \"b.txt" + wrongPassword}));

    // Second half: the same contents and the right password, but real damage. b.txt accepts the
    // password, so data.bin's failure stays a checksum error and b.txt adds no line.
    state_ = RunState();
    const fs::path damaged = dir_ / "damaged.zip";
    WriteArchive(damaged, {{"data.bin", RandomBytes(20000, 8)}, {"b.txt", "zweite Datei"}},
                 "richtig");
    DamageFirstEntry(damaged, true);
    EXPECT_EQ(Verify(damaged, "richtig"), VerifyResult::Failed);
    EXPECT_EQ(state_.LogMessages,
              Lines{"Fehler:            Prüfsumme von \"data.bin\" nicht korrekt"});
}

// Held as UTF-8, where ä and ß take two bytes each; the legacy form takes one byte each, so the
// two derive different keys.
const std::string kUmlautPassword = "Kennwort-äß";
const std::string kLegacyBytes = "Kennwort-\xE4\xDF";  // its Windows-1252 bytes

// Earlier versions keyed entries with the Windows-1252 bytes of the password: given those keys
// as legacy keys, the verification opens such entries too and names them.
TEST_F(ZipArchiveTest, EntriesKeyedWithTheLegacyBytesOpenWithTheLegacyKeys) {
    const fs::path archive = dir_ / "mixed.zip";
    // Entry 0 is keyed with the UTF-8 password, entries 1 and 2 with the legacy bytes.
    WriteArchiveKeyed(archive, {{"neu.txt", "neu"}, {"alt.txt", "alt"}, {"alt2.txt", "alt"}},
                      {kUmlautPassword, kLegacyBytes, kLegacyBytes});

    // Without legacy keys, only the two legacy entries fail, each reported as a wrong password.
    EXPECT_EQ(Verify(archive, kUmlautPassword), VerifyResult::Failed);
    EXPECT_EQ(state_.LogMessages,
              (Lines{"Fehler:            Prüfung von \"alt.txt\" fehlgeschlagen: Falsches "
                     "Kennwort (libzip-Fehler 27)",
                     "Fehler:            Prüfung von \"alt2.txt\" fehlgeschlagen: Falsches "
                     "Kennwort (libzip-Fehler 27)"}));

    state_ = RunState();
    AesKeyPool legacy(kLegacyBytes);
    std::vector<std::uint64_t> legacyEntries;
    // The last two fields take the legacy pool and a list that collects the indices of entries
    // that open only with it.
    VerifyContext context{state_, view_, clock_, nullptr, &legacy, &legacyEntries};
    EXPECT_EQ(VerifyArchive(archive.string(), kUmlautPassword, context), VerifyResult::Passed);
    EXPECT_EQ(state_.LogMessages, Lines{});
    // Indices 1 and 2 are exactly the entries written with kLegacyBytes.
    EXPECT_EQ(legacyEntries, (std::vector<std::uint64_t>{1, 2}));
}

// Unpacks the archive with 7z under the locale with `password` typed as it is: whether 7z
// reports every entry in order.
bool SevenZipTests(const fs::path& archive, const std::string& password,
                   const std::string& locale) {
    // LC_ALL and LANG are both set, so 7z handles the typed password under that locale; exit code
    // 0 counts as success.
    return RunProcess({"/usr/bin/7z", "t", "-p" + password, archive.string()},
                      {{"LC_ALL", locale}, {"LANG", locale}})
               .exitCode == 0;
}

// Reads the whole entry in 4 KB chunks until Read returns 0. A ZipError from opening or reading
// reaches the caller, which the rekeying test expects for the old key.
std::string ReadEntry(ZipArchive& zip, std::uint64_t index, const std::string& password) {
    const auto reader = zip.OpenEntry(index, password);
    std::string content;
    char buffer[4096];
    while (const std::size_t read = reader->Read(buffer, sizeof buffer)) {
        content.append(buffer, read);
    }
    return content;
}

// Entries keyed with the legacy bytes get new keys without being inflated: afterwards 7z in a
// UTF-8 terminal and libzip's own reader open them with the password as typed, names, times,
// sizes and CRC-32 are as they were. Damage or a wrong old key stops the writing, and the
// archive stays as it was.
TEST_F(ZipArchiveTest, RekeyedEntriesOpenWithThePasswordAsTyped) {
    // The 300000-byte random file lets damage placed 1000 bytes into its data land well inside the
    // cipher text.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"web/a.txt", "Grüße aus der Sicherung\n"},
        {"web/random.bin", RandomBytes(300000, 12)},
        {"x", "x"}};
    const fs::path archive = dir_ / "legacy.zip";
    WriteArchive(archive, files, kLegacyBytes);
    // Before rekeying, 7z in a UTF-8 locale refuses the typed password, showing that the entries
    // hold the legacy keys.
    EXPECT_FALSE(SevenZipTests(archive, kUmlautPassword, "C.UTF-8")) << "the legacy keys";
    // Every case starts from a copy of these bytes.
    const std::string legacyBytes = ReadText(archive);

    struct Case {
        const char* title;
        std::string oldPassword;
        bool damage;
        int failure;  // ZIP_ER_* of the writing, 0 for none
    };
    // Damage must stop the writing with ZIP_ER_CRC, a wrong old password with ZIP_ER_WRONGPASSWD.
    for (const Case& test :
         {Case{"sound", kLegacyBytes, false, 0}, Case{"damaged", kLegacyBytes, true, ZIP_ER_CRC},
          Case{"wrong old password", "anders", false, ZIP_ER_WRONGPASSWD}}) {
        SCOPED_TRACE(test.title);
        const fs::path work = dir_ / (std::string(test.title) + ".zip");
        WriteText(work, legacyBytes);
        if (test.damage) {
            std::string bytes = legacyBytes;
            // 1000 bytes in is past the 18 bytes of salt and verifier, so the flip hits cipher
            // text; XOR with 0x20 always changes the byte.
            const std::size_t at = DataOffset(bytes, "web/random.bin") + 1000;
            bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
            WriteText(work, bytes);
        }
        const std::string before = ReadText(work);
        AesKeyPool oldKeys(test.oldPassword);
        AesKeyPool newKeys(kUmlautPassword);
        {
            // Update mode writes work on Close, while original, a separate read-only handle on the
            // same file, supplies the stored data that each rekeyed source re-encrypts; it is
            // shared so the sources can hold it for as long as they need it.
            ZipArchive zip(work.string(), ZipArchive::Mode::Update);
            const auto original =
                std::make_shared<ZipArchive>(work.string(), ZipArchive::Mode::Read);
            for (std::uint64_t index = 0; index < files.size(); ++index) {
                // Only the file entries are replaced; the folder slot after them has no data.
                zip.ReplaceStoredData(index,
                                      CreateRekeyedEntrySource(original, index, oldKeys, newKeys));
            }
            // On failure, Close must throw the expected code and leave the file byte for byte as
            // it was.
            if (test.failure != 0) {
                try {
                    zip.Close();
                    // Reached only if Close did not throw.
                    ADD_FAILURE() << "written";
                } catch (const ZipError& error) {
                    EXPECT_EQ(error.ZipCode(), test.failure);
                }
                EXPECT_EQ(ReadText(work), before);
                continue;
            }
            zip.Close();
        }

        // After rekeying, the typed password must work under both UTF-8 locales.
        for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
            EXPECT_TRUE(SevenZipTests(work, kUmlautPassword, locale)) << locale;
        }
        // Some other password must still fail, so the test above cannot pass for just any
        // password.
        EXPECT_FALSE(SevenZipTests(work, "Kennwort-ae", "C.UTF-8"));
        // The untouched legacy archive supplies the expected CRC and sizes.
        ZipArchive legacy(archive.string(), ZipArchive::Mode::Read);
        ZipArchive after(work.string(), ZipArchive::Mode::Read);
        // The files plus the folder entry.
        ASSERT_EQ(after.Slots(), files.size() + 1);
        for (std::uint64_t index = 0; index < files.size(); ++index) {
            EXPECT_EQ(*after.EntryName(index), files[index].first);
            EXPECT_EQ(ReadEntry(after, index, kUmlautPassword), files[index].second);
            // The legacy key no longer opens any entry.
            EXPECT_THROW(ReadEntry(after, index, kLegacyBytes), ZipError);
            EXPECT_EQ(after.EntryTime(index), modified_);
            EXPECT_EQ(after.Info(index).crc, legacy.Info(index).crc);
            EXPECT_EQ(after.Info(index).size, legacy.Info(index).size);
            // An equal compressed size shows the data was re-encrypted without being deflated
            // again.
            EXPECT_EQ(after.Info(index).compressedSize, legacy.Info(index).compressedSize);
            EXPECT_EQ(after.Info(index).encryption, ZIP_EM_AES_256);
        }
        EXPECT_EQ(Verify(work, kUmlautPassword), VerifyResult::Passed);
        EXPECT_EQ(state_.LogMessages, Lines{});
    }
}

// Every libzip code has a German text of its own that names the code for support; the system's
// error follows where there is one.
TEST(ZipErrorTextTest, EveryCodeIsGermanAndNamesItself) {
    // Collects every text so the end can prove that no two are the same.
    std::set<std::string> texts;
    // Assumes the codes run without gaps from ZIP_ER_MULTIDISK (1) to ZIP_ER_CANCELLED, which is
    // why the set must end up with ZIP_ER_CANCELLED texts.
    for (int code = ZIP_ER_MULTIDISK; code <= ZIP_ER_CANCELLED; ++code) {
        const std::string text = ZipErrorText(ZipError(code, 0, "english"));
        EXPECT_TRUE(text.ends_with(" (libzip-Fehler " + std::to_string(code) + ")")) << text;
        zip_error_t english;
        zip_error_init_with_code(&english, code);
        // libzip's English message must not appear anywhere, so no code falls back to it.
        EXPECT_THAT(text, ::testing::Not(HasSubstr(zip_error_strerror(&english)))) << text;
        zip_error_fini(&english);
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(ZIP_ER_CANCELLED));
    // With a system error, the German text adds its number (ENOSPC shows as 28), and the English
    // text passed in is not used.
    EXPECT_EQ(ZipErrorText(ZipError(ZIP_ER_WRITE, ENOSPC, "Write error: No space left")),
              "Schreibfehler (libzip-Fehler 6, Systemfehler 28)");
    // A code outside libzip's range gets a general text that still names the code.
    EXPECT_EQ(ZipErrorText(ZipError(99, 0, "?")), "Unbekannter Fehler (libzip-Fehler 99)");
}

TEST_F(ZipArchiveTest, AFileThatIsNoArchiveFailsTheVerification) {
    WriteText(dir_ / "no.zip", "no archive");
    // A file that is no archive at all yields one general failure line rather than any line about
    // an entry.
    EXPECT_EQ(Verify(dir_ / "no.zip", ""), VerifyResult::Failed);
    EXPECT_EQ(state_.LogMessages,
              Lines{"Fehler:            Verifizierung des Backups fehlgeschlagen"});
}

TEST_F(ZipArchiveTest, ACancelStopsTheVerification) {
    const fs::path archive = dir_ / "big.zip";
    WriteArchive(archive, {{"a.bin", RandomBytes(300000, 4)}, {"b.bin", RandomBytes(300000, 5)}},
                 "");
    // Every call of the view's message processing sets the cancel flag; the verification must then
    // return Cancelled and log no error.
    view_.onProcessMessages = [this] { state_.ExecutionCancelled = true; };

    EXPECT_EQ(Verify(archive, ""), VerifyResult::Cancelled);
    EXPECT_EQ(state_.LogMessages, Lines{});
}

class WorkingArchiveTest : public ZipArchiveTest {
  protected:
    // Each test starts with Web.zip holding old.txt and the folder web/; its bytes and its stat
    // are kept so a test can prove later that nothing changed.
    void SetUp() override {
        archive_ = (dir_ / "Web.zip").string();
        WriteArchive(archive_, {{"old.txt", "old"}}, "");
        before_ = ReadText(archive_);
        ASSERT_EQ(::stat(archive_.c_str(), &beforeStat_), 0);
    }

    Lines EntriesOf(const std::string& path) {
        ZipArchive zip(path, ZipArchive::Mode::Read);
        Lines names;
        for (std::uint64_t index = 0; index < zip.Slots(); ++index) {
            names.push_back(*zip.EntryName(index));
        }
        return names;
    }

    // A sorted listing of the fixture folder, so tests can see that no working file or other
    // leftover remains.
    Lines FolderContents() {
        Lines names;
        for (const auto& entry : fs::directory_iterator(dir_.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A plan for updating archive_ itself with full mode off, based on dir_/Web.
    ArchivePlan UpdatePlan() const {
        ArchivePlan plan;
        plan.base = (dir_ / "Web").string();
        plan.path = archive_;
        plan.fullMode = false;
        return plan;
    }

    std::string archive_;
    std::string before_;
    struct stat beforeStat_ {};
};

TEST_F(WorkingArchiveTest, AnUpdateThatIsNotCommittedLeavesTheArchiveAndNoWorkingFile) {
    {
        auto working = WorkingArchive::ForUpdate(archive_);
        // Changes go to the working copy: old.txt is removed and new/ is added.
        working->Zip().Delete(*working->Zip().Locate("old.txt"));
        working->Zip().AddFolder("new/", modified_);
        working->Close();
        // After Close the working file holds the changes; it is read before the working archive is
        // destroyed.
        EXPECT_EQ(EntriesOf(working->WorkingPath()), (Lines{"web/", "new/"}));
    }
    // Destroyed without Commit, the working archive leaves the archive byte for byte as it was and
    // removes its working file, so only Web.zip and src remain.
    EXPECT_EQ(ReadText(archive_), before_);
    EXPECT_EQ(FolderContents(), (Lines{"Web.zip", "src"}));
}

TEST_F(WorkingArchiveTest, ACommittedUpdateTakesTheArchivesPlace) {
    auto working = WorkingArchive::ForUpdate(archive_);
    working->Zip().AddFolder("new/", modified_);
    working->Close();
    // Commit puts the working file in the archive's place; new/ follows the existing entries.
    working->Commit(UpdatePlan());
    working.reset();

    EXPECT_EQ(EntriesOf(archive_), (Lines{"old.txt", "web/", "new/"}));
    EXPECT_EQ(FolderContents(), (Lines{"Web.zip", "src"}));
}

TEST_F(WorkingArchiveTest, AnUpdateWithoutChangesRewritesNothing) {
    auto working = WorkingArchive::ForUpdate(archive_);
    working->Close();
    working->Commit(UpdatePlan());
    working.reset();

    struct stat after {};
    ASSERT_EQ(::stat(archive_.c_str(), &after), 0);
    // The same inode and the same mtime nanoseconds show the file was neither replaced nor
    // rewritten.
    EXPECT_EQ(after.st_ino, beforeStat_.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, beforeStat_.st_mtim.tv_nsec);
    EXPECT_EQ(ReadText(archive_), before_);
    EXPECT_EQ(FolderContents(), (Lines{"Web.zip", "src"}));
}

TEST_F(WorkingArchiveTest, AnUpdateLeftWithoutEntriesNeverCostsTheArchive) {
    {
        auto working = WorkingArchive::ForUpdate(archive_);
        for (std::uint64_t index = 0; index < working->Zip().Slots(); ++index) {
            // Every slot is deleted and the working archive is destroyed without Commit.
            working->Zip().Delete(index);
        }
        EXPECT_EQ(working->Zip().LiveEntries(), 0u);
    }
    EXPECT_EQ(ReadText(archive_), before_);
}

// A run that never ended may leave the working name as a second name of the archive's file: the
// next run's checks and its working archive must not write through it.
TEST_F(WorkingArchiveTest, AWorkingNameLeftBehindIsNeverWrittenThrough) {
    // A hard link under the working name gives Web.zip a second name.
    ASSERT_EQ(::link(archive_.c_str(), WorkingPathOf(archive_).c_str()), 0);

    EXPECT_TRUE(CanWriteArchive(archive_));
    WorkingArchive::Fresh(archive_).reset();
    // Linking again succeeds only because the check and the fresh working archive removed the
    // working name left behind.
    ASSERT_EQ(::link(archive_.c_str(), WorkingPathOf(archive_).c_str()), 0);
    {
        auto working = WorkingArchive::ForUpdate(archive_);
        working->Zip().AddFolder("new/", modified_);
        working->Close();
    }

    // Nothing wrote through either link: the archive is unchanged and no working name remains.
    EXPECT_EQ(ReadText(archive_), before_);
    EXPECT_EQ(FolderContents(), (Lines{"Web.zip", "src"}));
}

TEST_F(WorkingArchiveTest, AFreshArchiveRotatesTheGenerationsWhenCommitted) {
    const std::string base = (dir_ / "Web").string();
    // Generations 1 and 2 exist; the plan targets generation 1 and keeps two.
    WriteText(GenerationPath(base, 1), "one");
    WriteText(GenerationPath(base, 2), "two");
    ArchivePlan plan;
    plan.base = base;
    plan.path = GenerationPath(base, 1);
    plan.rotateGenerations = 2;

    auto working = WorkingArchive::Fresh(plan.path);
    working->Zip().AddFolder("new/", modified_);
    working->Close();
    EXPECT_EQ(ReadText(GenerationPath(base, 1)), "one") << "nothing moves before the commit";
    working->Commit(plan);
    working.reset();

    // After Commit, generation 1 is the new archive, the old generation 1 has moved to 2, the old
    // 2 is gone, and no third generation appears.
    EXPECT_EQ(EntriesOf(GenerationPath(base, 1)), Lines{"new/"});
    EXPECT_EQ(ReadText(GenerationPath(base, 2)), "one");
    EXPECT_FALSE(fs::exists(GenerationPath(base, 3)));
}

}  // namespace
}  // namespace quillav::test
