#pragma once

#include <cstdint>
#include <string>

namespace quillav {

class ZipArchive;

// Checks the authentication code of a WinZip-AES entry (HMAC-SHA1 over the cipher text, keyed
// from the password): the only check an AE-2 entry has, which stores no CRC-32. True when it
// matches; false when it does not or the raw data is too short. Throws ZipError when the entry
// cannot be read.
bool AesAuthenticationMatches(ZipArchive& archive, std::uint64_t index,
                              const std::string& password);

// True for an entry encrypted with WinZip AES (any key length).
bool IsWinZipAes(std::uint16_t encryptionMethod);

}  // namespace quillav
