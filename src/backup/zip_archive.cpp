/*
 * Wraps libzip in exceptions and ownership: every failing libzip call becomes a thrown ZipError
 * built from libzip's error state, and ZipArchive owns the zip handle until Close writes it or
 * Discard drops it. A new entry is first added with zip_file_add or zip_dir_add, then finished by
 * Settle, which runs its compression, encryption and Stamp settings and deletes the entry again if
 * any of them throws. Each entry's modification time is written twice, as the DOS time and as an
 * extended-timestamp extra field, and EntryTime prefers the extra field. Lookups that only report
 * absence clear libzip's error so that a later ThrowLastError does not report them. Entry readers
 * own their zip_file and close it when destroyed.
 */
#include "backup/zip_archive.h"

#include <zip.h>

#include <array>
#include <cerrno>

#include "backup/aes_entry_source.h"

namespace quillav {
namespace {

// Header ID of the extended-timestamp extra field; bit 0 of the field's flag byte says that a
// four-byte modification time follows it.
constexpr std::uint16_t kExtendedTimestamp = 0x5455;
constexpr std::uint8_t kModificationTimePresent = 0x01;
constexpr zip_uint32_t kDeflateLevel = 6;
// Unix modes in the upper half of the external attributes: unpacked files and folders are the
// owner's to change, everyone's to read (libzip's default lets everyone write).
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;
// The high bits are the Unix file type (0100000 regular file, 040000 directory) and the low bits
// are the permissions; both are shifted into the upper 16 bits, where ZIP_OPSYS_UNIX attributes
// are kept.
constexpr zip_uint32_t kFolderAttributes = 040755u << 16;

// Copies the codes and message into a ZipError but does not free `error`; callers that own a
// zip_error_t must call zip_error_fini only after this returns, because the message text belongs
// to the error.
ZipError ErrorOf(zip_error_t* error) {
    return ZipError(zip_error_code_zip(error), zip_error_code_system(error),
                    zip_error_strerror(error));
}

// Update passes no flags, so zip_open fails on a missing file instead of creating one; Create
// truncates an existing file. The return after the switch covers enum values outside the three
// cases and opens read-only.
int OpenFlags(ZipArchive::Mode mode) {
    switch (mode) {
        case ZipArchive::Mode::Read:
            return ZIP_RDONLY;
        case ZipArchive::Mode::Update:
            return 0;
        case ZipArchive::Mode::Create:
            return ZIP_CREATE | ZIP_TRUNCATE;
    }
    return ZIP_RDONLY;
}

// The extended-timestamp field with the modification time only, alike in the local header and
// the central directory.
std::array<zip_uint8_t, 5> ExtendedTimestamp(std::time_t modified) {
    // The time is cut to a signed 32-bit value and stored little-endian: 0x12345678 gives the
    // bytes 78 56 34 12 after the flag byte, and -1 gives FF FF FF FF.
    const auto seconds = static_cast<std::uint32_t>(static_cast<std::int32_t>(modified));
    return {kModificationTimePresent, static_cast<zip_uint8_t>(seconds),
            static_cast<zip_uint8_t>(seconds >> 8), static_cast<zip_uint8_t>(seconds >> 16),
            static_cast<zip_uint8_t>(seconds >> 24)};
}

// A field shorter than the flag byte plus four time bytes, or one without the modification-time
// bit, yields nullopt so that EntryTime falls back to the DOS time. The bytes are read back as a
// signed 32-bit value, so FF FF FF FF returns -1.
std::optional<std::time_t> ReadExtendedTimestamp(const zip_uint8_t* field, zip_uint16_t length) {
    if (field == nullptr || length < 5 || (field[0] & kModificationTimePresent) == 0) {
        return std::nullopt;
    }
    const std::uint32_t seconds = field[1] | (std::uint32_t{field[2]} << 8) |
                                  (std::uint32_t{field[3]} << 16) | (std::uint32_t{field[4]} << 24);
    return static_cast<std::time_t>(static_cast<std::int32_t>(seconds));
}

}  // namespace

// zip_open reports its failure only as an int, so a zip_error_t is built from the code, its
// message is copied into the ZipError, and then the error is freed.
ZipError ZipErrorOfCode(int zipCode) {
    zip_error_t error;
    zip_error_init_with_code(&error, zipCode);
    const ZipError failure = ErrorOf(&error);
    zip_error_fini(&error);
    return failure;
}

bool ZipError::Cancelled() const {
    return zipCode_ == ZIP_ER_CANCELLED;
}

// Only the system code is checked, so this holds for any libzip code whose underlying write failed
// with ENOSPC or EDQUOT.
bool ZipError::OutOfRoom() const {
    return systemCode_ == ENOSPC || systemCode_ == EDQUOT;
}

bool ZipError::BadCrc() const {
    return zipCode_ == ZIP_ER_CRC;
}

zip_source* CreateFunctionSource(zip_int64_t (*callback)(void*, void*, zip_uint64_t,
                                                         zip_source_cmd_t),
                                 void* state) {
    zip_error_t error;
    zip_error_init(&error);
    // The callback is not called here; on failure `state` is untouched and still has to be freed
    // by the caller.
    zip_source* source = zip_source_function_create(callback, state, &error);
    if (source == nullptr) {
        const ZipError failure = ErrorOf(&error);
        zip_error_fini(&error);
        throw failure;
    }
    return source;
}

ZipEntryReader::~ZipEntryReader() {
    // Closing the entry ends the reader's hold on the archive; the reader must not outlive the
    // ZipArchive that opened it.
    zip_fclose(file_);
}

std::size_t ZipEntryReader::Read(void* buffer, std::size_t size) {
    // zip_fread returns 0 at the end of the entry; a negative result carries the entry's own
    // error, which includes CRC mismatches detected at the end of the entry.
    const zip_int64_t read = zip_fread(file_, buffer, size);
    if (read < 0) {
        throw ErrorOf(zip_file_get_error(file_));
    }
    return static_cast<std::size_t>(read);
}

ZipArchive::ZipArchive(const std::string& path, Mode mode) {
    int code = 0;
    archive_ = zip_open(path.c_str(), OpenFlags(mode), &code);
    if (archive_ == nullptr) {
        throw ZipErrorOfCode(code);
    }
}

ZipArchive::~ZipArchive() {
    Discard();
}

void ZipArchive::ThrowLastError() const {
    throw ErrorOf(zip_get_error(archive_));
}

std::uint64_t ZipArchive::Slots() const {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    // A negative count is libzip's error result and is reported as no entries. Deleted entries are
    // still counted here.
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::optional<std::string> ZipArchive::EntryName(std::uint64_t index) const {
    const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
    if (name == nullptr) {
        // A deleted or out-of-range slot leaves an error in the archive; it is cleared so that a
        // later ThrowLastError reports only the failure that actually caused it.
        zip_error_clear(archive_);
        return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::uint64_t> ZipArchive::Locate(const std::string& name) const {
    // ZIP_FL_NOCASE is not passed, so the comparison is case-sensitive.
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        zip_error_clear(archive_);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(index);
}

ZipEntryInfo ZipArchive::Info(std::uint64_t index) const {
    zip_stat_t stat;
    if (zip_stat_index(archive_, index, 0, &stat) != 0) {
        ThrowLastError();
    }
    ZipEntryInfo info;
    // A stat without a name gives an empty name instead of a null pointer.
    info.name = stat.name != nullptr ? stat.name : "";
    info.size = stat.size;
    info.compressedSize = stat.comp_size;
    info.crc = stat.crc;
    info.compression = stat.comp_method;
    info.encryption = stat.encryption_method;
    return info;
}

std::time_t ZipArchive::EntryTime(std::uint64_t index) const {
    zip_uint16_t length = 0;
    // Only the central directory's copy of the field is read; the local header is not consulted.
    const zip_uint8_t* field = zip_file_extra_field_get_by_id(archive_, index, kExtendedTimestamp,
                                                              0, &length, ZIP_FL_CENTRAL);
    if (const auto exact = ReadExtendedTimestamp(field, length)) {
        return *exact;
    }
    // The missing-field error is cleared before the fallback. stat.mtime is libzip's reading of
    // the DOS time, and an entry without a valid one throws.
    zip_error_clear(archive_);
    zip_stat_t stat;
    if (zip_stat_index(archive_, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_MTIME) == 0) {
        ThrowLastError();
    }
    return stat.mtime;
}

std::uint64_t ZipArchive::LiveEntries() const {
    std::uint64_t live = 0;
    // Slots() is called on each pass, and deleted slots count as 0 because EntryName returns
    // nullopt for them.
    for (std::uint64_t index = 0; index < Slots(); ++index) {
        live += EntryName(index) ? 1 : 0;
    }
    return live;
}

bool ZipArchive::HoldsAFile() const {
    for (std::uint64_t index = 0; index < Slots(); ++index) {
        const auto name = EntryName(index);
        // A name ending in '/' is a folder entry, and an empty name is skipped, so an archive
        // holding only folders returns false.
        if (name && !name->empty() && name->back() != '/') {
            return true;
        }
    }
    return false;
}

void ZipArchive::Delete(std::uint64_t index) {
    if (zip_delete(archive_, index) != 0) {
        ThrowLastError();
    }
    // Set only after zip_delete succeeds, so a failed delete leaves Changed() unchanged.
    changed_ = true;
}

void ZipArchive::Restore(std::uint64_t index) noexcept {
    // Failures are cleared and otherwise ignored, which lets this run during cleanup. changed_
    // stays as it was even when every change is taken back.
    if (zip_unchange(archive_, index) != 0) {
        zip_error_clear(archive_);
    }
}

void ZipArchive::Settle(std::uint64_t index, const std::function<void()>& settings) {
    try {
        settings();
    } catch (...) {
        // never write an entry without its settings (above all, unencrypted)
        zip_delete(archive_, index);
        throw;
    }
}

void ZipArchive::Stamp(std::uint64_t index, std::time_t modified, std::uint32_t attributes) {
    // Each step throws on failure, and Settle then removes the entry; the attributes are set
    // first, then the DOS time, then the extra field.
    if (zip_file_set_external_attributes(archive_, index, 0, ZIP_OPSYS_UNIX, attributes) != 0) {
        ThrowLastError();
    }
    const auto field = ExtendedTimestamp(modified);
    // ZIP_EXTRA_FIELD_NEW appends the field instead of replacing one, and the two flags put the
    // same bytes into the local header and the central directory.
    if (zip_file_set_mtime(archive_, index, modified, 0) != 0 ||
        zip_file_extra_field_set(archive_, index, kExtendedTimestamp, ZIP_EXTRA_FIELD_NEW,
                                 field.data(), static_cast<zip_uint16_t>(field.size()),
                                 ZIP_FL_LOCAL | ZIP_FL_CENTRAL) != 0) {
        ThrowLastError();
    }
}

std::uint64_t ZipArchive::AddFile(const std::string& name, zip_source* source, std::time_t modified,
                                  AesKeyPool* encryption) {
    if (encryption != nullptr) {
        // From here on `source` is the AES wrapper, so the wrapper, not the plain source, is the
        // one freed if zip_file_add fails.
        source = CreateAesEntrySource(source, *encryption);
    }
    const zip_int64_t added = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (added < 0) {
        // libzip does not take the source when zip_file_add fails, so it is freed here to keep the
        // promise that the source is taken over in every case.
        zip_source_free(source);
        ThrowLastError();
    }
    changed_ = true;
    const auto index = static_cast<std::uint64_t>(added);
    // The lambda captures by reference and runs at once inside Settle, so `index`, `modified` and
    // `encryption` are still alive when it uses them.
    Settle(index, [&] {
        // the source delivers the data encrypted already: the entry is marked AES-256 but gets
        // no password, which would make libzip encrypt it a second time
        if (zip_set_file_compression(archive_, index, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
            (encryption != nullptr &&
             zip_file_set_encryption(archive_, index, ZIP_EM_AES_256, nullptr) != 0)) {
            ThrowLastError();
        }
        Stamp(index, modified, kFileAttributes);
    });
    return index;
}

std::uint64_t ZipArchive::AddFolder(const std::string& name, std::time_t modified) {
    const zip_int64_t added = zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (added < 0) {
        ThrowLastError();
    }
    changed_ = true;
    const auto index = static_cast<std::uint64_t>(added);
    Settle(index, [&] { Stamp(index, modified, kFolderAttributes); });
    return index;
}

void ZipArchive::ReplaceStoredData(std::uint64_t index, zip_source* source) {
    // As in AddFile, libzip takes the source only on success, so it is freed here before the error
    // is thrown.
    if (zip_file_replace(archive_, index, source, 0) != 0) {
        zip_source_free(source);
        ThrowLastError();
    }
    changed_ = true;
}

void ZipArchive::SetCancelCheck(std::function<bool()> cancelRequested) {
    cancelRequested_ = std::move(cancelRequested);
    // A lambda without captures converts to the plain function pointer libzip needs; the object
    // reaches it through the state pointer, so the callback relies on this ZipArchive staying at
    // its address.
    const auto ask = [](zip_t*, void* self) -> int {
        return static_cast<ZipArchive*>(self)->cancelRequested_() ? 1 : 0;
    };
    // The callback is registered only after cancelRequested_ has been stored, so it never sees an
    // unset function from this call.
    if (zip_register_cancel_callback_with_state(archive_, ask, nullptr, this) != 0) {
        ThrowLastError();
    }
}

void ZipArchive::Close() {
    // On failure archive_ stays set, so the destructor's Discard later drops the changes and
    // leaves the file as it was; on success zip_close has freed the handle.
    if (zip_close(archive_) != 0) {
        ThrowLastError();
    }
    archive_ = nullptr;
}

void ZipArchive::Discard() {
    // Does nothing after a successful Close or an earlier Discard, so the destructor may call it
    // in every case.
    if (archive_ != nullptr) {
        zip_discard(archive_);
        archive_ = nullptr;
    }
}

std::unique_ptr<ZipEntryReader> ZipArchive::OpenRaw(std::uint64_t index) {
    // ZIP_FL_ENCRYPTED returns the stored bytes without decrypting or inflating them.
    zip_file_t* file = zip_fopen_index(archive_, index, ZIP_FL_ENCRYPTED);
    if (file == nullptr) {
        ThrowLastError();
    }
    return std::make_unique<ZipEntryReader>(file);
}

std::unique_ptr<ZipEntryReader> ZipArchive::OpenEntry(std::uint64_t index,
                                                      const std::string& password) {
    // An empty password becomes a null pointer, which makes libzip use the archive's default
    // password, if one is set.
    zip_file_t* file = zip_fopen_index_encrypted(archive_, index, 0,
                                                 password.empty() ? nullptr : password.c_str());
    if (file == nullptr) {
        ThrowLastError();
    }
    return std::make_unique<ZipEntryReader>(file);
}

}  // namespace quillav
