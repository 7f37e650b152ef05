/*
 * Re-encrypts one WinZip AES entry of an existing archive from old keys to new ones without
 * decompressing it, as a PieceSource that libzip reads while writing. Open checks the old password
 * verifier against the stored header and puts out a fresh salt and verifier. Produce then decrypts
 * and re-encrypts the cipher text chunk by chunk, and ends with a new authentication code once the
 * old one has been checked. libzip receives the original entry's stat, so the sizes, methods and
 * CRC stay the same.
 */
#include "backup/rekeyed_entry_source.h"

#include <openssl/crypto.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>

#include "backup/aes_entry_reader.h"
#include "backup/aes_key_pool.h"
#include "backup/piece_source.h"
#include "backup/winzip_aes.h"
#include "backup/zip_archive.h"

namespace quillav {
namespace {

constexpr std::size_t kChunk = 128 * 1024;
// The stored data is the salt and verifier, then the cipher text, then the MAC; cipherLeft_ below
// is comp_size minus kAesOverhead, the room those other parts take.
constexpr std::size_t kHeaderSize = kAesSaltSize + kAesVerifierSize;

class RekeyedEntry final : public PieceSource {
  public:
    RekeyedEntry(std::shared_ptr<ZipArchive> original, std::uint64_t index, AesKeyPool& oldKeys,
                 AesKeyPool& newKeys)
        : PieceSource(kChunk),
          original_(std::move(original)),
          index_(index),
          oldKeys_(oldKeys),
          newKeys_(newKeys) {
        // The compressed size must at least cover the header and the MAC, or the entry is treated
        // as inconsistent.
        if (zip_stat_index(original_->Handle(), index_, 0, &stat_) != 0 ||
            (stat_.valid & ZIP_STAT_COMP_SIZE) == 0 || stat_.comp_size < kAesOverhead) {
            throw ZipErrorOfCode(ZIP_ER_INCONS);
        }
        // the name lives in the original archive; libzip keeps the entry's own
        stat_.valid &= ~ZIP_STAT_NAME;
        // Clearing the name keeps libzip from using a pointer into the original archive's name
        // storage.
        stat_.name = nullptr;
    }

  private:
    // Exactly `size` bytes of the stored data; anything less is damage.
    void ReadStored(std::uint8_t* buffer, std::size_t size) {
        for (std::size_t got = 0; got < size;) {
            const std::size_t read = raw_->Read(buffer + got, size - got);
            // A zero read means the stored data ended before its recorded size.
            if (read == 0) {
                throw ZipErrorOfCode(ZIP_ER_EOF);
            }
            got += read;
        }
    }

    // An entry that stores no CRC-32 (WinZip's AE-2) is read once through to learn it: libzip
    // wants one for every entry it writes.
    void LearnCrc() {
        if ((stat_.valid & ZIP_STAT_CRC) != 0) {
            return;
        }
        AesEntryReader reader(*original_, index_, original_->Info(index_), oldKeys_);
        // The plain data is read through the old keys in the source's own buffer, before Open
        // reuses that buffer for the header.
        auto crc = crc32(0, nullptr, 0);
        while (const std::size_t read = reader.Read(Buffer(), BufferSize())) {
            crc = crc32(crc, Buffer(), static_cast<uInt>(read));
        }
        stat_.crc = static_cast<zip_uint32_t>(crc);
        stat_.valid |= ZIP_STAT_CRC;
    }

    void Open() override {
        LearnCrc();
        raw_ = original_->OpenRaw(index_);
        std::array<std::uint8_t, kHeaderSize> header{};
        ReadStored(header.data(), header.size());
        AesSalt salt{};
        std::copy_n(header.begin(), salt.size(), salt.begin());
        const WinZipAesKeys old = oldKeys_.KeysFor(salt);
        // The verifier shows that the old keys fit before any byte is handed out; a mismatch is
        // reported as a wrong password.
        if (!std::equal(old.verifier.begin(), old.verifier.end(), header.begin() + salt.size())) {
            throw ZipErrorOfCode(ZIP_ER_WRONGPASSWD);
        }
        decrypt_ = std::make_unique<WinZipAesStream>(old);
        // TakeFresh hands out one of the key sets that PrepareFresh asked for in
        // RekeyLegacyEntries.
        const WinZipAesKeys fresh = newKeys_.TakeFresh();
        encrypt_ = std::make_unique<WinZipAesStream>(fresh);
        std::copy(fresh.salt.begin(), fresh.salt.end(), Buffer());
        std::copy(fresh.verifier.begin(), fresh.verifier.end(), Buffer() + kAesSaltSize);
        // The new salt and verifier fill the start of the buffer as the first piece, the same size
        // as the old header.
        SetPiece(kHeaderSize);
        cipherLeft_ = stat_.comp_size - kAesOverhead;
        finished_ = false;
    }

    // The next piece of cipher text under the new keys, or at the end the new authentication
    // code once the old one held.
    bool Produce() override {
        if (finished_) {
            return false;
        }
        if (cipherLeft_ > 0) {
            // A piece is at most one buffer of 128 KiB, so 300 KiB of cipher text comes as 128,
            // 128 and 44 KiB.
            const auto step =
                static_cast<std::size_t>(std::min<std::uint64_t>(cipherLeft_, BufferSize()));
            ReadStored(Buffer(), step);
            decrypt_->Decrypt(Buffer(), step);
            // The same bytes are decrypted and re-encrypted in place, so only cipher text ever
            // leaves the buffer.
            encrypt_->Encrypt(Buffer(), step);
            cipherLeft_ -= step;
            SetPiece(step);
            return true;
        }
        std::array<std::uint8_t, kAesMacSize> stored{};
        ReadStored(stored.data(), stored.size());
        const auto expected = decrypt_->Mac();
        // CRYPTO_memcmp takes the same time whichever bytes differ; a mismatch means the stored
        // data fails the old keys' MAC, and it is reported as a CRC error.
        if (CRYPTO_memcmp(stored.data(), expected.data(), stored.size()) != 0) {
            throw ZipErrorOfCode(ZIP_ER_CRC);
        }
        const auto code = encrypt_->Mac();
        std::copy(code.begin(), code.end(), Buffer());
        SetPiece(code.size());
        // After the MAC piece, the next Produce returns false, which ends Read.
        finished_ = true;
        return true;
    }

    void Close() override {
        // The reader and both streams go, but stat_ keeps the learned CRC, so a later Open skips
        // LearnCrc.
        decrypt_.reset();
        encrypt_.reset();
        raw_.reset();
    }

    void Describe(zip_stat_t& stat) override { stat = stat_; }

    // Shared, so every rekeyed entry of one archive reads from the one opened original, which
    // stays open until libzip frees the last of these sources.
    std::shared_ptr<ZipArchive> original_;
    std::uint64_t index_;
    AesKeyPool& oldKeys_;
    AesKeyPool& newKeys_;
    zip_stat_t stat_{};
    std::unique_ptr<ZipEntryReader> raw_;
    std::unique_ptr<WinZipAesStream> decrypt_;
    std::unique_ptr<WinZipAesStream> encrypt_;
    std::uint64_t cipherLeft_ = 0;
    bool finished_ = false;
};

}  // namespace

zip_source* CreateRekeyedEntrySource(std::shared_ptr<ZipArchive> original, std::uint64_t index,
                                     AesKeyPool& oldKeys, AesKeyPool& newKeys) {
    // A constructor that throws does so before Create is reached, and make_unique then frees the
    // partly built object.
    return PieceSource::Create(
        std::make_unique<RekeyedEntry>(std::move(original), index, oldKeys, newKeys));
}

}  // namespace quillav
