#pragma once

#include <cstdint>
#include <memory>

struct zip_source;

namespace quillav {

class AesKeyPool;
class ZipArchive;

// A libzip source giving an AES entry of `original` as stored, under keys of its own: the
// cipher text is decrypted with the keys `oldKeys` derives for the entry's salt, its
// authentication code checked, and encrypted again with fresh keys of `newKeys`. The deflated
// data in between, the sizes and the CRC-32 stay as they are, so the entry is written without
// being inflated. Thus an entry keyed with another byte form of the password opens with the
// present one. A wrong old key fails the read with ZIP_ER_WRONGPASSWD, damage with ZIP_ER_CRC.
// The source holds `original` open until libzip frees it.
zip_source* CreateRekeyedEntrySource(std::shared_ptr<ZipArchive> original, std::uint64_t index,
                                     AesKeyPool& oldKeys, AesKeyPool& newKeys);

}  // namespace quillav
