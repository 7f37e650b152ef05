/*
 * Verifies the authentication code of a WinZip-AES entry without decrypting it. The salt and
 * verifier are read from the raw entry, PBKDF2-HMAC-SHA1 derives keys from the password and salt,
 * and HMAC-SHA1 under the authentication key runs over the cipher text. Ten bytes of the result
 * are compared with the code stored after the cipher text. One raw reader is consumed front to
 * back, so header, cipher text and code must be read in that order.
 */
#include "backup/aes_authentication.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "backup/zip_archive.h"

namespace quillav {
namespace {

constexpr std::size_t kVerifierSize = 2;
constexpr std::size_t kMacSize = 10;
constexpr int kKeyIterations = 1000;

// Any other method counts as AES-256. The salt is half the key size: 8, 12 or 16 bytes.
std::size_t KeySize(std::uint16_t method) {
    switch (method) {
        case ZIP_EM_AES_128:
            return 16;
        case ZIP_EM_AES_192:
            return 24;
        default:
            return 32;
    }
}

using MacPointer = std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)>;
using MacContextPointer = std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)>;

// Reads exactly `size` bytes unless the entry ends first; returns how many it got.
std::size_t ReadFully(ZipEntryReader& reader, unsigned char* buffer, std::size_t size) {
    // Read may return fewer bytes than asked for, so it is called until the buffer is full or
    // returns 0.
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

// HMAC-SHA1 keyed with `key` over the next `length` bytes of the entry.
std::vector<unsigned char> MacOver(ZipEntryReader& reader, const unsigned char* key,
                                   std::size_t keySize, std::uint64_t length) {
    const MacPointer mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), EVP_MAC_free);
    const MacContextPointer context(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr, EVP_MAC_CTX_free);
    char digest[] = "SHA1";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
    // Every failure yields an empty vector, which the caller treats as a mismatch.
    if (!context || EVP_MAC_init(context.get(), key, keySize, parameters) != 1) {
        return {};
    }
    std::array<unsigned char, 65536> buffer;
    while (length > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        const std::size_t got = ReadFully(reader, buffer.data(), want);
        // A short read ends the computation, because the entry is shorter than its recorded size.
        if (got != want || EVP_MAC_update(context.get(), buffer.data(), got) != 1) {
            return {};
        }
        length -= got;
    }
    std::vector<unsigned char> result(EVP_MAX_MD_SIZE);
    std::size_t size = 0;
    if (EVP_MAC_final(context.get(), result.data(), &size, result.size()) != 1) {
        return {};
    }
    result.resize(size);
    return result;
}

}  // namespace

bool IsWinZipAes(std::uint16_t encryptionMethod) {
    return encryptionMethod == ZIP_EM_AES_128 || encryptionMethod == ZIP_EM_AES_192 ||
           encryptionMethod == ZIP_EM_AES_256;
}

bool AesAuthenticationMatches(ZipArchive& archive, std::uint64_t index,
                              const std::string& password) {
    const ZipEntryInfo info = archive.Info(index);
    const std::size_t keySize = KeySize(info.encryption);
    const std::size_t saltSize = keySize / 2;
    // For AES-256 an entry needs at least 16 + 2 + 10 = 28 stored bytes.
    if (info.compressedSize < saltSize + kVerifierSize + kMacSize) {
        return false;
    }
    const auto reader = archive.OpenRaw(index);
    std::vector<unsigned char> header(saltSize + kVerifierSize);
    if (ReadFully(*reader, header.data(), header.size()) != header.size()) {
        return false;
    }
    // encryption key, authentication key, password verifier
    std::vector<unsigned char> keys(2 * keySize + kVerifierSize);
    // With 1000 iterations, PBKDF2 yields 2 × keySize + 2 bytes. For AES-256 that is 66 bytes, and
    // the authentication key is bytes 32 to 63.
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), header.data(),
                               static_cast<int>(saltSize), kKeyIterations,
                               static_cast<int>(keys.size()), keys.data()) != 1) {
        return false;
    }
    // Example: with 100 stored bytes under AES-256, the cipher text is 100 − 18 − 10 = 72 bytes.
    const std::uint64_t cipherSize = info.compressedSize - header.size() - kMacSize;
    const auto computed = MacOver(*reader, keys.data() + keySize, keySize, cipherSize);
    std::array<unsigned char, kMacSize> stored{};
    if (computed.size() < kMacSize || ReadFully(*reader, stored.data(), kMacSize) != kMacSize) {
        return false;
    }
    // Only the first ten bytes of the 20-byte SHA-1 digest are compared, because the entry stores
    // only ten.
    return std::equal(stored.begin(), stored.end(), computed.begin());
}

}  // namespace quillav
