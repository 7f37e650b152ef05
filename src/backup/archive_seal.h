#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillav {

// Called after each chunk a seal hashes, with the bytes done and the file's size; false stops.
using SealProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// A seal of a file's exact bytes that only the holder of the archive password can make:
// HMAC-SHA256 over the file's size (8 bytes, little-endian) and its bytes, keyed with
// PBKDF2-HMAC-SHA256 of the password (its UTF-8 bytes, as the archive's) and a random salt.
// Text form "1:<iterations>:<salt hex>:<mac hex>". None for an empty password, a file that
// cannot be read whole, or when `progress` said stop.
//
// What it promises: these very bytes passed the per-entry check with this password, so an
// update may skip that check. A cache of integrity, no guard against someone who can write
// the store: the store also holds the password, scrambled only, from which anyone who reads
// it can make a seal for any bytes.
std::optional<std::string> MakeArchiveSeal(const std::string& path, const std::string& password,
                                           const SealProgress& progress);

enum class SealMatch { Matches, Differs, Stopped };

// Whether the file holds exactly the bytes the seal was made of, with this password. A seal
// that cannot be parsed, an empty password or an unreadable file differ.
SealMatch ArchiveSealMatches(const std::string& path, const std::string& password,
                             const std::string& seal, const SealProgress& progress);

}  // namespace quillav
