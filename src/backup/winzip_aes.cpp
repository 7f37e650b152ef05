/*
 * Derives WinZip AES keys and runs the cipher and authentication code of one entry, using OpenSSL.
 * DeriveWinZipAesKeys splits one 66-byte PBKDF2 output into the cipher key, the MAC key and the
 * verifier. WinZipAesStream encrypts counter blocks with AES-256-ECB to make a key stream that is
 * XORed over the data, and feeds the cipher text into HMAC-SHA1. Encrypt XORs and then
 * authenticates, while Decrypt authenticates and then XORs, so the code always covers cipher text.
 * Key material is wiped in the destructors.
 */
#include "backup/winzip_aes.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zip.h>

#include <algorithm>

#include "backup/zip_archive.h"

namespace quillav {
namespace {

constexpr int kKeyRounds = 1000;
constexpr std::size_t kAesBlock = 16;

[[noreturn]] void ThrowCryptoFailure(const char* what) {
    throw ZipError(ZIP_ER_INTERNAL, 0, std::string("OpenSSL: ") + what);
}

// Fetched once: a fetch per entry would cost more than the entry's HMAC.
EVP_MAC* Hmac() {
    // A function-local static is initialised once, even with several threads; it stays null if no
    // provider offers HMAC, and the stream's constructor then throws.
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

const EVP_CIPHER* Aes256Ecb() {
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    return cipher;
}

}  // namespace

WinZipAesKeys::~WinZipAesKeys() {
    OPENSSL_cleanse(cipherKey.data(), cipherKey.size());
    OPENSSL_cleanse(macKey.data(), macKey.size());
}

WinZipAesKeys DeriveWinZipAesKeys(const std::string& password, const AesSalt& salt) {
    // 32 bytes of cipher key, 32 of MAC key and 2 of verifier: 66 bytes in a single PBKDF2 call.
    std::array<std::uint8_t, 32 + 32 + kAesVerifierSize> material{};
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                               static_cast<int>(salt.size()), kKeyRounds,
                               static_cast<int>(material.size()), material.data()) != 1) {
        ThrowCryptoFailure("PBKDF2");
    }
    WinZipAesKeys keys;
    keys.salt = salt;
    std::copy_n(material.begin(), 32, keys.cipherKey.begin());
    std::copy_n(material.begin() + 32, 32, keys.macKey.begin());
    std::copy_n(material.begin() + 64, kAesVerifierSize, keys.verifier.begin());
    // The intermediate copy is wiped so that the keys live on only in the returned struct.
    OPENSSL_cleanse(material.data(), material.size());
    return keys;
}

AesSalt RandomAesSalt() {
    AesSalt salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        ThrowCryptoFailure("RAND_bytes");
    }
    return salt;
}

WinZipAesStream::WinZipAesStream(const WinZipAesKeys& keys)
    : cipher_(EVP_CIPHER_CTX_new()), mac_(Hmac() ? EVP_MAC_CTX_new(Hmac()) : nullptr) {
    // A non-const array, because OSSL_PARAM_construct_utf8_string takes a char pointer.
    char digest[] = "SHA1";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
    if (cipher_ == nullptr || mac_ == nullptr || Aes256Ecb() == nullptr ||
        EVP_EncryptInit_ex2(cipher_, Aes256Ecb(), keys.cipherKey.data(), nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(cipher_, 0) != 1 ||
        EVP_MAC_init(mac_, keys.macKey.data(), keys.macKey.size(), parameters) != 1) {
        // A constructor that throws runs no destructor, so both contexts are freed here; either
        // may be null, which the free functions accept.
        EVP_CIPHER_CTX_free(cipher_);
        EVP_MAC_CTX_free(mac_);
        ThrowCryptoFailure("AES/HMAC");
    }
}

WinZipAesStream::~WinZipAesStream() {
    EVP_CIPHER_CTX_free(cipher_);
    EVP_MAC_CTX_free(mac_);
    OPENSSL_cleanse(keyStream_.data(), keyStream_.size());
}

void WinZipAesStream::Encrypt(std::uint8_t* data, std::size_t size) {
    Crypt(data, size);
    Authenticate(data, size);
}

void WinZipAesStream::Decrypt(std::uint8_t* data, std::size_t size) {
    // The code covers the cipher text, so it must see the bytes before the XOR turns them into
    // plain text.
    Authenticate(data, size);
    Crypt(data, size);
}

std::array<std::uint8_t, kAesMacSize> WinZipAesStream::Mac() {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> full{};
    std::size_t length = 0;
    // HMAC-SHA1 gives 20 bytes, of which the first kAesMacSize are returned; a shorter result
    // counts as a failure.
    if (EVP_MAC_final(mac_, full.data(), &length, full.size()) != 1 || length < kAesMacSize) {
        ThrowCryptoFailure("HMAC");
    }
    std::array<std::uint8_t, kAesMacSize> code{};
    std::copy_n(full.begin(), kAesMacSize, code.begin());
    return code;
}

void WinZipAesStream::Authenticate(const std::uint8_t* data, std::size_t size) {
    // An empty buffer is not passed to OpenSSL.
    if (size > 0 && EVP_MAC_update(mac_, data, size) != 1) {
        ThrowCryptoFailure("HMAC");
    }
}

// Counter blocks 1, 2, ... (the counter in the first eight bytes, least significant first),
// encrypted together in one call.
void WinZipAesStream::NextKeyStream() {
    std::array<std::uint8_t, 16 * kBlocks> counters{};
    for (std::size_t block = 0; block < kBlocks; ++block) {
        // The counter is incremented before use, so the first block is 1. Each call makes 512
        // blocks (8192 bytes), and the next call starts at 513; bytes 8 to 15 of every block stay
        // zero.
        const std::uint64_t value = ++counter_;
        for (std::size_t byte = 0; byte < 8; ++byte) {
            counters[block * kAesBlock + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
        }
    }
    int written = 0;
    if (EVP_EncryptUpdate(cipher_, keyStream_.data(), &written, counters.data(),
                          static_cast<int>(counters.size())) != 1 ||
        written != static_cast<int>(keyStream_.size())) {
        ThrowCryptoFailure("AES");
    }
    // used_ starts at the full size, so the first Crypt call makes the first key stream.
    used_ = 0;
}

void WinZipAesStream::Crypt(std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        if (used_ == keyStream_.size()) {
            NextKeyStream();
        }
        // Example: with used_ at 8000 and size 500, 192 bytes use the rest of this stream, then a
        // new stream covers the other 308.
        const std::size_t step = std::min(size, keyStream_.size() - used_);
        const std::uint8_t* pad = keyStream_.data() + used_;
        for (std::size_t index = 0; index < step; ++index) {
            data[index] ^= pad[index];
        }
        data += step;
        size -= step;
        used_ += step;
    }
}

}  // namespace quillav
