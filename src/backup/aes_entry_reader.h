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

// Reads a WinZip-AES entry the way an unpacker must: checks the password verifier, decrypts,
// inflates, and at the end checks the authentication code over the whole cipher text, the size
// and, where the entry stores one, the CRC-32. A wrong password is a ZipError with
// ZIP_ER_WRONGPASSWD; damage is one with ZIP_ER_CRC when the authentication code or CRC-32 does
// not match (so also when the damage made the data unreadable), else ZIP_ER_COMPRESSED_DATA or
// ZIP_ER_INCONS.
class AesEntryReader final : public EntryReader {
  public:
    AesEntryReader(ZipArchive& archive, std::uint64_t index, const ZipEntryInfo& info,
                   AesKeyPool& keys);
    ~AesEntryReader() override;

    std::size_t Read(void* buffer, std::size_t size) override;

    // The salt of an AES entry, read from its first bytes; nullopt when the entry is too short.
    static std::optional<AesSalt> SaltOf(ZipArchive& archive, std::uint64_t index);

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
