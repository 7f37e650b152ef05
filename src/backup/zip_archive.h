#pragma once

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillav {

class AesKeyPool;

// A libzip failure: its own code (ZIP_ER_*), the system's errno behind it (0 when none) and
// libzip's message.
class ZipError : public std::runtime_error {
  public:
    ZipError(int zipCode, int systemCode, const std::string& message)
        : std::runtime_error(message), zipCode_(zipCode), systemCode_(systemCode) {}
    int ZipCode() const { return zipCode_; }
    int SystemCode() const { return systemCode_; }
    bool Cancelled() const;
    bool OutOfRoom() const;  // the disk or the user's quota is full
    bool BadCrc() const;

  private:
    int zipCode_;
    int systemCode_;
};

// The error of a libzip code that comes without a zip_error_t (zip_open's, or a check of ours).
ZipError ZipErrorOfCode(int zipCode);

// A libzip source run by `callback` on `state`; throws ZipError when libzip cannot make it (the
// state is then still the caller's to free).
zip_source* CreateFunctionSource(zip_int64_t (*callback)(void*, void*, zip_uint64_t,
                                                         zip_source_cmd_t),
                                 void* state);

// One entry opened for reading.
class EntryReader {
  public:
    EntryReader() = default;
    virtual ~EntryReader() = default;
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Bytes read into `buffer`, 0 at the end; throws ZipError.
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
};

// An entry read through libzip; every read is checked (inflate, and the CRC-32 at the end).
class ZipEntryReader final : public EntryReader {
  public:
    explicit ZipEntryReader(zip_file* file) : file_(file) {}
    ~ZipEntryReader() override;

    std::size_t Read(void* buffer, std::size_t size) override;

  private:
    zip_file* file_;
};

// What libzip knows of one entry.
struct ZipEntryInfo {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    std::uint16_t compression = 0;  // ZIP_CM_*, under the encryption
    std::uint16_t encryption = 0;   // ZIP_EM_*
};

// A ZIP archive through libzip. Changes are kept in memory until Close writes the whole archive
// to a temporary file beside it and renames that into place; Discard (and the destructor)
// forgets them and leaves the file as it was.
class ZipArchive {
  public:
    enum class Mode { Read, Update, Create };

    // Throws ZipError when the archive cannot be opened (Create starts empty in any case).
    ZipArchive(const std::string& path, Mode mode);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entry numbers run from 0 to Slots() - 1; deleted entries keep their number until Close.
    std::uint64_t Slots() const;
    std::optional<std::string> EntryName(std::uint64_t index) const;     // nullopt when deleted
    std::optional<std::uint64_t> Locate(const std::string& name) const;  // exact, case counts
    ZipEntryInfo Info(std::uint64_t index) const;
    // The entry's modification time: the exact one of the extended-timestamp field when the
    // entry has one, else its DOS time read as local time. Throws ZipError.
    std::time_t EntryTime(std::uint64_t index) const;
    std::uint64_t LiveEntries() const;
    // Whether a live entry is a file, not a folder.
    bool HoldsAFile() const;
    bool Changed() const { return changed_; }

    void Delete(std::uint64_t index);
    // Takes back the changes of an entry of the opened archive (a deletion, say).
    void Restore(std::uint64_t index) noexcept;
    // Adds an entry with the data of `source` (taken over, also on failure), deflated at level 6,
    // encrypted with WinZip AES-256 under the pool's password when `encryption` is given, stamped
    // with `modified` (DOS time and extended timestamp), Unix mode 0644 (folders 0755).
    std::uint64_t AddFile(const std::string& name, zip_source* source, std::time_t modified,
                          AesKeyPool* encryption);
    std::uint64_t AddFolder(const std::string& name, std::time_t modified);
    // Gives an entry of the opened archive other data as stored: `source` (taken over, also on
    // failure) delivers it compressed and encrypted as the entry is marked. Name, times and
    // the other fields stay.
    void ReplaceStoredData(std::uint64_t index, zip_source* source);

    // Asked very often while Close writes; true stops it with a cancel error.
    void SetCancelCheck(std::function<bool()> cancelRequested);

    // Writes the changes; nothing when there are none. Throws ZipError (the file then stays as
    // it was). Mind libzip: an archive left without entries is deleted, not written.
    void Close();
    void Discard();

    // The raw entry data as stored (for AES entries: salt, verifier, cipher text, MAC).
    std::unique_ptr<ZipEntryReader> OpenRaw(std::uint64_t index);
    // The entry's content, decrypted with `password` where it is encrypted.
    std::unique_ptr<ZipEntryReader> OpenEntry(std::uint64_t index, const std::string& password);

    zip* Handle() { return archive_; }

  private:
    [[noreturn]] void ThrowLastError() const;
    // Runs the settings of a new entry; when one fails the entry goes again.
    void Settle(std::uint64_t index, const std::function<void()>& settings);
    // Times (DOS time and extended timestamp) and Unix mode of a new entry.
    void Stamp(std::uint64_t index, std::time_t modified, std::uint32_t attributes);

    zip* archive_ = nullptr;
    bool changed_ = false;
    std::function<bool()> cancelRequested_;
};

}  // namespace quillav
