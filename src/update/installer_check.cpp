/*
 * Hashes a file with OpenSSL's SHA-256 in chunks, and judges a downloaded installer by its size
 * and that hash, deleting it unless it is good.
 */
#include "update/installer_check.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>
#include <span>
#include <stdexcept>
#include <system_error>

#include "platform/hex_text.h"

namespace quillav {

std::string FileSha256Hex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          EVP_MD_CTX_free);
    if (!in || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("Die Datei \"" + file.string() + "\" kann nicht gelesen werden.");
    }
    std::array<char, 64 * 1024> buffer;
    // The loop also runs for the last short read: read fails at end of file, but gcount still
    // holds the bytes it read.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // bad() separates a real read error from the ordinary end of file that also ends the loop.
    if (in.bad()) {
        throw std::runtime_error("Die Datei \"" + file.string() + "\" kann nicht gelesen werden.");
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    return LowerHex(std::span(digest.data(), length));
}

InstallerVerdict CheckDownloadedInstaller(const std::filesystem::path& file,
                                          std::string_view expectedSha256Hex) {
    std::error_code error;
    InstallerVerdict verdict = InstallerVerdict::Mismatch;
    // A size that cannot be read counts as too small.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size < kSmallestInstaller) {
        verdict = InstallerVerdict::TooSmall;
    } else {
        try {
            // An empty expected checksum never matches, and a read failure while hashing falls
            // through to Mismatch; the comparison is exact, so the expected text must be
            // lower-case hex.
            if (!expectedSha256Hex.empty() && FileSha256Hex(file) == expectedSha256Hex) {
                return InstallerVerdict::Good;
            }
        } catch (const std::runtime_error&) {
        }
    }
    // Reached for every verdict but Good; the error code overload keeps a failed delete from
    // throwing.
    std::filesystem::remove(file, error);
    return verdict;
}

}  // namespace quillav
