/*
 * Streams the plain data of a WinZip-AES entry. The constructor reads the salt and verifier from
 * the raw entry, takes the keys from the AesKeyPool and throws on a wrong verifier. Read pulls
 * cipher text through FillInput in 64 KiB pieces, decrypting each, and Expand either copies stored
 * bytes or inflates them. The CRC-32 and the plain size are counted along the way. When Expand
 * yields nothing, Read marks the reader done and calls Finish once, which drains the rest of the
 * cipher text and checks the code, state, size and CRC; later Reads return 0.
 */
#include "backup/aes_entry_reader.h"

#include <openssl/crypto.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

#include "backup/aes_key_pool.h"

namespace quillav {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Exactly `size` bytes unless the entry ends first; how many it got.
std::size_t ReadFully(EntryReader& reader, std::uint8_t* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const std::size_t read = reader.Read(buffer + got, size - got);
        if (read == 0) {
            break;
        }
        got += read;
    }
    return got;
}

[[noreturn]] void ThrowDamage(int code) {
    throw ZipErrorOfCode(code);
}

}  // namespace

// The error carries ZIP_ER_CRC, so code that catches a plain ZipError sees a checksum failure.
AesAuthenticationError::AesAuthenticationError(bool nothingReadable)
    : ZipError(ZipErrorOfCode(ZIP_ER_CRC)), nothingReadable_(nothingReadable) {}

std::optional<AesEntryHeader> AesEntryReader::HeaderOf(ZipArchive& archive, std::uint64_t index) {
    const auto raw = archive.OpenRaw(index);
    std::array<std::uint8_t, kAesSaltSize + kAesVerifierSize> bytes{};
    if (ReadFully(*raw, bytes.data(), bytes.size()) != bytes.size()) {
        return std::nullopt;
    }
    AesEntryHeader header;
    std::copy_n(bytes.begin(), kAesSaltSize, header.salt.begin());
    std::copy_n(bytes.begin() + kAesSaltSize, kAesVerifierSize, header.verifier.begin());
    return header;
}

AesEntryReader::AesEntryReader(ZipArchive& archive, std::uint64_t index, const ZipEntryInfo& info,
                               AesKeyPool& keys)
    : info_(info), raw_(archive.OpenRaw(index)), input_(kChunk) {
    // Only stored and deflated entries can be read; any other method throws before anything is
    // read.
    if (info.compression != ZIP_CM_STORE && info.compression != ZIP_CM_DEFLATE) {
        ThrowDamage(ZIP_ER_COMPNOTSUPP);
    }
    std::array<std::uint8_t, kAesSaltSize + kAesVerifierSize> header{};
    // The size check comes first, so an entry shorter than salt, verifier and code never gets to
    // key derivation.
    if (info.compressedSize < kAesOverhead ||
        ReadFully(*raw_, header.data(), header.size()) != header.size()) {
        ThrowDamage(ZIP_ER_CRC);
    }
    AesSalt salt{};
    std::copy_n(header.begin(), salt.size(), salt.begin());
    // KeysFor may wait for a worker that is already deriving this salt, or derive the keys on this
    // thread.
    const WinZipAesKeys entryKeys = keys.KeysFor(salt);
    if (!std::equal(entryKeys.verifier.begin(), entryKeys.verifier.end(),
                    header.begin() + kAesSaltSize)) {
        ThrowDamage(ZIP_ER_WRONGPASSWD);
    }
    cipher_ = std::make_unique<WinZipAesStream>(entryKeys);
    // Counts only the cipher text between the header and the trailing authentication code.
    cipherLeft_ = info.compressedSize - kAesOverhead;
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    if (info.compression == ZIP_CM_DEFLATE) {
        // Negative window bits select raw deflate, which carries no zlib header.
        if (inflateInit2(&inflater_, -MAX_WBITS) != Z_OK) {
            ThrowDamage(ZIP_ER_ZLIB);
        }
        inflating_ = true;
    }
}

AesEntryReader::~AesEntryReader() {
    if (inflating_) {
        inflateEnd(&inflater_);
    }
}

// Decrypts the next piece of cipher text; false when there is none left.
bool AesEntryReader::FillInput() {
    if (cipherLeft_ == 0) {
        return false;
    }
    // Takes at most 64 KiB; a raw entry that ends earlier than its recorded size is damage.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(cipherLeft_, kChunk));
    if (ReadFully(*raw_, input_.data(), want) != want) {
        ThrowDamage(ZIP_ER_EOF);
    }
    cipher_->Decrypt(input_.data(), want);
    cipherLeft_ -= want;
    inputBegin_ = 0;
    inputEnd_ = want;
    return true;
}

// Plain bytes into `buffer`; 0 once the data has ended (or turned out to be damaged).
std::size_t AesEntryReader::Expand(std::uint8_t* buffer, std::size_t size) {
    while (!ended_ && !damaged_) {
        // With no cipher text left, stored data has ended. Deflated data that never reached
        // Z_STREAM_END leaves ended_ false, and Finish reports that.
        if (inputBegin_ == inputEnd_ && !FillInput()) {
            ended_ = !inflating_;
            return 0;
        }
        const std::size_t available = inputEnd_ - inputBegin_;
        if (!inflating_) {
            const std::size_t step = std::min(available, size);
            std::memcpy(buffer, input_.data() + inputBegin_, step);
            inputBegin_ += step;
            return step;
        }
        inflater_.next_in = input_.data() + inputBegin_;
        inflater_.avail_in = static_cast<uInt>(available);
        inflater_.next_out = buffer;
        inflater_.avail_out = static_cast<uInt>(size);
        const int result = inflate(&inflater_, Z_NO_FLUSH);
        // inputBegin_ advances only by what inflate consumed; the rest waits for the next call.
        inputBegin_ = inputEnd_ - inflater_.avail_in;
        ended_ = result == Z_STREAM_END;
        // Z_BUF_ERROR only means no progress was possible; any other error marks the data as
        // damaged and stops the loop.
        damaged_ = result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR;
        const std::size_t produced = size - inflater_.avail_out;
        // A call that consumed input but produced nothing goes round again, refilling if needed.
        if (produced > 0) {
            return produced;
        }
    }
    return 0;
}

// Everything after the last plain byte: the rest of the cipher text into the authentication
// code, which is checked first (damage shows there whatever it did to the data), then the rest.
void AesEntryReader::Finish() {
    // This is taken before draining: cipher text left unconsumed means data follows the end of the
    // deflate stream.
    const bool trailing = inputBegin_ != inputEnd_ || cipherLeft_ > 0;
    // Draining decrypts every remaining piece, so the computed code covers the whole cipher text.
    while (FillInput()) {
    }
    std::array<std::uint8_t, kAesMacSize> stored{};
    if (ReadFully(*raw_, stored.data(), stored.size()) != stored.size()) {
        ThrowDamage(ZIP_ER_EOF);
    }
    const auto computed = cipher_->Mac();
    if (CRYPTO_memcmp(stored.data(), computed.data(), stored.size()) != 0) {
        // nothingReadable is true when inflate refused the data before it gave a single plain
        // byte.
        throw AesAuthenticationError(damaged_ && plainSize_ == 0);
    }
    if (damaged_ || trailing || !ended_) {
        ThrowDamage(ZIP_ER_COMPRESSED_DATA);
    }
    if (plainSize_ != info_.size) {
        ThrowDamage(ZIP_ER_INCONS);
    }
    // an AE-2 entry stores no CRC-32 (0): its authentication code is its check
    if (info_.crc != 0 && crc_ != info_.crc) {
        ThrowDamage(ZIP_ER_CRC);
    }
}

std::size_t AesEntryReader::Read(void* buffer, std::size_t size) {
    // done_ makes Finish run at most once; a zero-size request returns 0 without ending the entry.
    if (done_ || size == 0) {
        return 0;
    }
    const std::size_t produced = Expand(static_cast<std::uint8_t*>(buffer), size);
    if (produced == 0) {
        done_ = true;
        Finish();
        return 0;
    }
    // The CRC-32 covers exactly the bytes handed to the caller, so it matches what was unpacked.
    crc_ = static_cast<std::uint32_t>(
        crc32(crc_, static_cast<const Bytef*>(buffer), static_cast<uInt>(produced)));
    plainSize_ += produced;
    return produced;
}

}  // namespace quillav
