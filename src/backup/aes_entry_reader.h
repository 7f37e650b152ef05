#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backup/winzip_aes.h"
#include "backup/zip_archive.h"

namespace quillav {

class AesKeyPool;

// What an AES entry's data begins with.
struct AesEntryHeader {
    AesSalt salt{};
    std::array<std::uint8_t, kAesVerifierSize> verifier{};
};

// The authentication code of an AES entry does not match its cipher text: the data was damaged,
// or the password is a wrong one that happened to pass the two-byte verifier (one in 65,536).
// A ZipError with ZIP_ER_CRC.
class AesAuthenticationError : public ZipError {
  public:
    explicit AesAuthenticationError(bool nothingReadable);
    // Whether not one byte of the data could be read (inflate refused it at once): a wrong key
    // garbles every byte, damage leaves what lies before it.
    bool NothingReadable() const { return nothingReadable_; }

  private:
    bool nothingReadable_;
};

// Reads a WinZip-AES entry the way an unpacker must: checks the password verifier, decrypts,
// inflates, and at the end checks the authentication code over the whole cipher text, the size
// and, where the entry stores one, the CRC-32. A wrong password is a ZipError with
// ZIP_ER_WRONGPASSWD; a failed authentication code an AesAuthenticationError (so also when the
// damage made the data unreadable); other damage a ZipError with ZIP_ER_CRC when the CRC-32 does
// not match, else ZIP_ER_COMPRESSED_DATA or ZIP_ER_INCONS.
class AesEntryReader final : public EntryReader {
  public:
    AesEntryReader(ZipArchive& archive, std::uint64_t index, const ZipEntryInfo& info,
                   AesKeyPool& keys);
    ~AesEntryReader() override;

    std::size_t Read(void* buffer, std::size_t size) override;

    // Salt and verifier of an AES entry, read from its first bytes; nullopt when the entry is too
    // short.
    static std::optional<AesEntryHeader> HeaderOf(ZipArchive& archive, std::uint64_t index);

  private:
    bool FillInput();
    std::size_t Expand(std::uint8_t* buffer, std::size_t size);
    void Finish();

    ZipEntryInfo info_;
    std::unique_ptr<ZipEntryReader> raw_;
    std::unique_ptr<WinZipAesStream> cipher_;
    std::uint64_t cipherLeft_ = 0;
    std::vector<std::uint8_t> input_;
    std::size_t inputBegin_ = 0;
    std::size_t inputEnd_ = 0;
    z_stream inflater_{};
    bool inflating_ = false;
    bool ended_ = false;    // the deflate stream's end was read (stored data: the cipher text's)
    bool damaged_ = false;  // inflate refused the data
    bool done_ = false;
    std::uint32_t crc_ = 0;
    std::uint64_t plainSize_ = 0;
};

}  // namespace quillav
