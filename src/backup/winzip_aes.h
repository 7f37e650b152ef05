#pragma once

#include <openssl/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillav {

// WinZip AES with a 256-bit key, the encryption of AES entries in ZIP archives: every entry has
// a salt of its own, from which and the password PBKDF2-HMAC-SHA1 (1000 rounds) derives the
// cipher key, the key of the authentication code and a two-byte password verifier.
constexpr std::size_t kAesSaltSize = 16;
constexpr std::size_t kAesVerifierSize = 2;
constexpr std::size_t kAesMacSize = 10;
// What an encrypted entry holds besides its cipher text: salt and verifier before, the
// authentication code after it.
constexpr std::size_t kAesOverhead = kAesSaltSize + kAesVerifierSize + kAesMacSize;

using AesSalt = std::array<std::uint8_t, kAesSaltSize>;

struct WinZipAesKeys {
    WinZipAesKeys() = default;
    WinZipAesKeys(const WinZipAesKeys&) = default;
    WinZipAesKeys& operator=(const WinZipAesKeys&) = default;
    ~WinZipAesKeys();

    AesSalt salt{};
    std::array<std::uint8_t, 32> cipherKey{};
    std::array<std::uint8_t, 32> macKey{};
    std::array<std::uint8_t, kAesVerifierSize> verifier{};
};

// Throws ZipError when OpenSSL fails (out of memory).
WinZipAesKeys DeriveWinZipAesKeys(const std::string& password, const AesSalt& salt);
AesSalt RandomAesSalt();

// The cipher of one entry: AES-256 in counter mode with WinZip's counter (little-endian, from 1),
// and HMAC-SHA1 over the cipher text. Works on whole buffers: the key stream is made many blocks
// at a time.
class WinZipAesStream {
  public:
    explicit WinZipAesStream(const WinZipAesKeys& keys);
    ~WinZipAesStream();
    WinZipAesStream(const WinZipAesStream&) = delete;
    WinZipAesStream& operator=(const WinZipAesStream&) = delete;

    // Plain text to cipher text in place; the cipher text goes into the authentication code.
    void Encrypt(std::uint8_t* data, std::size_t size);
    // The cipher text goes into the authentication code, then becomes plain text in place.
    void Decrypt(std::uint8_t* data, std::size_t size);
    // The authentication code as stored: the first ten bytes of the HMAC. Ends the stream.
    std::array<std::uint8_t, kAesMacSize> Mac();

  private:
    void Crypt(std::uint8_t* data, std::size_t size);
    void Authenticate(const std::uint8_t* data, std::size_t size);
    void NextKeyStream();

    static constexpr std::size_t kBlocks = 512;
    EVP_CIPHER_CTX* cipher_ = nullptr;
    EVP_MAC_CTX* mac_ = nullptr;
    std::uint64_t counter_ = 0;
    std::array<std::uint8_t, 16 * kBlocks> keyStream_{};
    std::size_t used_ = 16 * kBlocks;
};

}  // namespace quillav
