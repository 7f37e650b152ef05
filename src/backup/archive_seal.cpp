/*
 * Makes and checks a text seal over a whole archive file, with an HMAC-SHA256 keyed by
 * PBKDF2-HMAC-SHA256 of the password and a random 16-byte salt. MakeArchiveSeal derives the key,
 * computes the MAC and writes "version:iterations:salt:mac", with salt and MAC as lowercase hex.
 * ArchiveSealMatches parses such a text, derives the key again with the stored iteration count and
 * salt, computes the MAC of the file and compares the two in constant time. The MAC covers the
 * file size as 8 little-endian bytes, followed by every byte of the file. A progress callback can
 * stop either function. An empty password, an unparsable text or a failed read gives no seal or
 * Differs.
 */
#include "backup/archive_seal.h"

#include <fcntl.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/hex_text.h"

namespace quillav {
namespace {

// A seal whose first field is not exactly this text is rejected as Differs.
constexpr std::string_view kVersion = "1";
// Used for new seals only; a check uses the count stored in the seal.
constexpr int kIterations = 100000;
// a seal text may not make a check derive its key for minutes
constexpr int kMaxIterations = 10000000;
// 1 MiB per read; progress is reported after each chunk.
constexpr std::size_t kChunkSize = 1 << 20;

using Salt = std::array<unsigned char, 16>;
using Mac = std::array<unsigned char, 32>;

struct SealText {
    int iterations = kIterations;
    Salt salt{};
    Mac mac{};
};

// The key lives only as long as one seal is made or checked.
struct SealKey {
    std::array<unsigned char, 32> bytes{};
    // Wipes the derived key when it goes out of scope.
    ~SealKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

template <std::size_t N>
bool ParseHex(std::string_view text, std::array<unsigned char, N>& bytes) {
    // Two hex digits per byte: 16 bytes need exactly 32 characters, and "0a" gives 10.
    if (text.size() != 2 * N) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        const char* first = text.data() + 2 * i;
        const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
        if (error != std::errc() || end != first + 2) {
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto colon = text.find(':', start);
        // When no colon is left, colon - start is huge and substr stops at the end of the text.
        // Empty fields are kept: "1:2::" gives four fields, two of them empty.
        fields.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

std::optional<SealText> ParseSeal(std::string_view text) {
    const auto fields = Fields(text);
    if (fields.size() != 4 || fields[0] != kVersion) {
        return std::nullopt;
    }
    SealText seal;
    const std::string_view iterations = fields[1];
    const char* end = iterations.data() + iterations.size();
    const auto parsed = std::from_chars(iterations.data(), end, seal.iterations);
    // The count must be all digits and within 1..kMaxIterations: "100000x" fails because ptr stops
    // before end.
    if (parsed.ec != std::errc() || parsed.ptr != end || seal.iterations < 1 ||
        seal.iterations > kMaxIterations || !ParseHex(fields[2], seal.salt) ||
        !ParseHex(fields[3], seal.mac)) {
        return std::nullopt;
    }
    return seal;
}

bool DeriveKey(const std::string& password, const SealText& seal, SealKey& key) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), seal.salt.data(),
                             static_cast<int>(seal.salt.size()), seal.iterations, EVP_sha256(),
                             static_cast<int>(key.bytes.size()), key.bytes.data()) == 1;
}

class Descriptor {
  public:
    explicit Descriptor(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

using MacPointer = std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)>;
using MacContextPointer = std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)>;

MacContextPointer StartMac(const SealKey& key) {
    // Any failure here leaves a null context, which MacOfFile treats as Failed.
    const MacPointer mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), EVP_MAC_free);
    MacContextPointer context(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr, EVP_MAC_CTX_free);
    // A writable array, because the OpenSSL parameter constructor takes a non-const char pointer.
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
    if (context &&
        EVP_MAC_init(context.get(), key.bytes.data(), key.bytes.size(), parameters) != 1) {
        context.reset();
    }
    return context;
}

bool AddSize(EVP_MAC_CTX* context, std::uint64_t size) {
    std::array<unsigned char, 8> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Little-endian: a size of 258 gives 02 01 00 00 00 00 00 00. A file of another length
        // therefore gets another MAC even when its bytes match the first part.
        bytes[i] = static_cast<unsigned char>(size >> (8 * i));
    }
    return EVP_MAC_update(context, bytes.data(), bytes.size()) == 1;
}

// Feeds every byte of the file; false when it could not be read whole as big as it was
// opened, or when the MAC failed.
bool AddFile(EVP_MAC_CTX* context, int fd, std::uint64_t size, const SealProgress& progress,
             bool& stopped) {
    std::vector<unsigned char> buffer(kChunkSize);
    std::uint64_t done = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // An interrupted read is tried again and does not count as failure.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // End of file must fall exactly at the size seen when the file was opened; a file that
            // shrank fails.
            return got == 0 && done == size;
        }
        done += static_cast<std::uint64_t>(got);
        // A file that grew past the opened size fails as soon as it reads more.
        if (done > size ||
            EVP_MAC_update(context, buffer.data(), static_cast<std::size_t>(got)) != 1) {
            return false;
        }
        if (progress && !progress(done, size)) {
            // Marks a callback stop so that it is not reported as a read failure.
            stopped = true;
            return false;
        }
    }
}

enum class Hashing { Done, Failed, Stopped };

Hashing MacOfFile(const std::string& path, const SealKey& key, const SealProgress& progress,
                  Mac& mac) {
    const Descriptor file(path);
    struct stat status {};
    // The size comes from fstat on the open descriptor, so the size and the bytes read belong to
    // the same file.
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Hashing::Failed;
    }
    const MacContextPointer context = StartMac(key);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    bool stopped = false;
    if (!context || !AddSize(context.get(), size) ||
        !AddFile(context.get(), file.Get(), size, progress, stopped)) {
        return stopped ? Hashing::Stopped : Hashing::Failed;
    }
    std::size_t length = 0;
    // A MAC shorter than 32 bytes counts as failure, not as a short seal.
    if (EVP_MAC_final(context.get(), mac.data(), &length, mac.size()) != 1 ||
        length != mac.size()) {
        return Hashing::Failed;
    }
    return Hashing::Done;
}

}  // namespace

std::optional<std::string> MakeArchiveSeal(const std::string& path, const std::string& password,
                                           const SealProgress& progress) {
    SealText seal;
    SealKey key;
    // An empty password gives no seal at all.
    if (password.empty() || RAND_bytes(seal.salt.data(), static_cast<int>(seal.salt.size())) != 1 ||
        !DeriveKey(password, seal, key) ||
        MacOfFile(path, key, progress, seal.mac) != Hashing::Done) {
        return std::nullopt;
    }
    return std::string(kVersion) + ":" + std::to_string(seal.iterations) + ":" +
           LowerHex(seal.salt) + ":" + LowerHex(seal.mac);
}

SealMatch ArchiveSealMatches(const std::string& path, const std::string& password,
                             const std::string& seal, const SealProgress& progress) {
    const auto stored = ParseSeal(seal);
    SealKey key;
    // A text that does not parse is a mismatch, not an error of its own.
    if (password.empty() || !stored || !DeriveKey(password, *stored, key)) {
        return SealMatch::Differs;
    }
    Mac mac;
    switch (MacOfFile(path, key, progress, mac)) {
        // Kept apart from Differs so that the caller can tell a stopped check from a failed one.
        case Hashing::Stopped:
            return SealMatch::Stopped;
        case Hashing::Failed:
            return SealMatch::Differs;
        case Hashing::Done:
            break;
    }
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(mac.data(), stored->mac.data(), mac.size()) == 0 ? SealMatch::Matches
                                                                          : SealMatch::Differs;
}

}  // namespace quillav
